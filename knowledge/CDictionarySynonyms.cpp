// Synonym groups grown at run time: a visitor's word that the knowledge file
// lacks but that the semantic network ties to a known entity becomes a term
// of that entity.  Everything grown here belongs to the dictionary and is
// added once.
#include "knowledge/CDictionary.h"

#include "analysis/ConsoleLine.h"
#include "analysis/LanguageAnalyzer.h"
#include "knowledge/Entity.h"
#include "knowledge/ParsedText.h"
#include "knowledge/Thesaurus.h"

#include <algorithm>
#include <climits>

namespace quibo {

namespace {

// Tested together as the mask 0x5 in extendWordThesauri: an antonym entity for which hasFlag
// reports this mask gets no ENTITY_THESAURUS term.
constexpr std::int32_t ENTITY_FLAG_ONE = 0x1;
constexpr std::int32_t ENTITY_FLAG_FOUR = 0x4;

// Only the first octet is examined, against the same 0xA5 lead that hiraganaOf rewrites; an empty
// text gives false.
bool startsWithKatakana(const std::string& text)
{
    return !text.empty() && static_cast<unsigned char>(text[0]) == 0xA5;
}

// Katakana characters become the hiragana of the same sound; anything else
// stays as it is.
std::string hiraganaOf(const std::string& reading)
{
    std::string text = reading;
    std::size_t at = 0;
    // Two-octet characters are walked as pairs so a trail octet is never taken for a lead; octets
    // below 0x80, and a lead with no octet after it, advance by one.
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80 || at + 1 >= text.size()) {
            ++at;
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[at + 1]);
        // Only the lead changes and the trail is kept: octets A5 A2 become A4 A2, while A5 F4 and
        // A4 A2 stay as they are.
        if (lead == 0xA5 && trail >= 0xA2 && trail <= 0xF3)
            text[at] = static_cast<char>(0xA4);
        at += 2;
    }
    return text;
}

// Moves every record of the by-value vector onto the end of to, keeping their order.
void append(std::vector<SenseRecord>& to, std::vector<SenseRecord> records)
{
    for (SenseRecord& record : records)
        to.push_back(std::move(record));
}

// Any polarity other than '0' is filed as an antonym by the callers, which choose between just
// these two lists.
bool isSynonym(const SenseRecord& record) { return record.polarity == '0'; }

}  // namespace

// Relations of the key form come first, then those of the surface when none were found and the two
// differ; a hit, or a key form not starting with 0xA5, ends the search. Otherwise the hiragana of
// the reading is analysed: a single resulting word gives the relations of its key form and, if
// different, its surface; any other count looks up the whole hiragana text. Without an analyzer
// nothing is returned.
std::vector<SenseRecord> relatedWords(const Morpheme& word)
{
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    if (!analyzer)
        return {};
    const std::string keyForm(word.keyFormRef());
    std::vector<SenseRecord> records = analyzer->getRelations(keyForm);
    if (records.empty() && word.surfaceRef() != keyForm)
        records = analyzer->getRelations(std::string(word.surfaceRef()));
    if (!records.empty() || !startsWithKatakana(keyForm))
        return records;

    std::string hiragana = hiraganaOf(std::string(word.readingRef()));
    std::string surfaces;
    const MorphemeList analysed = analyzer->analyze(hiragana, surfaces);
    if (analysed.size() == 1) {
        const Morpheme& only = analysed.at(0);
        append(records, analyzer->getRelations(std::string(only.keyFormRef())));
        if (only.surfaceRef() != only.keyFormRef())
            append(records, analyzer->getRelations(std::string(only.surfaceRef())));
    } else {
        append(records, analyzer->getRelations(hiragana));
    }
    // Records found through the hiragana are labelled with the original key form, so
    // extendWordThesauri looks up groups and parsed text for the word as given, not for its
    // hiragana.
    for (SenseRecord& record : records)
        record.queriedWord = keyForm;
    return records;
}

// m_termIndex may hold one text under several objects; only a pair already present is skipped, so
// a second object for the same text is still added.
void CDictionary::addTermOnce(const std::string& text, KnowledgeObject* object)
{
    auto range = m_termIndex.equal_range(text);
    if (std::any_of(range.first, range.second, [&](const auto& entry) { return entry.second == object; }))
        return;
    addTerm(text, object);
}

// A null object is ignored; otherwise its title text becomes one of its terms, at most once.
void CDictionary::registerTerm(KnowledgeObject* object)
{
    if (object)
        addTermOnce(object->getTitleText(), object);
}

// Each word that may start a term, names no entity or group yet, and whose key form is not among
// the titles' plain forms is turned into terms: for every related-word record, the queried word
// becomes a term of the ENTITY_SYNONYMS or ENTITY_THESAURUS group of each entity gathered for it,
// found through findThesaurus on the queried word's parsed text.
void CDictionary::extendWordThesauri(const MorphemeList& words)
{
    const std::unordered_set<std::string>& titlesSay = titleVocabulary().plainForms;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Morpheme& word = words.at(i);
        if (cannotStartTerm(word, i))
            continue;
        auto known = [&](std::string_view view) {
            const std::string name(view);
            return findByName(name, false) != nullptr || m_thesauri.contains(name);
        };
        if (known(word.surfaceRef()) || (word.keyFormRef() != word.surfaceRef() && known(word.keyFormRef())))
            continue;
        // A word the titles say as it stands already means what they mean by
        // it: bound to a related entity, it would no longer pair with them
        // (an entity 帰る would take the 行く of every question about
        // going).
        if (titlesSay.count(std::string(word.keyFormRef())))
            continue;

        for (const SenseRecord& relation : relatedWords(word)) {
            // Fresh for each record, so an entity gathered for one relation is not carried into
            // the terms of the next.
            EntitySet synonyms;
            EntitySet antonyms;
            if (Entity* named = findByName(relation.relatedWord, false))
                (isSynonym(relation) ? synonyms : antonyms).insert(named);
            auto range = m_thesauri.equal_range(relation.queriedWord);
            for (auto it = range.first; it != range.second; ++it) {
                Thesaurus* group = it->second;
                if (!group || !group->getRepresentative())
                    continue;
                if (group->getTypeId() == knowledge_type::ENTITY_SYNONYMS)
                    synonyms.insert(group->getRepresentative());
                else if (group->getTypeId() == knowledge_type::ENTITY_THESAURUS)
                    antonyms.insert(group->getRepresentative());
            }
            if (synonyms.empty() && antonyms.empty())
                continue;
            ParsedText* title = getParsedText(relation.queriedWord);
            if (!title)
                continue;
            // The term index's first characters and longest length cover
            // every term added below (addTerm keeps them so).
            for (KnowledgeObject* entity : synonyms.members())
                addTermOnce(relation.queriedWord,
                            findThesaurus(title, knowledge_type::ENTITY_SYNONYMS, entity));
            for (KnowledgeObject* entity : antonyms.members()) {
                const auto* flagged = dynamic_cast<const Entity*>(entity);
                if (flagged && flagged->hasFlag(ENTITY_FLAG_ONE | ENTITY_FLAG_FOUR))
                    continue;
                addTermOnce(relation.queriedWord,
                            findThesaurus(title, knowledge_type::ENTITY_THESAURUS, entity));
            }
        }
    }
}

namespace {

// The entity of the name, created (flag 0x20, announced with the line) when
// the dictionary has none yet.
Entity* entityFor(const std::string& name, const std::string& line, CDictionary& dictionary, bool keepOut)
{
    // An existing entity is returned as is: no line is written and registerTerm is not called
    // again.
    if (Entity* existing = dictionary.findByName(name, false))
        return existing;
    ParsedText* title = dictionary.getParsedText(name);
    // Without a parsed text for the name nothing is created and null is returned, which relate
    // skips.
    if (!title)
        return nullptr;
    Entity* created = dictionary.addEntity(name, std::make_unique<Entity>(title, Entity::FLAG_SYNONYM_EXTENSION));
    writeConsoleLine(line);
    // With keepOut the entity still enters the dictionary by name, but its title text is not added
    // as a term.
    if (!keepOut)
        dictionary.registerTerm(created);
    return created;
}

Entity* entityFor(const std::string& name, CDictionary& dictionary, bool keepOut)
{
    return entityFor(name, "extend:" + name + "(ET)", dictionary, keepOut);
}

// Every name is resolved, creating entities as needed, even when entity is null; a link is added
// only when both sides exist, and addRelated ignores a link to the entity itself.
void relate(Entity* entity, const std::vector<std::string>& names, CDictionary& dictionary, bool keepOut)
{
    for (const std::string& name : names) {
        Entity* related = entityFor(name, dictionary, keepOut);
        if (entity && related)
            entity->addRelated(related);
    }
}

}  // namespace

// Only records of kind 'N' count. One synonym sets text and, with keepOut and a name other than
// word, the result; two or more relate an entity for word to each. One antonym then overrides
// result, fromSynonym and text; two or more relate an entity for word to them all. Example: word
// B, N records synonym A and antonym C, keepOut true: A is chosen, then C replaces it, giving
// result C, fromSynonym false, text "C".
Entity* extendEntity(const std::string& word, const std::vector<SenseRecord>& relations, CDictionary& dictionary,
                     bool keepOut, std::string& text, bool& fromSynonym)
{
    std::vector<std::string> synonyms;
    std::vector<std::string> antonyms;
    bool self = false;
    for (const SenseRecord& relation : relations) {
        if (relation.kind != 'N')
            continue;
        (isSynonym(relation) ? synonyms : antonyms).push_back(relation.relatedWord);
        // self tells whether word is among the related words; with exactly one synonym it decides
        // whether the antonyms are related to that synonym.
        self = self || relation.relatedWord == word;
    }
    // Outputs are reset first, so with no 'N' record the result is null, text empty and
    // fromSynonym false.
    text.clear();
    fromSynonym = false;
    Entity* result = nullptr;

    if (synonyms.size() >= 2) {
        Entity* own = entityFor(word,
                                "extend:Multisynonym or multitype(Synonymous　Representative word is more than one "
                                "include itself)" + word + "(ET)",
                                dictionary, keepOut);
        relate(own, synonyms, dictionary, keepOut);
        text = word;
    } else if (synonyms.size() == 1) {
        const std::string& name = synonyms.front();
        Entity* synonym = entityFor(name, dictionary, keepOut);
        if (keepOut && name != word) {
            result = synonym;
            fromSynonym = true;
        }
        if (self)
            relate(synonym, antonyms, dictionary, keepOut);
        text = name;
    }

    if (antonyms.size() == 1) {
        const std::string& name = antonyms.front();
        Entity* antonym = entityFor(name, dictionary, keepOut);
        if (name != word) {
            result = antonym;
            fromSynonym = false;
        }
        text = name;
    } else if (antonyms.size() >= 2) {
        Entity* own = entityFor(word,
                                "extend:multianti is not exist in Synonymous　Representative word" + word + "(ET)",
                                dictionary, keepOut);
        relate(own, antonyms, dictionary, keepOut);
    }
    return result;
}

}  // namespace quibo
