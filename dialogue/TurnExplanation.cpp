/*
 * Builds a readable account of how one chat turn chose its answer, and prints it. The three note
 * methods fill the session's TurnTrace step by step. noteOwnChoice records the engine's own title
 * pick. noteChoice records the question's words, its X and Y reading, the graded stage's decision
 * and the nearest topics with the reasons each was kept out, using whyNot. noteAnswer records the
 * topic that answered and clears that topic's reasons, so it must run after noteChoice has filled
 * the nearest topics. Explanations are built in UTF-8 and stored in the trace in EUC, and print
 * converts them back to UTF-8 for the stream.
 */
#include "dialogue/TurnExplanation.h"

#include "analysis/CodeConverter.h"
#include "conversation/Candidate.h"
#include "conversation/ChatSession.h"
#include "conversation/ReplyRecord.h"
#include "conversation/RuleManager.h"
#include "conversation/TopicUnit.h"
#include "dialogue/DcaHandler.h"
#include "knowledge/AnalyzedSentence.h"
#include "knowledge/CDictionary.h"
#include "knowledge/Entity.h"
#include "knowledge/EntitySet.h"
#include "knowledge/KnowledgeObject.h"
#include "knowledge/Thesaurus.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"
#include "meaning/MeanCodeTables.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <set>

namespace quibo {
namespace {

// The DCA value a candidate holds when its features ask for the topic search.
constexpr std::uint64_t TOPIC_SEARCH = 0x80000;
// The rule feature bits compared between a question and a title; both sides are masked with it
// before they are compared or shown.
constexpr std::uint32_t RULE_BITS = 0x3FC;
// The reply group a best title must hold for the graded stage to answer with it.
constexpr int FORM_D = 'd';
// The engine's own entities (ＣＡ発話, 聞き返し, 回答不能...).
constexpr std::int32_t ENGINE_ENTITY = 0x4;
// An entity the semantic network grew at run time for a visitor's word.
constexpr std::int32_t GROWN_ENTITY = 0x20;

// Converts text from EUC to UTF-8, the encoding every explanation string is built in.
std::string toUtf8(const std::string& euc)
{
    return CodeConverter(euc).convert(CodeConverter::UTF8, CodeConverter::EUC);
}

// Converts a UTF-8 literal to EUC, the encoding the trace's fields are stored in.
std::string toEuc(const char8_t* utf8)
{
    return CodeConverter(reinterpret_cast<const char*>(utf8)).convert(CodeConverter::EUC, CodeConverter::UTF8);
}

// Lower-case hexadecimal without a prefix, e.g. 1020 gives "3fc".
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Two decimals, e.g. 0.5 gives "0.50" and 1.234 gives "1.23".
std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The surfaces of the words, joined with "+", or "(none)" (UTF-8).
std::string wordsText(const MorphemeList& words)
{
    // Surfaces are stored in EUC, so each one is converted before it is joined.
    std::string text;
    for (const Morpheme& word : words.words())
        text += (text.empty() ? "" : "+") + toUtf8(std::string(word.surfaceRef()));
    return text.empty() ? "(none)" : text;
}

// Finds a topic's name by a linear scan of the base's name-to-topic map; returns an empty string
// when no entry points at the topic.
std::string topicName(const CDictionary& knowledge, const Topic* topic)
{
    for (const auto& named : knowledge.topics())
        if (named.second == topic)
            return named.first;
    return std::string();
}

// Picks the candidate that stands for the question. A valid index wins. Otherwise it takes the
// first analysed candidate with no context and no topic focus, and failing that the front
// candidate if it is analysed. It returns null when no candidate qualifies or the list is empty.
const Candidate* questionCandidate(const std::vector<Candidate>& candidates, int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < candidates.size())
        return &candidates[static_cast<std::size_t>(index)];
    for (const Candidate& candidate : candidates)
        if (candidate.getKnowledge() && !candidate.getContext() && !candidate.getTopicRecord().focus)
            return &candidate;
    return candidates.empty() || !candidates.front().getKnowledge() ? nullptr : &candidates.front();
}

// True for the four knowledge types that group words as synonyms or antonyms; howFound then looks
// through such a group to its representative.
bool isThesaurus(const KnowledgeObject* object)
{
    const int type = object->getTypeId();
    return type == knowledge_type::ENTITY_THESAURUS || type == knowledge_type::ENTITY_SYNONYMS ||
           type == knowledge_type::PREDICATIVE_SYNONYMS || type == knowledge_type::PREDICATIVE_ANTONYMS;
}

// How a question's word came to name the knowledge object it is bound to
// (UTF-8): by its name, through a term or a synonym group of the base, or
// through the semantic network (an entity grown for a word the base lacks).
std::string howFound(const CDictionary& knowledge, const Morpheme& word, const KnowledgeObject& object)
{
    // The checks run in a fixed order: a grown entity, then the exact name, then the term index,
    // then the inflected-run match. A word matching more than one way is reported by the first
    // check that succeeds.
    const std::string name = object.getTitleText();
    const auto* entity = dynamic_cast<const Entity*>(&object);
    if (entity && entity->hasFlag(GROWN_ENTITY))
        return "through the semantic network";
    const std::string surface(word.surfaceRef());
    // The surface is tried before the key form, so a surface that is itself a term is reported as
    // that term.
    for (const std::string& form : {surface, std::string(word.keyFormRef())}) {
        if (form == name)
            return "directly";
        const auto range = knowledge.termIndex().equal_range(form);
        for (auto it = range.first; it != range.second; ++it) {
            const KnowledgeObject* listed = it->second;
            // A term listed for the object itself is named as a term; a synonym group is named
            // only when the object is that group's representative.
            if (listed == &object)
                return "through the term " + toUtf8(form);
            if (listed && isThesaurus(listed) && static_cast<const Thesaurus*>(listed)->getRepresentative() == &object)
                return "through the synonym group " + toUtf8(listed->getTitleText());
        }
        // A term's run of words with its last word inflected (楽に走りたい
        // for the term 楽に走る) is bound to the object under its name: it
        // is the object's term that the run spells, two characters or more,
        // but for its last character (the inflected ending; the run's base
        // forms differ from what was typed).
        if (form == surface && word.baseFormRef() != word.surfaceRef()) {
            // The longest qualifying term is kept, so a longer term wins over a shorter one that
            // also matches.
            std::string_view caught;
            for (const auto& [text, listed] : knowledge.termIndex()) {
                std::size_t same = 0;
                while (same < text.size() && same < surface.size() && text[same] == surface[same])
                    ++same;
                // The lengths are in bytes, and Japanese characters take two bytes each in EUC. A
                // term of 6 bytes (three characters) caught by a surface sharing its first 4 bytes
                // passes: 4 >= 4, 4 + 2 >= 6, and the surface is at most one character shorter.
                // The object's own name is excluded, since the direct check above already covers
                // it.
                if (listed == &object && text != name && same >= 4 && same + 2 >= text.size() &&
                    surface.size() + 2 >= text.size() && text.size() > caught.size())
                    caught = text;
            }
            if (!caught.empty())
                return "through the term " + toUtf8(std::string(caught));
        }
    }
    // Reached when nothing above explains the binding; no further check is made.
    return "as a compound of its words";
}

// The kind of question as the turn read it (UTF-8): the meaning features of
// the judgement, its polarity, and the rule features.
std::string kindOf(const Candidate& candidate)
{
    // Callers only pass candidates whose analysed sentence is non-null; this function dereferences
    // it without a check.
    const AnalyzedSentence* sentence = candidate.getKnowledge();
    std::vector<std::string> names;
    for (const MeanContent& content : sentence->meanContents()) {
        const std::string name(meaningFeatureName(content.dcaCode));
        const std::string shown = name.empty() ? "#" + std::to_string(content.dcaCode) : toUtf8(name);
        // Duplicate names are dropped and first-seen order is kept, so two contents sharing a
        // feature list it once.
        if (std::find(names.begin(), names.end(), shown) == names.end())
            names.push_back(shown);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    const MeanEntry& judgement = sentence->judgement();
    // The polarity is shown as three comma-separated integers, followed by the masked rule
    // features in hex.
    return (text.empty() ? std::string("no meaning feature") : text) + "; polarity " +
           std::to_string(judgement.getPolarity()) + "," + std::to_string(judgement.getPolarityX()) + "," +
           std::to_string(judgement.getPolarityY()) + "; rule features " +
           hex(static_cast<std::uint32_t>(candidate.ruleFeatureWord()) & RULE_BITS);
}

// Turns the graded stage's decision into one UTF-8 sentence that quotes the thresholds from the
// trace's bounds next to the values the question reached.
std::string decisionText(const TitleChoice::Trace& choice)
{
    const TitleChoice::Bounds& b = choice.bounds;
    // The "best topic" remark is added only when the search produced hits; with none it is empty.
    const std::string best = choice.ranking.hits.empty()
                                 ? std::string()
                                 : " (best topic covers " + fixed(choice.ranking.hits.front().topicCover) +
                                       " of the question, " + fixed(choice.margin) + " above the next)";
    std::string text;
    switch (choice.decision) {
    case TitleChoice::Decision::NO_QUESTION: text = "not consulted: no sentence of the question to weigh"; break;
    case TitleChoice::Decision::KEPT:
        text = "not consulted: the engine's own search paired the question's words off with a title's, so its "
               "answer stands";
        break;
    case TitleChoice::Decision::AGREEMENT:
        text = "not consulted: the question asks for agreement and is answered as a remark";
        break;
    case TitleChoice::Decision::NO_HITS: text = "no title shares a word or a character with the question"; break;
    case TitleChoice::Decision::CONFIRMED:
        text = "confirmed the engine's own search, which found its title in other words: the graded search ranks "
               "that topic first too" + best;
        break;
    case TitleChoice::Decision::ANSWERED:
        text = "answered with its best topic: it stands " + fixed(choice.margin) + " above the next (needs " +
               fixed(choice.neededMargin) +
               (choice.titlesClear ? ", its titles covering the question " + fixed(b.titlesClearLead) +
                                         " or more beyond any other topic's, so its replies did not raise it"
                                   : std::string()) +
               ") and covers " + fixed(choice.ranking.hits.front().topicCover) + " of the question (needs " +
               fixed(b.topicCover) + ")";
        break;
    case TitleChoice::Decision::ANSWERED_BY_NAMES:
        text = "answered with its best topic by the things it names: it stands " + fixed(choice.margin) +
               " above the next (needs " + fixed(b.namedMargin) + ") and covers only " +
               fixed(choice.ranking.hits.front().topicCover) + " of the question (needs " + fixed(b.namedTopicCover) +
               "), but " + fixed(choice.namedCover) + " of the question's weight with words the base names (needs " +
               fixed(b.namedCover) + ")";
        break;
    case TitleChoice::Decision::ANSWERED_BY_WHOLE_TITLE:
        text = "answered with its best topic by a title the question holds whole: it stands " +
               fixed(choice.margin) + " above the next (needs " + fixed(b.wholeTitleMargin) + ") and covers " +
               fixed(choice.ranking.hits.front().topicCover) + " of the question";
        break;
    case TitleChoice::Decision::ANSWERED_BY_REPLIES:
        // A reply win is told one of two ways: by the count of question words the replies use, or
        // by the share of weight they cover against the next topic's.
        if (choice.byManyReplyWords) {
            text = "answered with its best topic by its replies: it stands " + fixed(choice.margin) +
                   " above the next (needs " + fixed(choice.neededReplyWordsMargin) + ") and its replies use " +
                   std::to_string(choice.replyWords) + " of the question's words (needs " +
                   std::to_string(choice.neededReplyWords) +
                   (choice.ranking.hits.front().replies == 0.0 ? ", its replies adding nothing to its score" : "") +
                   "), though it covers only " +
                   fixed(choice.ranking.hits.front().topicCover) + " of the question";
            break;
        }
        text = "answered with its best topic by its replies: it stands only " + fixed(choice.margin) +
               " above the next and covers " + fixed(choice.ranking.hits.front().topicCover) +
               " of the question, but its replies use " + fixed(choice.replyCover) + " of the question's weight (needs " +
               fixed(b.replyCover) + ") with " + std::to_string(choice.replyWords) + " of its words (needs " +
               std::to_string(b.replyWords) + "), " + fixed(choice.replyCover - choice.nextReplyCover) +
               " more than the next topic's (needs " + fixed(b.replyMargin) + ")";
        break;
    case TitleChoice::Decision::ASKED_BACK:
        text = "asked back: the two best topics stand within " + fixed(b.margin) + " of each other and both cover " +
               fixed(b.askBackCover) + " of the question or more" + best;
        break;
    case TitleChoice::Decision::DECLINED:
        if (choice.inReplyContext) {
            // While the desk waits for the visitor's answer, only the margin and the context cover
            // apply, so the long list of alternative tests below is skipped.
            text = "declined: the desk waits for the visitor's answer to its own question, and no topic stands " +
                   fixed(choice.neededMargin) + " above the next while covering " + fixed(b.contextCover) +
                   " of the question" + best + "; the reply's context answers";
            break;
        }
        // The margin needed was the smaller one of a topic covering nearly
        // all of the question.
        const bool fullCover = !choice.ranking.hits.empty() && choice.ranking.hits.front().topicCover >= b.fullCover;
        // Replies that added nothing to the best topic's score need fewer words.
        const bool apart = !choice.ranking.hits.empty() && choice.ranking.hits.front().replies == 0.0;
        // Each "nor" clause names one path to an answer that failed, quoting its thresholds. Where
        // the question reached a value (named cover, reply cover and words), that value follows in
        // parentheses.
        text = "declined: no topic stands " + fixed(choice.neededMargin) + " above the next while covering " +
               fixed(fullCover ? b.fullCover : b.topicCover) + " of the question" + best +
               ", nor " + fixed(b.namedMargin) + " above it while covering " + fixed(b.namedTopicCover) +
               " with words the base names for " + fixed(b.namedCover) + " of the question's weight (" +
               fixed(choice.namedCover) + "), nor does the question hold a title of it whole while it stands " +
               fixed(b.wholeTitleMargin) + " above the next, nor do its replies use " + fixed(b.replyCover) +
               " of the question's weight with " + std::to_string(b.replyWords) + " of its words, " +
               fixed(b.replyMargin) + " more than the next topic's (they use " + fixed(choice.replyCover) +
               " with " + std::to_string(choice.replyWords) + " and " + fixed(choice.nextReplyCover) +
               "), nor " + std::to_string(apart ? b.ownReplyWords : b.manyReplyWords) + " of its words while it stands " +
               fixed(apart ? b.ownReplyWordsMargin : b.manyReplyWordsMargin) +
               " above the next; the conversation acts and the fallback answer";
        break;
    }
    // A withdrawn pick is appended to any decision, since withdrawal happens apart from the
    // decision chosen.
    if (choice.withdrawn)
        text += "; the engine's own search found a title in other words that the graded search does not rank "
                "first, so it was withdrawn";
    return text;
}

// What kept a topic the graded search weighed from answering (UTF-8).
std::vector<std::string> gradedReasons(const TitleChoice::Trace& choice, std::size_t rank)
{
    // Callers keep rank below the number of hits, so the hit lookup stays in range.
    const TitleSearch::Ranking& ranking = choice.ranking;
    const TitleSearch::Hit& hit = ranking.hits[rank];
    const TitleChoice::Bounds& b = choice.bounds;
    std::vector<std::string> reasons;
    // Only the best topic can fail on its margin; lower ranks are told their gap instead. For
    // example, a best score of 1.20 and a next of 0.95 give a margin of 0.25, which is reported
    // when 0.30 is needed.
    if (rank > 0)
        reasons.push_back("graded: its score " + fixed(hit.score) + " stands " +
                          fixed(ranking.hits.front().score - hit.score) + " below the best topic's (" +
                          fixed(ranking.hits.front().score) + ")");
    else if (choice.margin < choice.neededMargin && ranking.hits.size() > 1)
        reasons.push_back("graded: it stands only " + fixed(choice.margin) + " above the next topic (needs " +
                          fixed(choice.neededMargin) +
                          (hit.replies > 0.0 ? ", its replies having added " + fixed(hit.replies) : std::string()) +
                          ")");
    // This check is made for every rank, so a lower topic can carry both a gap reason and a cover
    // reason.
    if (hit.topicCover < b.topicCover)
        reasons.push_back("graded: its titles cover " + fixed(hit.topicCover) + " of the question's weight (needs " +
                          fixed(b.topicCover) + ")");
    std::string missing;
    // Only terms with positive weight count as missing, so a weightless term the topic lacks is
    // not reported. The loop stops at the shorter of the term list and the topic's held vector.
    for (std::size_t k = 0; k < ranking.terms.size() && k < hit.held.size(); ++k)
        if (hit.held[k] <= 0.0 && k < ranking.weights.size() && ranking.weights[k] > 0.0)
            missing += (missing.empty() ? "" : ", ") + toUtf8(ranking.terms[k].surface);
    if (!missing.empty())
        reasons.push_back("graded: no title or entity of the topic holds " + missing);
    // A topic whose best title has no reply of the 'd' group is reported even when its score would
    // have won.
    if (hit.title && !hit.title->hasReplyKind(FORM_D))
        reasons.push_back("graded: its best title has no reply of group 'd' to answer with");
    return reasons;
}

// The title of a topic to explain it by: its first searchable title.
const TopicTitle* firstTitle(const Topic& topic)
{
    // Null entries, titles that cannot be searched and titles with a C mark are skipped.
    for (const TopicTitle* title : topic.titles().titles())
        if (title && title->isSearchAble() && !title->hasCMark())
            return title;
    // Falls back to the first title whatever its kind, which may itself be null; returns null only
    // when the topic has no titles.
    return topic.titles().titles().empty() ? nullptr : topic.titles().titles().front();
}

}  // namespace

void TurnExplanation::noteOwnChoice(ChatSession& session, SelectionEntry chosen)
{
    TurnTrace& trace = session.trace();
    const std::vector<Candidate>& candidates = session.getRequest().candidates().candidates();
    // Any out-of-range or negative index leaves ownChoice empty, which print shows as "no title".
    if (chosen.candidate < 0 || chosen.unit < 0 || static_cast<std::size_t>(chosen.candidate) >= candidates.size())
        return;
    const Candidate& candidate = candidates[static_cast<std::size_t>(chosen.candidate)];
    if (static_cast<std::size_t>(chosen.unit) >= candidate.topicUnits().size())
        return;
    const TopicTitle* title = candidate.topicUnits()[static_cast<std::size_t>(chosen.unit)].getTarget();
    CDictionary* knowledge = session.getKnowledge();
    if (!title || !knowledge)
        return;
    // Paired means the question's X and Y line up with the title's x and y. Otherwise the own
    // search matched through the things the question names.
    const bool paired = candidate.getKnowledge() && DcaHandler::pairsOff(*candidate.getKnowledge(), *title);
    // The EUC literals are joined with the topic name and the title's source text, so all three
    // parts must share the EUC encoding.
    trace.ownChoice = toEuc(u8"the topic ") + topicName(*knowledge, title->getOwner()) + toEuc(u8", title \"") +
                      title->sourceText() +
                      (paired ? toEuc(u8"\", its x and y pairing off with the question's X and Y")
                              : toEuc(u8"\", by the things the question names (in other words than the title's)"));
}

void TurnExplanation::noteChoice(ChatSession& session, const TitleChoice::Trace& given)
{
    TurnTrace& trace = session.trace();
    CDictionary* knowledge = session.getKnowledge();
    const std::vector<Candidate>& candidates = session.getRequest().candidates().candidates();
    const Candidate* candidate = questionCandidate(candidates, given.candidate);
    // Without a base or an analysed question, only the question text and a fixed decision are
    // recorded; words, terms and nearest topics stay empty.
    if (!knowledge || !candidate || !candidate->getKnowledge()) {
        const std::set<std::string>& sentences = session.getRequest().sentences();
        // The request's sentences are a std::set, so the text taken is the lexicographically
        // smallest sentence, not necessarily the first one typed.
        trace.question = sentences.empty() ? std::string() : *sentences.begin();
        trace.decision = toEuc(u8"not consulted: the question was not read as a sentence");
        return;
    }
    const AnalyzedSentence& sentence = *candidate->getKnowledge();
    trace.question = sentence.getText();

    for (const Morpheme& word : sentence.words().words()) {
        // Only content words are listed; particles and other function words are left out of the
        // trace.
        if (!word.isContentWord())
            continue;
        TurnTrace::Word noted;
        noted.surface = std::string(word.surfaceRef());
        // A word flagged for both slots is reported as X.
        noted.slot = word.hasFlags(Morpheme::FLAG_X) ? "X" : word.hasFlags(Morpheme::FLAG_Y) ? "Y" : "";
        if (const KnowledgeObject* object = word.isKnowledgeWord() ? word.getKnowledgeObject() : nullptr) {
            noted.object = object->getTitleText();
            // howFound returns UTF-8; it is stored in EUC with the rest of the trace.
            noted.how = toEuc(reinterpret_cast<const char8_t*>(howFound(*knowledge, word, *object).c_str()));
        }
        trace.words.push_back(std::move(noted));
    }
    // A noun the network puts in a class the base lists is searched as
    // that class as well.
    const NounClassList classes = sentence.classifyNouns(*knowledge);
    for (const NounClass& item : classes.items()) {
        if (!item.classEntity())
            continue;
        TurnTrace::Word noted;
        // The class stands in the place of a word: the question's word the
        // classed reading no longer holds.
        std::set<std::string> kept;
        // The classed reading's own words are collected so the replaced word can be found as the
        // first content word missing from them.
        for (const Morpheme& word : item.words().words())
            kept.insert(std::string(word.surfaceRef()));
        for (const Morpheme& word : sentence.words().words())
            if (word.isContentWord() && !kept.count(std::string(word.surfaceRef()))) {
                noted.surface = std::string(word.surfaceRef());
                break;
            }
        // If every content word survives in the classed reading, a placeholder surface is recorded
        // instead.
        if (noted.surface.empty())
            noted.surface = toEuc(u8"(a noun)");
        noted.object = item.classEntity()->getTitleText();
        noted.how = toEuc(u8"through the semantic network, as a kind of its class");
        trace.words.push_back(std::move(noted));
    }
    // Converts the UTF-8 explanations built in this file into the trace's EUC.
    const auto convert = [](const std::string& utf8) { return toEuc(reinterpret_cast<const char8_t*>(utf8.c_str())); };
    // X and Y use the same word selections that whyNot compares against a title's x and y words.
    trace.x = convert(wordsText(sentence.words().selectWords(3, 1, 0)));
    trace.y = convert(wordsText(sentence.words().selectWords(3, 2, 0)));
    trace.kind = convert(kindOf(*candidate));
    trace.decision = convert(decisionText(given));

    // Where the graded stage was not consulted its scores still tell the
    // author how the question stands with the other topics.
    TitleChoice::Trace choice = given;
    // An empty ranking (no hits and no terms) means the graded stage did not run, so the words are
    // ranked afresh for the report.
    if (choice.ranking.hits.empty() && choice.ranking.terms.empty())
        choice.ranking = knowledge->titleSearch().rank(sentence.words());
    // The margin is the gap between the first two scores, e.g. 1.40 and 0.90 give 0.50. With a
    // single hit it is that hit's own score, and with no hits it keeps the given value.
    if (choice.ranking.hits.size() > 1)
        choice.margin = choice.ranking.hits[0].score - choice.ranking.hits[1].score;
    else if (!choice.ranking.hits.empty())
        choice.margin = choice.ranking.hits[0].score;
    const TitleSearch::Ranking& ranking = choice.ranking;
    // A term missing a weight or a known flag is recorded with weight 0 and as unknown, so the
    // three vectors need not be the same length.
    for (std::size_t k = 0; k < ranking.terms.size(); ++k)
        trace.terms.push_back({ranking.terms[k].key, k < ranking.weights.size() ? ranking.weights[k] : 0.0,
                               k < ranking.known.size() && ranking.known[k]});

    // When no expected topic is set there is nothing to look for, so the flag starts true and no
    // extra entry is added.
    bool expectedSeen = trace.expectedTopic.empty();
    for (std::size_t rank = 0; rank < ranking.hits.size(); ++rank) {
        const TitleSearch::Hit& hit = ranking.hits[rank];
        const std::string name = topicName(*knowledge, hit.topic);
        const bool expected = !trace.expectedTopic.empty() && name == trace.expectedTopic;
        // Ranks beyond NEAREST are skipped unless they hold the expected topic, which is always
        // reported wherever it ranks.
        if (rank > NEAREST && !expected)
            continue;
        expectedSeen = expectedSeen || expected;
        TurnTrace::Topic topic;
        topic.name = name;
        topic.title = hit.title ? hit.title->sourceText() : std::string();
        topic.score = hit.score;
        topic.words = hit.words;
        topic.characters = hit.characters;
        topic.topicCover = hit.topicCover;
        topic.replies = hit.replies;
        // The margin is measured against the best topic, so the best topic's own margin is 0.
        topic.margin = ranking.hits.front().score - hit.score;
        topic.ranked = true;
        // Reasons from whyNot (the own search's tests) come first, then the graded stage's reasons
        // for the same rank.
        if (hit.title)
            for (const std::string& reason : whyNot(*knowledge, *hit.title, candidate))
                topic.reasons.push_back(convert(reason));
        for (const std::string& reason : gradedReasons(choice, rank))
            topic.reasons.push_back(convert(reason));
        trace.nearest.push_back(std::move(topic));
    }
    // The expected topic got no hit at all. It is still reported, marked as unranked, with the
    // reason the graded search gave it no score.
    if (!expectedSeen) {
        const auto found = knowledge->topics().find(trace.expectedTopic);
        TurnTrace::Topic topic;
        topic.name = trace.expectedTopic;
        if (found == knowledge->topics().end()) {
            // A name missing from the base is told as such and has no title.
            topic.reasons.push_back(toEuc(u8"the base has no topic of that name"));
        } else if (const TopicTitle* title = firstTitle(*found->second)) {
            topic.title = title->sourceText();
            for (const std::string& reason : whyNot(*knowledge, *title, candidate))
                topic.reasons.push_back(convert(reason));
            topic.reasons.push_back(
                toEuc(u8"graded: no title or entity of the topic shares a word or a character with the question"));
        }
        trace.nearest.push_back(std::move(topic));
    }
}

// Looks for the first reply unit across all records that names a target title; that title is taken
// as the answer.
void TurnExplanation::noteAnswer(ChatSession& session, const std::vector<ReplyRecord>& records)
{
    TurnTrace& trace = session.trace();
    const CDictionary* knowledge = session.getKnowledge();
    const TopicTitle* answered = nullptr;
    for (const ReplyRecord& record : records) {
        for (const ReplyUnit& unit : record.units)
            if (unit.target) {
                answered = unit.target;
                break;
            }
        if (answered)
            break;
    }
    // Several candidates and no target means the desk is asking back. That label is kept, and the
    // generic label below is used only when none was set.
    if (session.getRequest().manyCandidates() != 0 && !answered)
        trace.answerKind = toEuc(u8"the desk asks back which topic is meant");
    if (!answered || !knowledge) {
        if (trace.answerKind.empty())
            trace.answerKind = toEuc(u8"no topic answered");
        return;
    }
    trace.answerTopic = topicName(*knowledge, answered->getOwner());
    trace.answerTitle = answered->sourceText();
    // The desk's own entities (flag 4) key the conversation acts and the
    // subjects it declines.
    trace.answerIsAct = answered->centreHasFlag(ENGINE_ENTITY);
    for (const Morpheme& word : answered->getXWords().words()) {
        const auto* entity = word.isKnowledgeWord() ? dynamic_cast<const Entity*>(word.getKnowledgeObject()) : nullptr;
        trace.answerIsAct = trace.answerIsAct || (entity && entity->hasFlag(ENGINE_ENTITY));
    }
    // The answering topic's reasons are cleared so it is not shown with reasons that no longer
    // apply; this needs noteChoice to have filled nearest already.
    for (TurnTrace::Topic& topic : trace.nearest)
        if (topic.name == trace.answerTopic)
            topic.reasons.clear();
}

// Lists, in UTF-8, each test of the engine's own title search that the given title fails for this
// question; an empty list means none failed. The order is the reply table, the named entities, the
// topic-search request, the X/Y word match, then the rule features.
std::vector<std::string> TurnExplanation::whyNot(CDictionary& knowledge, const TopicTitle& title,
                                                 const Candidate* candidate)
{
    std::vector<std::string> reasons;
    const AnalyzedSentence* sentence = candidate ? candidate->getKnowledge() : nullptr;
    // Without an analysed sentence no other test can run, so this single reason is returned alone.
    if (!sentence)
        return {"the question was not read as a sentence"};

    // The entities the question's words name and the topic search may use.
    std::vector<Entity*> named;
    // Each entity is kept once, in the order its word first appears.
    for (const Morpheme& word : sentence->words().words()) {
        auto* entity = word.isKnowledgeWord() ? dynamic_cast<Entity*>(word.getKnowledgeObject()) : nullptr;
        if (entity && std::find(named.begin(), named.end(), entity) == named.end())
            named.push_back(entity);
    }
    const Topic* topic = title.getOwner();
    if (topic && !topic->getReplyTable())
        reasons.push_back("the topic has no reply table");
    // Entities carrying flag 1 or flag 4 do not count; flag 4 is the same bit as ENGINE_ENTITY.
    const bool topicNamed = std::any_of(named.begin(), named.end(), [&](const Entity* entity) {
        return !entity->hasFlag(1) && !entity->hasFlag(4) &&
               std::find(entity->topics().begin(), entity->topics().end(), topic) != entity->topics().end();
    });
    std::string names;
    for (const Entity* entity : named)
        names += (names.empty() ? "" : ", ") + toUtf8(entity->getTitleText());
    if (!topicNamed)
        reasons.push_back("no word of the question names an entity of the topic (the question names: " +
                          (names.empty() ? std::string("nothing") : names) + ")");

    // The topic search is asked for only when the question names a title
    // centre; a question naming nothing at all has been told above.
    const auto& values = candidate->dcaValues();
    // The search request is examined only when the question names some entity; a question naming
    // none already got its reason above.
    if (std::find(values.begin(), values.end(), TOPIC_SEARCH) == values.end() && !named.empty()) {
        // Whether any named entity sits in this set decides which of the two explanations is
        // given.
        const EntitySet* centres = knowledge.getEntitySet8();
        const bool held = std::any_of(named.begin(), named.end(),
                                      [&](const Entity* entity) { return centres && centres->contains(entity); });
        reasons.push_back(held ? "the question's features do not ask for the topic search"
                               : "no title centre holds the question's entities (" + names +
                                     "), so the question does not ask for the topic search");
    }

    const MorphemeList xWords = sentence->words().selectWords(3, 1, 0);
    const MorphemeList yWords = sentence->words().selectWords(3, 2, 0);
    // The handler is built with no session; only its word-set matching is used here.
    const DcaHandler80000 handler(nullptr);
    if (!handler.matchWordSets(xWords, yWords, title.getXWords(), title.getYWords()))
        reasons.push_back("the title's x names " + wordsText(title.getXWords()) + " and its y names " +
                          wordsText(title.getYWords()) + ", but the question reads X=" + wordsText(xWords) +
                          " and Y=" + wordsText(yWords));

    const RuleManager* rules = RuleManager::instance();
    const auto f = static_cast<std::uint32_t>(candidate->ruleFeatureWord());
    // The title's DCA bits are mapped to rule features, and the rule manager turns those into
    // flags; with no manager the flags are 0, so this test is skipped.
    const std::uint64_t feature = CandidateSelector::toRuleFeatures(static_cast<std::uint32_t>(title.getDcaBits()));
    const std::uint32_t h = rules ? static_cast<std::uint32_t>(rules->getRuleFlags(feature)) : 0;
    // Only a question with rule features of its own is held to the title's.
    if ((f & RULE_BITS) != 0 && !(f & h & RULE_BITS) && (h & RULE_BITS) != 0)
        reasons.push_back("the rule features disagree: the question's are " + hex(f & RULE_BITS) +
                          ", the title's (dca=" + hex(static_cast<std::uint32_t>(title.getDcaBits())) + ") are " +
                          hex(h & RULE_BITS));
    return reasons;
}

// Writes a trace as indented UTF-8 lines: the question, the answer, the reading, one line per
// word, the own and graded stages, the graded terms, then one line per reported topic with its
// reasons below it.
void TurnExplanation::print(const TurnTrace& trace, std::ostream& out)
{
    out << "question: " << toUtf8(trace.question) << "\n";
    // An answering topic is shown by name and title; otherwise the answer kind recorded by
    // noteAnswer is shown.
    if (!trace.answerTopic.empty())
        out << "  answered by the topic " << toUtf8(trace.answerTopic) << ", title \"" << toUtf8(trace.answerTitle)
            << "\"" << (trace.answerIsAct ? ", a conversation act" : "") << "\n";
    else
        out << "  " << toUtf8(trace.answerKind) << "\n";
    out << "  reading: X=" << toUtf8(trace.x) << " Y=" << toUtf8(trace.y) << "; kind: " << toUtf8(trace.kind)
        << "\n";
    for (const TurnTrace::Word& word : trace.words) {
        out << "  word " << toUtf8(word.surface) << (word.slot.empty() ? "" : " (" + word.slot + ")");
        if (word.object.empty())
            out << ": names nothing of the base\n";
        else
            out << ": names " << toUtf8(word.object) << " " << toUtf8(word.how) << "\n";
    }
    // An empty ownChoice means noteOwnChoice found no title, or was not called for this turn.
    out << "  own search: " << (trace.ownChoice.empty() ? std::string("no title") : toUtf8(trace.ownChoice)) << "\n";
    out << "  graded stage: " << toUtf8(trace.decision) << "\n";
    if (!trace.terms.empty()) {
        out << "  graded terms:";
        for (const TurnTrace::Term& term : trace.terms)
            out << " " << toUtf8(term.key) << " " << fixed(term.weight) << (term.known ? "" : " (unknown to the base)")
                << ";";
        out << "\n";
    }
    for (const TurnTrace::Topic& topic : trace.nearest) {
        out << "  topic " << toUtf8(topic.name);
        // Scores are printed only for topics the graded search ranked; an expected topic added
        // without a hit shows just its name and title.
        if (topic.ranked)
            out << " score " << fixed(topic.score) << " (words " << fixed(topic.words) << ", characters "
                << fixed(topic.characters) << ", covers " << fixed(topic.topicCover)
                << (topic.replies > 0.0 ? ", replies " + fixed(topic.replies) : std::string()) << ")";
        if (!topic.title.empty())
            out << ", title \"" << toUtf8(topic.title) << "\"";
        // The answering topic is marked "answered", and a topic with reasons is marked "kept out".
        // A topic with no reasons, such as one that passed every test, gets no mark.
        out << (topic.name == trace.answerTopic ? ": answered\n" : topic.reasons.empty() ? "\n" : ": kept out\n");
        // Reasons are never printed for the answering topic, even if noteAnswer did not run and
        // its reasons were not cleared.
        if (topic.name != trace.answerTopic)
            for (const std::string& reason : topic.reasons)
                out << "    " << toUtf8(reason) << "\n";
    }
}

}  // namespace quibo
