// The graded search of a base's titles by what a question names: the
// question's things and predicates (its content words, read as the
// knowledge words, synonyms and terms of the base bind them) are weighed
// against each title's, every word by how well it tells one topic of the
// base from the others.  A visitor who puts a question in other words than
// any title reaches the topic whose titles share the most telling words
// with it; how far the best topic stands above the next, and how much of
// the question it covers, say whether the answer is sure enough to give.
//
// The index is built once per loaded base, from the searchable titles of
// its topics (the conversation acts' and the engine's own titles are not
// searchable); the titles stay borrowed from the base.
#pragma once

#include "analysis/MorphemeList.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quibo {

class Entity;
class Topic;
class TopicTitle;

class TitleSearch {
public:
    // One word of a text as the search reads it: the key it is matched by
    // (the representative of the knowledge object it is bound to, else its
    // base form), its surface, and whether it names a thing (a noun).
    struct Term {
        std::string key;
        std::string surface;
        bool thing = false;
        bool knowledge = false;
        // A number with its counter (１０月, ３回): it narrows what is
        // asked; one no title says weighs as little as an unknown predicate.
        bool numeral = false;
        // A noun of time (来月, 昨日, 毎年).
        bool time = false;
        // How the word is read (katakana), where it is written otherwise.
        std::string reading;
    };

    // A topic and the title of it that fits the question best; topics that
    // answer from one reply table are one topic here (answerOf).
    struct Hit {
        const TopicTitle* title = nullptr;
        const Topic* topic = nullptr;
        // The share of the question's weight the title covers, and of the
        // title's weight the question covers, each 0..1.
        double questionCover = 0.0;
        double titleCover = 0.0;
        // The share of the question's weight all the topic's titles cover
        // together.
        double topicCover = 0.0;
        // What the words say (from the two covers), what the characters of
        // the texts share (a keyword weighing of their character unigrams
        // and bigrams, as a share of the best topic's), and the two joined.
        double words = 0.0;
        double characters = 0.0;
        double score = 0.0;
        // What the topic's replies added to the score (a topic of few
        // titles only).
        double replies = 0.0;
        // By question term (Ranking::terms), how closely the topic's titles
        // and entities hold it (0 not at all, 1 the same word).
        std::vector<double> held;
    };

    struct Ranking {
        // The best title of each topic that shares a word with the
        // question, best first.
        std::vector<Hit> hits;
        // The question's terms, and how many of them no title of the base
        // holds or relates to.
        std::vector<Term> terms;
        int unknownTerms = 0;
        // By term, its weight: how well it tells the base's topics apart
        // (a term no title holds weighs as one a few topics share), and
        // whether the base holds it or a word it relates to at all.
        std::vector<double> weights;
        std::vector<bool> known;
    };

    // Indexes the searchable titles of the topics, and the entities each
    // topic is listed for (what its author says it is about).
    TitleSearch(const std::vector<const Topic*>& topics, const std::vector<const Entity*>& entities);

    // The topics for a question's analysed words.
    Ranking rank(const MorphemeList& words) const;
    // Every title that shares a word or a character with the question, in
    // index order (the ranking keeps the best of each topic).
    Ranking rankTitles(const MorphemeList& words) const;

    // The character unigrams and bigrams of a text, with Latin letters
    // folded to one width and case and blanks, punctuation and hyphens left
    // out, so that what a keyboard does to a text does not change them; of
    // a word list, those of the surfaces of the words that can name what a
    // question is about (the function words' characters tell nothing).
    static std::vector<std::string> characterTerms(const std::string& text);
    static std::vector<std::string> characterTerms(const MorphemeList& words);

    // The terms of a text: its content words less those that only frame a
    // question in any domain (ある, する, できる, 教える...), each once.
    static std::vector<Term> termsOf(const MorphemeList& words);

    // The topic a topic's answer is ranked as: the first topic of the base
    // answering from the same reply table (Hit::topic names it).
    const Topic* answerOf(const Topic* topic) const;

    // The share of the question's weight (0..1) whose words the topic's own
    // replies use: a visitor who asks in words no title holds often names
    // what the answer itself is about (財布 in the lost-property reply).
    // With `terms`, how many of the question's terms the replies use.
    double replyCover(const Topic* topic, const Ranking& ranking, int* terms = nullptr) const;

    std::size_t titleCount() const { return m_titles.size(); }
    // How many searchable titles the topic's answer has.
    std::size_t titleCountOf(const Topic* topic) const;
    // The terms a title is indexed by (empty for a title not indexed).
    std::vector<Term> termsOfTitle(const TopicTitle* title) const;

private:
    struct IndexedTitle {
        const TopicTitle* title = nullptr;
        const Topic* topic = nullptr;
        std::vector<int> terms;  // vocabulary ids, each once
        double weight = 0.0;     // sum of the terms' weights
        double length = 0.0;     // number of character terms
    };

    int idOf(const std::string& key) const;
    // Whether a topic's reply texts use a term (a predicate by its stem).
    static bool repliesUse(const std::string& texts, const Term& term);
    // The answer topics whose replies use a term.  Every question asks it
    // of all the base's replies, so what was found is kept (shared by the
    // conversations of the base, hence the lock; cleared when it grows
    // past a bound).
    using TopicSet = std::unordered_set<const Topic*>;
    std::shared_ptr<const TopicSet> replyUsersOf(const Term& term) const;
    // Adds to the score of each topic of few titles the evidence of its
    // replies (see rank).
    void addReplyEvidence(Ranking& ranking) const;
    // The vocabulary terms a question's term stands for, each with how
    // closely (1 the same word, less for a synonym or a part of a compound).
    std::vector<std::pair<int, double>> matchesOf(const Term& term) const;

    std::vector<IndexedTitle> m_titles;
    // By topic, the vocabulary ids its titles and its entities hold, and
    // its titles' indexes; by vocabulary id, the topics listed for it as an
    // entity.
    std::unordered_map<const Topic*, std::vector<int>> m_topicTerms;
    std::unordered_map<const Topic*, std::vector<int>> m_topicTitles;
    std::unordered_map<int, std::vector<const Topic*>> m_listedFor;
    std::unordered_map<const Topic*, const Topic*> m_answer;
    // By answer topic, the texts of its replies, one after another.
    std::unordered_map<const Topic*, std::string> m_replyTexts;
    mutable std::mutex m_replyUsersLock;
    mutable std::unordered_map<std::string, std::shared_ptr<const TopicSet>> m_replyUsers;
    std::vector<Term> m_vocabulary;                 // by id
    std::vector<double> m_weights;                  // by id: how well the term tells topics apart
    std::vector<std::vector<int>> m_postings;       // by id: the titles holding it
    std::unordered_map<std::string, int> m_ids;     // key -> id
    // The network's synonyms of the vocabulary, each with the ids of the
    // terms that list it.
    std::unordered_map<std::string, std::vector<int>> m_synonymOf;
    double m_unknownWeight = 0.0;
    // The base's nouns written in kanji, by how they are read.
    std::unordered_map<std::string, int> m_byReading;
    void readKana(const MorphemeList& words, std::vector<Term>& terms) const;
    // The things of the vocabulary by each pair of characters that stands
    // in them (the compounds a word may be part of).
    std::unordered_map<std::string, std::vector<int>> m_thingsByPair;
    // The character terms: by term, the titles holding it with its count;
    // and the mean length of a title in them.
    std::unordered_map<std::string, std::vector<std::pair<int, int>>> m_characterPostings;
    double m_averageLength = 1.0;
};

}  // namespace quibo
