/*
 * Parses a JSON array of synonym groups, each an object with an "items" array and an optional
 * string "id", into SynonymGroup values with EUC-JP words. A malformed document or group stops
 * reading with a reason in report.error. An item that readWord rejects is only counted as skipped,
 * so a group may end up with no words. Groups are appended to groups and counts are added to
 * report, so groups read before a failure stay.
 */
#include "tools/SudachiSynonyms.h"

#include "tools/EucText.h"

#include <nlohmann/json.hpp>

namespace quibo::tools {

namespace {

using nlohmann::json;

// A headword usable as a record name of the network's source: one line,
// no field or key separator.
bool isUsableWord(const std::string& word)
{
    return !word.empty() && word.find_first_of("/\t\r\n") == std::string::npos;
}

bool readWord(const json& item, SynonymWord& word)
{
    // On false, word may be partly filled. The caller builds a fresh SynonymWord for each item and
    // drops the rejected one.
    if (!item.is_object())
        return false;
    const auto midashi = item.find("midashi");
    // The headword must be a string that converts to EUC-JP and passes isUsableWord, or the item
    // is skipped.
    if (midashi == item.end() || !midashi->is_string() || !toEucJp(midashi->get<std::string>(), word.word) ||
        !isUsableWord(word.word))
        return false;
    // An absent expansion flag means "always expand", as the dictionary's
    // own format says.
    word.expandControl = 0;
    if (const auto control = item.find("expandControl"); control != item.end()) {
        if (!control->is_number_integer())
            return false;
        const auto value = control->get<long long>();
        // Only 0, 1 and 2 are accepted. A non-integer or out-of-range value rejects the whole
        // word.
        if (value < 0 || value > 2)
            return false;
        word.expandControl = static_cast<int>(value);
    }
    word.vocabularyNumber = 0;
    // Unlike expandControl, a bad vocabularyNumber does not reject the word: it stays 0, e.g. for
    // 1000000 or -3.
    if (const auto number = item.find("vocabularyNumber"); number != item.end() && number->is_number_integer()) {
        const auto value = number->get<long long>();
        if (value > 0 && value < 1000000)
            word.vocabularyNumber = static_cast<int>(value);
    }
    static const std::string PREDICATE = "用言";
    std::string kind;
    // predicate is set only when taigenYogen is a string; otherwise it is left as it was.
    if (const auto taigen = item.find("taigenYogen"); taigen != item.end() && taigen->is_string())
        word.predicate = toEucJp(taigen->get<std::string>(), kind) && kind == PREDICATE;
    word.fields.clear();
    // Each field that is not a string or does not convert is dropped on its own, and the rest are
    // kept.
    if (const auto bunya = item.find("bunya"); bunya != item.end() && bunya->is_array())
        for (const json& field : *bunya) {
            std::string euc;
            if (field.is_string() && toEucJp(field.get<std::string>(), euc))
                word.fields.push_back(euc);
        }
    return true;
}

}  // namespace

bool readSudachiSynonyms(std::istream& in, std::vector<SynonymGroup>& groups, SynonymReadReport& report)
{
    // With exceptions off, a parse error yields a discarded value instead of throwing.
    const json document = json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        report.error = "not JSON";
        return false;
    }
    if (!document.is_array()) {
        report.error = "not an array of synonym groups";
        return false;
    }
    for (const json& entry : document) {
        if (!entry.is_object()) {
            report.error = "a group that is not an object";
            return false;
        }
        const auto items = entry.find("items");
        const auto id = entry.find("id");
        if (items == entry.end() || !items->is_array()) {
            report.error = "a group without items";
            return false;
        }
        SynonymGroup group;
        // A missing or non-string id leaves group.id empty.
        if (id != entry.end() && id->is_string())
            group.id = id->get<std::string>();
        for (const json& item : *items) {
            SynonymWord word;
            if (readWord(item, word)) {
                group.words.push_back(std::move(word));
                ++report.words;
            } else {
                ++report.skippedWords;
            }
        }
        groups.push_back(std::move(group));
        ++report.groups;
    }
    return true;
}

}  // namespace quibo::tools
