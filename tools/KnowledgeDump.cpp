/*
 * Builds a text dump of a dictionary by first writing its payload through a CdrWriter, so that the
 * writer's reference table holds a number for each object, and then walking the dictionary's
 * member sections in a fixed order with Dumper. Each section prints keys or strings with
 * references ("#n" or "-"). Every referenced object is noted into a map keyed by its number,
 * together with a deferred printer. After the sections, run drains the pending numbers, since
 * printing one object may note more, and then emits the objects section in ascending number order.
 * dumpKnowledgeFile loads a file, converts the dump's encoding and writes it to standard output or
 * to a file.
 */
#include "tools/KnowledgeDump.h"

#include "analysis/CodeConverter.h"
#include "analysis/ConsoleLine.h"
#include "knowledge/CDictionary.h"
#include "knowledge/CdrWriter.h"
#include "knowledge/KnowledgeFile.h"
#include "knowledge/ReplyKind.h"
#include "knowledge/StoredBodies.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace quibo {
namespace {

// Formats lower-case hexadecimal with no prefix, e.g. 255 gives "ff". The 16-byte buffer holds the
// at most 8 digits of a 32-bit value plus the terminator.
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Object numbers as the stream gives them.
class Numbering {
public:
    // Keeps a reference to the writer's table, so the writer must outlive this Numbering.
    explicit Numbering(CdrWriter& writer) : m_refs(writer.refs()) {}

    template <class T>
    std::string ref(const T* object)
    {
        // A null object prints as "-" and any other as "#" plus its number in the table, e.g.
        // "#12". Dumper::numberOf parses this form back.
        if (!object)
            return "-";
        return "#" + std::to_string(m_refs.numberOf(*object));
    }

private:
    ObjectRefTable& m_refs;
};

// Accumulates the whole dump in m_text. Nothing is reset between calls, so a second run would
// append a second dump to the same text.
class Dumper {
public:
    Dumper(const CDictionary& dictionary, CdrWriter& writer) : m_dictionary(dictionary), m_numbers(writer) {}

    std::string run()
    {
        m_text += "version " + knowledgeVersionText() + "\n";
        keyed("entities", m_dictionary.entities());
        keyed("predicatives", m_dictionary.predicatives());
        keyed("thesauri", m_dictionary.thesauri());
        keyed("parsedTexts", m_dictionary.parsedTexts());
        // Reply tables are a sequence rather than a keyed map, so keyed does not fit. Each table
        // is listed by reference and noted so that the table itself is printed under objects.
        m_text += "replyTables " + std::to_string(m_dictionary.replyTables().size()) + "\n";
        for (const ReplyTable* table : m_dictionary.replyTables()) {
            m_text += "  " + m_numbers.ref(table) + "\n";
            note(table);
        }
        keyed("topics", m_dictionary.topics());
        strings("stringPool", m_dictionary.stringPool());
        strings("textPool", m_dictionary.textPool());
        keyed("termIndex", m_dictionary.termIndex());
        strings("termFirstChars", m_dictionary.termFirstChars());
        m_text += "termMaxLength " + std::to_string(m_dictionary.termMaxLength()) + "\n";
        keyed("secondTermIndex", m_dictionary.secondTermIndex());
        strings("secondTermFirstChars", m_dictionary.secondTermFirstChars());
        m_text += "secondTermMaxLength " + std::to_string(m_dictionary.secondTermMaxLength()) + "\n";
        m_text += "counter " + std::to_string(knowledgeFileCounter()) + "\n";
        keyed("idMap", m_dictionary.idMap());

        // Printing an object may meet further objects: go on until none is
        // pending.
        while (!m_pending.empty()) {
            // Takes the smallest pending number and erases it before printing. Printing calls
            // note, which may insert new numbers, and the loop re-reads begin() each time.
            const int number = *m_pending.begin();
            m_pending.erase(m_pending.begin());
            // The entry already exists because note created it. Its print lambda fills the entry's
            // text.
            m_objects[number].print();
        }
        // The count is the number of distinct non-null objects noted. std::map prints them in
        // ascending number order, so the output does not depend on the order in which they were
        // met.
        m_text += "objects " + std::to_string(m_objects.size()) + "\n";
        for (auto& [number, object] : m_objects)
            m_text += object.text;
        return m_text;
    }

private:
    // An object waiting to be printed: print is deferred, and text stays empty until print has
    // run. Every entry has run by the time run emits the objects section.
    struct Pending {
        std::function<void()> print;
        std::string text;
    };

    // Map's values must be pointers that Numbering::ref and a describe overload accept. Its keys
    // must concatenate with std::string.
    template <class Map>
    void keyed(const char* name, const Map& map)
    {
        m_text += std::string(name) + " " + std::to_string(map.size()) + "\n";
        for (const auto& [key, object] : map) {
            m_text += "  " + key + " -> " + m_numbers.ref(object) + "\n";
            note(object);
        }
    }

    // A std::set iterates in sorted order, so string sections come out the same for the same
    // contents.
    void strings(const char* name, const std::set<std::string>& set)
    {
        m_text += std::string(name) + " " + std::to_string(set.size()) + "\n";
        for (const std::string& text : set)
            m_text += "  " + text + "\n";
    }

    // Inverts Numbering::ref: "-" gives 0 and "#12" gives 12. note handles null before calling
    // this.
    int numberOf(const std::string& ref) { return ref == "-" ? 0 : std::stoi(ref.substr(1)); }

    // Registers an object for the objects section; its number is its key.
    template <class T>
    std::string note(const T* object)
    {
        // Returns the same text as Numbering::ref, so callers can splice the result straight into
        // a line.
        const std::string ref = m_numbers.ref(object);
        if (!object)
            return ref;
        const int number = numberOf(ref);
        // The count check makes each number described once, even when several sections or objects
        // point at the same object.
        if (m_objects.count(number) == 0) {
            Pending& pending = m_objects[number];
            m_pending.insert(number);
            // The describe overload is chosen from T at compile time. For example, const
            // std::string* selects the String form and Topic* the Topic form, while a type without
            // its own overload but convertible to KnowledgeObject goes to the dynamic_cast form.
            pending.print = [this, object, number] { m_objects[number].text = describe(*object, number); };
        }
        return ref;
    }

    std::string head(int number, const char* kind) { return "#" + std::to_string(number) + " " + kind; }

    // Tries Entity, then Predicative, then Thesaurus, and the first match wins. Any other object
    // prints only its head and the common fields.
    std::string describe(const KnowledgeObject& object, int number)
    {
        if (auto* entity = dynamic_cast<const Entity*>(&object))
            return describeEntity(*entity, number);
        if (auto* predicative = dynamic_cast<const Predicative*>(&object))
            return describePredicative(*predicative, number);
        if (auto* thesaurus = dynamic_cast<const Thesaurus*>(&object))
            return describeThesaurus(*thesaurus, number);
        return head(number, "KnowledgeObject") + common(object) + "\n";
    }

    std::string common(const KnowledgeObject& object)
    {
        // The title is passed through note, so it also gets its own entry in the objects section.
        return " type=" + hex(static_cast<std::uint32_t>(object.getTypeId())) + " title=" + note(object.getTitle()) +
               " reading=" + object.getReading();
    }

    // Notes each element and prefixes it with a space. An empty range gives an empty string, which
    // is why callers check for emptiness before writing a line.
    template <class Range>
    std::string list(const Range& objects)
    {
        std::string text;
        for (const auto* object : objects)
            text += " " + note(object);
        return text;
    }

    // A member that is not an Entity fails the dynamic_cast and prints as "-". The Entity members
    // are noted and described in full.
    std::string entitiesOf(const std::vector<KnowledgeObject*>& objects)
    {
        std::string text;
        for (const KnowledgeObject* object : objects)
            text += " " + note(dynamic_cast<const Entity*>(object));
        return text;
    }

    std::string describeEntity(const Entity& entity, int number)
    {
        std::string text = head(number, "Entity") + common(entity) +
                           " flags=" + hex(static_cast<std::uint32_t>(entity.getFlags())) + "\n";
        Entity& mutableEntity = const_cast<Entity&>(entity);
        if (!mutableEntity.thesauriRef().empty())
            text += "  thesauri" + list(mutableEntity.thesauriRef()) + "\n";
        // Sets are numbered from 1 to Entity::SET_COUNT inclusive. Empty sets print no line, so
        // the number in a line such as "  set2 #4 #9" tells which set it is.
        for (int set = 1; set <= Entity::SET_COUNT; ++set) {
            if (!entity.entitySet(set).empty())
                text += "  set" + std::to_string(set) + entitiesOf(entity.entitySet(set).members().inOrder()) + "\n";
        }
        if (!entity.topics().empty())
            text += "  topics" + list(entity.topics()) + "\n";
        return text;
    }

    std::string describePredicative(const Predicative& predicative, int number)
    {
        Predicative& p = const_cast<Predicative&>(predicative);
        std::string text = head(number, "Predicative") + common(predicative) + "\n";
        if (!p.synonyms().empty())
            text += "  synonyms" + list(p.synonyms()) + "\n";
        if (!p.antonyms().empty())
            text += "  antonyms" + list(p.antonyms()) + "\n";
        return text;
    }

    std::string describeThesaurus(const Thesaurus& thesaurus, int number)
    {
        return head(number, "Thesaurus") + common(thesaurus) +
               " representative=" + note(thesaurus.getRepresentative()) + "\n";
    }

    std::string words(const char* name, const MorphemeList& list)
    {
        std::string text = "  " + std::string(name) + " " + std::to_string(list.size()) + "\n";
        for (const Morpheme& word : list.words()) {
            // A word is stored with its binding when the stream carries the
            // object it is bound to.
            const KnowledgeObject* bound = word.getKnowledgeObject();
            // A bound object whose table number is 0 prints as "-" and is not noted as an object
            // of its own.
            if (bound && m_numbers.ref(bound) == "#0")
                bound = nullptr;
            // One line per word, with the fields in a fixed order. Key, base and reading are
            // copied into std::string for concatenation.
            text += "    " + word.getSurface() + " key=" + std::string(word.keyFormRef()) +
                    " base=" + std::string(word.baseFormRef()) + " pos=" + hex(word.getPosCode()) +
                    " original=" + hex(word.getOriginalPosCode()) +
                    " conjugation=" + hex(static_cast<std::uint32_t>(word.getConjugation())) +
                    " reading=" + std::string(word.readingRef()) +
                    " object=" + note(bound) +
                    " flags=" + hex(word.getFlags()) + " attributes=" + hex(word.getAttributeWord()) +
                    " o=" + std::to_string(word.getO()) + " m=" + std::to_string(word.getM()) + "\n";
        }
        return text;
    }

    std::string describe(const ParsedText& parsed, int number)
    {
        // Prints the header line with the text and input, then a words section for the morphemes.
        return head(number, "ParsedText") + " text=" + parsed.getText() + " input=" + parsed.getInputText() + "\n" +
               words("words", parsed.morphemes());
    }

    std::string describe(const Topic& topic, int number)
    {
        // The reply table and every title are noted, so each gets its own entry under objects.
        return head(number, "Topic") + " kinds=" + hex(static_cast<std::uint32_t>(topic.getReplyKinds())) +
               " table=" + note(topic.getReplyTable()) + "\n  titles" + list(topic.titles().titles()) + "\n";
    }

    std::string describe(const TopicTitle& title, int number)
    {
        // Booleans print through std::to_string as 0 or 1.
        std::string text = head(number, "TopicTitle") + " type=" + TopicTitle::typeName(title.getType()) +
                           " owner=" + note(title.getOwner()) + " source=" + title.sourceText() +
                           " dcaBits=" + hex(static_cast<std::uint32_t>(title.getDcaBits())) +
                           " polarity=" + std::to_string(title.getPolarity1()) + "," +
                           std::to_string(title.getPolarity2()) + "," + std::to_string(title.getPolarity3()) +
                           " searchAble=" + std::to_string(title.isSearchAble()) +
                           " complete=" + std::to_string(title.isComplete()) +
                           " completeImi=" + std::to_string(title.isCompleteImi()) +
                           " flag3=" + std::to_string(title.getFlag3()) +
                           " derivation=" + std::to_string(title.getDerivation()) + " aux=" + title.getAuxText() +
                           " priority=" + std::to_string(title.getPriority()) +
                           " marked=" + std::to_string(title.isMarked()) + "\n";
        // The three slots print on one line, separated by " / ".
        text += "  slots " + title.slotText(1) + " / " + title.slotText(2) + " / " + title.slotText(3) + "\n";
        // Six word lists follow, each headed by its name and size, even when empty.
        text += words("words", title.getWords()) + words("x", title.getXWords()) + words("y", title.getYWords()) +
                words("a", title.getAWords()) + words("s", title.getSWords()) + words("o", title.getOWords());
        text += "  centres" + entitiesOf(title.getCentres()) + "\n";
        return text;
    }

    // A group as its source line writes it ("group 0 type=1" for the kind
    // letter 'd' and the group value 64), so that an author finds the line
    // of the dump in the base; nothing for values no source line gives.
    static std::string sourceForm(int letter, int typeId)
    {
        std::string kind;
        // The kind is the first index below REPLY_KIND_COUNT whose letter matches. Only the letter
        // 'a' has a fallback, the text "a", when no index matches.
        for (int number = 0; number < REPLY_KIND_COUNT && kind.empty(); ++number)
            if (replyKindLetter(number) == letter)
                kind = std::to_string(number);
        if (kind.empty() && letter == 'a')
            kind = "a";
        static constexpr int GROUP_VALUES[] = {1, 64, 256, 32};
        std::string type;
        // The position of typeId in GROUP_VALUES becomes the printed type, and position 0 prints
        // none. For example, 256 gives " type=2" and 1 gives no type.
        for (int k = 0; k < 4; ++k)
            if (GROUP_VALUES[k] == typeId)
                type = k == 0 ? std::string() : " type=" + std::to_string(k);
        const bool known = std::find(std::begin(GROUP_VALUES), std::end(GROUP_VALUES), typeId) != std::end(GROUP_VALUES);
        // A letter with no kind, or a typeId outside GROUP_VALUES (e.g. 2), gives an empty string,
        // so nothing is appended to the group line.
        if (kind.empty() || !known)
            return std::string();
        return "  (source: group " + kind + type + ")";
    }

    std::string describe(const ReplyTable& table, int number)
    {
        std::string text = head(number, "ReplyTable") + " groups=" + std::to_string(table.groups().size()) + "\n";
        for (const auto& [letter, group] : table.groups()) {
            // A letter outside printable ASCII shows as '?', but its number still follows in
            // parentheses, e.g. letter 10 prints "group '?' (10)".
            const char shown[2] = {static_cast<char>(letter >= 0x20 && letter < 0x7f ? letter : '?'), '\0'};
            text += "  group '" + std::string(shown) + "' (" + std::to_string(letter) +
                    ") type=" + std::to_string(group.getTypeId()) + sourceForm(letter, group.getTypeId()) + "\n";
            for (const ReplyEntry& entry : group.entries()) {
                text += "    entry label=" + note(entry.label()) + " names=";
                std::string names;
                for (const std::string* name : entry.names())
                    names += (names.empty() ? "" : ",") + note(name);
                text += names + " titleRefs=" + list(entry.titleRefs()) + " titleRef=" + note(entry.titleRef()) +
                        " text=" + entry.text() + "\n";
            }
        }
        return text;
    }

    // The description of a noted std::string, such as a title or an entry name.
    std::string describe(const std::string& text, int number) { return head(number, "String") + " " + text + "\n"; }

    const CDictionary& m_dictionary;
    Numbering m_numbers;
    std::string m_text;
    std::map<int, Pending> m_objects;
    std::set<int> m_pending;
};

}  // namespace

std::string dumpKnowledgeBase(const CDictionary& dictionary)
{
    // A save numbers the objects; the dump uses those numbers.
    CdrWriter writer(KNOWLEDGE_PAYLOAD_LIMIT, KNOWLEDGE_FILE_MAX_OBJECTS);
    // The payload must be written before Dumper is built, so that the table already holds the
    // numbers. Only the writer's numbering is used here.
    dictionary.writePayload(writer);
    return Dumper(dictionary, writer).run();
}

int dumpKnowledgeFile(const std::string& path, const std::string& out)
{
    CDictionary dictionary;
    // A nonzero load result ends the call with -1 before anything is written.
    if (loadKnowledgeFile(dictionary, path) != 0)
        return -1;
    const std::string text =
        CodeConverter(dumpKnowledgeBase(dictionary)).convert(CodeConverter::UTF8, CodeConverter::EUC);
    // An empty out means standard output, which always returns 0.
    if (out.empty()) {
        std::cout << text << std::flush;
        return 0;
    }
    // Binary mode keeps the converted bytes unchanged, and trunc replaces any existing file.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Checking the stream after close covers failures of the open, the write and the final flush.
    // The reason is passed to noteFailure.
    if (!file) {
        noteFailure("cannot write " + out);
        return -1;
    }
    return 0;
}

}  // namespace quibo
