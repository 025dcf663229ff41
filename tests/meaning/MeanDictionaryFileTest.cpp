// Loading enciphered rule files: the install tree's dictionary, the faulty
// sample whose console output is fixed, a missing file, and loading twice.
#include "meaning/MeanDictionary.h"

#include "FakeNetwork.h"
#include "InstalledNetwork.h"
#include "MeanTestSupport.h"
#include "meaning/MeanCodeTables.h"
#include "platform/Clock.h"
#include "tools/FealTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

namespace quibo {
namespace {

using test::readFile;
using test::utf8;
using test::utf8ToEuc;
using testing::ElementsAre;
using testing::Pair;

using Index = MeanDictionary::WordIndex;

const std::string INSTALLED_DICTIONARY = std::string(QUIBO_INSTALL_TREE) + "/QUIBO3.1/data/mean_dictionary.dat";
const std::string INSTALLED_NETWORK = std::string(QUIBO_INSTALL_TREE) + "/QUIBO3.1/data/pstorage";
// DEMO_SOURCE is the readable text that the installed dictionary is built from, and
// HoldsWhatItsSourceSays compares the two. BAD_SOURCE and BAD_CONSOLE are a faulty sample and the
// exact standard output expected when it is loaded after encipherment.
const std::string DEMO_SOURCE = std::string(QUIBO_TEST_DATA) + "/../../data/mean_dictionary.txt";
const std::string BAD_SOURCE = std::string(QUIBO_TEST_DATA) + "/meaning/bad_mean_dictionary.txt";
const std::string BAD_CONSOLE = std::string(QUIBO_TEST_DATA) + "/meaning/bad_mean_dictionary.out";

// An enciphered rule file made from UTF-8 rule text, removed afterwards.
class EncipheredFile {
public:
    // Each instance gets a distinct temporary name from the process id and a class-wide counter.
    // Several test processes, or several files in one test, therefore never share a path.
    explicit EncipheredFile(const std::string& utf8Text)
        : m_path(std::filesystem::temp_directory_path() /
                 ("mean_dictionary_test_" + std::to_string(::getpid()) + "_" + std::to_string(s_count++) + ".dat"))
    {
        // The UTF-8 text is converted to EUC before it is enciphered. The loader then gets the
        // same encoding that HoldsWhatItsSourceSays feeds to readRules directly.
        const auto image = tools::encipherImage(utf8ToEuc(utf8Text));
        std::ofstream out(m_path, std::ios::binary);
        // The stream closes when the constructor returns, so the file is complete before any load
        // reads it.
        out.write(image->data(), static_cast<std::streamsize>(image->size()));
    }
    // The object lives on the test's stack, so the file is removed even when an ASSERT ends the
    // test early.
    ~EncipheredFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// Pins the time stamp of the load-failure line: 2026-12-07 23:05:24 UTC.
class PinnedTime {
public:
    // m_clock is declared before m_scope, so it is fully constructed when m_scope is built from
    // it. The wall time is set afterwards, before anything prints a stamp.
    PinnedTime() : m_scope(m_clock)
    {
        m_clock.setWallMillis(1796684724000);
        // The old zone is kept only when TZ was set at all. An empty m_previousZone then means
        // "unset" when the zone is restored.
        if (const char* zone = std::getenv("TZ")) {
            m_previousZone = zone;
        }
        // TZ is forced to UTC, and tzset makes the C library re-read it, so the formatted stamp
        // does not depend on the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~PinnedTime()
    {
        // A TZ that was set but empty is also restored as unset, because the two cases cannot be
        // told apart here.
        if (m_previousZone.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", m_previousZone.c_str(), 1);
        }
        tzset();
    }

private:
    // Members are destroyed in reverse order, so m_scope ends before the clock it was built from.
    platform::FakeClock m_clock;
    platform::ScopedClock m_scope;
    std::string m_previousZone;
};

struct LoadResult {
    int result;
    std::string console;
};

// Everything printed to stdout during one load is captured and returned with the load's result
// code. gtest capture is process-wide, so captured loads must not overlap.
LoadResult loadCapturing(MeanDictionary& dictionary, const std::string& path)
{
    testing::internal::CaptureStdout();
    const int result = dictionary.load(path);
    return {result, testing::internal::GetCapturedStdout()};
}

// The installed dictionary names representative words and variables of the
// installed semantic network, as the analyser loads it.
class InstalledDictionaryTest : public testing::Test {
protected:
    // The installed network is opened and handed to a ScopedNetwork that lasts as long as the
    // fixture, so every load in these tests expands variables through it. A failed open is
    // recorded, but the test still runs.
    InstalledDictionaryTest()
    {
        auto network = std::make_unique<test::InstalledNetwork>();
        EXPECT_EQ(network->open(INSTALLED_NETWORK), 0);
        m_scope = std::make_unique<test::ScopedNetwork>(std::move(network));
    }

private:
    std::unique_ptr<test::ScopedNetwork> m_scope;
};

TEST_F(InstalledDictionaryTest, LoadsWithoutWarnings)
{
    MeanDictionary dictionary;
    const auto load = loadCapturing(dictionary, INSTALLED_DICTIONARY);
    EXPECT_EQ(load.result, 0);
    // A clean load prints only the start banner and the end banner.
    EXPECT_EQ(load.console, utf8(u8"--- 意味目録判定辞書作成開始 ---\n--- 意味目録判定辞書作成終了 ---\n"));
}

TEST_F(InstalledDictionaryTest, HoldsWhatItsSourceSays)
{
    // The build's conversion and encipherment lose nothing: the installed
    // file reads into the same dictionary as its readable source.
    MeanDictionary installed;
    ASSERT_EQ(loadCapturing(installed, INSTALLED_DICTIONARY).result, 0);
    MeanDictionary fromSource;
    // readRules parses EUC rule text directly, with no file and no deciphering. Equal tables
    // therefore show that the enciphered path loses nothing.
    ASSERT_EQ(test::readRules(fromSource, utf8ToEuc(readFile(DEMO_SOURCE))).result, 0);
    EXPECT_EQ(installed.rules(), fromSource.rules());
    EXPECT_EQ(installed.dcaDefinitions(), fromSource.dcaDefinitions());

    // Every meaning feature is defined under its own name and code.
    EXPECT_EQ(installed.dcaDefinitions().size(), std::size(MEANING_FEATURES));
    for (const MeaningFeature& feature : MEANING_FEATURES) {
        EXPECT_EQ(installed.getDcaCode(std::string(feature.name)), feature.code) << feature.code;
    }
    EXPECT_EQ(installed.getDcaBitNo(installed.getDcaCode("挨拶")), 1);
    EXPECT_EQ(installed.getDcaValue2(installed.getDcaCode("否定")), 3);

    // ElementsAre also checks order, so the noise words must be stored in this sequence.
    EXPECT_THAT(installed.noMeaningWords(), ElementsAre("。", "．", "ね", "よ", "ねえ", "よね", "なあ", "わ"));
    EXPECT_EQ(installed.rules().size(), 92u);

    // A greeting, a number and a rearrangement, each in its own index.
    const auto greeting = installed.wordIndex(Index::InputFormIndex).equal_range("こんにちは");
    // The index is a multimap, so equal_range counts every rule for a key; exactly one rule is
    // expected for this input form.
    ASSERT_EQ(std::distance(greeting.first, greeting.second), 1);
    const MeanRule& hello = installed.rules().at(greeting.first->second.ruleNumber);
    EXPECT_EQ(hello.dcaCode, 120);
    EXPECT_EQ(hello.meaningInfo, "出会い");
    EXPECT_EQ(hello.meaningElement.position, "BT");

    const auto zero = installed.wordIndex(Index::NumRearrIndex).find("ゼロ");
    ASSERT_NE(zero, installed.wordIndex(Index::NumRearrIndex).end());
    EXPECT_EQ(installed.rules().at(zero->second.ruleNumber).dcaCode, DCA_NUM);
    EXPECT_EQ(installed.rules().at(zero->second.ruleNumber).meaningInfo, "０");

    const auto rearranged = installed.wordIndex(Index::NumRearrIndex).find("出来る");
    ASSERT_NE(rearranged, installed.wordIndex(Index::NumRearrIndex).end());
    EXPECT_EQ(installed.rules().at(rearranged->second.ruleNumber).meaningInfo, "できる");

    const auto explain = installed.wordIndex(Index::BaseFormIndex).equal_range("教える");
    // A base form may lead to several rules. Here it leads to two, and both carry the same DCA
    // name.
    ASSERT_EQ(std::distance(explain.first, explain.second), 2);
    for (auto entry = explain.first; entry != explain.second; ++entry) {
        EXPECT_EQ(installed.getDcaName(installed.rules().at(entry->second.ruleNumber).dcaCode), "説明");
    }

    const auto backChannel = installed.wordIndex(Index::InputFormIndex).find("へえ");
    ASSERT_NE(backChannel, installed.wordIndex(Index::InputFormIndex).end());
    EXPECT_EQ(installed.getDcaName(installed.rules().at(backChannel->second.ruleNumber).dcaCode), "相槌");
    // Polite honorific nouns are found by their POS sequence.
    const auto honorific = installed.posIndex().find(0x10000001);
    ASSERT_NE(honorific, installed.posIndex().end());
    EXPECT_EQ(installed.getDcaName(installed.rules().at(honorific->second.ruleNumber).dcaCode), "尊敬");

    // The whole text index is compared in key order, including the WordRef each text maps to.
    EXPECT_THAT(installed.wordIndex(Index::TextIndex),
                ElementsAre(Pair("もしもし", WordRef{3, 0}), Pair("よろしくお願いいたします", WordRef{4, 0}),
                            Pair("よろしくお願いします", WordRef{4, 1})));
    // Idioms collapse into their representative word.
    const auto idiom = installed.wordIndex(Index::IdiomBaseFormIndex).find("腹");
    ASSERT_NE(idiom, installed.wordIndex(Index::IdiomBaseFormIndex).end());
    const MeanRule& anger = installed.rules().at(idiom->second.ruleNumber);
    EXPECT_EQ(anger.representativeWord, "怒る");
    EXPECT_EQ(anger.representativePosCode, 0x20000);
    EXPECT_THAT(anger.meaningElement.wordSequences, ElementsAre(ElementsAre("腹", "が", "立つ"), ElementsAre("頭", "に", "来る")));
    // Seven keys in the idiom index, covering the whole dictionary.
    EXPECT_EQ(installed.wordIndex(Index::IdiomBaseFormIndex).size(), 7u);

    // Variables expand through the network.
    EXPECT_EQ(installed.variableCache().at("＆飲み物＆"), "飲み物/飲物/飲みもの/飲もの/のみもの");
    const auto vehicles = installed.wordIndex(Index::BaseFormIndex).equal_range("オートバイ");
    ASSERT_EQ(std::distance(vehicles.first, vehicles.second), 1);
    EXPECT_EQ(installed.rules().at(vehicles.first->second.ruleNumber).meaningInfo, "交通手段");

    // These lengths fit the text keys measured in EUC bytes, at two per character: the 12
    // characters of the longest key give 24, and the 4 of もしもし give 8.
    EXPECT_EQ(installed.longestTextLength(), 24);
    EXPECT_EQ(installed.shortestTextLength(), 8);
    // First characters of the text keys, each kept once: もしもし gives も, and both よろしく keys give よ.
    EXPECT_THAT(installed.firstCharacters(), ElementsAre("も", "よ"));
}

TEST_F(InstalledDictionaryTest, LoadingAgainReplacesTheRulesInsteadOfAddingToThem)
{
    // This file defines only two DCA entries and one rule. After a reload, every table shows
    // whether the installed content was cleared or kept.
    const EncipheredFile second(utf8(u8"(#DEFDCA\t＊\t0\t0\t0\t0)\n(#DEFDCA\t挨拶\t120\t0\t1\t0)\n"
                                     u8"(挨拶\t＊\tI\t別れ\t＊\t(入力形\t＊\t感動詞\t＊\tさようなら)\t(＊)\t(＊)\t(＊)\t(＊))\n"));
    MeanDictionary dictionary;
    ASSERT_EQ(loadCapturing(dictionary, INSTALLED_DICTIONARY).result, 0);
    // The copy is a snapshot of the first load, compared against the same file loaded a second
    // time.
    const MeanDictionary once = dictionary;
    ASSERT_EQ(loadCapturing(dictionary, INSTALLED_DICTIONARY).result, 0);
    EXPECT_EQ(dictionary.rules(), once.rules());
    EXPECT_EQ(dictionary.dcaDefinitions(), once.dcaDefinitions());
    EXPECT_EQ(dictionary.noMeaningWords(), once.noMeaningWords());
    EXPECT_EQ(dictionary.wordIndex(Index::InputFormIndex), once.wordIndex(Index::InputFormIndex));
    EXPECT_EQ(dictionary.formTable(), once.formTable());
    EXPECT_EQ(dictionary.posCodes(), once.posCodes());
    EXPECT_EQ(dictionary.variableCache(), once.variableCache());

    // After the small file loads, every table holds only its content: one rule, two definitions,
    // and empty noise words, variable cache and POS index.
    ASSERT_EQ(loadCapturing(dictionary, second.path()).result, 0);
    ASSERT_EQ(dictionary.rules().size(), 1u);
    EXPECT_EQ(dictionary.dcaDefinitions().size(), 2u);
    EXPECT_TRUE(dictionary.noMeaningWords().empty());
    EXPECT_TRUE(dictionary.variableCache().empty());
    EXPECT_EQ(dictionary.wordIndex(Index::InputFormIndex).size(), 1u);
    EXPECT_TRUE(dictionary.posIndex().empty());
}

// The analyser's dictionary is JUMAN's: a word's POS is its sub-class, or its
// class where JUMAN has no sub-classes.  A rule naming any other POS could
// never match.
TEST_F(InstalledDictionaryTest, RulesNameOnlyPosTheAnalyserAssigns)
{
    const std::string posTable = readFile("/usr/share/mecab/dic/juman/pos-id.def");
    // An empty read is taken to mean the POS table is absent, and the test is skipped instead of
    // failed.
    if (posTable.empty()) {
        GTEST_SKIP() << "mecab-jumandic-utf8 is not installed";
    }
    std::set<std::string> assigned;
    // The table is converted to EUC so that its names compare with the strings meanPosName
    // returns.
    std::istringstream lines(utf8ToEuc(posTable));
    // Text before the first comma is the class, and text between that comma and the first blank is
    // the sub-class. A "*" sub-class falls back to the class, so "A,B 1" yields B and "A,* 2"
    // yields A.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        const std::size_t blank = line.find(' ');
        // Lines without both separators, such as blank lines, are skipped.
        if (comma == std::string::npos || blank == std::string::npos) {
            continue;
        }
        const std::string subclass = line.substr(comma + 1, blank - comma - 1);
        assigned.insert(subclass == "*" ? line.substr(0, comma) : subclass);
    }
    // This guard shows the table parsed into a real set of names and not a few stray lines.
    ASSERT_GT(assigned.size(), 40u);

    MeanDictionary dictionary;
    ASSERT_EQ(loadCapturing(dictionary, INSTALLED_DICTIONARY).result, 0);
    // Code 0 is skipped. Every other code must be a name that the parsed table contains, and a
    // failure reports the rule index and the code in hex.
    auto check = [&](const std::vector<int>& codes, std::size_t rule) {
        for (const int code : codes) {
            if (code != 0) {
                EXPECT_TRUE(assigned.count(std::string(meanPosName(code)))) << "rule " << rule << " POS " << std::hex << code;
            }
        }
    };
    for (std::size_t i = 0; i < dictionary.rules().size(); ++i) {
        const MeanRule& rule = dictionary.rules()[i];
        // Each of the three condition groups is checked for its single codes and for every code
        // sequence. The two terms have single codes only, and the representative code is checked
        // on its own.
        for (const MeanCondSpec* group : {&rule.meaningElement, &rule.frontCondition, &rule.backCondition}) {
            check(group->posCodes, i);
            for (const auto& sequence : group->posSequences) {
                check(sequence, i);
            }
        }
        for (const MeanTermSpec* term : {&rule.frontTerm, &rule.backTerm}) {
            check(term->posCodes, i);
        }
        check({rule.representativePosCode}, i);
    }
}

TEST(MeanDictionaryFileTest, FaultySourcePrintsEveryDiagnosticAndKeepsItsGoodRules)
{
    auto network = std::make_unique<test::FakeNetwork>();
    // The fake network answers the sample's lookups: relation texts per word, collected members of
    // 動物, and its related word.
    network->relationTexts = {{"動物", "P0:動物, P0:生き物"}, {"犬", "P0:動物"}};
    network->collected = {{"動物", "犬,猫"}};
    network->related = {{"動物", "生き物"}};
    test::ScopedNetwork scope(std::move(network));
    // The failure line that ends the console output carries a time stamp, so the time is pinned to
    // keep the expected output fixed.
    PinnedTime time;
    const EncipheredFile file(readFile(BAD_SOURCE));

    MeanDictionary dictionary;
    const auto load = loadCapturing(dictionary, file.path());
    // Any faulty rule makes load return -1, but rules that parsed are still kept, as the count
    // below shows.
    EXPECT_EQ(load.result, -1);
    EXPECT_EQ(load.console, readFile(BAD_CONSOLE));

    // The good rules, the pca-faulty one and the three sentence-end ones.
    ASSERT_EQ(dictionary.rules().size(), 7u);
    EXPECT_EQ(dictionary.rules()[0].meaningInfo, "出会い");
    EXPECT_EQ(dictionary.rules()[1].representativeWord, "動物");
    // The cue text joins the word, its related word and its collected members, in that order: 動物,
    // 生き物, 犬, 猫.
    EXPECT_EQ(dictionary.rules()[1].meaningElement.cueText, "動物/生き物/犬/猫");
    EXPECT_EQ(dictionary.rules()[6].meaningInfo, "別れ");
}

TEST(MeanDictionaryFileTest, MissingFileIsReportedAndLeavesAnEmptyDictionary)
{
    PinnedTime time;
    MeanDictionary dictionary;
    const auto load = loadCapturing(dictionary, "/nonexistent/mean_dictionary.dat");
    EXPECT_EQ(load.result, -1);
    // An unopenable path prints the start banner, the open-failure line and the stamped system
    // message, with no end banner.
    EXPECT_EQ(load.console,
              utf8(u8"--- 意味目録判定辞書作成開始 ---\n"
                   u8"read_mean_dictionary --> 意味目録判定辞書ファイル(/nonexistent/mean_dictionary.dat)はオープン失敗\n"
                   u8"2026/12/07 23:05:24 SYSTEM_MESSAGE Failed to read mean_dictionary\n"));
    // A failed open leaves neither rules nor definitions behind.
    EXPECT_TRUE(dictionary.rules().empty());
    EXPECT_TRUE(dictionary.dcaDefinitions().empty());
}

// A dictionary without its rules would judge every sentence wrongly: a file
// that deciphers to nothing is refused.
TEST(MeanDictionaryFileTest, MalformedFileDecipheringToNothingIsRefused)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mean_dictionary_short_" + std::to_string(::getpid()) + ".dat");
    {
        std::ofstream out(path, std::ios::binary);
        out.write("\x10\0\0\0", 4);  // 16 bytes announced, none present
    }
    MeanDictionary dictionary;
    const auto load = loadCapturing(dictionary, path.string());
    // The file is removed before the expectations are checked, so a failing check does not leave
    // it behind.
    std::filesystem::remove(path);
    EXPECT_EQ(load.result, -1);
    EXPECT_TRUE(dictionary.rules().empty());
}

}  // namespace
}  // namespace quibo
