// Turns the semantic fields of the JUMAN dictionary's CSV files (MeCab
// layout: surface, ids, cost, POS, sub-POS, conjugation type and form, base
// form, reading, features) into the readable source of the semantic network
// (see tools/SemanticNetworkBuilder.h).  What the network means is written in
// tools/SemanticNetwork.md.
#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace quibo::tools {

struct SynonymGroup;

struct JumanSourceReport {
    std::size_t lines = 0;             // CSV lines read
    std::size_t senseLines = 0;        // lines with a representative form
    std::size_t skippedNames = 0;      // names with no EUC-JP form or unusable in a key
    std::size_t unknownReferences = 0; // synonyms or antonyms naming no sense of the dictionary
    std::size_t unknownFields = 0;     // categories or domains without a concept word
    std::size_t droppedEntries = 0;    // list entries or links beyond the format's limits
    std::size_t senses = 0;
    std::size_t words = 0;
    std::size_t relations = 0;
    std::size_t relatedWords = 0;
    std::size_t links = 0;
    // Synonym groups (Sudachi's synonym dictionary)
    std::size_t synonymGroups = 0;
    std::size_t synonymWordsLeftOut = 0;   // never expanded, or of a field left out
    std::size_t synonymWordsAdded = 0;     // headwords the dictionary lacks, added as words of their own
    std::size_t synonymWordsUnknown = 0;   // headwords the dictionary lacks, left out
    std::size_t synonymPairs = 0;          // ordered pairs of names, one listing the other
};

// What the synonym groups bring into the network (the measured choices are
// written in tools/SemanticNetwork.md).
struct SynonymChoices {
    // Words the dictionary marks as only expanded to (expandControl 1):
    enum class Listed {
        OneSided,   // listed by the expanding words of the group, list none of their own
        BothSides,  // as any other word
        LeftOut,    // not taken in
    } onlyExpandedTo = Listed::OneSided;
    // Headwords that are no word of the morphological dictionary (an
    // unlisted katakana run, a knowledge base's term can be one):
    enum class Unknown {
        LeftOut,
        Paired,  // taken in where they pair with a word of the dictionary in their group
        All,
    } unknownWords = Unknown::Paired;
    // Words tagged with one of these fields are not taken in.
    std::set<std::string> fieldsLeftOut;
};

class JumanNetworkSource {
public:
    // Reads one CSV file's lines.
    void addCsv(std::istream& csv);
    // Writes the network source: words, relations, related words, links.
    void write(std::ostream& out);
    // Relates the words of each group as synonyms.  Call after every
    // addCsv, before write.
    void addSynonymGroups(const std::vector<SynonymGroup>& groups, const SynonymChoices& choices);

    const JumanSourceReport& report() const { return m_report; }

private:
    struct Sense {
        bool predicate = false;
        std::vector<std::string> variants;  // written base forms, first seen first
        std::set<std::string> categories;   // concept senses
        std::set<std::string> domains;      // concept senses
        std::set<std::string> synonyms;
        std::set<std::string> antonyms;
        std::set<std::string> potentialOf;  // base verbs of a potential verb (使える: 使う)
        std::set<std::string> potentials;   // potential verbs of a base verb (使う: 使える)
    };

    void addLine(const std::string& line);
    Sense& conceptSense(const std::string& representative);
    void completeRelations();

    std::map<std::string, Sense> m_senses;  // by representative form "書き/よみ"
    std::map<std::string, std::vector<std::string>> m_wordSenses;  // base form -> senses
    std::map<std::string, std::set<std::string>> m_groupSynonyms;  // name -> names it lists as synonyms
    std::map<std::string, bool> m_addedWords;  // group words the dictionary lacks -> a predicate's
    JumanSourceReport m_report;
};

}  // namespace quibo::tools
