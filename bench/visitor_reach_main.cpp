// visitor-reach: how well a knowledge base answers its visitors.  For each
// base (by default the bakery's sample base and the online shop's base, as
// the build compiled them into the install tree) it reports the titles its
// own texts reach (kb-compile's reach check), then asks every question of
// the base's visitors' files, each as a first question in a conversation of
// its own, and counts the replies that come from the topic the question
// expects.  Every other reply is counted by its kind: a confirmation (the
// conversation act that repeats the question back), another conversation act
// (a remark, an ask-back, a filler, a declined subject's own reply...),
// another topic of the base, or the fallback (the base's 回答不能 topic, or no topic at all).  A question that
// expects 回答不能 asks about nothing the desk handles: the fallback and any
// conversation act answer it right.
//
//   visitor-reach [--misses] [--decisions] [--ranking FILE [--all-titles]] [--one-title | --base NAME KNOWLEDGE VISITORS...]...
//
// A visitors' file (UTF-8) holds one question a line, a TAB, and the name of
// the topic it expects; '#' starts a comment line.  --misses prints every
// question answered wrongly with what answered it.
#include "Orvane/QuestionNormalizer.h"
#include "analysis/CodeConverter.h"
#include "analysis/ConsoleLine.h"
#include "bench/BenchSupport.h"
#include "bench/KeywordSearch.h"
#include "conversation/ChatSession.h"
#include "dialogue/ChatService.h"
#include "knowledge/AnalyzedSentence.h"
#include "knowledge/CDictionary.h"
#include "knowledge/TitleSearch.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"
#include "platform/ProgramHelp.h"
#include "tools/KnowledgeReach.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fstream>
#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace quibo;

const std::string ROOT = std::string(QUIBO_INSTALL_TREE) + "/";
const std::string DATA = std::string(QUIBO_SOURCE_DIR) + "/data/";
// The names of the visitors' files are UTF-8 (literals are EUC-JP).
const std::string FALLBACK_TOPIC = reinterpret_cast<const char*>(u8"回答不能");

std::string toEuc(const std::string& utf8)
{
    return CodeConverter(utf8).convert(CodeConverter::EUC, CodeConverter::UTF8);
}

std::string toUtf8(const std::string& euc)
{
    return CodeConverter(euc).convert(CodeConverter::UTF8, CodeConverter::EUC);
}

// The question as the control hands it to the engine: Shift_JIS through the
// page's normaliser, then EUC-JP.
std::string asTyped(const std::string& utf8)
{
    std::string sjis = CodeConverter(utf8).convert(CodeConverter::SJIS, CodeConverter::UTF8);
    orvane::normalizeQuestion(sjis, 1024, false);
    return CodeConverter(sjis).convert(CodeConverter::EUC, CodeConverter::SJIS);
}

struct Question {
    std::string text;      // UTF-8
    std::string expected;  // the topic's name, UTF-8
};

std::vector<Question> readVisitors(const std::string& path)
{
    std::vector<Question> questions;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        questions.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return questions;
}

enum Kind { RIGHT, CONFIRMATION, OTHER_ACT, WRONG_TOPIC, FALLBACK, KINDS };
const char* const KIND_NAMES[KINDS] = {"right", "confirmation", "other act", "wrong topic", "fallback"};

struct Tally {
    int counts[KINDS] = {};
    int asked = 0;
    // Questions that expect a topic: answered right by the engine and by
    // the keyword peer; questions that expect none, and those declined.
    int onTopic = 0;
    int onTopicRight = 0;
    int peerRight = 0;
    int offTopic = 0;
    int declined = 0;
    // By the graded stage's decision (its words before the first ':'), the
    // replies of each kind it led to.
    std::map<std::string, std::array<int, KINDS>> byDecision;
};

// Whether to tally the replies by the graded stage's decision.
bool tallyDecisions = false;

// The topic that answered, and whether it is a conversation act (a topic
// of the entity ＣＡ発話, or the ask-back) and which.
struct Answer {
    std::string topic;  // UTF-8, "" for none
    std::string title;  // the answering title's text, UTF-8
    bool act = false;
    bool confirmation = false;
};

Answer answerOf(CDictionary& knowledge, const TopicTitle* focus)
{
    Answer answer;
    const Topic* topic = focus ? focus->getOwner() : nullptr;
    if (!topic)
        return answer;
    answer.title = toUtf8(focus->sourceText());
    for (const auto& named : knowledge.topics())
        if (named.second == topic)
            answer.topic = toUtf8(named.first);
    // A conversation act's title is keyed by the entity ＣＡ発話 (the ask-back
    // by 聞き返し) in its x slot; the act that repeats the question back has
    // 確認ＣＡ in its third slot.
    const MorphemeList xWords = focus->getXWords();
    const MorphemeList aWords = focus->getAWords();
    for (const Morpheme& word : xWords.words()) {
        const std::string key(word.surfaceRef());
        answer.act = answer.act || key == "ＣＡ発話" || key == "聞き返し";
    }
    // The own title of a subject the desk declines (an entity of flag 4,
    // as the engine's own entities are) declines the question too.
    answer.act = answer.act || focus->centreHasFlag(0x4);
    std::string act;
    for (const Morpheme& word : aWords.words())
        act += std::string(word.surfaceRef());
    answer.confirmation = act == "確認ＣＡ";
    answer.confirmation = answer.confirmation && answer.act;
    return answer;
}

// The topics that answer a blind desk's facts: a question about nothing
// the desk handles is declined by any other topic of the base too (a topic
// the author wrote to decline such things, or small talk), never by one of
// these.  Empty for a base without such a list.
std::set<std::string> factTopics;

Kind judge(const Answer& answer, const std::string& expected)
{
    const bool fallback = answer.topic.empty() || answer.topic == FALLBACK_TOPIC;
    if (expected == FALLBACK_TOPIC && (fallback || answer.act))
        return RIGHT;
    if (expected == FALLBACK_TOPIC && !factTopics.empty() && !factTopics.count(answer.topic))
        return RIGHT;
    if (!answer.topic.empty() && answer.topic == expected)
        return RIGHT;
    if (answer.confirmation)
        return CONFIRMATION;
    if (answer.act)
        return OTHER_ACT;
    return fallback ? FALLBACK : WRONG_TOPIC;
}

// Why no title of the expected topic answered, in kb-compile's words.
void explain(ChatService& service, const std::string& key, const Question& question)
{
    // The titles belong to the conversation's copy of the base: it stays
    // open while they are asked about.
    ChatSession* session = service.openConversation(key + "why", "");
    CDictionary* knowledge = session ? session->getKnowledge() : nullptr;
    const auto named = knowledge ? knowledge->topics().find(toEuc(question.expected)) : decltype(knowledge->topics().end())();
    if (knowledge && named != knowledge->topics().end()) {
        int number = 0;
        for (const TopicTitle* title : named->second->titles().titles()) {
            if (!title || !title->isSearchAble())
                continue;
            std::vector<std::string> reasons;
            try {
                bench::quietly([&] {
                    reasons = KnowledgeReach::whyNot(service, key + "whynot" + std::to_string(++number),
                                                     toEuc(question.text), *title);
                });
            } catch (const std::exception& fault) {
                reasons.push_back(std::string("(not judged again: ") + fault.what() + ")");
            }
            std::printf("    title %s:\n", toUtf8(title->sourceText()).c_str());
            for (const std::string& reason : reasons)
                std::printf("      %s\n", reason.c_str());
        }
    }
    service.closeConversation(key + "why");
}

// The keyword peer over the searchable titles of the base's topics.
bench::KeywordSearch keywordPeer(CDictionary& knowledge)
{
    bench::KeywordSearch peer;
    for (const auto& [name, topic] : knowledge.topics()) {
        if (!topic)
            continue;
        for (const TopicTitle* title : topic->titles().titles())
            if (title && title->isSearchAble() && !title->sourceText().empty())
                peer.add(toUtf8(title->sourceText()), toUtf8(name));
    }
    return peer;
}

// The topic the engine's own search chose in the traced turn ("" for none).
std::string ownTopicOf(ChatSession& session)
{
    const std::string own = toUtf8(session.trace().ownChoice);
    const std::string lead = "the topic ";
    const std::size_t end = own.find(", title");
    return own.rfind(lead, 0) == 0 && end != std::string::npos ? own.substr(lead.size(), end - lead.size()) : "";
}

// The graded title search's own ranking of each question, one row a
// question: expected topic, then the best three topics with their score and
// covers (question, title), and with --decisions what the graded stage
// decided, the own search's topic, the share of the question's weight
// the base knows no word for and the keyword peer's topic, for studying
// where its answers are sure.
std::FILE* rankingOut = nullptr;
// With --all-titles each row lists every title the question shares a word
// or a character with (topic=question cover=title cover=characters=topic
// cover), not the best five topics.
bool rankAllTitles = false;

std::string topicName(CDictionary& knowledge, const Topic* topic)
{
    for (const auto& [name, named] : knowledge.topics())
        if (named == topic)
            return toUtf8(name);
    return "?";
}

void writeRanking(CDictionary& knowledge, const std::string& base, const Question& question, const Answer& answer,
                  Kind kind, const std::string& decision, const std::string& ownTopic, const std::string& peerTopic)
{
    AnalyzedSentenceList sentences;
    bench::quietly([&] { sentences = knowledge.analyseText(asTyped(question.text), {-1}, 0); });
    const MorphemeList words = sentences.empty() ? MorphemeList() : sentences.front()->words();
    if (rankAllTitles) {
        std::fprintf(rankingOut, "%s\t%s\t%s\t%s\t%s", base.c_str(), question.text.c_str(), question.expected.c_str(),
                     answer.act ? ("(act)" + answer.title).c_str() : answer.topic.c_str(), KIND_NAMES[kind]);
        for (const TitleSearch::Hit& hit : knowledge.titleSearch().rankTitles(words).hits)
            std::fprintf(rankingOut, "\t%s=%.4f=%.4f=%.4f=%.4f", topicName(knowledge, hit.topic).c_str(),
                         hit.questionCover, hit.titleCover, hit.characters, hit.topicCover);
        std::fprintf(rankingOut, "\n");
        return;
    }
    const TitleSearch::Ranking ranking = knowledge.titleSearch().rank(words);
    std::fprintf(rankingOut, "%s\t%s\t%s\t%s\t%s\t%d\t%zu", base.c_str(), question.text.c_str(), question.expected.c_str(),
                 answer.act ? ("(act)" + answer.title).c_str() : answer.topic.c_str(), KIND_NAMES[kind], ranking.unknownTerms, ranking.terms.size());
    for (std::size_t k = 0; k < 5; ++k) {
        if (k < ranking.hits.size()) {
            const TitleSearch::Hit& hit = ranking.hits[k];
            std::string held;
            for (double strength : hit.held)
                held += (held.empty() ? "" : ",") + std::to_string(strength).substr(0, 4);
            std::fprintf(rankingOut, "\t%s=%.4f=%.4f=%.4f=%.4f=%.4f=%.4f=%s", topicName(knowledge, hit.topic).c_str(),
                         hit.score, hit.words, hit.questionCover, hit.titleCover, hit.characters, hit.topicCover,
                         held.c_str());
        } else {
            std::fprintf(rankingOut, "\t-=0=0=0=0=0=0=");
        }
    }
    std::string terms;
    for (std::size_t k = 0; k < ranking.terms.size(); ++k) {
        const TitleSearch::Term& term = ranking.terms[k];
        const bool unknown = k < ranking.known.size() && !ranking.known[k];
        terms += (terms.empty() ? "" : " ") + toUtf8(term.key) + (term.knowledge ? "*" : "") + (term.thing ? "" : "~") +
                 (unknown ? "?" : "") +
                 "/" + std::to_string(k < ranking.weights.size() ? ranking.weights[k] : 0.0).substr(0, 4);
    }
    double all = 0.0, unknown = 0.0;
    for (std::size_t k = 0; k < ranking.weights.size(); ++k) {
        all += ranking.weights[k];
        if (k < ranking.known.size() && !ranking.known[k])
            unknown += ranking.weights[k];
    }
    // How much of the question each ranked topic's replies use, and with
    // how many of its terms.
    std::string replies;
    for (std::size_t k = 0; k < 5 && k < ranking.hits.size(); ++k) {
        int shown = 0;
        const double cover = knowledge.titleSearch().replyCover(ranking.hits[k].topic, ranking, &shown);
        replies += (replies.empty() ? "" : ",") + std::to_string(cover).substr(0, 4) + ":" + std::to_string(shown);
    }
    std::fprintf(rankingOut, "\t%s\t%s\t%s\t%.4f\t%s\t%s\n", terms.c_str(), decision.c_str(), ownTopic.c_str(),
                 all > 0.0 ? unknown / all : 0.0, peerTopic.c_str(), replies.c_str());
}

Tally askAll(ChatService& service, const std::vector<Question>& questions, bool misses, const std::string& baseName)
{
    Tally tally;
    int number = 0;
    bench::KeywordSearch peer;
    if (ChatSession* session = service.openConversation("peer", ""); session && session->getKnowledge())
        peer = keywordPeer(*session->getKnowledge());
    service.closeConversation("peer");
    for (const Question& question : questions) {
        const std::string key = "visitor" + std::to_string(++number);
        ChatSession* session = service.openConversation(key, "");
        if (!session)
            continue;
        std::string reply;
        session->trace().wanted = tallyDecisions;
        bench::quietly([&] { reply = service.getReply(key, "", asTyped(question.text), "", false); });
        const Answer answer = answerOf(*session->getKnowledge(), session->getTurnReply().focus());
        const Kind kind = judge(answer, question.expected);
        const std::string decision = toUtf8(session->trace().decision);
        const std::string stage = decision.substr(0, decision.find(':'));
        if (rankingOut)
            writeRanking(*session->getKnowledge(), baseName, question, answer, kind, stage, ownTopicOf(*session),
                         peer.best(question.text));
        ++tally.counts[kind];
        ++tally.asked;
        if (tallyDecisions)
            ++tally.byDecision[stage][kind];
        service.closeConversation(key);
        if (question.expected == FALLBACK_TOPIC) {
            ++tally.offTopic;
            tally.declined += kind == RIGHT;
        } else {
            ++tally.onTopic;
            tally.onTopicRight += kind == RIGHT;
            tally.peerRight += peer.best(question.text) == question.expected;
        }
        if (misses && kind != RIGHT) {
            std::printf("  miss (%s): %s -> %s [%s] (expected %s)\n", KIND_NAMES[kind], question.text.c_str(),
                        answer.topic.empty() ? "no topic" : answer.topic.c_str(), answer.title.c_str(),
                        question.expected.c_str());
            explain(service, key, question);
        }
    }
    return tally;
}

double percent(int part, int whole)
{
    return whole ? 100.0 * part / whole : 0.0;
}

void print(const std::string& file, const Tally& tally)
{
    std::printf("  %s: %d of %d right (%.1f%%)", file.c_str(), tally.counts[RIGHT], tally.asked,
                percent(tally.counts[RIGHT], tally.asked));
    for (int kind = CONFIRMATION; kind < KINDS; ++kind)
        std::printf(", %s %d", KIND_NAMES[kind], tally.counts[kind]);
    std::printf("\n");
    if (tally.onTopic > 0) {
        const double ratio = tally.peerRight ? static_cast<double>(tally.onTopicRight) / tally.peerRight : 0.0;
        std::printf("    on topic: engine %d of %d, keyword peer %d (ratio %.2f)", tally.onTopicRight, tally.onTopic,
                    tally.peerRight, ratio);
    }
    std::printf("; wrong topic %.1f%% of all", percent(tally.counts[WRONG_TOPIC], tally.asked));
    if (tally.offTopic > 0)
        std::printf("; off topic declined %d of %d (%.0f%%)", tally.declined, tally.offTopic,
                    percent(tally.declined, tally.offTopic));
    std::printf("\n");
    for (const auto& [decision, counts] : tally.byDecision) {
        std::printf("    graded stage %s:", decision.empty() ? "(none)" : decision.c_str());
        for (int kind = RIGHT; kind < KINDS; ++kind)
            std::printf(" %s %d%s", KIND_NAMES[kind], counts[kind], kind + 1 < KINDS ? "," : "\n");
    }
}

struct Base {
    std::string name;
    std::string knowledge;
    std::vector<std::string> visitors;
};

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// A blind set's guests' file (a question, a TAB, the id of the fact it asks
// about, なし for none the desk handles) read through its author's list of
// the topic that answers each fact (a fact id, a TAB, a topic name).
std::vector<Question> readGuests(const std::string& guests, const std::string& topics)
{
    std::map<std::string, std::string> topicOf;
    factTopics.clear();
    for (const Question& fact : readVisitors(topics)) {
        topicOf[fact.text] = fact.expected;
        factTopics.insert(fact.expected);
    }
    std::vector<Question> questions;
    for (Question question : readVisitors(guests)) {
        const auto found = topicOf.find(question.expected);
        if (question.expected == reinterpret_cast<const char*>(u8"なし"))
            question.expected = FALLBACK_TOPIC;
        else if (found != topicOf.end())
            question.expected = found->second;
        else
            std::fprintf(stderr, "visitor-reach: %s: no topic for fact %s\n", guests.c_str(), question.expected.c_str());
        questions.push_back(question);
    }
    return questions;
}

// A blind base as an author who converts a FAQ without the guide's care
// would write it: each fact's topic keeps only its first title and the
// terms are gone; the conversation's own topics stay whole.  Written next
// to the compiled base and compiled with kb-compile; empty on failure.
// Each run writes files of its own (two runs at once must not read each
// other's half-written base) and removes them when it is done.
std::vector<std::string> scratchFiles;

std::string oneTitleBase(const std::string& name, const std::string& folder)
{
    std::set<std::string> facts;
    for (const Question& fact : readVisitors(folder + "topics.tsv"))
        facts.insert(fact.expected);
    std::ifstream in(folder + "knowledge.txt");
    const std::string stem =
        std::string(QUIBO_BINARY_DIR) + "/blind/" + name + "-one-title-" + std::to_string(getpid());
    scratchFiles.push_back(stem + ".txt");
    scratchFiles.push_back(stem + ".pdata");
    std::ofstream out(stem + ".txt");
    bool fact = false, titled = false;
    for (std::string line; std::getline(in, line);) {
        const auto starts = [&line](const char* keyword) { return line.rfind(keyword, 0) == 0; };
        if (starts("term ") || starts("term2 "))
            continue;
        if (starts("topic ")) {
            const std::size_t end = line.find(' ', 6);
            fact = facts.count(line.substr(6, end == std::string::npos ? end : end - 6)) > 0;
            titled = false;
        }
        if (starts("title ") && fact) {
            if (titled)
                continue;
            titled = true;
        }
        out << line << "\n";
    }
    out.close();
    const std::string command = std::string(QUIBO_BINARY_DIR) + "/tools/kb-compile '" + stem + ".txt' '" + stem +
                                ".pdata' --install '" + ROOT + "' > /dev/null";
    return std::system(command.c_str()) == 0 ? stem + ".pdata" : std::string();
}

// The blind sets of data/blind/, by name, with the base the build compiled
// (or its one-title form) and the guests' files: guests.tsv as first
// written, then any later wordings (guests_more.tsv).
std::vector<Base> blindSets(bool oneTitle)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir((DATA + "blind").c_str())) {
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    std::vector<Base> sets;
    for (const std::string& name : names) {
        const std::string folder = DATA + "blind/" + name + "/";
        std::string knowledge = std::string(QUIBO_BINARY_DIR) + "/blind/" + name + ".pdata";
        if (oneTitle && exists(knowledge) && exists(folder + "topics.tsv"))
            knowledge = oneTitleBase(name, folder);
        Base base{"blind " + name + (oneTitle ? " (one title a topic)" : ""), knowledge, {}};
        for (const char* file : {"guests.tsv", "guests_more.tsv"})
            if (exists(folder + file))
                base.visitors.push_back(folder + file);
        if (exists(knowledge) && exists(folder + "topics.tsv") && !base.visitors.empty())
            sets.push_back(base);
        else
            std::printf("blind %s: not measured (no base, topics.tsv or guests' file yet)\n", name.c_str());
    }
    return sets;
}

// Set when a base could not be measured: the program then ends with 1.
bool failedBases = false;

void measure(const Base& base, bool misses)
{
    std::printf("%s (%s)\n", base.name.c_str(), base.knowledge.c_str());
    ChatService* service = nullptr;
    bench::quietly([&] { service = new ChatService("", 1, base.knowledge, ROOT + "juman/rc", "", "", 1); });
    // A base that does not load would be measured as a base that answers
    // nothing: it is named instead, with the engine's reason.
    bool opened = false;
    if (service->status() == 0) {
        takeFailure();
        bench::quietly([&] {
            const ChatSession* probe = service->openConversation("visitor-reach-probe", "");
            opened = probe != nullptr && probe->getKnowledge() != nullptr;
            service->closeConversation("visitor-reach-probe");
        });
    }
    if (!opened) {
        const std::string reason = takeFailure();
        std::fprintf(stderr, "visitor-reach: %s cannot be conversed over%s%s\n", base.knowledge.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
        bench::quietly([&] { delete service; });
        failedBases = true;
        return;
    }
    KnowledgeReach::Report reach;
    bench::quietly([&] { reach = KnowledgeReach::check(*service); });
    std::printf("  titles reached word for word: %d of %d\n", reach.reached, reach.asked);
    if (misses)
        for (const KnowledgeReach::Miss& miss : reach.misses)
            std::printf("  title not reached: %s (%s): %s\n", miss.title.c_str(), miss.topic.c_str(),
                        miss.answer.c_str());
    for (const std::string& file : base.visitors) {
        const std::size_t folderEnd = file.find_last_of('/');
        const std::string topics = file.substr(0, folderEnd + 1) + "topics.tsv";
        const bool guests = file.size() > 4 && file.compare(file.size() - 4, 4, ".tsv") == 0 && exists(topics);
        factTopics.clear();
        if (!std::ifstream(file)) {
            std::fprintf(stderr, "visitor-reach: cannot read the visitors' file %s\n", file.c_str());
            failedBases = true;
            continue;
        }
        const std::vector<Question> questions = guests ? readGuests(file, topics) : readVisitors(file);
        if (questions.empty()) {
            std::printf("  %s: no questions\n", file.c_str());
            continue;
        }
        const std::size_t slash = file.find_last_of('/');
        print(slash == std::string::npos ? file : file.substr(slash + 1), askAll(*service, questions, misses, base.name));
    }
    bench::quietly([&] { delete service; });
}

constexpr const char* USAGE =
    "usage: visitor-reach [--misses] [--decisions] [--ranking FILE [--all-titles]] [--one-title | --base NAME KNOWLEDGE VISITORS...]...\n"
    "  --misses      list each question answered wrongly, with what answered it\n"
    "  --one-title   measure the blind sets' bases with one title a fact's topic and no terms, as a FAQ\n"
    "                converted without the authoring guide's care would be\n"
    "  --decisions   count the replies by what the graded stage decided for each question\n"
    "  --ranking     write each question's ranking of the titles to FILE (--all-titles: every title)\n"
    "  --base        measure the knowledge file KNOWLEDGE over the visitors' files VISITORS\n"
    "                (a question, a TAB and the topic it expects, a line); without it, the\n"
    "                install tree's sample bases and the blind sets\n";

}  // namespace

int main(int argc, char** argv)
{
    bool misses = false;
    bool oneTitle = false;
    std::vector<Base> bases;
    if (platform::printedHelp(argc, argv, USAGE))
        return 0;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--misses") {
            misses = true;
        } else if (arg == "--decisions") {
            tallyDecisions = true;
        } else if (arg == "--one-title") {
            oneTitle = true;
        } else if (arg == "--all-titles") {
            rankAllTitles = true;
        } else if (arg == "--ranking" && k + 1 < argc) {
            rankingOut = std::fopen(argv[++k], "w");
            if (rankingOut == nullptr) {
                std::cerr << "visitor-reach: cannot write " << argv[k] << ": " << std::strerror(errno) << std::endl;
                return 1;
            }
        } else if (arg == "--base" && k + 2 < argc) {
            Base base{argv[k + 1], argv[k + 2], {}};
            k += 2;
            while (k + 1 < argc && std::string(argv[k + 1]).rfind("--", 0) != 0)
                base.visitors.push_back(argv[++k]);
            bases.push_back(base);
        } else {
            std::cerr << "visitor-reach: "
                      << (arg == "--ranking" || arg == "--base" ? arg + " needs its values" : "unknown argument " + arg)
                      << "\n" << USAGE;
            return 2;
        }
    }
    if (oneTitle) {
        bases = blindSets(true);
    } else if (bases.empty()) {
        bases.push_back({"bakery", ROOT + "QUIBO3.1/knowledge/sample/index.pdata", {DATA + "sample_visitors.txt", DATA + "sample_visitors_more.txt"}});
        bases.push_back({"online shop",
                         ROOT + "QUIBO3.1/knowledge/shop/index.pdata",
                         {DATA + "shop_visitors.txt", DATA + "shop_visitors_more.txt"}});
        for (const Base& blind : blindSets(false))
            bases.push_back(blind);
    }
    setenv("QUIBO_REGISTRY", (ROOT + "registry").c_str(), 1);
    // The engine's progress stays off unless QUIBO_VERBOSE asks for it: the
    // report is the program's own lines.
    for (const Base& base : bases)
        measure(base, misses);
    for (const std::string& file : scratchFiles)
        std::remove(file.c_str());
    return failedBases ? 1 : 0;
}
