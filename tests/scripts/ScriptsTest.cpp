// The project's scripts as a newcomer runs them.  scripts/run is played in a
// copy of the project's layout whose build folder lends the real build's
// programs and install tree, with a stand-in for scripts/setup and for
// cmake on the PATH, so that what it shows while it builds, and when the
// build fails, can be told without building anything.
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quibo {
namespace {

using test::runProgram;

const std::string SOURCE = std::string(QUIBO_SOURCE_DIR) + "/";

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(ScriptsTest, EveryScriptPrintsItsUsageWithHelp)
{
    for (const char* script : {"scripts/run", "scripts/setup", "scripts/mutate", "bench/build-juman.sh",
                               "bench/manpage-corpus.sh", "bench/perf-figures.sh", "fuzz/afl-run"}) {
        const std::string name = std::string(script) == "scripts/mutate" ? "mutate" : script;
        test::expectHelp(SOURCE + script, name);
    }
    test::expectRefusal(SOURCE + "scripts/run", "scripts/run");
    test::expectRefusal(SOURCE + "scripts/setup", "scripts/setup");
    test::expectRefusal(SOURCE + "bench/perf-figures.sh", "perf-figures");
    test::expectRefusal(SOURCE + "bench/manpage-corpus.sh", "manpage-corpus");
}

class RunScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_tree.path("scripts"));
        fs::copy_file(SOURCE + "scripts/run", m_tree.path("scripts/run"));
        // The stand-ins leave a mark, so that a test can tell they ran.
        m_tree.write("scripts/setup", "#!/bin/sh\ntouch \"$(dirname \"$0\")/../setup-ran\"\n");
        m_tree.write("bin/cmake",
                     "#!/bin/sh\n"
                     "touch \"$FAKE_MARKS/cmake-ran\"\n"
                     "if [ \"$1\" = -S ]; then\n"
                     "  [ \"$FAKE_BUILD\" = configure-fails ] && { echo 'CMake Error: no C++ compiler'; exit 1; }\n"
                     "  exit 0\n"
                     "fi\n"
                     "echo '[0/2] Re-checking globbed directories...'\n"
                     "[ \"$FAKE_BUILD\" = up-to-date ] && { echo 'ninja: no work to do.'; exit 0; }\n"
                     "echo '[1/2] Building CXX object engine.o'\n"
                     "if [ \"$FAKE_BUILD\" = fails ]; then\n"
                     "  echo 'FAILED: engine.o'; echo \"engine.cpp:3:1: error: expected ';' before '}' token\"\n"
                     "  echo 'ninja: build stopped: subcommand failed.'; exit 1\n"
                     "fi\n"
                     "echo '[2/2] Linking CXX executable orvane-host'\n");
        for (const char* script : {"scripts/setup", "bin/cmake"})
            fs::permissions(m_tree.path(script), fs::perms::owner_all);
        m_tree.write("data/sample_conversation.txt", utf8(u8"営業時間を教えてください\n"));
        fs::create_directories(m_tree.path("build"));
        for (const char* lent : {"Orvane", "tools", "registry"})
            fs::create_symlink(std::string(QUIBO_BINARY_DIR) + "/" + lent, m_tree.path(std::string("build/") + lent));
        // A sanitizer build reads the optimised build's install tree.
        fs::create_symlink(QUIBO_INSTALL_TREE, m_tree.path("build/install"));
    }

    // Runs the copy of scripts/run from the tree's own folder, the build
    // behaving as `build` says (built, up-to-date, fails, configure-fails).
    // With `terminal`, its standard streams are a terminal (script(1)'s).
    test::ProgramRun run(const std::string& arguments, const std::string& build, const std::string& input = "",
                         bool terminal = false)
    {
        const std::string command = "scripts/run " + arguments;
        return runProgram("cd '" + m_tree.path() + "' && PATH='" + m_tree.path("bin") + "':$PATH FAKE_BUILD=" + build +
                              " FAKE_MARKS='" + m_tree.path() + "' " +
                              (terminal ? "script -qec '" + command + "' /dev/null" : command),
                          input);
    }
    bool ran(const char* mark) const { return std::filesystem::exists(m_tree.path(mark)); }

    test::TempFolder m_tree{"quibo-run-script"};
};

TEST_F(RunScriptTest, ItShowsTheBuildOnStandardErrorAndThenPlaysTheConversationOnStandardOutput)
{
    const test::ProgramRun first = run("", "built");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err,
              "run: configuring the build in build/\n"
              "run: building the engine and its install tree (minutes the first time)\n"
              "[1/2] Building CXX object engine.o\n"
              "[2/2] Linking CXX executable orvane-host\n");
    EXPECT_NE(first.out.find(utf8(u8"平日の営業時間は午前７時から午後７時までです。")), std::string::npos) << first.out;
    EXPECT_TRUE(ran("setup-ran"));

    // At a terminal the build's steps share one line, rewritten as they go,
    // cleared before the conversation.
    const test::ProgramRun terminal = run("", "built", "", true);
    ASSERT_EQ(terminal.status, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("\r\x1b[K[1/2] Building CXX object engine.o\r\x1b[K[2/2] Linking CXX executable "
                                "orvane-host\r\x1b[K"),
              std::string::npos)
        << terminal.out;
    EXPECT_NE(terminal.out.find(utf8(u8"平日の営業時間は午前７時から午後７時までです。")), std::string::npos) << terminal.out;

    // Once built, nothing is said but the conversation.
    m_tree.write("build/build.ninja", "");
    const test::ProgramRun again = run("", "up-to-date");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    // The greeting is drawn from the base's several; the rest is the same.
    const auto afterGreeting = [](const std::string& out) { return out.substr(out.find('\n')); };
    EXPECT_EQ(afterGreeting(again.out), afterGreeting(first.out));
}

TEST_F(RunScriptTest, AFailedBuildShowsItsErrorAndPlaysNothing)
{
    const test::ProgramRun failed = run("", "fails");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("engine.cpp:3:1: error: expected ';' before '}' token\n"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("\nscripts/run: the build failed (its errors are above)\n"), std::string::npos)
        << failed.err;

    const test::ProgramRun unconfigured = run("", "configure-fails");
    EXPECT_EQ(unconfigured.status, 1);
    EXPECT_EQ(unconfigured.out, "");
    EXPECT_NE(unconfigured.err.find("CMake Error: no C++ compiler\n"
                                    "scripts/run: configuring the build failed (above; also in build/run-configure.log)\n"),
              std::string::npos)
        << unconfigured.err;
}

// What cannot work is said at once, before minutes of installing and
// building; a relative name is taken from where the script was started.
TEST_F(RunScriptTest, AFileThatCannotBeReadIsToldBeforeAnythingIsInstalledOrBuilt)
{
    const test::ProgramRun missing = run("nosuchfile.txt", "built");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "scripts/run: cannot read the questions file " + m_tree.path("nosuchfile.txt") + "\n");
    const test::ProgramRun source = run("--knowledge none.txt", "built");
    EXPECT_EQ(source.status, 1);
    EXPECT_EQ(source.err, "scripts/run: cannot read the knowledge source " + m_tree.path("none.txt") + "\n");
    const test::ProgramRun named = run("--knowledge nosuchbase", "built");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err.rfind("scripts/run: no base named nosuchbase ", 0), 0u) << named.err;
    const test::ProgramRun both = run("-i questions.txt", "built");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.rfind("scripts/run: -i or a questions file, not both\nusage: scripts/run", 0), 0u) << both.err;
    EXPECT_FALSE(ran("setup-ran"));
    EXPECT_FALSE(ran("cmake-ran"));

    // A questions file named from another folder is read from there.
    m_tree.write("elsewhere/mine.txt", utf8(u8"営業時間を教えてください\n"));
    const test::ProgramRun relative = runProgram("cd '" + m_tree.path("elsewhere") + "' && PATH='" + m_tree.path("bin") +
                                                 "':$PATH FAKE_BUILD=up-to-date FAKE_MARKS=. ../scripts/run mine.txt");
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_NE(relative.out.find(utf8(u8"平日の営業時間は")), std::string::npos) << relative.out;
}

// A base of the author's own: compiled first; its visitors' questions are
// played when they lie beside it, else the questions come from standard
// input, and the script says so.
TEST_F(RunScriptTest, AnAuthorsBaseWithoutVisitorsQuestionsTakesThemFromStandardInput)
{
    m_tree.write("build/build.ninja", "");
    std::filesystem::copy_file(SOURCE + "data/sample_knowledge.txt", m_tree.path("my.txt"));
    const test::ProgramRun asked = run("--knowledge my.txt", "up-to-date", utf8(u8"営業時間を教えてください\n"));
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err.rfind("scripts/run: no visitors' questions for " + m_tree.path("my.txt") +
                                  " (no my_visitors.txt beside it or in data/); the questions come from standard "
                                  "input, one a line (Ctrl-D ends)\n",
                              0),
              0u)
        << asked.err;
    EXPECT_NE(asked.err.find(m_tree.path("my.txt") + ": "), std::string::npos) << "kb-compile's report: " << asked.err;
    EXPECT_NE(asked.out.find(utf8(u8"平日の営業時間は午前７時から午後７時までです。")), std::string::npos) << asked.out;
    EXPECT_TRUE(std::filesystem::exists(m_tree.path("build/knowledge/my.pdata")));

    m_tree.write("my_visitors.txt", utf8(u8"# a question, a TAB, its topic\n定休日はいつですか\t定休日\n"));
    const test::ProgramRun played = run("--knowledge my.txt", "up-to-date");
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err.find("visitors"), std::string::npos) << played.err;
    EXPECT_NE(played.out.find(utf8(u8"定休日はいつですか")), std::string::npos) << played.out;
}

}  // namespace
}  // namespace quibo
