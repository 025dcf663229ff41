// The tools as an author or a developer runs them from a terminal: their
// usage with --help, what they say on standard error when something fails,
// and reports that hold the tool's own lines and none of the engine's
// progress.
#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quibo {
namespace {

using test::runProgram;

const std::string TOOLS = std::string(QUIBO_BINARY_DIR) + "/tools/";
const std::string SAMPLE_SOURCE = std::string(QUIBO_SOURCE_DIR) + "/data/sample_knowledge.txt";

using test::linesOf;

TEST(ToolProgramsTest, EveryToolPrintsItsUsageWithHelpAndRefusesAnOptionItDoesNotKnow)
{
    for (const char* tool : {"kb-compile", "kb-dump", "dosk-compile", "feal", "juman-semnet", "semnet-build"}) {
        test::expectHelp(TOOLS + tool, tool);
        test::expectRefusal(TOOLS + tool, tool);
    }
    test::expectHelp(std::string(QUIBO_BINARY_DIR) + "/cp932-tables", "cp932-tables");
}

// Over the sample base, kb-compile prints its report and nothing else: no
// deciphering banner or progress bar, no "serialize", no "( 0s used )".
// The engine's progress is there for a developer who asks for it.
TEST(ToolProgramsTest, KbCompileReportsOnlyItsOwnLinesUnlessTheEnginesProgressIsAskedFor)
{
    test::TempFolder folder("quibo-kbc");
    const std::string command = TOOLS + "kb-compile " + SAMPLE_SOURCE + " " + folder.path("sample.pdata") +
                                " --install " + test::BuildInstallTree::root();
    const test::ProgramRun run = runProgram("unset QUIBO_VERBOSE; " + command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        // The report's lines name the source; a reason under a title is indented.
        EXPECT_TRUE(line.rfind(SAMPLE_SOURCE + ": ", 0) == 0 || line.rfind("  ", 0) == 0) << line;
    }
    EXPECT_NE(run.err.find(" titles"), std::string::npos) << run.err;
    for (const char* noise : {"serialize", "s used )", "ＦＥＡＬ", "処理進行", "----+----!", "意味目録判定辞書"})
        EXPECT_EQ(run.err.find(noise), std::string::npos) << noise;

    const test::ProgramRun verbose = runProgram("QUIBO_VERBOSE=1 " + command);
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, "");
    EXPECT_NE(verbose.err.find("serialize\n"), std::string::npos) << verbose.err;
}

// Every failure says what failed, on standard error, with nothing on
// standard output.
TEST(ToolProgramsTest, KbCompileAndKbDumpSayWhatFailed)
{
    test::TempFolder folder("quibo-tools");
    const std::string install = " --install " + test::BuildInstallTree::root();
    struct Case {
        std::string command;
        int status;
        std::string message;  // the start of standard error
    };
    const std::string damaged = folder.write("damaged.pdata", std::string(64, 'x'));
    const std::vector<Case> cases = {
        {TOOLS + "kb-compile " + folder.path("none.txt") + " " + folder.path("a.pdata") + install, 1,
         "kb-compile: cannot read " + folder.path("none.txt") + "\n"},
        {TOOLS + "kb-compile " + SAMPLE_SOURCE + " " + folder.path("no/such/folder/a.pdata") + install, 1,
         "kb-compile: cannot write " + folder.path("no/such/folder/a.pdata") + ": "},
        {TOOLS + "kb-compile " + SAMPLE_SOURCE + " " + folder.path("a.pdata") + " --install " + folder.path("none"), 1,
         "kb-compile: the language analyser does not start ("},
        {TOOLS + "kb-compile " + SAMPLE_SOURCE, 2, "kb-compile: no output file given\nusage: kb-compile "},
        {TOOLS + "kb-compile a.txt b.pdata c.pdata", 2, "kb-compile: one source and one output only (c.pdata)\n"},
        {TOOLS + "kb-dump /nonexistent.pdata", 1, "kb-dump: the knowledge file /nonexistent.pdata cannot be opened\n"},
        {TOOLS + "kb-dump " + damaged, 1, "kb-dump: the knowledge file " + damaged},
        {TOOLS + "kb-dump " + test::sampleKnowledgePath() + " " + folder.path("no/such/dump.txt"), 1,
         "kb-dump: cannot write " + folder.path("no/such/dump.txt") + "\n"},
        {TOOLS + "kb-dump", 2, "kb-dump: no knowledge file given\nusage: kb-dump "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const test::ProgramRun run = runProgram(c.command);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
    // A language analyser that does not start says which of its files failed.
    const test::ProgramRun noTree = runProgram(cases[2].command);
    EXPECT_NE(noTree.err.find(folder.path("none")), std::string::npos) << noTree.err;
    // Without --install and without a registry file, it says what to give.
    const test::ProgramRun noInstall = runProgram("unset QUIBO_REGISTRY XDG_CONFIG_HOME; HOME='" + folder.path() +
                                                  "' " + TOOLS + "kb-compile " + SAMPLE_SOURCE + " " + folder.path("a.pdata"));
    EXPECT_EQ(noInstall.status, 1);
    EXPECT_NE(noInstall.err.find("pass --install DIR"), std::string::npos) << noInstall.err;

    // And the dump of a good file goes to standard output alone.
    const test::ProgramRun dump = runProgram(TOOLS + "kb-dump " + test::sampleKnowledgePath());
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.err, "");
    EXPECT_GT(linesOf(dump.out).size(), 100u);
}

}  // namespace
}  // namespace quibo
