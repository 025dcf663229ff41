// The control as a host meets it: liborvane.so registered into a registry
// file, created by its ProgID through dlopen, driven through its C interface;
// and the orvane-host program over it.
#include "Orvane/host/OrvaneHost.h"

#include "Orvane/OrvaneControl.h"
#include "platform/Bstr.h"
#include "platform/InProcessServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShiftJis.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace quibo::orvane {
namespace {

using test::utf8;

const std::string HOST_PROGRAM = QUIBO_BINARY_DIR "/Orvane/host/orvane-host";

const std::string SAMPLE_GREETINGS[] = {
    utf8(u8"いらっしゃいませ、こむぎ堂の案内係です。パンのことなら何でも聞いてください。"),
    utf8(u8"こんにちは、こむぎ堂です。営業時間やパンの値段など、お気軽にどうぞ。"),
    utf8(u8"ようこそ。営業時間、場所、パンの値段などをご案内できます。"),
};

bool isSampleGreeting(const std::string& text)
{
    return std::find(std::begin(SAMPLE_GREETINGS), std::end(SAMPLE_GREETINGS), text) != std::end(SAMPLE_GREETINGS);
}

class OrvaneHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ostringstream err;
        ASSERT_EQ(registerLibrary(QUIBO_ORVANE_LIBRARY, false, err), 0) << err.str();
    }

    // Runs orvane-host with `arguments` over the test's registry file: its
    // exit status; standard output and error in `out` and `err`.
    int runProgram(const std::string& arguments, std::string& out, std::string& err)
    {
        return runShell("QUIBO_REGISTRY='" + m_registry.file() + "' " + HOST_PROGRAM + " " + arguments, out, err);
    }
    // Runs a shell command line: its exit status; standard output and error
    // in `out` and `err`.
    int runShell(const std::string& line, std::string& out, std::string& err)
    {
        const std::string errFile = m_registry.file() + ".err";
        const std::string command = "( " + line + " ) 2>'" + errFile + "'";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        const int status = pclose(pipe);
        err = test::readFile(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TempRegistry m_registry{test::productSection() + "INSTALLPATH=" + test::BuildInstallTree::root() + "\n"};
};

TEST_F(OrvaneHostTest, AHostCreatesTheControlByItsProgIdAndConverses)
{
    std::string error;
    const auto server = platform::InProcessServer::load(ORVANE_PROGID, error);
    ASSERT_NE(server, nullptr) << error;
    EXPECT_EQ(server->classId(), ORVANE_CLSID);
    const auto& api = *static_cast<const OrvaneClassObject*>(server->classObject());

    // The library writes nothing on the host's standard streams; its
    // progress is there for a developer who asks for it.
    OrvaneCtrl* control = api.CreateControl();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(api.Iinitialize(control, test::sampleKnowledgePath().c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(isSampleGreeting(platform::bstrToUtf8(api.IgetReplyInfo(control))));
    api.IfreeReplyBstr(control);
    api.IsetUserQuestion(control, test::sjis(u8"営業時間を教えてください").c_str());
    EXPECT_EQ(platform::bstrToUtf8(api.IgetReplyInfo(control)), utf8(u8"平日の営業時間は午前７時から午後７時までです。土曜日と日曜日の営業時間もお知らせしましょうか？"));
    EXPECT_EQ(platform::bstrToUtf8(api.IgetExtensionInfo(control, test::sjis(u8"表情").c_str())), utf8(u8"普通"));
    api.IfreeExtensionInfo(control);
    EXPECT_EQ(OrvaneBstrLength(api.IgetExtensionInfo(control, "x")), 0u);
    api.IfreeExtensionInfo(control);
    // The page goes: the control answers empty and never crashes.
    api.DestroyWindow(control);
    EXPECT_EQ(OrvaneBstrLength(api.IgetReplyInfo(control)), 0u);
    api.DestroyControl(control);

    {
        test::ScopedEnvironmentVariable verbose("QUIBO_VERBOSE", "1");
        control = api.CreateControl();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(api.Iinitialize(control, test::sampleKnowledgePath().c_str()), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(utf8(u8"--- 意味目録判定辞書作成開始 ---\n")),
                  std::string::npos);
        api.DestroyControl(control);
    }

    std::ostringstream err;
    ASSERT_EQ(registerLibrary(QUIBO_ORVANE_LIBRARY, true, err), 0) << err.str();
    EXPECT_EQ(platform::InProcessServer::load(ORVANE_PROGID, error), nullptr);
}

TEST_F(OrvaneHostTest, PlainHostWritesOneLinePerReplyAndNothingElse)
{
    const std::string questions = m_registry.file() + ".questions";
    std::ofstream(questions) << utf8(u8"こんにちは\n\n営業時間を教えてください\r\n");
    std::string out;
    std::string err;
    ASSERT_EQ(runProgram("--plain '" + questions + "'", out, err), 0) << err;
    // The greeting, then one line per question; the blank line asks nothing.
    // (The greeting word's reply names the time band of the host's clock.)
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_TRUE(isSampleGreeting(lines[0])) << out;
    EXPECT_EQ(lines[1].rfind(utf8(u8"こんにちは。"), 0), 0u) << out;
    EXPECT_NE(lines[1].find(utf8(u8"こむぎ堂の案内係です。")), std::string::npos) << out;
    EXPECT_EQ(lines[2], utf8(u8"平日の営業時間は午前７時から午後７時までです。土曜日と日曜日の営業時間もお知らせしましょうか？"));
}

// An author asks why: after each reply the host prints the topic and title
// that answered, the question's reading, the stages' decisions and the
// nearest topics with what kept each out.
TEST_F(OrvaneHostTest, ExplainTellsWhoAnsweredAndWhatKeptTheNearestTopicsOut)
{
    const std::string base = std::string(QUIBO_BINARY_DIR) + "/test-knowledge/rental.pdata";
    const std::string questions = m_registry.file() + ".questions";
    std::ofstream(questions) << utf8(u8"料金はいくらですか\n自転車を返す時間\n楽に走りたいです\n");
    std::string out;
    std::string err;
    ASSERT_EQ(runProgram("--explain --knowledge '" + base + "' '" + questions + "'", out, err), 0) << err;
    // A word the base's term caught, its last word inflected, says so.
    EXPECT_NE(out.find(utf8(u8"\n  word 楽に走り (Y): names 電動自転車 through the term 楽に走る\n")), std::string::npos)
        << out;
    const std::size_t second = out.find(utf8(u8"question: 自転車を返す時間\n"));
    ASSERT_NE(second, std::string::npos) << out;
    const std::string reached = out.substr(0, second);
    const std::string missed = out.substr(second);

    // Reached word for word: the graded stage is not asked.
    for (const char8_t* line : {u8"orvane: 一日千円です。\nquestion: 料金はいくらですか\n",
                                u8"\n  answered by the topic 料金, title \"料金はいくらですか\"\n",
                                u8"\n  reading: X=料金 Y=いくら; kind: ",
                                u8"\n  word 料金 (X): names 料金 directly\n",
                                u8"\n  word いくら (Y): names nothing of the base\n",
                                u8"\n  own search: the topic 料金, title \"料金はいくらですか\", its x and y pairing off",
                                u8"\n  graded stage: not consulted: the engine's own search paired",
                                u8"\n  topic 料金 score ", u8"title \"料金はいくらですか\": answered\n"})
        EXPECT_NE(reached.find(utf8(line)), std::string::npos) << utf8(line) << "\n" << reached;

    // Missed: no word names the topic's entity 返却, and the graded search's
    // best topic covers too little of the question to answer.
    for (const char8_t* line :
         {u8"\n  no topic answered\n", u8"\n  reading: X=自転車+返す+時間 Y=(none); kind: ",
          u8"\n  own search: no title\n", u8"\n  graded stage: declined: no topic stands ", u8" above the next while covering 0.50 of the question",
          u8"title \"返却は何時までですか\": kept out\n"
          u8"    no word of the question names an entity of the topic (the question names: nothing)\n"
          u8"    the title's x names 返却 and its y names 何時まで, but the question reads X=自転車+返す+時間 and "
          u8"Y=(none)\n",
          u8"\n    graded: its titles cover ", u8" of the question's weight (needs 0.50)\n",
          u8"\n    graded: no title or entity of the topic holds 自転車, 時間\n"})
        EXPECT_NE(missed.find(utf8(line)), std::string::npos) << utf8(line) << "\n" << missed;

    // Without --explain the conversation is all there is.  A knowledge file
    // named relative to where the host starts is found, though the control
    // moves into its work folder.
    std::string plain;
    ASSERT_EQ(runShell("cd '" + std::string(QUIBO_BINARY_DIR) + "' && QUIBO_REGISTRY='" + m_registry.file() + "' " +
                           HOST_PROGRAM + " --knowledge test-knowledge/rental.pdata '" + questions + "'",
                       plain, err),
              0)
        << err;
    EXPECT_NE(plain.find(utf8(u8"orvane: 一日千円です。\n")), std::string::npos) << plain;
    EXPECT_EQ(plain.find("question: "), std::string::npos) << plain;
}

// The conversation scripts/run plays gets a reply to each of its questions.
TEST_F(OrvaneHostTest, TheBundledConversationGetsAReplyToEveryQuestion)
{
    const std::string file = std::string(QUIBO_SOURCE_DIR) + "/data/sample_conversation.txt";
    std::string out;
    std::string err;
    ASSERT_EQ(runProgram("--plain '" + file + "'", out, err), 0) << err;
    const std::string questions = test::readFile(file);
    const auto count = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    ASSERT_GE(count(questions), 20);
    EXPECT_EQ(count(out), count(questions) + 1) << out;
    EXPECT_EQ(out.find("\n\n"), std::string::npos) << out;
}

// Every failed start is reported as one: exit status 1, nothing on
// standard output, one line on standard error saying what failed and which
// file.  A base without a greeting (the small base has none) would answer
// the page with nothing at all, so it fails too.
TEST_F(OrvaneHostTest, AKnowledgeFileThatCannotConverseFailsTheHost)
{
    const std::string sample = test::readFile(test::sampleKnowledgePath());
    const std::string base = m_registry.file();
    std::ofstream(base + ".empty.pdata", std::ios::binary) << "";
    std::ofstream(base + ".text.pdata", std::ios::binary) << "# a knowledge source, not a compiled file\nentity 店\n";
    std::ofstream(base + ".cut.pdata", std::ios::binary) << sample.substr(0, 3000);
    std::ofstream(base + ".small.pdata", std::ios::binary) << test::fileBytes(*test::compileSmall());
    const std::pair<std::string, std::string> cases[] = {
        {".empty.pdata", " is empty"},
        {".text.pdata", " is damaged or is not a knowledge file: "},
        {".cut.pdata", " is damaged or is not a knowledge file: "},
        {".small.pdata", utf8(u8" holds no greeting (the replies of the title ＣＡ発話 / 呼びかけ / ＊)")},
    };
    for (const auto& [suffix, reason] : cases) {
        const std::string file = base + suffix;
        std::string out;
        std::string err;
        EXPECT_EQ(runProgram("--plain --knowledge '" + file + "' </dev/null", out, err), 1) << suffix;
        EXPECT_EQ(out, "") << suffix;
        const std::string line = "orvane-host: cannot initialise the control with \"" + file +
                                 "\": the knowledge file " + file + reason;
        EXPECT_EQ(err.rfind(line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// The lines of a program's output.
std::vector<std::string> linesOf(const std::string& out)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

// A question that is no text the control can take (not UTF-8, or with a
// character that Shift_JIS lacks) gets an empty reply of its own and a note
// on standard error; never the previous question's reply.
TEST_F(OrvaneHostTest, AQuestionThatCannotBeConvertedIsAnsweredAsABlankOne)
{
    const std::string questions = m_registry.file() + ".questions";
    const std::string hours = utf8(u8"平日の営業時間は午前７時から午後７時までです。土曜日と日曜日の営業時間もお知らせしましょうか？");
    std::ofstream(questions) << utf8(u8"営業時間を教えてください\n") << "\xFF\xFE\n" << utf8(u8"営業時間😀\n");
    std::string out;
    std::string err;
    ASSERT_EQ(runProgram("--plain '" + questions + "'", out, err), 0) << err;
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[1], hours);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    const std::string note =
        "orvane-host: a question that is not UTF-8 text in characters of Shift_JIS is answered as a blank one\n";
    EXPECT_EQ(err, note + note);
}

// A relative QUIBO_REGISTRY is the registry file in the folder the host was
// started in, and a relative INSTALLPATH lies beside the registry file: the
// control's change of folder does not lose either.
TEST_F(OrvaneHostTest, ARelativeRegistryAndInstallPathAreTakenFromWhereTheyWereGiven)
{
    test::TempFolder base{"quibo-relative"};
    const std::filesystem::path registryFolder = base.path("etc");
    const std::string install =
        std::filesystem::relative(test::BuildInstallTree::root(), registryFolder).string() + "/";
    base.write("etc/registry", test::readFile(m_registry.file()) + test::productSection() + "INSTALLPATH=" + install +
                                   "\n");
    base.write("questions", utf8(u8"営業時間を教えてください\n"));
    std::string out;
    std::string err;
    ASSERT_EQ(runShell("cd '" + base.path() + "' && QUIBO_REGISTRY=etc/registry " + HOST_PROGRAM +
                           " --plain questions",
                       out, err),
              0)
        << err;
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_TRUE(isSampleGreeting(lines[0])) << out;
    EXPECT_EQ(lines[1], utf8(u8"平日の営業時間は午前７時から午後７時までです。土曜日と日曜日の営業時間もお知らせしましょうか？"));
}

// Session ids are kept with the user's state, never in the install tree,
// which a packaged install keeps read-only; a state folder that cannot be
// written fails the start, saying where.
TEST_F(OrvaneHostTest, SessionIdsAreKeptInTheStateFolderAndAnUnwritableOneFailsTheStart)
{
    test::TemporaryInstallTree tree;
    tree.linkAllFromBuild();
    tree.linkFromBuild("QUIBO3.1/knowledge/sample/index.pdata");
    std::ofstream(m_registry.file(), std::ios::app) << test::productSection() << "INSTALLPATH=" << tree.root() << "\n";
    test::TempFolder state{"quibo-state"};
    std::string out;
    std::string err;
    ASSERT_EQ(runShell("XDG_STATE_HOME='" + state.path() + "' QUIBO_REGISTRY='" + m_registry.file() + "' " +
                           HOST_PROGRAM + " --plain </dev/null",
                       out, err),
              0)
        << err;
    EXPECT_TRUE(isSampleGreeting(linesOf(out).at(0))) << out;
    EXPECT_TRUE(std::filesystem::exists(state.path("orvane/.session-ids")));
    EXPECT_FALSE(std::filesystem::exists(tree.path("QUIBO3.0/.session-ids")));

    out.clear();
    EXPECT_EQ(runShell("XDG_STATE_HOME=/dev/null/state QUIBO_REGISTRY='" + m_registry.file() + "' " + HOST_PROGRAM +
                           " --plain </dev/null",
                       out, err),
              1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "orvane-host: cannot initialise the control with \"" + tree.root() +
                       "QUIBO3.1/knowledge/sample/index.pdata\": session ids cannot be kept in "
                       "/dev/null/state/orvane/.session-ids: Not a directory\n");
}

TEST_F(OrvaneHostTest, AFailedInitialisationPrintsTheControlsErrorText)
{
    test::HttpTestServer server;
    const std::string missing = server.url("/missing.pdata");
    std::string out;
    std::string err;
    EXPECT_EQ(runProgram("--plain --knowledge " + missing + " </dev/null", out, err), 1);
    EXPECT_EQ(out, "");
    // The one line on standard error is the host's, with the control's
    // error text: the download's reason.
    const std::string line = "orvane-host: cannot initialise the control with \"" + missing + "\": download error: " +
                             missing + ": ";
    EXPECT_EQ(err.rfind(line, 0), 0u) << err;
    EXPECT_NE(err.find("404\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // Without an install tree the session cannot start; the control says why.
    // An install folder without the language data fails as clearly.
    test::TempFolder emptyInstall{"quibo-empty-install"};
    const std::pair<std::string, std::string> installs[] = {
        {"", "install path error: the registry file " + m_registry.file() + " gives no INSTALLPATH (the install folder)"},
        {emptyInstall.path() + "/", "the language data cannot be loaded (-3): the morphological dictionary " +
                                        emptyInstall.path() + "/dosk/dosk.dic cannot be loaded"},
    };
    for (const auto& [install, reason] : installs) {
        std::ofstream(m_registry.file(), std::ios::app) << test::productSection() << "INSTALLPATH=" << install << "\n";
        out.clear();
        EXPECT_EQ(runProgram("--plain --knowledge " + test::sampleKnowledgePath() + " </dev/null", out, err), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "orvane-host: cannot initialise the control with \"" + test::sampleKnowledgePath() + "\": " +
                           reason + "\n");
    }

    // Without a knowledge file the default is the install tree's sample
    // base: without INSTALLPATH there is none, and the line says so.
    std::ofstream(m_registry.file(), std::ios::app) << test::productSection() << "INSTALLPATH=\n";
    EXPECT_EQ(runProgram("--plain </dev/null", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "orvane-host: no knowledge file to start with: the registry file " + m_registry.file() +
                       " gives no INSTALLPATH (the install folder), whose sample base is the default; name one with "
                       "--knowledge\n");

    // Meaning rules cut short are refused at the start like the other
    // language data, naming the file.
    test::TemporaryInstallTree damaged;
    damaged.linkAllFromBuild();
    damaged.remove(test::MEANING_RULES);
    damaged.write(test::MEANING_RULES, std::string(4, '\0'));
    std::ofstream(m_registry.file(), std::ios::app) << test::productSection() << "INSTALLPATH=" << damaged.root() << "\n";
    out.clear();
    EXPECT_EQ(runProgram("--plain --knowledge " + test::sampleKnowledgePath() + " </dev/null", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "orvane-host: cannot initialise the control with \"" + test::sampleKnowledgePath() +
                       "\": the language data cannot be loaded (-3): the meaning rules " + damaged.root() +
                       "QUIBO3.1/data/mean_dictionary.dat cannot be loaded (missing, empty or damaged)\n");
}

// The host and the registering program as a person meets them first: the
// usage with --help; an option they do not know, a questions file that
// cannot be read, each said on standard error.
TEST_F(OrvaneHostTest, TheHostsProgramsPrintTheirUsageAndSayWhatTheyCannotDo)
{
    const std::string programs = QUIBO_BINARY_DIR "/Orvane/host/";
    for (const char* program : {"orvane-host", "orvane-register"}) {
        test::expectHelp(programs + program, program);
        test::expectRefusal(programs + program, program);
    }
    const std::string help = test::runProgram(programs + "orvane-host --help").out;
    for (const char* option : {"--plain", "--knowledge", "--extension", "--serve", "--port"})
        EXPECT_NE(help.find(option), std::string::npos) << option;

    std::string out;
    std::string err;
    EXPECT_EQ(runProgram("/nonexistent/questions.txt", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "orvane-host: cannot read /nonexistent/questions.txt\n");
}

}  // namespace
}  // namespace quibo::orvane
