// The benchmarks' programs as a developer runs them: their usage, and the
// reports of the two that show how the engine reads and answers, on
// standard output, with none of the engine's progress in them.
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quibo {
namespace {

using test::runProgram;

const std::string BENCH = std::string(QUIBO_BINARY_DIR) + "/bench/";

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

using test::linesOf;

TEST(BenchProgramsTest, EveryBenchmarkPrintsItsUsageWithHelpAndRefusesAnOptionItDoesNotKnow)
{
    std::istringstream names(QUIBO_BENCH_PROGRAMS);
    int programs = 0;
    for (std::string name; std::getline(names, name, ',');) {
        ++programs;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "Bench") == 0) {
            // Google Benchmark's own usage and refusal.
            SCOPED_TRACE(name);
            const test::ProgramRun help = runProgram(BENCH + name + " --help");
            EXPECT_EQ(help.status, 0);
            EXPECT_NE(help.out.find("--benchmark_filter"), std::string::npos) << help.out;
            const test::ProgramRun refused = runProgram(BENCH + name + " --no-such-option");
            EXPECT_NE(refused.status, 0);
            EXPECT_NE(refused.err.find("--no-such-option"), std::string::npos) << refused.err;
            continue;
        }
        test::expectHelp(BENCH + name, name);
        test::expectRefusal(BENCH + name, name);
    }
    EXPECT_GE(programs, 15);
}

// Each sentence and its words, then the start-up time and the time per
// sentence, all on standard output; the engine's own progress only when
// QUIBO_VERBOSE asks for it, and then on standard error.
TEST(BenchProgramsTest, CorpusAnalysisPrintsItsAnalysesAndTimesOnStandardOutput)
{
    test::TempFolder folder("quibo-corpus");
    const std::string corpus =
        folder.write("corpus.txt", utf8(u8"営業時間を教えてください\n\n千五百円のパンはありますか\r\n"));
    const std::string command = BENCH + "corpus-analysis " + corpus;
    const test::ProgramRun run = runProgram("unset QUIBO_VERBOSE; " + command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0].rfind(utf8(u8"営業時間を教えてください\t( 営業 "), 0), 0u) << lines[0];
    // Numerals are merged into one word.
    EXPECT_EQ(lines[1].rfind(utf8(u8"千五百円のパンはありますか\t( １５００円 "), 0), 0u) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(start-up \(dictionary, network, meaning rules, number synonyms\): [0-9.]+ ms)")))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(2 sentences x 1 rounds: [0-9.]+ ms, [0-9.]+ us per sentence, [0-9.]+ words per sentence)")))
        << lines[3];

    // The meaning judgement goes with each sentence.
    const test::ProgramRun meaning = runProgram("unset QUIBO_VERBOSE; " + command + " --meaning");
    ASSERT_EQ(meaning.status, 0) << meaning.err;
    EXPECT_EQ(meaning.err, "");
    const std::size_t judged = meaning.out.find("  meaning\tmean_contents[0] = ");
    EXPECT_NE(judged, std::string::npos) << meaning.out;
    EXPECT_LT(meaning.out.find(utf8(u8"営業時間を教えてください\t")), judged);
    EXPECT_GT(meaning.out.find(utf8(u8"千五百円のパンはありますか\t")), judged);

    const test::ProgramRun timing = runProgram(command + " --timing --repeat 3");
    ASSERT_EQ(timing.status, 0) << timing.err;
    const std::vector<std::string> times = linesOf(timing.out);
    ASSERT_EQ(times.size(), 2u) << timing.out;
    EXPECT_EQ(times[1].rfind("2 sentences x 3 rounds: ", 0), 0u) << times[1];

    const test::ProgramRun verbose = runProgram("QUIBO_VERBOSE=1 " + command);
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find(utf8(u8"--- 意味目録判定辞書作成開始 ---\n")), std::string::npos) << verbose.err;
    const std::vector<std::string> verboseLines = linesOf(verbose.out);
    ASSERT_EQ(verboseLines.size(), 4u) << verbose.out;
    EXPECT_EQ(verboseLines[1], lines[1]);

    const test::ProgramRun missing = runProgram(BENCH + "corpus-analysis " + folder.path("none.txt"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "corpus-analysis: cannot read " + folder.path("none.txt") + "\n");
}

// visitor-reach's report is its own lines; a base or a visitors' file it
// cannot use is named on standard error and fails the run.
TEST(BenchProgramsTest, VisitorReachReportsWithoutTheEnginesProgressAndNamesWhatItCannotUse)
{
    test::TempFolder folder("quibo-reach");
    const std::string visitors = folder.write(
        "visitors.txt", utf8(u8"# question, TAB, topic\n営業時間を教えてください\t営業時間\n定休日はいつですか\t定休日\n"));
    const std::string sample = test::sampleKnowledgePath();
    const test::ProgramRun run = runProgram("unset QUIBO_VERBOSE; " + BENCH + "visitor-reach --base bakery " + sample + " " + visitors);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "bakery (" + sample + ")");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(  titles reached word for word: [0-9]+ of [0-9]+)"))) << lines[1];
    EXPECT_NE(run.out.find("visitors.txt"), std::string::npos) << run.out;
    for (const char* noise : {"serialize", "s used )", "ＦＥＡＬ", "処理進行", "意味目録判定辞書"})
        EXPECT_EQ(run.out.find(noise), std::string::npos) << noise;

    const std::string damaged = folder.write("damaged.pdata", "not a knowledge file");
    const test::ProgramRun failed = runProgram(BENCH + "visitor-reach --base bad " + damaged + " " + visitors +
                                               " --base bakery " + sample + " " + folder.path("none.txt"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("visitor-reach: " + damaged + " cannot be conversed over: the knowledge file " + damaged, 0),
              0u)
        << failed.err;
    EXPECT_NE(failed.err.find("\nvisitor-reach: cannot read the visitors' file " + folder.path("none.txt") + "\n"),
              std::string::npos)
        << failed.err;
}

}  // namespace
}  // namespace quibo
