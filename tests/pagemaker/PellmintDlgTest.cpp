/*
 * Tests PellmintDlg, a dialog that checks chat settings and a resource tar archive, extracts the
 * archive into a work folder, writes quibo/custom.js there and packs a .tgz beside the resource.
 * Each fixture builds a PellmintTree, a ScriptedFront and a RecordingBrowser. The front records
 * every shown message and answers prompts, file choices and renames from queues that tests fill
 * beforehand. initDialog must succeed before any other call. validateAndPrepare is driven
 * directly, while make and test are judged by the messages they show, the packages they write
 * (listed with tar) and the script they leave in the work folder.
 */
#include "pagemaker/PellmintDlg.h"

#include "pagemaker/ShellOperations.h"
#include "tests/support/InstallTree.h"
#include "tests/support/PellmintTree.h"
#include "tests/support/ScriptedFront.h"
#include "tests/support/TarWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quibo::pagemaker {
namespace {

using test::TempFolder;

// This is the first resource check's message. In the settings cases the resource path is empty, so
// this message shows that every settings check passed.
const std::string NO_RESOURCE = "リソースファイルが指定されていません。";
// The message that ends a Make: it says where the package went.
std::string made(const std::string& package)
{
    return "パッケージを作成しました。\n" + package;
}

std::string packageListing(const std::string& package)
{
    // The listing is sorted so the comparison does not depend on the archive's member order. The
    // single-quoted shell path cannot hold a single quote.
    return test::commandOutput("tar -tzf '" + package + "' | sort");
}

class PellmintDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // initDialog must succeed first. The sample resource is then copied into res/, which the
        // tests use as the resource folder.
        ASSERT_TRUE(dlg.initDialog());
        std::filesystem::create_directory(tree.root().path("res"));
        std::filesystem::copy_file(test::sampleResource(), resource());
    }
    std::string resource() const { return tree.root().path("res/sample.res"); }
    // custom.js is read from the work folder, where each preparation writes it.
    std::string customJs() const { return TempFolder::readFile(tree.workFolder() + "/quibo/custom.js"); }
    // A resource file holding `members` in the resource folder.
    std::string resourceHolding(const std::string& name, const std::vector<test::TarMember>& members)
    {
        const std::string path = tree.root().path("res/" + name);
        EXPECT_TRUE(test::writeTar(path, members));
        return path;
    }

    // Declared first, so it is destroyed last: the current directory is restored after the dialog
    // and tree are gone, even in tests that change it.
    test::WorkingDirectory keepDirectory{std::filesystem::current_path().string()};
    test::PellmintTree tree;
    test::ScriptedFront front;
    test::RecordingBrowser browser;
    // Declared last, so front, browser and tree exist before the dialog is built with them.
    PellmintDlg dlg{front, &browser, tree.workArea(), tree.root().path()};
};

TEST_F(PellmintDlgTest, SettingsAreCheckedBeforeAnyFileWork)
{
    struct Case {
        int serverMode;
        std::string chatName;
        std::string downloadUrl;
        std::string message;
    };
    const std::string forbidden = "チャット名に使用できない文字が含まれています。\n"
                                  "全角文字、半角カタカナ、記号 /><?:\"\\*|; は使用できません";
    // Thirty-two characters pass the length check and 33 fail. With server mode 0, even 40
    // semicolons pass, so the chat name is checked only in server mode. The quoted URL is refused
    // only in mode 0 and passes in mode 1.
    const std::vector<Case> cases = {
        {1, std::string(32, 'a'), "", NO_RESOURCE},
        {1, std::string(33, 'a'), "", "入力されたチャット名が長すぎます。短くしてからやり直して下さい。"},
        {1, "チャ", "", forbidden},
        {1, "ｶﾅ", "", forbidden},
        {1, "a;b", "", forbidden},
        {0, std::string(40, ';'), "", NO_RESOURCE},
        {0, "", "http://x/\"", "ダウンロードサイトのURLに記号 \" は使用できません。\n"},
        {1, "chat", "http://x/\"", NO_RESOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chatName + " " + c.downloadUrl);
        // Cleared for each case, so each case must show exactly one message.
        front.shown.clear();
        dlg.m_serverMode = c.serverMode;
        dlg.m_chatName = c.chatName;
        dlg.m_downloadUrl = c.downloadUrl;
        std::string name;
        EXPECT_FALSE(dlg.validateAndPrepare(name, false));
        EXPECT_EQ(front.shown, std::vector<std::string>{c.message});
    }
    // Single bytes are checked through the static predicate, without any dialog state.
    for (const char* passes : {"\x80", "\xA0", "a-b_c.d"}) {
        EXPECT_FALSE(PellmintDlg::containsForbidden(passes));
    }
    for (const char* refused : {"\x81", "\xDF", "\xE0", "*", "\\"}) {
        EXPECT_TRUE(PellmintDlg::containsForbidden(refused));
    }
}

TEST_F(PellmintDlgTest, ResourceFilesAreCheckedExtractedAndTheirKnowledgeFileFound)
{
    const std::string other = resourceHolding("other.res", {{"other.pdata", "k"}, {"img/a.png", "p"}});
    const std::string none = resourceHolding("none.res", {{"readme.txt", "r"}});
    const std::string hostile = resourceHolding("hostile.res", {{"x.pdata", "k"}, {"/tmp/x", "x"}});
    const std::string quoted = resourceHolding("quoted.res", {{"x.pdata", "k"}, {"a\"b.html", "q"}});
    // A plain text file named .res passes the name check and is refused as a broken archive.
    const std::string text = tree.root().write("res/text.res", "plain text");
    std::filesystem::copy_file(resource(), tree.root().path("res/upper.RES"));
    const std::string missing = tree.root().path("res/missing.res");
    struct Case {
        std::string path;
        std::string message;  // empty: accepted
        std::string pdata;
    };
    const std::vector<Case> cases = {
        {"  " + resource() + "\t", "", "sample.pdata"},
        {"res/sample.res", "", "sample.pdata"},  // relative to the folder Pellmint started in
        {tree.root().path("res/upper.RES"), "", "sample.pdata"},
        {other, "", "other.pdata"},
        {tree.root().path("res/sample.tar"), NO_RESOURCE, ""},
        {missing, "指定されたリソースファイルが見つかりません。", ""},
        // A refusal names the member and the reason.
        {text, "リソースファイルでエラーが発生しました。\n" + text + " is not a whole tar archive", ""},
        {hostile, "リソースファイルの展開中にエラーが発生しました。\nthe member /tmp/x is absolute or leaves its folder", ""},
        {quoted,
         "リソースファイルの展開中にエラーが発生しました。\nthe member a\"b.html holds a double quote or a line end, "
         "which a package cannot carry",
         ""},
        {none, "リソースファイル中にpdataファイルが見つかりません。", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        front.shown.clear();
        dlg.m_resourcePath = c.path;
        // A marker is rewritten into the work folder before each case. Its survival afterwards
        // shows the case stopped before the file work cleared that folder.
        tree.root().write("work/test/marker", "");
        std::string name;
        EXPECT_EQ(dlg.validateAndPrepare(name, true), c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(front.shown.empty());
            EXPECT_NE(customJs().find("quibo_pdata_name = \"" + c.pdata + "\""), std::string::npos);
            EXPECT_EQ(dlg.m_resourcePath.front(), '/');
        } else {
            EXPECT_EQ(front.shown, std::vector<std::string>{c.message});
        }
        // Paths refused by their name, or missing, never reach the file work.
        EXPECT_EQ(pathExists(tree.workFolder() + "/marker"), c.message == NO_RESOURCE || c.path == missing);
    }
}

TEST_F(PellmintDlgTest, MakeWritesALocalPackageBesideTheResourceAndAsksBeforeOverwriting)
{
    dlg.m_resourcePath = resource();
    // The assert confirms that index 1 is the standard template.
    dlg.onTemplateChange(1);  // standard: with a player and thumbnail caches
    ASSERT_EQ(dlg.templates().at(1), "standard");
    dlg.make();
    const std::string package = tree.root().path("res/sample.tgz");
    EXPECT_EQ(front.shown, std::vector<std::string>{made(package)});
    // A local package carries the knowledge file and no mp3player.swf.
    EXPECT_EQ(packageListing(package), "index.html\nquibo/custom.js\nquibo/lib_chat.js\nquibo/orvane_host.js\nquibo/page.js\nsample.pdata\n");

    test::TempFolder unpacked;
    ASSERT_EQ(std::system(("tar -xzf '" + package + "' -C '" + unpacked.path() + "'").c_str()), 0);
    // Extracted members match the work folder's knowledge file and the template's script byte for
    // byte.
    EXPECT_EQ(unpacked.read("sample.pdata"), TempFolder::readFile(tree.workFolder() + "/sample.pdata"));
    EXPECT_EQ(unpacked.read("quibo/lib_chat.js"),
              TempFolder::readFile(tree.templateRoot() + "/standard/parts/quibo/lib_chat.js"));

    front.shown.clear();
    // The queue answers the first overwrite prompt with cancel and the second with OK. The
    // unchanged write time shows the cancelled make did not touch the package.
    front.okCancel = {false, true};
    const auto before = std::filesystem::last_write_time(package);
    dlg.make();
    EXPECT_EQ(front.shown,
              std::vector<std::string>{"パッケージファイル（sample.tgz）が存在します。\n上書きしてもいいですか？"});
    EXPECT_EQ(std::filesystem::last_write_time(package), before);
    dlg.make();
    EXPECT_EQ(front.shown.back(), made(package));
}

TEST_F(PellmintDlgTest, ServerPackagesCarryTheServerScriptAndNoKnowledgeFile)
{
    dlg.m_resourcePath = resource();
    // The toggle switches to server mode, so the package gains mp3player.swf and loses the
    // knowledge file, and custom.js carries the chat name.
    dlg.onServerToggle();
    dlg.m_chatName = "bakery";
    dlg.onTemplateChange(1);
    dlg.make();
    EXPECT_EQ(front.shown, std::vector<std::string>{made(tree.root().path("res/sample.tgz"))});
    EXPECT_EQ(packageListing(tree.root().path("res/sample.tgz")),
              "index.html\nmp3player.swf\nquibo/custom.js\nquibo/lib_chat.js\nquibo/orvane_host.js\nquibo/page.js\n");
    EXPECT_NE(customJs().find("quibo_chat_name = \"bakery\" ;\n"), std::string::npos);

    // A test always builds the local variant, after a note on what it is.
    front.shown.clear();
    // After a server make, test shows one note, opens index.html in the front, and rebuilds the
    // local variant: custom.js names the knowledge file again.
    dlg.test();
    ASSERT_EQ(front.shown.size(), 1u);
    EXPECT_EQ(front.shown[0].rfind("ここで行われるのは、", 0), 0u);
    EXPECT_EQ(front.testPages, std::vector<std::string>{tree.workFolder() + "/index.html"});
    EXPECT_NE(customJs().find("quibo_pdata_name = \"sample.pdata\""), std::string::npos);
    // The test build leaves lib_chats.js in the work folder, a name no package listing here
    // contains.
    EXPECT_TRUE(pathExists(tree.workFolder() + "/quibo/lib_chats.js"));
}

TEST_F(PellmintDlgTest, AKnowledgeFileWithAForbiddenNameIsRenamedOnlyForAPackage)
{
    // The knowledge file's name holds forbidden characters, so make asks for a new one, shown as
    // "[pdata old -> default]". A refused answer becomes the next prompt's default: bad;name is
    // refused, then the MAX_PATH_LENGTH name is reported as too long, and nullopt cancels, so no
    // package is made.
    const std::string res = resourceHolding("知識.res", {{"知識.pdata", "k"}});
    dlg.m_resourcePath = res;
    const std::string tooLong(MAX_PATH_LENGTH, 'n');
    front.pdataNames = {"bad;name", tooLong, std::nullopt};
    dlg.make();
    EXPECT_EQ(front.shown, (std::vector<std::string>{"[pdata 知識 -> quibo]", "[pdata 知識 -> bad;name]",
                                                     "ファイル名が長すぎます。",
                                                     "[pdata 知識 -> " + tooLong + "]"}));

    front.shown.clear();
    front.pdataNames = {"mychat"};
    dlg.make();
    // With the answer mychat, both the knowledge file and the package take the new name.
    EXPECT_EQ(front.shown, (std::vector<std::string>{"[pdata 知識 -> quibo]", made(tree.root().path("res/mychat.tgz"))}));
    EXPECT_EQ(packageListing(tree.root().path("res/mychat.tgz")),
              "index.html\nmychat.pdata\nquibo/custom.js\nquibo/lib_chat.js\nquibo/orvane_host.js\nquibo/page.js\n");

    front.shown.clear();
    // test keeps the original name and asks nothing.
    dlg.test();
    EXPECT_TRUE(front.shown.empty());
    EXPECT_NE(customJs().find("quibo_pdata_name = \"知識.pdata\""), std::string::npos);

    // A new name that the resource already holds is never overwritten.
    resourceHolding("知識.res", {{"知識.pdata", "k"}, {"mychat.pdata", "another knowledge file"}});
    std::filesystem::remove(tree.root().path("res/mychat.tgz"));
    front.shown.clear();
    front.pdataNames = {"mychat"};
    dlg.make();
    EXPECT_EQ(front.shown, (std::vector<std::string>{"[pdata 知識 -> quibo]", "pdataファイル名の変更に失敗しました。"}));
    EXPECT_EQ(TempFolder::readFile(tree.workFolder() + "/mychat.pdata"), "another knowledge file");
    EXPECT_EQ(TempFolder::readFile(tree.workFolder() + "/知識.pdata"), "k");
    EXPECT_FALSE(pathExists(tree.root().path("res/mychat.tgz")));
}

TEST_F(PellmintDlgTest, AnEmptyDownloadAddressIsFilledFromTheRegistryOrTheBuiltInOne)
{
    dlg.m_resourcePath = resource();
    // initDialog fills in the built-in address. Once it is cleared, validateAndPrepare takes the
    // value from the temporary registry and writes it into custom.js.
    EXPECT_EQ(dlg.m_downloadUrl, BUILT_IN_DOWNLOAD_URL);
    test::TempRegistry registry(test::productSection() + "OrvaneDefaultDlUrl=https://dl.example/p\n");
    dlg.m_downloadUrl.clear();
    std::string name;
    ASSERT_TRUE(dlg.validateAndPrepare(name, true));
    EXPECT_EQ(dlg.m_downloadUrl, "https://dl.example/p");
    EXPECT_NE(customJs().find("orvane_download_url = \"https://dl.example/p\" ;\n"), std::string::npos);
}

TEST_F(PellmintDlgTest, ServerModeEnablesItsSettingsAndDisablesTheDownloadAddress)
{
    // These are the dialog's control numbers, sorted into three groups: on only in server mode, on
    // only outside it, and always on.
    const std::vector<int> serverSettings = {1026, 1053, 1027, 1018, 1028, 1019};
    const std::vector<int> downloadAddress = {1056, 1055};
    const std::vector<int> always = {1052, 1012, 1004, 1005, 1017, 1006, 1007, 1013, 1008, 2};
    // The sequence 0, 1, 0 starts from the state initDialog leaves and toggles only when the mode
    // differs, so both directions of the toggle are checked.
    for (const int serverMode : {0, 1, 0}) {  // off after initialisation, then toggled twice
        SCOPED_TRACE(serverMode);
        if (dlg.m_serverMode != serverMode) {
            dlg.onServerToggle();
        }
        ASSERT_EQ(dlg.m_serverMode, serverMode);
        for (const int id : serverSettings) {
            EXPECT_EQ(dlg.isEnabled(id), serverMode == 1) << id;
        }
        for (const int id : downloadAddress) {
            EXPECT_EQ(dlg.isEnabled(id), serverMode == 0) << id;
        }
        for (const int id : always) {
            EXPECT_TRUE(dlg.isEnabled(id)) << id;
        }
    }
}

TEST_F(PellmintDlgTest, DroppedFilesAndKeys)
{
    dlg.m_resourcePath = "old.res";
    // The first dropped file decides. notes.txt is refused with a message and the path is kept,
    // while b.Res is accepted with its case as given and c.txt is ignored.
    dlg.onDroppedFiles({"/x/notes.txt", "/x/a.res"});
    EXPECT_EQ(front.shown, std::vector<std::string>{"リソースファイルを指定してください。"});
    EXPECT_EQ(dlg.m_resourcePath, "old.res");
    dlg.onDroppedFiles({"/x/b.Res", "/x/c.txt"});
    EXPECT_EQ(dlg.m_resourcePath, "/x/b.Res");

    // The file dialog opens where the typed path points, or where Pellmint
    // started; never in the work area the builder leaves current.
    front.chosenFiles = {std::nullopt, std::nullopt, std::string("/x/d.res")};
    dlg.m_resourcePath = resource();
    dlg.onBrowse();
    dlg.m_resourcePath = "res/none.res";
    dlg.onBrowse();
    ASSERT_TRUE(std::filesystem::exists(tree.workArea()));
    // The current directory is moved into the work area so that the third browse shows the dialog
    // does not open there.
    std::filesystem::current_path(tree.workArea());
    dlg.m_resourcePath = tree.workFolder() + "/sample.res";
    dlg.onBrowse();
    // An existing file opens its own folder. The relative path is resolved against the start
    // folder. A path inside the work area falls back to the start folder.
    EXPECT_EQ(front.chooserFolders, (std::vector<std::string>{tree.root().path("res/"), tree.root().path() + "/res/",
                                                              tree.root().path()}));
    EXPECT_EQ(dlg.m_resourcePath, "/x/d.res");

    // Enter and Escape are swallowed, and any key is swallowed when the second argument is true. A
    // letter in an edit field is not.
    EXPECT_TRUE(PellmintDlg::swallowsKey(Key::Enter, false));
    EXPECT_TRUE(PellmintDlg::swallowsKey(Key::Escape, false));
    EXPECT_TRUE(PellmintDlg::swallowsKey(Key::Other, true));
    EXPECT_FALSE(PellmintDlg::swallowsKey(Key::EditLetter, false));
}

TEST(PellmintDlgInitTest, WithoutAPreviewTheWindowGoesWithOneMessage)
{
    test::PellmintTree tree;
    test::ScriptedFront front;
    // Without a browser and with an empty start folder, initDialog fails. It writes one prefixed
    // line to standard error and shows the same reason after a line break.
    PellmintDlg dlg(front, nullptr, tree.workArea(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dlg.initDialog());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pellmint: 初期化に失敗しました。 the template preview cannot be shown\n");
    EXPECT_EQ(front.shown, std::vector<std::string>{"初期化に失敗しました。\nthe template preview cannot be shown"});
}

// A start without the install tree says where it was looked for, in the
// message and on standard error (the window closes after the message).
TEST(PellmintDlgInitTest, AStartWithoutTheInstallTreeSaysWhereItLooked)
{
    test::TempFolder work;
    ::mkdir(work.path("area").c_str(), 0700);
    struct Case {
        std::string registry;  // the registry file's text; "-": no file
        std::string reason;
    };
    const std::string missing = work.path("nowhere/registry");
    const std::vector<Case> cases = {
        {"-", "the install tree was looked for in the registry file " + missing +
                  ", which does not exist (QUIBO_REGISTRY names the registry file; the build's is build/registry)"},
        {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\NEVLA\\QUIBOシステム\\3.1]\nOTHER=1\n",
         "the registry file " + work.path("registry") +
             " names no install tree (no INSTALLPATH under [HKEY_LOCAL_MACHINE\\SOFTWARE\\NEVLA\\QUIBOシステム\\3.1])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        // The area's test folder is cleared for each case so the previous case's state cannot leak
        // into this one.
        std::filesystem::remove_all(work.path("area/test"));
        // "-" points QUIBO_REGISTRY at a path that does not exist. Otherwise the case's text is
        // written into a real registry file.
        const std::string file = c.registry == "-" ? missing : work.write("registry", c.registry);
        test::ScopedEnvironmentVariable registry("QUIBO_REGISTRY", file);
        test::ScriptedFront front;
        test::RecordingBrowser browser;
        PellmintDlg dlg(front, &browser, work.path("area"), "");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dlg.initDialog());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "pellmint: 初期化に失敗しました。 " + c.reason + "\n");
        EXPECT_EQ(front.shown, std::vector<std::string>{"初期化に失敗しました。\n" + c.reason});
        // No page reaches the browser when initialisation fails.
        EXPECT_TRUE(browser.pages.empty());
    }
}

}  // namespace
}  // namespace quibo::pagemaker
