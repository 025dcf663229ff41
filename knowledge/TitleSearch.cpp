#include "knowledge/TitleSearch.h"

#include "analysis/LanguageAnalyzer.h"
#include "knowledge/Entity.h"
#include "knowledge/ReplyTable.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

namespace quibo {

namespace {

// Words that frame a question in any domain without saying what it is
// about: being, doing, becoming, being able, being good, telling, knowing,
// asking, giving and receiving (…はありますか, …できますか, 教えてください,
// 知りたい, お願いします, …てもらえますか).
bool framesOnly(std::string_view key)
{
    static const std::set<std::string_view> FRAMES = {
        "いう", "ある", "有る", "いる", "居る", "する", "為る", "なる", "成る", "できる", "出来る", "やる",
        "いい", "よい", "良い", "教える", "知る", "分かる", "わかる", "聞く", "伺う", "思う", "言う",
        "願う", "お願い", "頂く", "いただく", "頂ける", "いただける", "下さる", "くださる", "くれる", "呉れる",
        "もらう", "貰う", "もらえる", "貰える", "知れる", "しれる", "分かる", "わかる", "できる",
        "欲しい", "ほしい", "たい", "可能", "可能だ", "大丈夫", "大丈夫だ", "問題",
        "こと", "もの", "方", "よう", "ところ",
    };
    return FRAMES.count(key) != 0;
}

// A word that asks: how much, when, where, which, why, how many (何人,
// 何時まで).  What a question asks tells topics on the same thing apart
// (the parking's hours from its price), so it counts as a term.
bool asks(std::string_view key)
{
    static const std::set<std::string_view> ASKING = {
        "いくら", "いつ", "どこ", "どれ", "どちら", "どっち", "どう", "どうして", "なぜ", "どんな", "どのくらい",
        "どれくらい", "どの位", "どれ位", "いかが", "誰", "だれ", "なんで", "どういう",
    };
    static const std::string WHAT = "何";
    return ASKING.count(key) != 0 || (key.size() > WHAT.size() && key.substr(0, WHAT.size()) == WHAT);
}

bool asks(const Morpheme& word)
{
    return asks(word.keyFormRef());
}

// The asking words a visitor says for one question in another register
// (なんで for なぜ, どっち for どちら), keyed as one term: the kind of
// question is the same to whoever asks it.
const std::string& askedAlike(const std::string& key)
{
    static const std::map<std::string, std::string> ALIKE = {
        {"なんで", "なぜ"}, {"どうして", "なぜ"}, {"どっち", "どちら"}, {"だれ", "誰"}, {"どういう", "どんな"},
    };
    const auto found = ALIKE.find(key);
    return found == ALIKE.end() ? key : found->second;
}

// どれくらい and どのくらい (ぐらい, 位) ask the same degree, though the
// analyser reads どれ as a pronoun and どの as an adnominal: the two words
// at k are one asking term, keyed as the title search keys it.
bool asksDegree(const MorphemeList& words, std::size_t k)
{
    static const std::set<std::string_view> WHICH = {"どれ", "どの"};
    static const std::set<std::string_view> DEGREE = {"くらい", "ぐらい", "位"};
    return k + 1 < words.size() && WHICH.count(words.at(k).surfaceRef()) != 0 &&
           DEGREE.count(words.at(k + 1).surfaceRef()) != 0;
}

// The verb of a compound particle after に (について, に関して, に対して,
// によって): it relates the words around it and names nothing.
bool relatesOnly(const MorphemeList& words, std::size_t k)
{
    static const std::set<std::string_view> VERBS = {"つく", "付く", "就く", "関する", "対する", "よる", "因る", "依る"};
    static const std::string NI = "に";
    return k > 0 && VERBS.count(words.at(k).keyFormRef()) != 0 && words.at(k - 1).surfaceRef() == NI &&
           (words.at(k - 1).getPosCode() & pos::PARTICLE) != 0;
}

// A word that can say what a question is about: a noun that names a thing
// or an action, a verb, an adjective, a word the analyser did not know, or
// a word bound to a knowledge object.  Numerals, demonstratives, formal
// nouns and every function word are left out.
bool canName(const Morpheme& word)
{
    if (word.isKnowledgeWord() || asks(word))
        return true;
    const PosCode code = word.getPosCode();
    if (code & (pos::PARTICLE | pos::AUXILIARY | pos::COPULA | pos::SPECIAL | pos::CONJUNCTION |
                pos::INTERJECTION | pos::PREFIX | pos::SUFFIX | pos::DEMONSTRATIVE | pos::ADNOMINAL | pos::ADVERB))
        return false;
    if (code == pos::FORMAL_NOUN)
        return false;
    return (code & (pos::NOUN | pos::VERB | pos::ADJECTIVE | pos::UNDEFINED)) != 0;
}

// The words a question sets aside to name what it asks instead: the phrase
// before ではなく, じゃなくて (現金じゃなくてカードで払えますか asks
// about the card).  The phrase reaches back over nouns, their suffixes and
// prefixes and の to the particle or mark before it.
std::vector<bool> contrasted(const std::vector<Morpheme>& words)
{
    static const std::string NOT = "ない";
    static const std::string TOPIC = "は";
    static const std::string BY = "で";
    static const std::string NO = "の";
    static const std::string JOINING = "なく";
    std::vector<bool> aside(words.size(), false);
    for (std::size_t k = 1; k < words.size(); ++k) {
        // Only the joining form sets a thing against another (Xではなく Y,
        // Xじゃなくて); Xじゃないの？ and Xじゃないとだめ？ ask about X.
        if (words[k].keyFormRef() != NOT || words[k].surfaceRef().substr(0, JOINING.size()) != JOINING)
            continue;
        std::size_t start = k;
        if (words[k - 1].getPosCode() & pos::COPULA)  // じゃなく
            start = k - 1;
        else if (k >= 2 && words[k - 1].surfaceRef() == TOPIC && words[k - 2].surfaceRef() == BY)  // ではなく
            start = k - 2;
        else
            continue;
        while (start > 0) {
            const Morpheme& before = words[start - 1];
            const PosCode code = before.getPosCode();
            const bool joins = (code & (pos::NOUN | pos::PREFIX | pos::SUFFIX)) || before.isKnowledgeWord() ||
                               ((code & pos::PARTICLE) && before.surfaceRef() == NO);
            if (!joins)
                break;
            aside[--start] = true;
        }
    }
    return aside;
}

// Characters of an EUC-JP text (two bytes for a full-width character).
std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < text.size(); ++count)
        k += (static_cast<unsigned char>(text[k]) >= 0x80 && k + 1 < text.size()) ? 2 : 1;
    return count;
}

// The characters of an EUC-JP text, each as its bytes.
std::vector<std::string_view> charactersOf(std::string_view text)
{
    std::vector<std::string_view> letters;
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t width = (static_cast<unsigned char>(text[k]) >= 0x80 && k + 1 < text.size()) ? 2 : 1;
        letters.push_back(text.substr(k, width));
        k += width;
    }
    return letters;
}

// Whether `part` stands in `whole` at a character boundary.
bool containsAtBoundary(std::string_view whole, std::string_view part)
{
    for (std::size_t k = 0; k + part.size() <= whole.size();) {
        if (whole.compare(k, part.size(), part) == 0)
            return true;
        k += (static_cast<unsigned char>(whole[k]) >= 0x80 && k + 1 < whole.size()) ? 2 : 1;
    }
    return false;
}

// Characters a keyboard adds or leaves out without changing what is asked:
// blanks, punctuation, brackets and quotes, hyphens and dashes (EUC-JP row
// 1; the long vowel mark ー and the iteration marks stay).
bool isMark(unsigned char lead, unsigned char trail)
{
    if (lead != 0xA1)
        return false;
    return (trail >= 0xA1 && trail <= 0xAA) || (trail >= 0xBD && trail <= 0xBF) || trail == 0xC1 ||
           (trail >= 0xC6 && trail <= 0xDB) || trail == 0xDD;
}

// A full-width Latin letter or digit as the ASCII one, letters in upper
// case; an ASCII letter in upper case.  Other characters unchanged.
std::string foldedCharacter(std::string_view character)
{
    if (character.size() == 1) {
        const char c = character[0];
        return std::string(1, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    }
    const auto lead = static_cast<unsigned char>(character[0]);
    const auto trail = static_cast<unsigned char>(character[1]);
    if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9)
        return std::string(1, static_cast<char>('0' + (trail - 0xB0)));
    if (lead == 0xA3 && trail >= 0xC1 && trail <= 0xDA)
        return std::string(1, static_cast<char>('A' + (trail - 0xC1)));
    if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA)
        return std::string(1, static_cast<char>('A' + (trail - 0xE1)));
    return std::string(character);
}

// BM25's saturation and length weighing.
constexpr double K1 = 1.2;
constexpr double B = 0.75;
// How much each measure weighs in a title's score: its words, its
// characters, and the words of its whole topic (all its titles and the
// entities it is listed for).
constexpr double TITLE_WORDS = 0.6;
constexpr double CHARACTERS = 0.3;
constexpr double TOPIC_WORDS = 0.4;

constexpr double SYNONYM = 0.8;
constexpr double UNKNOWN_PREDICATE = 0.5;
constexpr double UNKNOWN_TIME = 0.1;
constexpr double COMPOUND_PART = 0.6;
constexpr std::size_t COMPOUND_PART_CHARACTERS = 2;
constexpr double REPLY_EVIDENCE = 1.5;
constexpr double REPLY_EVIDENCE_TITLES = 6.0;
constexpr double REPLY_HELD = 0.5;
constexpr std::size_t REPLY_USERS_KEPT = 4096;

}  // namespace

std::vector<std::string> TitleSearch::characterTerms(const MorphemeList& words)
{
    const std::vector<bool> setAside = contrasted(words.words());
    std::vector<std::string> terms;
    for (std::size_t k = 0; k < words.size(); ++k)
        if (canName(words.at(k)) && !setAside[k]) {
            std::vector<std::string> ofWord = characterTerms(std::string(words.at(k).surfaceRef()));
            terms.insert(terms.end(), ofWord.begin(), ofWord.end());
        }
    return terms;
}

std::vector<std::string> TitleSearch::characterTerms(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        const std::size_t width = lead == 0x8F ? 3 : lead >= 0x80 ? 2 : 1;
        if (k + width > text.size())
            break;
        const std::string_view character(text.data() + k, width);
        k += width;
        if (width == 1 && !std::isalnum(lead))
            continue;
        if (width == 2 && isMark(lead, static_cast<unsigned char>(character[1])))
            continue;
        characters.push_back(foldedCharacter(character));
    }
    std::vector<std::string> terms;
    terms.reserve(characters.size() * 2);
    for (std::size_t k = 0; k < characters.size(); ++k) {
        terms.push_back(characters[k]);
        if (k + 1 < characters.size())
            terms.push_back(characters[k] + characters[k + 1]);
    }
    return terms;
}

namespace {
// Words typed in kana where the base writes kanji are read as the base's
// word only from this many kana on (short readings are too often another
// word's).
constexpr std::size_t KANA_READING_CHARACTERS = 3;

// Whether an EUC-JP text is hiragana and katakana (and the long vowel mark)
// alone.
bool isKanaOnly(std::string_view text)
{
    if (text.empty() || text.size() % 2)
        return false;
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        const unsigned char lead = static_cast<unsigned char>(text[k]);
        const unsigned char trail = static_cast<unsigned char>(text[k + 1]);
        if (lead != 0xA4 && lead != 0xA5 && !(lead == 0xA1 && trail == 0xBC))
            return false;
    }
    return true;
}
}  // namespace

void TitleSearch::readKana(const MorphemeList& words, std::vector<Term>& terms) const
{
    // A word of the run is a noun, an adjective's stem, an affix or a word
    // the dictionary does not know, all in kana: particles, verbs and what
    // inflects them end it (して+いい is no 指定).
    const auto inRun = [&words](std::size_t k) {
        const Morpheme& word = words.at(k);
        constexpr PosCode ENDS = pos::VERB | pos::PARTICLE | pos::AUXILIARY | pos::COPULA | pos::CONJUNCTION |
                                 pos::INTERJECTION | pos::SPECIAL | pos::DEMONSTRATIVE | pos::ADNOMINAL;
        return isKanaOnly(word.surfaceRef()) && (word.getPosCode() & ENDS) == 0 &&
               word.getPosCode() != pos::ADJECTIVAL_PREDICATE_SUFFIX;
    };
    const std::size_t n = words.size();
    std::size_t k = 0;
    while (k < n) {
        if (!inRun(k)) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && inRun(end))
            ++end;
        // Longest first: the run's words from k on whose reading together
        // is the reading of a word of the base.
        std::size_t from = k;
        while (from < end) {
            bool found = false;
            for (std::size_t to = end; to > from; --to) {
                std::string reading, surface;
                for (std::size_t j = from; j < to; ++j) {
                    reading += std::string(words.at(j).readingRef());
                    surface += std::string(words.at(j).surfaceRef());
                }
                const auto known = m_byReading.find(reading);
                if (known == m_byReading.end())
                    continue;
                const Term& base = m_vocabulary[static_cast<std::size_t>(known->second)];
                // One word the base already knows as it is keeps its reading.
                if (to == from + 1) {
                    std::string key(words.at(from).keyFormRef());
                    if (key.empty())
                        key = std::string(words.at(from).surfaceRef());
                    if (idOf(key) >= 0)
                        continue;
                }
                std::vector<std::string> spanned;
                for (std::size_t j = from; j < to; ++j)
                    spanned.emplace_back(words.at(j).surfaceRef());
                std::erase_if(terms, [&](const Term& term) {
                    return std::find(spanned.begin(), spanned.end(), term.surface) != spanned.end();
                });
                if (std::none_of(terms.begin(), terms.end(), [&](const Term& term) { return term.key == base.key; })) {
                    Term term = base;
                    term.surface = surface;
                    terms.push_back(std::move(term));
                }
                from = to;
                found = true;
                break;
            }
            if (!found)
                ++from;
        }
        k = end;
    }
}

std::vector<TitleSearch::Term> TitleSearch::termsOf(const MorphemeList& words)
{
    const std::vector<bool> setAside = contrasted(words.words());
    std::vector<Term> terms;
    std::set<std::string> seen;
    static const std::string DEGREE = "どのくらい";
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Morpheme& word = words.at(k);
        if (!setAside[k] && asksDegree(words, k)) {
            if (seen.insert(DEGREE).second) {
                Term term;
                term.key = DEGREE;
                term.surface = std::string(word.surfaceRef()) + std::string(words.at(k + 1).surfaceRef());
                terms.push_back(std::move(term));
            }
            ++k;
            continue;
        }
        if (!canName(word) || setAside[k] || relatesOnly(words, k))
            continue;
        std::string key(word.keyFormRef());
        if (key.empty())
            key = std::string(word.surfaceRef());
        if (!word.isKnowledgeWord())
            key = askedAlike(key);
        if (key.empty() || (!word.isKnowledgeWord() && framesOnly(key)) || !seen.insert(key).second)
            continue;
        Term term;
        term.key = key;
        term.surface = std::string(word.surfaceRef());
        term.thing = (word.getPosCode() & pos::NOUN) != 0;
        term.numeral = word.getPosCode() == pos::NUMERAL;
        term.time = word.getPosCode() == pos::TEMPORAL_NOUN;
        term.knowledge = word.isKnowledgeWord();
        term.reading = std::string(word.readingRef());
        terms.push_back(std::move(term));
    }
    // A quoted expression is a thing the question names, even when it is
    // made of particles alone (「は」と「が」の違い): the expression itself
    // is then the term.
    static const std::string OPEN = "「";
    static const std::string CLOSE = "」";
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (words.at(k).surfaceRef() != OPEN)
            continue;
        std::string quoted;
        bool names = false;
        std::size_t end = k + 1;
        for (; end < words.size() && words.at(end).surfaceRef() != CLOSE; ++end) {
            quoted += std::string(words.at(end).surfaceRef());
            names = names || canName(words.at(end));
        }
        if (end < words.size() && !names && !quoted.empty() && seen.insert(quoted).second) {
            Term term;
            term.key = quoted;
            term.surface = quoted;
            term.thing = true;
            terms.push_back(std::move(term));
        }
        k = end;
    }
    return terms;
}

std::vector<TitleSearch::Term> TitleSearch::termsOfTitle(const TopicTitle* title) const
{
    std::vector<Term> terms;
    for (const IndexedTitle& indexed : m_titles)
        if (indexed.title == title)
            for (int id : indexed.terms)
                terms.push_back(m_vocabulary[static_cast<std::size_t>(id)]);
    return terms;
}

const Topic* TitleSearch::answerOf(const Topic* topic) const
{
    const auto found = m_answer.find(topic);
    return found == m_answer.end() ? topic : found->second;
}

std::size_t TitleSearch::titleCountOf(const Topic* topic) const
{
    const auto found = m_topicTitles.find(answerOf(topic));
    return found == m_topicTitles.end() ? 0 : found->second.size();
}

int TitleSearch::idOf(const std::string& key) const
{
    const auto found = m_ids.find(key);
    return found == m_ids.end() ? -1 : found->second;
}

TitleSearch::TitleSearch(const std::vector<const Topic*>& all, const std::vector<const Entity*>& entities)
{
    std::vector<std::set<const Topic*>> topicsOf;
    std::set<const Topic*> topics;
    // The base's nouns written otherwise than in kana, by their reading.  A
    // word the base knows as one of its own (an entity) carries no reading
    // of its own: the analyser reads its spelling, once a spelling.
    std::unordered_map<std::string, std::string> readingOf;
    const auto indexReading = [this, &readingOf](std::string reading, const std::string& surface, int id) {
        if (isKanaOnly(surface))
            return;
        if (reading.empty() || reading == "\t") {
            const auto [known, fresh] = readingOf.emplace(surface, std::string());
            if (fresh)
                if (LanguageAnalyzer* analyzer = LanguageAnalyzer::instance()) {
                    std::string surfaces;
                    for (const Morpheme& word : analyzer->analyze(surface, surfaces).words()) {
                        if (word.readingRef().empty() || word.readingRef() == "\t") {
                            known->second.clear();
                            break;
                        }
                        known->second += std::string(word.readingRef());
                    }
                }
            reading = known->second;
        }
        if (characters(reading) >= KANA_READING_CHARACTERS)
            m_byReading.emplace(reading, id);
    };
    // Topics that answer from one reply table give one answer: the first
    // of them in the base stands for all (a base that adds ways of asking
    // in a second topic over the first one's table).
    std::unordered_map<const ReplyTable*, const Topic*> firstOfTable;
    for (const Topic* topic : all) {
        if (!topic)
            continue;
        const ReplyTable* table = topic->getReplyTable();
        const Topic* answer = table ? firstOfTable.emplace(table, topic).first->second : topic;
        m_answer[topic] = answer;
        if (table && answer == topic) {
            std::string& texts = m_replyTexts[topic];
            for (const auto& [letter, group] : table->groups())
                for (const ReplyEntry& entry : group.entries()) {
                    if (entry.label())
                        texts += *entry.label();
                    texts += entry.text();
                    for (const std::string& text : entry.texts())
                        texts += text;
                }
        }
    }
    for (const Topic* real : all) {
        if (!real)
            continue;
        const Topic* topic = m_answer.at(real);
        for (const TopicTitle* title : real->titles().titles()) {
            // The greeting words', the declined subjects' and the engine's
            // own titles are answered by their entities, not searched.
            if (!title || !title->isSearchAble() || title->centreHasFlag(0x1 | 0x4))
                continue;
            IndexedTitle indexed;
            indexed.title = title;
            indexed.topic = topic;
            for (const Term& term : termsOf(title->getWords())) {
                int id = idOf(term.key);
                if (id < 0) {
                    id = static_cast<int>(m_vocabulary.size());
                    m_ids.emplace(term.key, id);
                    m_vocabulary.push_back(term);
                    topicsOf.emplace_back();
                    m_postings.emplace_back();
                }
                if (term.thing)
                    indexReading(term.reading, term.surface, id);
                if (std::find(indexed.terms.begin(), indexed.terms.end(), id) != indexed.terms.end())
                    continue;
                indexed.terms.push_back(id);
                topicsOf[static_cast<std::size_t>(id)].insert(topic);
                m_postings[static_cast<std::size_t>(id)].push_back(static_cast<int>(m_titles.size()));
            }
            const std::vector<std::string> characters = characterTerms(title->getWords());
            if (indexed.terms.empty() && characters.empty())
                continue;
            const int number = static_cast<int>(m_titles.size());
            std::unordered_map<std::string, int> counts;
            for (const std::string& term : characters)
                ++counts[term];
            for (const auto& [term, count] : counts)
                m_characterPostings[term].emplace_back(number, count);
            indexed.length = static_cast<double>(characters.size());
            std::vector<int>& held = m_topicTerms[topic];
            for (int id : indexed.terms)
                if (std::find(held.begin(), held.end(), id) == held.end())
                    held.push_back(id);
            m_topicTitles[topic].push_back(number);
            topics.insert(topic);
            m_titles.push_back(std::move(indexed));
        }
    }
    // A topic is also about the entities its author listed it for: their
    // names count among its words (not among any title's).
    for (const Entity* entity : entities) {
        if (!entity || entity->hasFlag(0x1) || entity->hasFlag(0x4))
            continue;
        const std::string key = entity->getTitleText();
        for (const Topic* listedTopic : entity->topics()) {
            const auto answer = m_answer.find(listedTopic);
            const Topic* topic = answer == m_answer.end() ? listedTopic : answer->second;
            if (!topics.count(topic) || key.empty())
                continue;
            int id = idOf(key);
            if (id < 0) {
                id = static_cast<int>(m_vocabulary.size());
                m_ids.emplace(key, id);
                Term term;
                term.key = key;
                term.surface = key;
                term.thing = true;
                term.knowledge = true;
                m_vocabulary.push_back(term);
                topicsOf.emplace_back();
                m_postings.emplace_back();
            }
            topicsOf[static_cast<std::size_t>(id)].insert(topic);
            indexReading("", key, id);
            std::vector<int>& held = m_topicTerms[topic];
            if (std::find(held.begin(), held.end(), id) == held.end())
                held.push_back(id);
            std::vector<const Topic*>& listed = m_listedFor[id];
            if (std::find(listed.begin(), listed.end(), topic) == listed.end())
                listed.push_back(topic);
        }
    }
    const double topicCount = static_cast<double>(std::max<std::size_t>(topics.size(), 1));
    m_weights.reserve(m_vocabulary.size());
    for (const auto& holders : topicsOf)
        m_weights.push_back(std::log(1.0 + topicCount / static_cast<double>(holders.size())));
    for (IndexedTitle& indexed : m_titles)
        for (int id : indexed.terms)
            indexed.weight += m_weights[static_cast<std::size_t>(id)];
    double lengths = 0.0;
    for (const IndexedTitle& indexed : m_titles)
        lengths += indexed.length;
    m_averageLength = m_titles.empty() ? 1.0 : std::max(lengths / static_cast<double>(m_titles.size()), 1.0);
    for (std::size_t id = 0; id < m_vocabulary.size(); ++id) {
        if (!m_vocabulary[id].thing)
            continue;
        const std::vector<std::string_view> letters = charactersOf(m_vocabulary[id].key);
        std::set<std::string> pairs;
        for (std::size_t k = 0; k + 1 < letters.size(); ++k)
            pairs.insert(std::string(letters[k]) + std::string(letters[k + 1]));
        for (const std::string& pair : pairs)
            m_thingsByPair[pair].push_back(static_cast<int>(id));
    }
    // A word no title holds weighs as a word that a few topics share.
    m_unknownWeight = std::log(1.0 + topicCount / 3.0);

    if (LanguageAnalyzer* analyzer = LanguageAnalyzer::instance())
        for (std::size_t id = 0; id < m_vocabulary.size(); ++id)
            for (const SenseRecord& relation : analyzer->getRelations(m_vocabulary[id].key))
                if (relation.polarity == '0' && relation.relatedWord != m_vocabulary[id].key)
                    m_synonymOf[relation.relatedWord].push_back(static_cast<int>(id));
}

namespace {

// What of a word a reply's text shows: a thing as it is, a predicate by
// its stem (泳ぐ as 泳, in 泳げます, 泳ぎ); none when what is left is a
// single kana, which stands in every text.
std::string stemOf(const TitleSearch::Term& term, const std::string& form)
{
    std::vector<std::string_view> letters = charactersOf(form);
    if (!term.thing && letters.size() > 1)
        letters.pop_back();
    const bool oneKana = letters.size() == 1 &&
                         (letters[0].size() < 2 || static_cast<unsigned char>(letters[0][0]) == 0xA4);
    if (letters.empty() || oneKana)
        return "";
    std::string stem;
    for (std::string_view letter : letters)
        stem += letter;
    return stem;
}

}  // namespace

bool TitleSearch::repliesUse(const std::string& texts, const Term& term)
{
    for (const std::string* form : {&term.key, &term.surface}) {
        const std::string stem = stemOf(term, *form);
        if (!stem.empty() && containsAtBoundary(texts, stem))
            return true;
    }
    return false;
}

std::shared_ptr<const TitleSearch::TopicSet> TitleSearch::replyUsersOf(const Term& term) const
{
    // Key and surface both decide (repliesUse), the key first.
    const std::string key = term.key + '\n' + term.surface + (term.thing ? "\n1" : "\n0");
    {
        const std::lock_guard<std::mutex> lock(m_replyUsersLock);
        if (const auto found = m_replyUsers.find(key); found != m_replyUsers.end())
            return found->second;
    }
    auto users = std::make_shared<TopicSet>();
    for (const auto& [topic, texts] : m_replyTexts)
        if (repliesUse(texts, term))
            users->insert(topic);
    const std::lock_guard<std::mutex> lock(m_replyUsersLock);
    if (m_replyUsers.size() >= REPLY_USERS_KEPT)
        m_replyUsers.clear();
    m_replyUsers.emplace(key, users);
    return users;
}

double TitleSearch::replyCover(const Topic* topic, const Ranking& ranking, int* terms) const
{
    const auto found = m_replyTexts.find(answerOf(topic));
    double all = 0.0, shown = 0.0;
    int count = 0;
    for (std::size_t q = 0; q < ranking.terms.size() && q < ranking.weights.size(); ++q) {
        all += ranking.weights[q];
        if (found != m_replyTexts.end() && repliesUse(found->second, ranking.terms[q])) {
            shown += ranking.weights[q];
            ++count;
        }
    }
    if (terms)
        *terms = count;
    return all > 0.0 ? shown / all : 0.0;
}

void TitleSearch::addReplyEvidence(Ranking& ranking) const
{
    std::vector<Hit*> thin;
    for (Hit& hit : ranking.hits) {
        const double titles = static_cast<double>(titleCountOf(hit.topic));
        if (titles >= 1.0 && titles <= REPLY_EVIDENCE_TITLES && m_replyTexts.count(hit.topic))
            thin.push_back(&hit);
    }
    if (thin.empty())
        return;
    // A word most topics' replies use (商品 at a shop) tells none of them
    // apart: each term counts by how few topics' replies use it.
    const std::size_t n = std::min(ranking.terms.size(), ranking.weights.size());
    const double topics = static_cast<double>(m_replyTexts.size());
    std::vector<std::shared_ptr<const TopicSet>> users(n);
    std::vector<double> telling(n, 0.0);
    double all = 0.0;
    for (std::size_t q = 0; q < n; ++q) {
        all += ranking.weights[q];
        users[q] = replyUsersOf(ranking.terms[q]);
        telling[q] = ranking.weights[q] * std::log((topics + 1.0) / (static_cast<double>(users[q]->size()) + 1.0)) /
                     std::log(topics + 1.0);
    }
    if (all <= 0.0)
        return;
    for (Hit* hit : thin) {
        double shown = 0.0;
        for (std::size_t q = 0; q < n; ++q)
            if (telling[q] > 0.0 && users[q]->count(hit->topic))
                shown += telling[q];
        const double titles = static_cast<double>(titleCountOf(hit->topic));
        hit->replies = REPLY_EVIDENCE / (titles * titles) * shown / all;
        hit->score += hit->replies;
    }
}

std::vector<std::pair<int, double>> TitleSearch::matchesOf(const Term& term) const
{
    std::vector<std::pair<int, double>> matches;
    auto add = [&](int id, double strength) {
        for (auto& [known, best] : matches)
            if (known == id) {
                best = std::max(best, strength);
                return;
            }
        matches.emplace_back(id, strength);
    };
    if (const int id = idOf(term.key); id >= 0)
        add(id, 1.0);
    if (const auto listed = m_synonymOf.find(term.key); listed != m_synonymOf.end())
        for (int id : listed->second)
            add(id, SYNONYM);
    if (LanguageAnalyzer* analyzer = LanguageAnalyzer::instance())
        for (const SenseRecord& relation : analyzer->getRelations(term.key))
            if (relation.polarity == '0')
                if (const int id = idOf(relation.relatedWord); id >= 0)
                    add(id, SYNONYM);
    // A compound and its parts name the same thing in part (予防接種 and
    // 接種, 住所変更 and 住所).
    if (term.thing && characters(term.key) >= COMPOUND_PART_CHARACTERS) {
        auto addPart = [&](int id) {
            const Term& known = m_vocabulary[static_cast<std::size_t>(id)];
            if (!known.thing || known.key == term.key)
                return;
            const double shorter = static_cast<double>(std::min(known.key.size(), term.key.size()));
            const double longer = static_cast<double>(std::max(known.key.size(), term.key.size()));
            add(id, COMPOUND_PART * std::sqrt(shorter / longer));
        };
        const std::vector<std::string_view> letters = charactersOf(term.key);
        // The compounds of the base that hold the word ...
        const std::string firstPair = std::string(letters[0]) + std::string(letters[1]);
        if (const auto holders = m_thingsByPair.find(firstPair); holders != m_thingsByPair.end())
            for (int id : holders->second)
                if (containsAtBoundary(m_vocabulary[static_cast<std::size_t>(id)].key, term.key))
                    addPart(id);
        // ... and the words of the base the word is compounded of.
        for (std::size_t from = 0; from < letters.size(); ++from) {
            std::string part(letters[from]);
            for (std::size_t to = from + 1; to < letters.size(); ++to) {
                part += letters[to];
                if (from == 0 && to + 1 == letters.size())
                    break;
                if (const int id = idOf(part); id >= 0)
                    addPart(id);
            }
        }
    }
    return matches;
}

TitleSearch::Ranking TitleSearch::rank(const MorphemeList& words) const
{
    Ranking titles = rankTitles(words);
    Ranking ranking;
    ranking.terms = std::move(titles.terms);
    ranking.unknownTerms = titles.unknownTerms;
    ranking.weights = std::move(titles.weights);
    ranking.known = std::move(titles.known);
    // Each topic's best title, topics in the order their first title was
    // indexed, so that equal scores keep the base's order.
    std::unordered_map<const Topic*, std::size_t> place;
    for (Hit& hit : titles.hits) {
        const auto [at, fresh] = place.emplace(hit.topic, ranking.hits.size());
        if (fresh)
            ranking.hits.push_back(std::move(hit));
        else if (hit.score > ranking.hits[at->second].score)
            ranking.hits[at->second] = std::move(hit);
    }
    // A topic its author gave few titles is known to the search mostly by
    // its replies (a base made of a FAQ's questions, one title each): the
    // share of the question its replies use counts toward its score, by
    // one over the square of its number of titles.  Past a few titles,
    // what the titles say is the author's word on what is asked.
    addReplyEvidence(ranking);
    std::stable_sort(ranking.hits.begin(), ranking.hits.end(),
                     [](const Hit& a, const Hit& b) { return a.score > b.score; });
    return ranking;
}

TitleSearch::Ranking TitleSearch::rankTitles(const MorphemeList& words) const
{
    Ranking ranking;
    ranking.terms = termsOf(words);
    readKana(words, ranking.terms);
    const std::size_t n = ranking.terms.size();
    std::vector<std::vector<std::pair<int, double>>> matches(n);
    std::vector<double> weights(n, m_unknownWeight);
    double questionWeight = 0.0;
    for (std::size_t q = 0; q < n; ++q) {
        matches[q] = matchesOf(ranking.terms[q]);
        if (matches[q].empty()) {
            // A predicate the base does not know says less of which topic
            // is meant than a thing it does not know.
            ++ranking.unknownTerms;
            if (!ranking.terms[q].thing || ranking.terms[q].numeral)
                weights[q] = UNKNOWN_PREDICATE * m_unknownWeight;
            // A time the base never names (来月, 昨日) sets the question's
            // scene; it does not say what is asked about.
            if (ranking.terms[q].time)
                weights[q] = UNKNOWN_TIME * m_unknownWeight;
        } else {
            double best = 0.0;
            for (const auto& [id, strength] : matches[q])
                best = std::max(best, m_weights[static_cast<std::size_t>(id)]);
            weights[q] = best;
        }
        questionWeight += weights[q];
    }
    ranking.weights = weights;
    for (const auto& list : matches)
        ranking.known.push_back(!list.empty());
    if (questionWeight <= 0.0)
        return ranking;

    // The characters: BM25 of the question's character terms in each title,
    // by title index (the dense array is cheaper than a map over a large
    // base, where a common character stands in most titles).
    const std::size_t titleTotal = m_titles.size();
    std::vector<double> characterScores(titleTotal, 0.0);
    std::vector<char> touchedTitle(titleTotal, 0);
    std::vector<int> touched;
    auto touch = [&](int index) {
        if (!touchedTitle[static_cast<std::size_t>(index)]) {
            touchedTitle[static_cast<std::size_t>(index)] = 1;
            touched.push_back(index);
        }
    };
    const double titleCount = static_cast<double>(titleTotal);
    std::set<std::string> asked;
    for (const std::string& term : characterTerms(words))
        asked.insert(term);
    for (const std::string& term : asked) {
        const auto postings = m_characterPostings.find(term);
        if (postings == m_characterPostings.end())
            continue;
        const double holders = static_cast<double>(postings->second.size());
        const double idf = std::log((titleCount - holders + 0.5) / (holders + 0.5) + 1.0);
        for (const auto& [index, count] : postings->second) {
            const double length = m_titles[static_cast<std::size_t>(index)].length;
            const double tf = static_cast<double>(count);
            characterScores[static_cast<std::size_t>(index)] +=
                idf * tf * (K1 + 1.0) / (tf + K1 * (1.0 - B + B * length / m_averageLength));
        }
    }
    double bestCharacters = 0.0;
    for (double score : characterScores)
        bestCharacters = std::max(bestCharacters, score);

    for (const auto& list : matches)
        for (const auto& [id, strength] : list) {
            for (int title : m_postings[static_cast<std::size_t>(id)])
                touch(title);
            if (const auto listed = m_listedFor.find(id); listed != m_listedFor.end())
                for (const Topic* topic : listed->second)
                    for (int title : m_topicTitles.at(topic))
                        touch(title);
        }
    for (std::size_t index = 0; index < titleTotal; ++index)
        if (characterScores[index] > 0.0)
            touch(static_cast<int>(index));
    // Titles in index order, as the ranking has always listed them.
    std::sort(touched.begin(), touched.end());

    // The topics whose replies use each word no title holds.
    static const auto NO_TOPICS = std::make_shared<const TopicSet>();
    std::vector<std::shared_ptr<const TopicSet>> unknownUsers(n);
    for (std::size_t q = 0; q < n; ++q)
        unknownUsers[q] = matches[q].empty() ? replyUsersOf(ranking.terms[q]) : NO_TOPICS;
    // Which vocabulary terms a title or a topic holds, marked by a stamp
    // over the vocabulary so that each question term's matches are looked
    // up at once.
    std::vector<std::uint32_t> holds(m_vocabulary.size(), 0);
    std::uint32_t stamp = 0;
    auto mark = [&](const std::vector<int>& ids) {
        ++stamp;
        for (int id : ids)
            holds[static_cast<std::size_t>(id)] = stamp;
    };
    struct TopicFit {
        double cover = 0.0;
        std::vector<double> held;
    };
    std::unordered_map<const Topic*, TopicFit> topicFits;
    auto topicFit = [&](const Topic* topic) -> const TopicFit& {
        const auto [known, fresh] = topicFits.try_emplace(topic);
        if (!fresh)
            return known->second;
        mark(m_topicTerms.at(topic));
        std::vector<double>& held = known->second.held;
        held.assign(n, 0.0);
        double covered = 0.0;
        // A word no title of the base holds that the topic's own replies
        // use (a detail of its answer: 長辺, 駐車券) is half held by it.
        for (std::size_t q = 0; q < n; ++q) {
            for (const auto& [id, strength] : matches[q])
                if (strength > held[q] && holds[static_cast<std::size_t>(id)] == stamp)
                    held[q] = strength;
            if (matches[q].empty() && unknownUsers[q]->count(topic))
                held[q] = REPLY_HELD;
            covered += weights[q] * held[q];
        }
        known->second.cover = covered / questionWeight;
        return known->second;
    };
    ranking.hits.reserve(touched.size());
    std::vector<std::pair<int, double>> titleTermStrength;
    for (int index : touched) {
        const IndexedTitle& indexed = m_titles[static_cast<std::size_t>(index)];
        const TopicFit& fit = topicFit(indexed.topic);
        mark(indexed.terms);
        double covered = 0.0;
        titleTermStrength.clear();
        for (std::size_t q = 0; q < n; ++q) {
            double strongest = 0.0;
            int strongestId = -1;
            for (const auto& [id, strength] : matches[q])
                if (strength > strongest && holds[static_cast<std::size_t>(id)] == stamp) {
                    strongest = strength;
                    strongestId = id;
                }
            if (strongestId < 0)
                continue;
            covered += weights[q] * strongest;
            const auto same = std::find_if(titleTermStrength.begin(), titleTermStrength.end(),
                                           [&](const auto& entry) { return entry.first == strongestId; });
            if (same == titleTermStrength.end())
                titleTermStrength.emplace_back(strongestId, strongest);
            else
                same->second = std::max(same->second, strongest);
        }
        double titleCovered = 0.0;
        for (const auto& [id, strength] : titleTermStrength)
            titleCovered += m_weights[static_cast<std::size_t>(id)] * strength;
        Hit hit;
        hit.title = indexed.title;
        hit.topic = indexed.topic;
        hit.questionCover = covered / questionWeight;
        hit.titleCover = indexed.weight > 0.0 ? titleCovered / indexed.weight : 0.0;
        hit.topicCover = fit.cover;
        hit.held = fit.held;
        hit.words = std::sqrt(hit.questionCover * hit.titleCover);
        const double characters = characterScores[static_cast<std::size_t>(index)];
        hit.characters = characters > 0.0 && bestCharacters > 0.0 ? characters / bestCharacters : 0.0;
        hit.score = TITLE_WORDS * hit.words + CHARACTERS * hit.characters + TOPIC_WORDS * hit.topicCover;
        ranking.hits.push_back(std::move(hit));
    }
    return ranking;
}

}  // namespace quibo
