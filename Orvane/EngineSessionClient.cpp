/*
 * Wraps one engine conversation for the dialog. open() builds the conversation key, opens the
 * conversation through the chat facade and runs its start step, and every later call passes that
 * key back to the facade. Results reach the dialog's window as posted messages. ask() hands over a
 * heap copy of the reply, which passes to the receiver only when the post succeeds. The start,
 * fetch, ask and greeting calls rely on the key and numbers that open() fills in, and close() ends
 * the conversation.
 */
#include "Orvane/EngineSessionClient.h"

#include "Orvane/ChatFacade.h"
#include "Orvane/QuestionNormalizer.h"

#include <cstring>

namespace quibo::orvane {
namespace {

constexpr int QUESTION_LIMIT = 1024;
constexpr char FIELD_SEPARATOR = '\x1F';
constexpr const char* PEER_ADDRESS = "127.0.0.1";

}  // namespace

int EngineSessionClient::open(platform::WindowHandle window, int mode, const std::string& knowledgeFile,
                              const std::string& resourcePath, const std::string& startText,
                              const std::string& startId, const std::string& sessionId)
{
    m_window = window;
    m_mode = mode;
    m_startText = startText;
    // The key joins the session id and knowledge file with ":;", so "01093015042" and "kb.dat"
    // give "01093015042:;kb.dat".
    m_key = sessionId + ":;" + knowledgeFile;
    m_failure.clear();
    if (chatOpen(m_key.c_str(), knowledgeFile.c_str(), resourcePath.c_str(), m_startText.c_str(), PEER_ADDRESS,
                 1) != 0) {
        // The failure text is read before chatClose gives back the facade's use of the engine, and
        // the key stays set.
        m_failure = chatOpenFailure();
        chatClose(m_key.c_str());
        return -2;
    }
    m_fetchOutput.clear();
    // These are reset so that start() passes zeros and an empty list unless chatStart fills them
    // in.
    m_firstNumber = 0;
    m_secondNumber = 0;
    m_startList.clear();
    chatStart(m_key.c_str(), startId.c_str(), m_firstNumber, m_secondNumber, m_startList);
    return 0;
}

void EngineSessionClient::explainTurns(bool on)
{
    // An empty key means open() never ran, so the facade is not called at all.
    if (!m_key.empty())
        chatExplainTurns(m_key.c_str(), on ? 1 : 0);
}

std::string EngineSessionClient::explanation() const
{
    return m_key.empty() ? std::string() : chatExplanation(m_key.c_str());
}

void EngineSessionClient::post(unsigned message, platform::WParam wParam)
{
    platform::MessageQueue::forThisThread().postMessage(m_window, message, wParam);
}

void EngineSessionClient::fetch(int firstNumber, int secondNumber)
{
    std::string dropped;
    // The start text is asked again and its reply dropped before the fetch fills m_fetchOutput.
    chatAsk(m_key.c_str(), m_startText.c_str(), dropped, 0);
    chatFetch(m_key.c_str(), firstNumber, secondNumber, m_fetchOutput);
}

void EngineSessionClient::start()
{
    fetch(m_firstNumber, m_secondNumber);
    post(MSG_STARTED);
}

std::string EngineSessionClient::query(const std::string& question)
{
    if (question.empty()) {
        return {};
    }
    std::string dropped;
    chatAsk(m_key.c_str(), question.c_str(), dropped, 0);
    const std::string extension = chatExtensionInfo(m_key.c_str(), -1);
    // With the reply "Hello" and the extension "x", the result is "Hello", byte 0x1F, then "x".
    return chatReplyText(m_key.c_str(), -1) + FIELD_SEPARATOR + extension;
}

bool EngineSessionClient::ask(const std::string& question)
{
    std::string normalized = question;
    // A false result from normalizeQuestion (the text was cut at QUESTION_LIMIT) or an empty
    // result posts nothing.
    if (!normalizeQuestion(normalized, QUESTION_LIMIT, false) || normalized.empty()) {
        return false;
    }
    const std::string text = query(normalized);
    char* posted = new char[text.size() + 1];
    // The size plus one also copies the NUL, which the receiver needs to find the text's end.
    std::memcpy(posted, text.c_str(), text.size() + 1);
    // A window that is gone takes nothing: the text is still ours to free.
    const bool delivered = platform::MessageQueue::forThisThread().postMessage(
        m_window, MSG_REPLY, reinterpret_cast<platform::WParam>(posted));
    if (!delivered) {
        delete[] posted;
    }
    // In this mode the fetch runs whether or not the reply was delivered.
    if (m_mode == MODE_FETCH_AFTER_ASK) {
        fetch(m_firstNumber, m_secondNumber);
    }
    return delivered;
}

int EngineSessionClient::greeting(std::string& out)
{
    const int result = chatGreeting(m_key.c_str(), out);
    // Given "a;b;c;", the closing ';' is dropped to give "a;b;c", and then the last ';' turns
    // "a;b;c" into "a;b", 0x1F, "c".
    if (!out.empty() && out.back() == ';') {
        out.pop_back();
    }
    if (const std::size_t last = out.rfind(';'); last != std::string::npos) {
        out[last] = FIELD_SEPARATOR;
    }
    return result;
}

void EngineSessionClient::close(int notify)
{
    chatClose(m_key.c_str());
    // Only 1 posts; any other value closes the conversation silently.
    if (notify == 1) {
        post(MSG_CLOSED);
    }
}

}  // namespace quibo::orvane
