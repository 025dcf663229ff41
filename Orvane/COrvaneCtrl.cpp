/*
 * The control makes its own window and queues WM_CREATE, and handling that message builds the
 * ChatBridgeDialog that the page's I-prefixed calls then reach. Iinitialize downloads the named
 * file, checks that its local path fits a conversation key and FILE_NAME_BUFFER, and starts a
 * session. The getters wrap the dialog's text as BSTRs through handOut, and the matching free
 * calls empty their slots. m_dialog is non-null only between a successful WM_CREATE and
 * WM_NCDESTROY, so each call that uses it checks it first.
 */
#include "Orvane/COrvaneCtrl.h"

#include "platform/IconvText.h"
#include "platform/UrlDownload.h"

#include <cstdio>
#include <iostream>

namespace quibo::orvane {

using platform::BSTR;
using platform::MessageQueue;

namespace {

constexpr const char* DOWNLOAD_ERROR = "download error: ";

}  // namespace

COrvaneCtrl::COrvaneCtrl()
{
    MessageQueue& queue = MessageQueue::forThisThread();
    // The dialog is not made here but when the queued WM_CREATE is handled, so the queue must be
    // pumped (as Iinitialize does) before m_dialog exists.
    m_window = queue.createWindow(*this);
    queue.postMessage(m_window, WM_CREATE);
}

COrvaneCtrl::~COrvaneCtrl()
{
    destroyWindow();
    // Each slot is freed through free(), which nulls it; the strings replaced earlier are freed
    // after, so no handed-out BSTR outlives the control.
    for (BSTR* slot : {&m_replyBstr, &m_errorBstr, &m_extensionBstr, &m_explanationBstr}) {
        free(*slot);
    }
    for (BSTR text : m_replaced) {
        platform::SysFreeString(text);
    }
}

void COrvaneCtrl::destroyWindow() { MessageQueue::forThisThread().destroyWindow(m_window); }

std::unique_ptr<ChatBridgeDialog> COrvaneCtrl::createDialog()
{
    auto dialog = std::make_unique<ChatBridgeDialog>();
    return dialog->create(m_window) ? std::move(dialog) : nullptr;
}

int COrvaneCtrl::onCreate()
{
    m_dialog = createDialog();
    if (!m_dialog) {
        return -1;
    }
    onSize();
    return 0;
}

void COrvaneCtrl::onSize()
{
    if (m_dialog) {
        const platform::Rect bounds = MessageQueue::forThisThread().windowRect(m_window);
        MessageQueue::forThisThread().moveWindow(m_dialog->window(), {0, 0, bounds.width, bounds.height});
    }
}

platform::LResult COrvaneCtrl::handleMessage(const platform::Message& message)
{
    switch (message.id) {
    case WM_CREATE:
        return onCreate();
    case platform::WM_SIZE:
        onSize();
        break;
    case platform::WM_NCDESTROY:
        // The dialog's window went with ours, as its child.
        m_dialog.reset();
        m_window = platform::NO_WINDOW;
        break;
    default:
        break;
    }
    return 0;
}

int COrvaneCtrl::Iinitialize(const char* url)
{
    if (!url || !*url) {
        // The error text tells about the last initialisation only.
        if (m_dialog) {
            m_dialog->setErrorText("");
        }
        return 0;
    }
    // Waits for WM_CREATE to have built the dialog; if pumping gives up first, 0 is returned with
    // no error text, as there is no dialog to hold one.
    if (!MessageQueue::forThisThread().pumpUntil(m_window, [this] { return m_dialog != nullptr; })) {
        return 0;
    }
    // The page names the file in Shift_JIS; file names here are UTF-8.
    const std::string name = platform::convertWithIconv("UTF-8", "CP932", url);
    platform::DownloadResult local = platform::urlDownloadToCacheFile(name);
    // The conversation key separates its parts with ':' and ';'.
    if (local.ok && local.path.find_first_of(":;") != std::string::npos) {
        // One copy into the cache is tried to get a path free of both characters; if the copy's
        // path still holds one, the check below fails the download.
        local = platform::copyIntoCache(local.path);
    }
    if (local.ok && local.path.find_first_of(":;") != std::string::npos) {
        local = {false, {}, local.path + ": the path holds ':' or ';'"};
    }
    // The path and its NUL must fit: a 1023-byte path passes, a 1024-byte one fails.
    if (local.ok && local.path.size() + 1 > FILE_NAME_BUFFER) {
        local = {false, {}, local.path + ": the path is too long"};
    }
    if (!local.ok) {
        // The page's author needs the reason: a missing file, a status, a
        // time-out, a size.
        m_dialog->setErrorText(DOWNLOAD_ERROR + platform::convertWithIconv("CP932", "UTF-8", local.error));
        return 0;
    }
    return m_dialog->startSession(local.path);
}

void COrvaneCtrl::IsetUserQuestion(const char* question)
{
    if (question && *question && m_dialog) {
        // The caller's pointer travels as wParam, not a copy; onQuestion copies the text when it
        // handles the message. A null or empty question, or one before the dialog exists, sends
        // nothing.
        MessageQueue::forThisThread().sendMessage(m_dialog->window(), ChatBridgeDialog::MSG_QUESTION,
                                                  reinterpret_cast<platform::WParam>(question));
    }
}

BSTR COrvaneCtrl::handOut(BSTR& slot, const std::string& text)
{
    if (slot) {
        // The previous string is kept rather than freed, so a page that fetches twice without
        // freeing still holds a valid first string until the destructor.
        m_replaced.push_back(slot);
    }
    slot = platform::SysAllocStringFromShiftJis(text);
    return slot;
}

void COrvaneCtrl::free(BSTR& slot)
{
    platform::SysFreeString(slot);
    // Nulling the slot keeps handOut from storing an already freed string in m_replaced.
    slot = nullptr;
}

// waitReply can block for up to REPLY_TIMEOUT_MILLIS; without a dialog the page gets an empty
// BSTR.
BSTR COrvaneCtrl::IgetReplyInfo() { return handOut(m_replyBstr, m_dialog ? m_dialog->waitReply() : ""); }

void COrvaneCtrl::IfreeReplyBstr() { free(m_replyBstr); }

BSTR COrvaneCtrl::IgetErrorMessage() { return handOut(m_errorBstr, m_dialog ? m_dialog->errorText() : ""); }

void COrvaneCtrl::IfreeErrorBstr() { free(m_errorBstr); }

BSTR COrvaneCtrl::IgetExtensionInfo(const char* name)
{
    return handOut(m_extensionBstr, m_dialog && name ? m_dialog->extensionValue(name) : "");
}

void COrvaneCtrl::IfreeExtensionInfo() { free(m_extensionBstr); }

void COrvaneCtrl::IexplainTurns(int on)
{
    if (m_dialog)
        m_dialog->explainTurns(on != 0);
}

BSTR COrvaneCtrl::IgetExplanation() { return handOut(m_explanationBstr, m_dialog ? m_dialog->explanation() : ""); }

void COrvaneCtrl::IfreeExplanation() { free(m_explanationBstr); }

void COrvaneCtrl::AboutBox()
{
    std::cout << "About Orvane Control\nOrvane Control, Version 1.0\n" << std::flush;
}

}  // namespace quibo::orvane
