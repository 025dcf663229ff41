// Reads Sudachi's synonym dictionary as its npm package ships it
// (sudachi-synonyms-dictionary.json: an array of groups, each
// {"id": "000217", "items": [{"taigenYogen", "expandControl",
// "vocabularyNumber", "gokeiSyubetsu", "ryakusyou", "hyoukiYure", "bunya",
// "midashi"}, ...]}).  How the groups enter the semantic network is written
// in tools/SemanticNetwork.md.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quibo::tools {

struct SynonymWord {
    std::string word;                 // the headword (midashi), EUC-JP
    int expandControl = 0;            // 0 expands, 1 is only expanded to, 2 never used
    int vocabularyNumber = 0;         // words of one number are forms of one lexeme; 0 when absent
    bool predicate = false;           // taigenYogen is 用言
    std::vector<std::string> fields;  // bunya: field tags, EUC-JP
};

struct SynonymGroup {
    std::string id;
    std::vector<SynonymWord> words;
};

struct SynonymReadReport {
    std::size_t groups = 0;
    std::size_t words = 0;
    std::size_t skippedWords = 0;  // headwords with no EUC-JP form, or malformed items
    std::string error;             // why the file as a whole was refused
};

// False, with the reason in the report, when the text is not JSON or not an
// array of groups; malformed items inside a group are skipped and counted.
bool readSudachiSynonyms(std::istream& json, std::vector<SynonymGroup>& groups, SynonymReadReport& report);

}  // namespace quibo::tools
