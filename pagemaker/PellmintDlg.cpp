/*
 * Holds the state and rules of Pellmint's main dialog without touching any widget. The window
 * reports the author's edits and clicks to it, and it answers through the DialogFront it was given
 * (messages, questions, sub-dialogs) while the PageBuilder does the file work. Test and Make share
 * validateAndPrepare, which checks the fields, resolves the resource file, fills the work folder,
 * settles the pdata name and writes custom.js. Make then switches the scripts and packs the
 * archive beside the resource file. initDialog must succeed first, since it starts the builder and
 * fills the template list.
 */
#include "pagemaker/PellmintDlg.h"

#include "pagemaker/PdataNameDlg.h"
#include "pagemaker/ShellOperations.h"
#include "pagemaker/TestDlg.h"
#include "platform/Registry.h"

#include <cstdio>
#include <strings.h>

namespace quibo::pagemaker {
namespace {

constexpr const char* MSG_INIT_FAILED = "初期化に失敗しました。";
constexpr const char* MSG_NO_THUMBNAIL = "テンプレートのサムネイル画像を読み込めませんでした。";
constexpr const char* MSG_NOT_RESOURCE = "リソースファイルを指定してください。";
constexpr const char* MSG_CHAT_NAME_LONG = "入力されたチャット名が長すぎます。短くしてからやり直して下さい。";
constexpr const char* MSG_CHAT_NAME_FORBIDDEN =
    "チャット名に使用できない文字が含まれています。\n"
    "全角文字、半角カタカナ、記号 /><?:\"\\*|; は使用できません";
constexpr const char* MSG_URL_QUOTE = "ダウンロードサイトのURLに記号 \" は使用できません。\n";
constexpr const char* MSG_NO_RESOURCE = "リソースファイルが指定されていません。";
constexpr const char* MSG_RESOURCE_MISSING = "指定されたリソースファイルが見つかりません。";
constexpr const char* MSG_INTERNAL = "内部処理でエラーが発生しました。";
constexpr const char* MSG_RESOURCE_ERROR = "リソースファイルでエラーが発生しました。";
constexpr const char* MSG_EXTRACT_ERROR = "リソースファイルの展開中にエラーが発生しました。";
constexpr const char* MSG_NO_PDATA = "リソースファイル中にpdataファイルが見つかりません。";
constexpr const char* MSG_NAME_TOO_LONG = "ファイル名が長すぎます。";
constexpr const char* MSG_RENAME_FAILED = "pdataファイル名の変更に失敗しました。";
constexpr const char* MSG_EMULATOR_NOTE =
    "ここで行われるのは、QUIBOサーバーを使用しないエミュレータによるテストです。\n"
    "QUIBOサーバーでの動作を再現しているわけではありません。\n"
    "別途、実運用サーバー上で動作確認を行ってください。";
constexpr const char* MSG_OVERWRITE = "パッケージファイル（%s.tgz）が存在します。\n上書きしてもいいですか？";
constexpr const char* MSG_PACKAGE_MADE = "パッケージを作成しました。";
constexpr const char* MSG_PACKAGE_FAILED = "パッケージ作成に失敗しました。";

// Strips leading and trailing ASCII whitespace: "  faq.res \n" gives "faq.res", and a text of
// blanks only gives the empty text, so callers can simply test for empty.
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The folder part of a path, with its final '/', or empty.
std::string folderOf(const std::string& path)
{
    // Example: "/home/a/faq.res" gives "/home/a/", while "faq.res" gives "", which onBrowse treats
    // as no folder and make as the current folder.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The registry value wins only when it is non-empty, so an unset or empty value falls back to the
// built-in address.
std::string readDefaultDownloadUrl()
{
    const std::string url = platform::readProductString("OrvaneDefaultDlUrl");
    return url.empty() ? BUILT_IN_DOWNLOAD_URL : url;
}

// The builder's message callback holds a reference to `front`, so the front must outlive this
// dialog; the preview pointer is only stored here and checked in initDialog.
PellmintDlg::PellmintDlg(DialogFront& front, Browser* preview, std::string workArea,
                         std::string startFolder)
    : m_front(front),
      m_preview(preview),
      m_workArea(std::move(workArea)),
      m_startFolder(std::move(startFolder)),
      m_builder([&front](const std::string& text) { front.showMessage(text); })
{
}

// Built once on first call; the order is the combo box's item order, and the first name is the
// default that initDialog selects.
const std::vector<std::string>& PellmintDlg::serverNames()
{
    static const std::vector<std::string> names = {"quibo1", "quibo2", "quibo3", "quibo4"};
    return names;
}

bool PellmintDlg::initDialog()
{
    m_serverMode = 0;
    m_serverName = serverNames().front();
    m_servletUrl = DEFAULT_SERVLET_URL;
    m_downloadUrl = readDefaultDownloadUrl();
    // A null preview is refused without calling init, and the reason text then names the preview
    // instead of the builder's failure.
    if (m_preview == nullptr || !m_builder.init(m_preview, m_workArea)) {
        // The window closes after the message, so the reason (where the
        // install tree was looked for) is also left on standard error for
        // an author who started Pellmint from a terminal.
        const std::string& reason = m_preview == nullptr ? "the template preview cannot be shown" : m_builder.failure();
        std::fprintf(stderr, "pellmint: %s%s%s\n", MSG_INIT_FAILED, reason.empty() ? "" : " ", reason.c_str());
        std::fflush(stderr);
        // Example: with a reason the box shows MSG_INIT_FAILED, a line feed and the reason; with
        // an empty reason only MSG_INIT_FAILED.
        m_front.showMessage(reason.empty() ? MSG_INIT_FAILED : MSG_INIT_FAILED + ("\n" + reason));
        return false;
    }
    m_templates.clear();
    m_builder.templateNames(m_templates);
    // -1 stands for no template, which the window's combo box shows as no selection.
    m_templateIndex = m_templates.empty() ? -1 : 0;
    return true;
}

void PellmintDlg::onServerToggle()
{
    // Flips between 0 and 1; the window calls sync afterwards so the server and download fields
    // change sensitivity.
    m_serverMode = m_serverMode ? 0 : 1;
}

void PellmintDlg::onTemplateChange(int index)
{
    m_templateIndex = index;
    // When the thumbnail cannot be shown, the selection falls back to the builder's current index,
    // so after sync the combo box shows that template again.
    if (!m_builder.showThumbnail(index)) {
        m_front.showMessage(MSG_NO_THUMBNAIL);
        m_templateIndex = m_builder.current();
    }
}

void PellmintDlg::onBrowse()
{
    // The chooser opens where the author's files are: the folder of the path
    // typed so far, else the folder Pellmint started in; never the work area
    // the builder works in (and leaves current).
    std::string folder = folderOf(trimmed(m_resourcePath));
    // A relative folder is taken from the start folder, as validateAndPrepare does with the
    // resource path: typing "data/faq.res" opens the start folder's "data/".
    if (!folder.empty() && folder[0] != '/') {
        folder = m_startFolder + "/" + folder;
    }
    // rfind(m_workArea, 0) == 0 is a starts-with test, so a folder inside the work area is
    // replaced by the start folder, as is one that does not exist.
    if (folder.empty() || !pathExists(folder) || folder.rfind(m_workArea, 0) == 0) {
        folder = m_startFolder;
    }
    // Cancel leaves the typed path untouched.
    if (const std::optional<std::string> path = m_front.chooseResourceFile(folder)) {
        m_resourcePath = *path;
    }
}

void PellmintDlg::onDroppedFiles(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        return;
    }
    // Only the first dropped path counts; a first path without the .res extension leaves the field
    // as it was and shows MSG_NOT_RESOURCE.
    if (hasResExtension(paths.front())) {
        m_resourcePath = paths.front();
    } else {
        m_front.showMessage(MSG_NOT_RESOURCE);
    }
}

bool PellmintDlg::swallowsKey(Key key, bool inPreview)
{
    // Enter and Escape are swallowed anywhere in the window, and every key while the preview has
    // focus.
    return inPreview || key == Key::Enter || key == Key::Escape;
}

bool PellmintDlg::isEnabled(int control) const
{
    switch (control) {
    // Server name, servlet URL and chat name, with their labels, are enabled only in server mode,
    // the download site only in local mode; every other control stays enabled.
    case ID_SERVER_NAME_LABEL:
    case ID_SERVER_NAME:
    case ID_SERVLET_LABEL:
    case ID_SERVLET:
    case ID_CHAT_LABEL:
    case ID_CHAT:
        return m_serverMode != 0;
    case ID_DOWNLOAD_LABEL:
    case ID_DOWNLOAD:
        return m_serverMode == 0;
    default:
        return true;
    }
}

bool PellmintDlg::hasResExtension(const std::string& path)
{
    std::string base;
    std::string extension;
    splitName(path, base, extension);
    // The comparison ignores case, so "FAQ.RES" passes, while "faq.res.bak" does not, since only
    // the text from the last dot counts.
    return ::strcasecmp(extension.c_str(), ".res") == 0;
}

bool PellmintDlg::containsForbidden(const std::string& name)
{
    // On UTF-8 text every character outside ASCII starts with a byte of
    // 0xC2 or more, so the rule refuses all of them, as it refused the
    // double-byte and half-width katakana characters of Shift_JIS.
    static const std::string symbols = "/><?:\"\\*|;";
    // Example: "é" is the bytes C3 A9, and 0xC3 lies in 0xA1–0xDF, so the name is refused; ASCII
    // letters, digits, '-' and '_' pass.
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x81 && u <= 0x9F) || (u >= 0xA1 && u <= 0xDF) || u >= 0xE0 ||
            symbols.find(c) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PellmintDlg::splitName(const std::string& path, std::string& base, std::string& extension)
{
    // Only the last path part is split, at its last dot: "/d/a.b.res" gives base "a.b" and
    // extension ".res"; a name without a dot gives an empty extension.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

bool PellmintDlg::validateAndPrepare(std::string& name, bool testMode)
{
    const auto fail = [this](const char* message) {
        m_front.showMessage(message);
        return false;
    };
    // Only the fields of the chosen mode are checked, matching what isEnabled lets the author
    // edit; CHAT_NAME_LIMIT is compared with the byte count of the name.
    if (m_serverMode) {
        if (m_chatName.size() > CHAT_NAME_LIMIT) {
            return fail(MSG_CHAT_NAME_LONG);
        }
        if (containsForbidden(m_chatName)) {
            return fail(MSG_CHAT_NAME_FORBIDDEN);
        }
    } else if (m_downloadUrl.find('"') != std::string::npos) {
        return fail(MSG_URL_QUOTE);
    }

    name.clear();
    // The trimmed, resolved path is stored back, so make later takes the archive's folder and name
    // from the same path.
    m_resourcePath = trimmed(m_resourcePath);
    if (m_resourcePath.empty() || !hasResExtension(m_resourcePath)) {
        return fail(MSG_NO_RESOURCE);
    }
    // A relative path is resolved against the start folder rather than the process's current
    // directory.
    if (m_resourcePath[0] != '/' && !m_startFolder.empty()) {
        m_resourcePath = m_startFolder + "/" + m_resourcePath;
    }
    if (!pathExists(m_resourcePath)) {
        return fail(MSG_RESOURCE_MISSING);
    }
    // The work folder is prepared before the resource is checked and extracted into it; this step
    // leaves no builder reason, so only MSG_INTERNAL is shown.
    if (!m_builder.prepareWorkFolder()) {
        return fail(MSG_INTERNAL);
    }
    // A refused resource file is named with the member and the reason.
    const auto failWithReason = [this](const char* message) {
        m_front.showMessage(m_builder.failure().empty() ? message : message + ("\n" + m_builder.failure()));
        return false;
    };
    if (!m_builder.checkResource(m_resourcePath)) {
        return failWithReason(MSG_RESOURCE_ERROR);
    }
    if (!m_builder.extractResource(m_resourcePath)) {
        return failWithReason(MSG_EXTRACT_ERROR);
    }

    std::string base;
    std::string extension;
    splitName(m_resourcePath, base, extension);
    // The knowledge file is first looked for under the resource's own name (faq.res gives
    // faq.pdata); otherwise the one findPdata reports is used, and base becomes its name for the
    // rename check below.
    std::string knowledgeFile = base + ".pdata";
    if (!m_builder.existsInWork(knowledgeFile)) {
        std::string found;
        if (!m_builder.findPdata(found)) {
            return fail(MSG_NO_PDATA);
        }
        splitName(found, base, extension);
        knowledgeFile = base + extension;
    }

    // Only Make renames; a test keeps the name. The rename dialog opens proposing "quibo" and
    // reopens with the last name typed until the name passes containsForbidden and fitsInWork;
    // cancelling ends without a message.
    if (!testMode && containsForbidden(base)) {
        std::string newName = "quibo";
        for (;;) {
            PdataNameDlg dialog(base, newName);
            if (!m_front.runPdataName(dialog)) {
                return false;
            }
            newName = dialog.newName();
            if (containsForbidden(newName)) {
                continue;
            }
            if (!m_builder.fitsInWork(newName + ".pdata")) {
                m_front.showMessage(MSG_NAME_TOO_LONG);
                continue;
            }
            break;
        }
        // `name` is set only after a rename, so an empty `name` tells make to name the archive
        // after the resource file.
        if (!m_builder.renameInWork(newName + ".pdata", knowledgeFile)) {
            return fail(MSG_RENAME_FAILED);
        }
        knowledgeFile = newName + ".pdata";
        name = newName;
    }

    m_builder.setPdataName(knowledgeFile);
    // An emptied download field is refilled from the default before custom.js is written, and the
    // refilled value stays in the field.
    if (m_downloadUrl.empty()) {
        m_downloadUrl = readDefaultDownloadUrl();
    }
    PackageSettings settings;
    // A test always writes local mode (0), whatever the checkbox says; Make writes 1 only when
    // server mode is on.
    settings.mode = !testMode && m_serverMode ? 1 : 0;
    settings.serverName = m_serverName;
    settings.servletUrl = m_servletUrl;
    settings.chatName = m_chatName;
    settings.downloadUrl = m_downloadUrl;
    if (!m_builder.writeCustomJs(settings)) {
        return fail(MSG_INTERNAL);
    }
    return true;
}

void PellmintDlg::test()
{
    std::string name;
    if (!validateAndPrepare(name, true)) {
        return;
    }
    // Shown only in server mode, since the test itself runs with a local-mode custom.js.
    if (m_serverMode) {
        m_front.showMessage(MSG_EMULATOR_NOTE);
    }
    TestDlg dialog;
    std::string start;
    m_builder.indexPath(start);
    dialog.setStartPage(start);
    m_front.runTest(dialog);
}

void PellmintDlg::make()
{
    std::string name;
    if (!validateAndPrepare(name, false)) {
        return;
    }
    const bool server = m_serverMode != 0;
    // The scripts are switched only after custom.js is written; in local mode the player is then
    // removed from the work folder before packing.
    if (!m_builder.switchScripts(server)) {
        m_front.showMessage(MSG_INTERNAL);
        return;
    }
    if (!server) {
        m_builder.removePlayer();
    }
    if (name.empty()) {
        std::string extension;
        splitName(m_resourcePath, name, extension);
    }
    // Example: resource "/home/a/faq.res" with no rename gives "/home/a/faq.tgz"; after a rename
    // to "quibo" it gives "/home/a/quibo.tgz".
    const std::string output = folderOf(m_resourcePath) + name + ".tgz";
    if (pathExists(output)) {
        // The buffer holds the format text, the name and a terminator; replacing "%s" with the
        // name needs two bytes fewer, so snprintf never cuts it. Cancel ends Make without packing.
        std::vector<char> question(std::string(MSG_OVERWRITE).size() + name.size() + 1);
        std::snprintf(question.data(), question.size(), MSG_OVERWRITE, name.c_str());
        if (!m_front.askOkCancel(question.data())) {
            return;
        }
    }
    // The author is told where the package went: beside the resource file,
    // under the knowledge file's new name when Make renamed it.
    m_front.showMessage(m_builder.makeArchive(output, server) ? MSG_PACKAGE_MADE + ("\n" + output)
                                                              : MSG_PACKAGE_FAILED);
}

}  // namespace quibo::pagemaker
