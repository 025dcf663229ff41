#include "tools/SudachiSynonyms.h"

#include "analysis/SemanticNetwork.h"
#include "tools/JumanNetworkSource.h"
#include "tools/SemanticNetworkBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace quibo::tools {
namespace {

std::string utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// One item of the package's JSON; `extra` adds members.
std::string item(const char8_t* word, int expandControl, const char8_t* extra = u8"")
{
    return utf8(u8"{\"taigenYogen\":\"体言\",\"expandControl\":") + std::to_string(expandControl) +
           ",\"vocabularyNumber\":1,\"bunya\":[],\"midashi\":\"" + utf8(word) + "\"" + utf8(extra) + "}";
}

std::string group(const char* id, const std::string& items)
{
    return std::string("{\"id\":\"") + id + "\",\"items\":[" + items + "]}";
}

TEST(SudachiSynonymsTest, ReadsGroupsWithTheirFlagsAndSkipsUnusableWords)
{
    const std::string json =
        "[" + group("000217", item(u8"キャンセル", 0) + "," + item(u8"破棄", 1) + "," +
                                  // no expansion flag: it expands, as the format says
                                  utf8(u8"{\"taigenYogen\":\"用言\",\"bunya\":[\"ビジネス\"],\"midashi\":\"取り消す\"}")) +
        "," +
        group("000218", item(u8"a/b", 0) + "," + item(u8"한국", 0) + "," + item(u8"削除", 3) + "," +
                            "{\"expandControl\":0}," + item(u8"消去", 2)) +
        "]";
    std::istringstream in(json);
    std::vector<SynonymGroup> groups;
    SynonymReadReport report;
    ASSERT_TRUE(readSudachiSynonyms(in, groups, report)) << report.error;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, "000217");
    ASSERT_EQ(groups[0].words.size(), 3u);
    EXPECT_EQ(groups[0].words[0].word, "キャンセル");  // EUC-JP, as the engine's words are
    EXPECT_EQ(groups[0].words[0].expandControl, 0);
    EXPECT_EQ(groups[0].words[1].expandControl, 1);
    EXPECT_FALSE(groups[0].words[1].predicate);
    const SynonymWord& verb = groups[0].words[2];
    EXPECT_EQ(verb.expandControl, 0);
    EXPECT_TRUE(verb.predicate);
    EXPECT_EQ(verb.vocabularyNumber, 0);
    ASSERT_EQ(verb.fields.size(), 1u);
    EXPECT_EQ(verb.fields[0], "ビジネス");
    // A key separator, a word outside EUC-JP, an unknown flag and a missing
    // headword are skipped; a word never to be used is read with its flag.
    ASSERT_EQ(groups[1].words.size(), 1u);
    EXPECT_EQ(groups[1].words[0].expandControl, 2);
    EXPECT_EQ(report.groups, 2u);
    EXPECT_EQ(report.words, 4u);
    EXPECT_EQ(report.skippedWords, 4u);
}

TEST(SudachiSynonymsTest, RefusesTextThatIsNoListOfGroups)
{
    const char* broken[] = {"", "[{\"id\":\"1\",\"items\":[", "{\"id\":\"1\",\"items\":[]}", "[1]", "[{\"id\":\"1\"}]"};
    for (const char* text : broken) {
        std::istringstream in(text);
        std::vector<SynonymGroup> groups;
        SynonymReadReport report;
        EXPECT_FALSE(readSudachiSynonyms(in, groups, report)) << text;
        EXPECT_FALSE(report.error.empty()) << text;
    }
}

// The groups built into a network over the JUMAN sample (犬, いぬ, 動物,
// 使う, 使える, 野球, 生 ...), asked as the engine asks.
class SynonymNetworkTest : public testing::Test {
protected:
    // ワンコ, ドッグ, ユーズ, use, ニャンコ and キャット are no words of the
    // dictionary.
    static std::string groups()
    {
        return "[" + group("1", item(u8"いぬ", 0) + "," + item(u8"ワンコ", 0) + "," + item(u8"動物", 1)) + "," +
               group("2", item(u8"野球", 1) + "," + item(u8"生", 1)) + "," +
               group("3", item(u8"使う", 0) + "," + item(u8"ユーズ", 0) + "," + item(u8"use", 0) + "," +
                          item(u8"ドッグ", 2)) +
               "," + group("4", item(u8"憎む", 0) + "," + item(u8"愛す", 0, u8",\"bunya\":[\"企業名\"]")) + "," +
               group("5", item(u8"ニャンコ", 0) + "," + item(u8"キャット", 0)) + "]";
    }

    void build(const SynonymChoices& choices)
    {
        m_network.reset();
        JumanNetworkSource source;
        std::ifstream csv(QUIBO_TEST_DATA "/juman-sample.csv", std::ios::binary);
        ASSERT_TRUE(csv);
        source.addCsv(csv);
        std::istringstream json(groups());
        std::vector<SynonymGroup> read;
        SynonymReadReport readReport;
        ASSERT_TRUE(readSudachiSynonyms(json, read, readReport));
        source.addSynonymGroups(read, choices);
        m_path = m_folder.path("synonym-pstorage");
        {
            std::ofstream out(m_path + ".txt", std::ios::binary);
            source.write(out);
        }
        m_report = source.report();
        SemanticNetworkBuildReport report;
        ASSERT_EQ(buildSemanticNetworkFile(m_path + ".txt", m_path, report), 0);
        testing::internal::CaptureStderr();
        m_network = std::make_unique<SemanticNetwork>(m_path.c_str());
        testing::internal::GetCapturedStderr();
    }

    void TearDown() override
    {
        std::remove(m_path.c_str());
        std::remove((m_path + ".txt").c_str());
    }

    std::string relations(const char* word)
    {
        char* text = m_network->listRelations(word);
        const std::string result = text ? text : "";
        std::free(text);
        return result;
    }

    int pairs(const char* a, const char* b)
    {
        int depth = -1;
        return m_network->searchPath(a, b, &depth, 0);
    }

    test::TempFolder m_folder{"synonym-network"};
    std::string m_path;
    JumanSourceReport m_report;
    std::unique_ptr<SemanticNetwork> m_network;
};

TEST_F(SynonymNetworkTest, ExpandingWordsListTheirGroupAndWordsOnlyExpandedToStayApart)
{
    SynonymChoices choices;
    choices.unknownWords = SynonymChoices::Unknown::All;
    choices.fieldsLeftOut = {"企業名"};
    build(choices);
    // The written form いぬ lists its sense, then its group; a word the
    // dictionary lacks stands as a word of its own.
    EXPECT_EQ(relations("いぬ"), "N0:犬, N0:ワンコ, N0:動物");
    EXPECT_EQ(relations("ワンコ"), "N0:ワンコ, N0:犬, N0:動物");
    // 動物 is only expanded to: it lists nothing of its group, yet pairs with
    // its group's words whichever is asked first.
    EXPECT_EQ(relations("動物"), "N0:動物");
    EXPECT_EQ(pairs("動物", "ワンコ"), 1);
    EXPECT_EQ(pairs("ワンコ", "動物"), 1);
    // Two words only expanded to are no synonyms of each other.
    EXPECT_EQ(pairs("野球", "生"), 0);
    EXPECT_EQ(pairs("生", "野球"), 0);
    // A potential verb can do what its base verb's group says.
    EXPECT_EQ(relations("使う"), "P0N0:使う, P0N0:使える, N0:use, N0:ユーズ");
    EXPECT_EQ(relations("使える"), "P0N0:使える, N0:use, N0:ユーズ");
    EXPECT_EQ(relations("ニャンコ"), "N0:ニャンコ, N0:キャット");
    // Words never to be used, and words of a field left out, are not taken in.
    EXPECT_EQ(m_network->findWord("ドッグ"), -1);
    EXPECT_EQ(relations("憎む"), "P0N0:憎む, P1N1:愛する");
    EXPECT_EQ(m_report.synonymGroups, 5u);
    EXPECT_EQ(m_report.synonymWordsAdded, 5u);
    EXPECT_EQ(m_report.synonymWordsLeftOut, 2u);
}

TEST_F(SynonymNetworkTest, TheChoicesForWordsOnlyExpandedToAndWordsTheDictionaryLacks)
{
    // By default a word the dictionary lacks is taken in only where it pairs
    // with a word of the dictionary, and never in Latin letters.
    SynonymChoices choices;
    build(choices);
    EXPECT_EQ(relations("いぬ"), "N0:犬, N0:ワンコ, N0:動物");
    EXPECT_EQ(relations("使える"), "P0N0:使える, N0:ユーズ");
    EXPECT_EQ(m_network->findWord("ニャンコ"), -1);
    EXPECT_EQ(m_network->findWord("use"), -1);
    EXPECT_EQ(m_report.synonymWordsUnknown, 3u);

    choices.onlyExpandedTo = SynonymChoices::Listed::BothSides;
    choices.unknownWords = SynonymChoices::Unknown::LeftOut;
    build(choices);
    EXPECT_EQ(relations("いぬ"), "N0:犬, N0:動物");
    EXPECT_EQ(relations("動物"), "N0:動物, N0:犬");
    EXPECT_EQ(pairs("野球", "生"), 1);
    EXPECT_EQ(m_network->findWord("ワンコ"), -1);
    EXPECT_EQ(m_report.synonymWordsUnknown, 5u);

    choices.onlyExpandedTo = SynonymChoices::Listed::LeftOut;
    build(choices);
    EXPECT_EQ(relations("いぬ"), "N0:犬");
    EXPECT_EQ(pairs("野球", "生"), 0);
}

}  // namespace
}  // namespace quibo::tools
