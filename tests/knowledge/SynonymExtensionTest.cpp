/*
 * Checks how CDictionary grows its term recognition from a semantic network's relations. A fixture
 * caches each word as a one-noun parsed text, and stores and registers entities, while a scoped
 * network holds the senses each test adds. extendWordThesauri turns a sentence's words into
 * thesaurus terms that point at existing entities. relatedWords looks a word up, retrying through
 * its hiragana reading. extendEntity builds or picks an entity from a list of relations and
 * reports through stdout, an out text and a from-synonym flag; termIndex counts show whether a
 * term was added, and repeated calls show nothing is added twice.
 */
#include "knowledge/CDictionary.h"

#include "analysis/LanguageAnalyzer.h"
#include "knowledge/Entity.h"
#include "knowledge/ParsedText.h"
#include "knowledge/Thesaurus.h"
#include "tests/support/InMemorySemanticNetwork.h"
#include "tests/support/Words.h"

#include <gtest/gtest.h>

namespace quibo {
namespace {

using test::makeList;
using test::makeWord;
using test::sense;

// u8 literals are char8_t arrays, so they are cast to plain chars before they can be compared with
// captured stdout or other std::string values.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class SynonymExtensionTest : public ::testing::Test {
protected:
    // Titles are cached as given, the way an analyser would leave a one-word
    // text.
    ParsedText* title(const std::string& text)
    {
        return dictionary.putParsedText(text, makeList({makeWord(text, pos::COMMON_NOUN)}), text);
    }
    Entity* entity(const std::string& name, std::int32_t flags = 0)
    {
        // The entity is stored under its name first, then registered, so each name appears once in
        // termIndex before a test begins.
        Entity* stored = dictionary.addEntity(name, std::make_unique<Entity>(title(name), flags));
        dictionary.registerTerm(stored);
        return stored;
    }
    // Counts the termIndex entries keyed by text; tests use 0 for "never registered" and 1 for
    // "registered once, not duplicated".
    std::size_t termsUnder(const std::string& text) const { return dictionary.termIndex().count(text); }

    // Declared before dictionary, so it is constructed first and destroyed after it.
    test::ScopedSemanticNetwork network;
    CDictionary dictionary;
};

TEST_F(SynonymExtensionTest, RegisteringATermTwiceAddsItOnce)
{
    Entity* bike = entity("バイク");
    // The constructor's helper already registered bike, so this second call must leave the count
    // at 1.
    dictionary.registerTerm(bike);
    EXPECT_EQ(termsUnder("バイク"), 1u);
    EXPECT_TRUE(dictionary.termFirstChars().contains("バ"));
    // Six is the length recorded for this three-character name; a shorter term added later leaves
    // it at 6, as the next test checks.
    EXPECT_EQ(dictionary.termMaxLength(), 6);
}

TEST_F(SynonymExtensionTest, AnUnknownSynonymBecomesATermOfTheEntityOnce)
{
    Entity* bike = entity("バイク");
    title("単車");
    network->addSense("単車", sense("バイク"));
    const MorphemeList words = makeList({makeWord("単車", pos::COMMON_NOUN), makeWord("で", pos::PARTICLE + 1)});

    // The first call creates the synonym group; the size taken after it must stay the same after
    // the repeat.
    dictionary.extendWordThesauri(words);
    const std::size_t thesauri = dictionary.thesauri().size();
    dictionary.extendWordThesauri(words);
    EXPECT_EQ(dictionary.thesauri().size(), thesauri);
    ASSERT_EQ(termsUnder("単車"), 1u);
    auto* group = dynamic_cast<Thesaurus*>(dictionary.termIndex().find("単車")->second);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getTypeId(), knowledge_type::ENTITY_SYNONYMS);
    EXPECT_EQ(group->getRepresentative(), bike);
    EXPECT_EQ(dictionary.termMaxLength(), 6);
    EXPECT_TRUE(dictionary.termFirstChars().contains("単"));

    // From now on term recognition binds the word to the entity.
    std::vector<TermSpan> spans;
    // Merging runs after the extension, so it sees 単車 in termIndex and swaps in the entity's key
    // form and knowledge object.
    const MorphemeList merged = dictionary.mergeTerms(words, spans);
    EXPECT_EQ(merged.at(0).getPosCode(), pos::ENTITY_SYNONYMS);
    EXPECT_EQ(merged.at(0).keyFormRef(), "バイク");
    EXPECT_EQ(merged.at(0).getKnowledgeObject(), bike);
}

TEST_F(SynonymExtensionTest, AntonymsGetTheSecondKindUnlessFlaggedOneOrFour)
{
    Entity* cold = entity("寒い");
    entity("暗い", 0x4);
    entity("狭い", 0x1);
    for (const char* word : {"暑い", "明るい", "広い"})
        title(word);
    // The '1' kind marks an antonym; only 寒い has flags 0, so only 暑い gets a term, with the
    // thesaurus type rather than the synonym type.
    network->addSense("暑い", sense("寒い", '1'));
    network->addSense("明るい", sense("暗い", '1'));
    network->addSense("広い", sense("狭い", '1'));
    dictionary.extendWordThesauri(makeList({makeWord("暑い", pos::ADJECTIVE), makeWord("明るい", pos::ADJECTIVE),
                                            makeWord("広い", pos::ADJECTIVE)}));
    ASSERT_EQ(termsUnder("暑い"), 1u);
    auto* group = dynamic_cast<Thesaurus*>(dictionary.termIndex().find("暑い")->second);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getTypeId(), knowledge_type::ENTITY_THESAURUS);
    EXPECT_EQ(group->getRepresentative(), cold);
    EXPECT_EQ(termsUnder("明るい"), 0u);
    EXPECT_EQ(termsUnder("広い"), 0u);
}

TEST_F(SynonymExtensionTest, KnownWordsParticlesAndUnrelatedWordsAreLeftAlone)
{
    entity("バイク");
    entity("車");
    dictionary.addThesaurus("乗り物", std::make_unique<Thesaurus>(knowledge_type::ENTITY_SYNONYMS, title("乗り物"), nullptr));
    title("が");
    title("歩く");
    // Each word is tied to an entity, but is an entity itself, a thesaurus
    // title, a particle after the first word, or the relation names nothing.
    network->addSense("車", sense("バイク"));
    network->addSense("乗り物", sense("バイク"));
    network->addSense("が", sense("バイク"));
    network->addSense("歩く", sense("徒歩"));
    Morpheme particle = makeWord("が", pos::PARTICLE + 1);
    // Sizes taken before the call: any term or thesaurus added for any of the four words would
    // change them.
    const std::size_t terms = dictionary.termIndex().size();
    const std::size_t thesauri = dictionary.thesauri().size();
    dictionary.extendWordThesauri(makeList({makeWord("車", pos::COMMON_NOUN), makeWord("乗り物", pos::COMMON_NOUN),
                                            particle, makeWord("歩く", pos::VERB)}));
    EXPECT_EQ(dictionary.termIndex().size(), terms);
    EXPECT_EQ(dictionary.thesauri().size(), thesauri);
}

TEST_F(SynonymExtensionTest, AKatakanaWordWithoutRelationsIsRetriedThroughItsHiraganaReading)
{
    Morpheme word = makeWord("バス", pos::COMMON_NOUN);
    word.setReading("バス");
    network->addSense("ばす", sense("乗合自動車"));
    // バス has no sense under its surface, so the record comes from the reading ばす while queriedWord
    // still keeps the surface.
    const std::vector<SenseRecord> records = relatedWords(word);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].relatedWord, "乗合自動車");
    EXPECT_EQ(records[0].queriedWord, "バス");

    // A word found under its surface needs no retry.  Only ぃ..ん have
    // hiragana: ヴ (0xA5F4) and ァ (0xA5A1) stay.
    Morpheme written = makeWord("走った", pos::VERB);
    written.setKeyForm("走る");
    network->addSense("走った", sense("駆ける"));
    // The surface 走った has a sense of its own, so the key form 走る is not needed to find it.
    EXPECT_EQ(relatedWords(written).size(), 1u);
    Morpheme foreign = makeWord("ヴァン", pos::COMMON_NOUN);
    foreign.setReading("ヴァン");
    // The sense is stored under ヴァん: the retry converts only ン, so the lookup reaches it only if ヴ
    // and ァ are left as katakana.
    network->addSense("ヴァん", sense("箱型車"));
    EXPECT_EQ(relatedWords(foreign).size(), 1u);
}

class ExtendEntityTest : public SynonymExtensionTest {
protected:
    // Titles every related word and the word itself, then captures the report and passes text and
    // fromSynonym by reference, so they carry results out and keep their values between calls in
    // one test.
    Entity* extend(const std::string& word, const std::vector<SenseRecord>& relations, bool keepOut)
    {
        for (const SenseRecord& relation : relations)
            title(relation.relatedWord);
        title(word);
        testing::internal::CaptureStdout();
        Entity* result = extendEntity(word, relations, dictionary, keepOut, text, fromSynonym);
        lines = testing::internal::GetCapturedStdout();
        return result;
    }
    std::string text;
    bool fromSynonym = true;
    std::string lines;
};

TEST_F(ExtendEntityTest, SeveralSynonymsGiveTheWordItsOwnEntityRelatedToEach)
{
    // The 'P' relation is skipped, which leaves two synonyms; with more than one, the word gets
    // its own entity, no entity is returned, and text stays the word.
    EXPECT_EQ(extend("単車", {sense("バイク"), sense("オートバイ"), sense("自転車", '0', 'P')}, false), nullptr);
    EXPECT_EQ(lines, utf8(u8"extend:Multisynonym or multitype(Synonymous　Representative word is more than one "
                          u8"include itself)単車(ET)\n"
                          u8"extend:バイク(ET)\n"
                          u8"extend:オートバイ(ET)\n"));
    EXPECT_EQ(text, "単車");
    EXPECT_FALSE(fromSynonym);
    Entity* own = dictionary.findByName("単車", false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getFlags(), Entity::FLAG_SYNONYM_EXTENSION);
    EXPECT_EQ(own->relatedEntities().size(), 2u);
    EXPECT_TRUE(own->relatedEntities().contains(dictionary.findByName("オートバイ", false)));
    EXPECT_EQ(dictionary.findByName("自転車", false), nullptr) << "P relations are not looked at";
    EXPECT_EQ(termsUnder("バイク"), 1u);

    // A second extension finds everything and adds nothing.
    const std::size_t entities = dictionary.entities().size();
    // The entities from the first call already exist, so nothing is printed and no entity or term
    // is added.
    extend("単車", {sense("バイク"), sense("オートバイ")}, false);
    EXPECT_EQ(lines, "");
    EXPECT_EQ(dictionary.entities().size(), entities);
    EXPECT_EQ(termsUnder("単車"), 1u);
}

TEST_F(ExtendEntityTest, OneSynonymStandsForTheWordOnlyWhenKeptOut)
{
    // Without keepOut, one synonym sets text to that synonym and returns nothing; with keepOut,
    // the synonym's entity itself is returned.
    EXPECT_EQ(extend("単車", {sense("バイク")}, false), nullptr);
    EXPECT_EQ(lines, utf8(u8"extend:バイク(ET)\n"));
    EXPECT_EQ(text, "バイク");
    EXPECT_EQ(termsUnder("バイク"), 1u);

    Entity* result = extend("自動二輪", {sense("オートバイ")}, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result, dictionary.findByName("オートバイ", false));
    EXPECT_TRUE(fromSynonym);
    EXPECT_EQ(termsUnder("オートバイ"), 0u) << "kept out of term recognition";
}

TEST_F(ExtendEntityTest, ASynonymOfItselfRelatesTheAntonymsAndOneAntonymIsTheResult)
{
    // The self-synonym adds nothing, so the single antonym 寒い becomes the result, text and a
    // relation of 暑い, while fromSynonym turns false.
    Entity* result = extend("暑い", {sense("暑い"), sense("寒い", '1')}, false);
    EXPECT_EQ(lines, utf8(u8"extend:暑い(ET)\nextend:寒い(ET)\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result, dictionary.findByName("寒い", false));
    EXPECT_FALSE(fromSynonym);
    EXPECT_EQ(text, "寒い");
    EXPECT_TRUE(dictionary.findByName("暑い", false)->relatedEntities().contains(result));
}

TEST_F(ExtendEntityTest, SeveralAntonymsGiveTheWordItsOwnEntity)
{
    // Two antonyms leave no single answer: nullptr, an empty text, and an own entity related to
    // both; keepOut keeps 上 off termIndex.
    EXPECT_EQ(extend("中", {sense("上", '1'), sense("下", '1')}, true), nullptr);
    EXPECT_EQ(lines, utf8(u8"extend:multianti is not exist in Synonymous　Representative word中(ET)\n"
                          u8"extend:上(ET)\nextend:下(ET)\n"));
    EXPECT_EQ(text, "");
    EXPECT_EQ(dictionary.findByName("中", false)->relatedEntities().size(), 2u);
    EXPECT_EQ(termsUnder("上"), 0u);
}

// The network may list a word among its own relations.  The word's entity
// then stands for nothing else: kept out of term recognition, its only
// synonym being itself gives no other entity to answer for it, and neither
// does its only antonym being itself.
TEST_F(ExtendEntityTest, AWordThatIsItsOwnOnlyRelationStandsForNoOtherEntity)
{
    EXPECT_EQ(extend("単車", {sense("単車")}, true), nullptr);
    EXPECT_EQ(lines, utf8(u8"extend:単車(ET)\n"));
    EXPECT_EQ(text, "単車");
    EXPECT_FALSE(fromSynonym);
    ASSERT_TRUE(dictionary.findByName("単車", false));
    EXPECT_EQ(termsUnder("単車"), 0u) << "kept out of term recognition";

    // This time keepOut is false, yet the only antonym being the word itself still returns nothing
    // and relates the entity to nothing.
    EXPECT_EQ(extend("暑い", {sense("暑い", '1')}, false), nullptr);
    EXPECT_EQ(text, "暑い");
    EXPECT_FALSE(fromSynonym);
    ASSERT_TRUE(dictionary.findByName("暑い", false));
    EXPECT_TRUE(dictionary.findByName("暑い", false)->relatedEntities().empty());
}

}  // namespace
}  // namespace quibo
