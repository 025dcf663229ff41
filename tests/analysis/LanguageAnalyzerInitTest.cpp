// Initialisation of the language analyser from install trees: the build's
// complete one and temporary trees with a resource missing.
#include "analysis/LanguageAnalyzer.h"

#include "analysis/ConsoleLine.h"
#include "analysis/InstallPath.h"
#include "platform/SharedFileMapping.h"
#include "tests/analysis/DoskTestDictionary.h"
#include "tests/analysis/NetworkFiles.h"
#include "tests/support/AllocationLimit.h"
#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tools/DoskWriter.h"
#include "tools/FealTool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <new>
#include <ostream>
#include <string>

namespace quibo {
namespace {

using test::DOSK_DICTIONARY;
using test::MEANING_RULES;
using test::NETWORK;
using test::NUMBER_SYNONYMS;
using test::rcPathIn;
using test::TemporaryInstallTree;

// Name of the shared file mapping that holds the dictionary; the tests count its holders to see
// whether an analyser still keeps the dictionary mapped.
constexpr const char* MAPPING = "DOSK_DIC_SHARED_MEMORY";

// The analyser is one process-wide instance, so every test here shares it and must leave it
// cleared for the next.
class LanguageAnalyzerInitTest : public ::testing::Test {
protected:
    // Deleting the instance after each test keeps a mapping held by one test's init, failed or
    // not, out of the holder counts checked by the next.
    ~LanguageAnalyzerInitTest() override { LanguageAnalyzer::deleteInstance(); }

    // init from the install directory of the registry in force, its console
    // output swallowed.
    static int initFromInstall(const std::string& installDirectory)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Passing true reads the data folder from the install directory; tests below pass false to
        // read it from the working directory instead.
        const int result = LanguageAnalyzer::instance()->init(rcPathIn(installDirectory), true);
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        return result;
    }
};

TEST_F(LanguageAnalyzerInitTest, BuildInstallTreeLoadsAllFourResources)
{
    test::BuildInstallTree tree;
    // The build's tree is the one the registry names, so every resource below comes from the
    // build.
    ASSERT_EQ(installPath(), tree.root());
    ASSERT_EQ(initFromInstall(tree.root()), 0);
    EXPECT_TRUE(LanguageAnalyzer::isInitialized());

    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    ASSERT_NE(analyzer->doskDictionary(), nullptr);
    EXPECT_EQ(analyzer->doskDictionary()->state(), 0);
    EXPECT_FALSE(analyzer->meanDictionary().rules().empty());
    // A known entry of the number-synonym table shows that file was read.
    EXPECT_EQ(analyzer->numberSynonyms().entries().count("数個"), 1u);
    // A non-null listing that contains the word itself shows the semantic network was opened and
    // answers queries.
    const NetworkText relations = analyzer->listRelations("犬");
    ASSERT_NE(relations, nullptr);
    EXPECT_NE(std::string(relations.get()).find("犬"), std::string::npos);
}

TEST_F(LanguageAnalyzerInitTest, DeletingTheInstanceReleasesEverything)
{
    test::BuildInstallTree tree;
    ASSERT_EQ(initFromInstall(tree.root()), 0);
    // After a successful init the analyser's dictionary is the only holder of the mapping;
    // deleting the instance must bring the count to zero.
    EXPECT_EQ(platform::SharedFileMapping::holders(MAPPING), 1);
    LanguageAnalyzer::deleteInstance();
    EXPECT_FALSE(LanguageAnalyzer::isInitialized());
    EXPECT_EQ(platform::SharedFileMapping::holders(MAPPING), 0);
    EXPECT_FALSE(LanguageAnalyzer::isInitialized());
    // instance() after deletion yields a fresh analyser that has no dictionary yet.
    EXPECT_EQ(LanguageAnalyzer::instance()->doskDictionary(), nullptr);
}

// One tree with a single file removed: the init result expected and whether the analyser counts as
// initialised afterwards.
struct MissingResource {
    const char* name;
    const char* file;
    int result;
    bool initialized;
};

void PrintTo(const MissingResource& tree, std::ostream* out)
{
    *out << tree.name;
}

class LanguageAnalyzerMissingResourceTest : public LanguageAnalyzerInitTest,
                                            public ::testing::WithParamInterface<MissingResource> {};

// Every other file is linked from the build tree, so only the removed resource differs from a tree
// that loads.
TEST_P(LanguageAnalyzerMissingResourceTest, ResultNamesTheMissingResource)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.remove(GetParam().file);
    EXPECT_EQ(initFromInstall(tree.root()), GetParam().result);
    EXPECT_EQ(LanguageAnalyzer::isInitialized(), GetParam().initialized);
}

// A missing dictionary or missing meaning rules give -3 and a missing network gives -4, all
// leaving the analyser uninitialised; missing number synonyms still give 0.
INSTANTIATE_TEST_SUITE_P(Trees, LanguageAnalyzerMissingResourceTest,
                         ::testing::Values(MissingResource{"NoDictionary", DOSK_DICTIONARY, -3, false},
                                           MissingResource{"NoNetwork", NETWORK, -4, false},
                                           MissingResource{"NoMeaningRules", MEANING_RULES, -3, false},
                                           MissingResource{"NoNumberSynonyms", NUMBER_SYNONYMS, 0, true}),
                         [](const ::testing::TestParamInfo<MissingResource>& info) {
                             return std::string(info.param.name);
                         });

// Meaning rules that are empty or cut short would leave the analyser
// judging every sentence without them: the set-up fails and names the file.
TEST_F(LanguageAnalyzerInitTest, EmptyOrCutMeaningRulesAreRefused)
{
    // More than 64 bytes of rules keep every cut below shorter than the whole file yet longer than
    // the four-byte one, so no two damaged cases are the same file.
    const std::string rules = test::readFile(std::string(QUIBO_INSTALL_TREE) + "/" + MEANING_RULES);
    ASSERT_GT(rules.size(), 64u);
    // Each case replaces the rules file with the first 0, 4, half, or all but 8 bytes of the
    // installed one, or with four zero bytes.
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"length only", rules.substr(0, 4)},
        {"cut in half", rules.substr(0, rules.size() / 2)},
        {"last block cut", rules.substr(0, rules.size() - 8)},
        {"no plaintext", std::string(4, '\0')},
    };
    // A fresh tree per case, so an earlier case's file or analyser state cannot make a later one
    // pass.
    for (const auto& [name, bytes] : damaged) {
        TemporaryInstallTree tree;
        tree.linkAllFromBuild();
        tree.remove(MEANING_RULES);
        tree.write(MEANING_RULES, bytes);
        // This call's result is dropped, so the message searched below can only be one recorded by
        // this case's init.
        takeFailure();
        EXPECT_EQ(initFromInstall(tree.root()), -3) << name;
        EXPECT_FALSE(LanguageAnalyzer::isInitialized()) << name;
        // The failure message names the damaged file by its path inside this tree.
        EXPECT_NE(takeFailure().find("the meaning rules " + tree.path(MEANING_RULES) + " cannot be loaded"),
                  std::string::npos)
            << name;
    }
}

// A missing synonym file is not fatal: init returns 0, prints the missing path to stdout and
// leaves the table empty.
TEST_F(LanguageAnalyzerInitTest, MissingNumberSynonymsLeaveTheTableEmpty)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.remove(NUMBER_SYNONYMS);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(LanguageAnalyzer::instance()->init(rcPathIn(tree.root()), true), 0);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Cannot open " + tree.path(NUMBER_SYNONYMS) + "!"), std::string::npos);
    EXPECT_TRUE(LanguageAnalyzer::instance()->numberSynonyms().entries().empty());
}

TEST_F(LanguageAnalyzerInitTest, HostCanSendTheConsoleLinesToStandardError)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.remove(NUMBER_SYNONYMS);
    // The console stream is set back to stdout before the first assertion, so a failing ASSERT
    // cannot leave later tests writing to stderr.
    setConsoleStream(stderr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int result = LanguageAnalyzer::instance()->init(rcPathIn(tree.root()), true);
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    setConsoleStream(stdout);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(output, "");
    // Both the meaning dictionary's closing line and the missing-file line go to stderr while
    // stdout stays empty.
    EXPECT_NE(errors.find(reinterpret_cast<const char*>(u8"--- 意味目録判定辞書作成終了 ---\n")), std::string::npos);
    EXPECT_NE(errors.find("Cannot open " + tree.path(NUMBER_SYNONYMS) + "!"), std::string::npos);
}

TEST_F(LanguageAnalyzerInitTest, MissingNetworkKeepsTheDictionaryLoaded)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.remove(NETWORK);
    // With the network missing, init stops at -4 after loading the dictionary and before reading
    // the meaning rules, which stay empty.
    ASSERT_EQ(initFromInstall(tree.root()), -4);
    const DoskDictionary* dictionary = LanguageAnalyzer::instance()->doskDictionary();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->state(), 0);
    EXPECT_TRUE(LanguageAnalyzer::instance()->meanDictionary().rules().empty());
}

TEST_F(LanguageAnalyzerInitTest, WithoutInstallDirectoryDataComesFromTheWorkingDirectory)
{
    // The dictionary still follows the rc path; the data folder is "data/"
    // of the working directory, here the tree's QUIBO3.1.
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    // For this scope the working directory is the tree's QUIBO3.1; with false, a non-empty synonym
    // table shows the data came from its "data/" folder.
    test::WorkingDirectory inQuibo(tree.path("QUIBO3.1"));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int result = LanguageAnalyzer::instance()->init(rcPathIn(tree.root()), false);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(LanguageAnalyzer::instance()->numberSynonyms().entries().empty());
}

TEST_F(LanguageAnalyzerInitTest, WithoutInstallDirectoryAnotherWorkingDirectoryHasNoNetwork)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    // At the tree root there is no "data" folder, which matters only once init is asked to read
    // data from the working directory.
    test::WorkingDirectory atRoot(tree.root());  // no "data" folder here
    EXPECT_EQ(initFromInstall(tree.root()), 0);   // the registry still names the tree
    LanguageAnalyzer::deleteInstance();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Read from the working directory, the network cannot be found and init gives -4 though the
    // same tree loaded a moment before.
    EXPECT_EQ(LanguageAnalyzer::instance()->init(rcPathIn(tree.root()), false), -4);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
}

TEST_F(LanguageAnalyzerInitTest, RetryAfterFailureReleasesTheEarlierDictionaryFirst)
{
    // The first tree has a dictionary but no network: init fails holding
    // that dictionary's mapping.  The second tree has no dictionary at all;
    // a new dictionary created while the old one is held would borrow its
    // mapping by name and load.
    TemporaryInstallTree withDictionary;
    withDictionary.linkAllFromBuild();
    withDictionary.remove(NETWORK);
    // One holder after the failed init: the failure does not release the dictionary it had mapped.
    ASSERT_EQ(initFromInstall(withDictionary.root()), -4);
    ASSERT_EQ(platform::SharedFileMapping::holders(MAPPING), 1);

    TemporaryInstallTree withoutDictionary;
    withoutDictionary.linkAllFromBuild();
    withoutDictionary.remove(DOSK_DICTIONARY);
    // The retry releases the earlier dictionary before building a new one, so with no dictionary
    // file it fails with -3 and no holder remains.
    EXPECT_EQ(initFromInstall(withoutDictionary.root()), -3);
    EXPECT_EQ(platform::SharedFileMapping::holders(MAPPING), 0);
    EXPECT_FALSE(LanguageAnalyzer::isInitialized());
}

TEST_F(LanguageAnalyzerInitTest, RetryAfterFailureHoldsOneMapping)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.remove(NETWORK);
    ASSERT_EQ(initFromInstall(tree.root()), -4);
    // With the network restored, the retry succeeds and the count of one shows the first mapping
    // was not kept next to a new one.
    tree.linkFromBuild(NETWORK);
    EXPECT_EQ(initFromInstall(tree.root()), 0);
    EXPECT_TRUE(LanguageAnalyzer::isInitialized());
    EXPECT_EQ(platform::SharedFileMapping::holders(MAPPING), 1);
}

TEST_F(LanguageAnalyzerInitTest, FailedInitAfterSuccessLeavesTheInstanceUninitialised)
{
    TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    ASSERT_EQ(initFromInstall(tree.root()), 0);
    tree.remove(DOSK_DICTIONARY);
    // A failed init after a successful one clears the initialised state rather than keeping the
    // earlier resources in use.
    EXPECT_EQ(initFromInstall(tree.root()), -3);
    EXPECT_FALSE(LanguageAnalyzer::isInitialized());
    std::string surfaces;
    // An uninitialised analyser answers analyze with an empty word list.
    EXPECT_TRUE(LanguageAnalyzer::instance()->analyze("犬が走る", surfaces).empty());
}

// A tree of small files: a two-word dictionary, a one-word network and a
// meaning-rule file padded to `ruleFileBytes`.
void writeSmallTree(const TemporaryInstallTree& tree, std::size_t ruleFileBytes)
{
    // Two dictionary words are enough for "犬が" to be analysed into two words.
    DoskSource source = testing::baseSource();
    testing::addWord(source, "犬", testing::NOUN, 100, "イヌ");
    testing::addWord(source, "が", testing::PARTICLE, 100, "ガ");
    // The dictionary writer is given a path inside "dosk", so that folder must exist first.
    std::filesystem::create_directories(tree.path("dosk"));
    DoskWriteReport report;
    ASSERT_TRUE(writeDoskFile(tree.path(DOSK_DICTIONARY), source, report));
    tree.write(NETWORK, *tools::encipherImage(testing_support::networkPlaintext(u8"word 犬 n\n")));
    std::string rules = "(#DEFDCA\t＊\t0\t0\t0\t0)\n";
    // resize pads the one rule line up to ruleFileBytes with '/', so the enciphered rules file has
    // a chosen size.
    rules.resize(ruleFileBytes, '/');
    tree.write(MEANING_RULES, *tools::encipherImage(rules));
}

TEST_F(LanguageAnalyzerInitTest, SmallTreeLoads)
{
    TemporaryInstallTree tree;
    // At one mebibyte of rules the small tree loads, and the words and surfaces come from its
    // two-word dictionary.
    writeSmallTree(tree, 1 << 20);
    EXPECT_EQ(initFromInstall(tree.root()), 0);
    std::string surfaces;
    EXPECT_EQ(LanguageAnalyzer::instance()->analyze("犬が", surfaces).size(), 2u);
    EXPECT_EQ(surfaces, "犬が");
}

TEST_F(LanguageAnalyzerInitTest, StandardExceptionIsReportedAsMinusFive)
{
    // The meaning-rule file is the one resource that needs a block of a
    // megabyte: the memory runs out while it is read.
    TemporaryInstallTree tree;
    writeSmallTree(tree, 1 << 20);
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int result = 0;
    {
        // A limit of half a mebibyte makes reading the one-mebibyte rules run out of memory; the
        // limit ends with the block, before any output is checked.
        test::ScopedAllocationLimit limit(1 << 19);
        result = analyzer->init(rcPathIn(tree.root()), true);
    }
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The std::bad_alloc is caught inside init and reported as -5 instead of escaping.
    EXPECT_EQ(result, -5);
    // The decipherer's progress lines come first; the message is a line.
    const std::string message =
        std::string("\nthe language analyser cannot be set up: ") + std::bad_alloc().what() + "\n";
    ASSERT_GE(errors.size(), message.size());
    // The error message is the last thing written to stderr, ending a line of its own.
    EXPECT_EQ(errors.substr(errors.size() - message.size()), message);
    EXPECT_FALSE(LanguageAnalyzer::isInitialized());
    // What was loaded before stays loaded.
    ASSERT_NE(analyzer->doskDictionary(), nullptr);
    EXPECT_EQ(analyzer->doskDictionary()->state(), 0);
}

}  // namespace
}  // namespace quibo
