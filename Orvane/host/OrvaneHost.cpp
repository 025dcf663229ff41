/*
 * Runs the control of an in-process server from outside it in three ways: a conversation over a
 * stream of questions, a local web host for a package folder, and a call of a library's register
 * or unregister entry. runHost loads the server and wraps one control in the local Control class.
 * It starts the control on a knowledge file, then asks and reads a reply for each question,
 * copying each result out before the control frees its text. serveFolder hands the loaded class
 * object to a PackageServer behind an HttpHost and waits for an end signal. parseHostArguments
 * builds the HostOptions that both of them read.
 */
#include "Orvane/host/OrvaneHost.h"

#include "Orvane/OrvaneControl.h"
#include "Orvane/host/HttpHost.h"
#include "platform/Bstr.h"
#include "platform/IconvText.h"
#include "platform/InProcessServer.h"
#include "platform/Registry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace quibo::orvane {
namespace {

// Converts to CP932, the code page the control's text arguments are passed in; used here for the
// knowledge URL and for extension names.
std::string toShiftJis(const std::string& utf8) { return platform::convertWithIconv("CP932", "UTF-8", utf8); }

// A result of the control as one line of UTF-8; the control keeps the BSTR.
std::string line(BSTR text)
{
    // The text is copied before the caller frees the BSTR. Newlines become spaces, so plain mode
    // prints one line per reply: "a\r\nb" becomes "a  b".
    std::string result = platform::bstrToUtf8(text);
    for (char& c : result) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return result;
}

// One control of the loaded server, destroyed with the object.
class Control {
public:
    // CreateControl may yield null; created() reports that, and the destructor then calls nothing.
    explicit Control(const OrvaneClassObject& api) : m_api(api), m_control(api.CreateControl()) {}
    ~Control()
    {
        if (m_control) {
            m_api.DestroyControl(m_control);
        }
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool created() const { return m_control != nullptr; }
    // Iinitialize returns nonzero on success; on failure, error() holds the control's reason.
    bool initialize(const std::string& url) { return m_api.Iinitialize(m_control, toShiftJis(url).c_str()) != 0; }
    // False when the question is no text the control can take (not UTF-8,
    // or a character that Shift_JIS lacks): it is then asked as a blank
    // question, which the control answers with an empty reply, rather than
    // not at all, which would read the previous question's reply back.
    bool ask(const std::string& question)
    {
        const std::optional<std::string> text = platform::convertWhole("CP932", "UTF-8", question);
        m_api.IsetUserQuestion(m_control, text ? text->c_str() : " ");
        return text.has_value();
    }
    std::string reply()
    {
        // line() copies the reply before IfreeReplyBstr releases it; the two calls must stay in
        // this order.
        const std::string text = line(m_api.IgetReplyInfo(m_control));
        m_api.IfreeReplyBstr(m_control);
        return text;
    }
    std::string error()
    {
        const std::string text = line(m_api.IgetErrorMessage(m_control));
        m_api.IfreeErrorBstr(m_control);
        return text;
    }
    // Turns explanations on once; after that, every turn leaves a trace that explanation() reads.
    void explainTurns() { m_api.IexplainTurns(m_control, 1); }
    // The trace of the last turn, its lines as the control wrote them.
    std::string explanation()
    {
        // Unlike the one-line results, this keeps its line breaks, and runHost writes it as it
        // stands after the reply.
        const std::string text = platform::bstrToUtf8(m_api.IgetExplanation(m_control));
        m_api.IfreeExplanation(m_control);
        return text;
    }
    std::string extension(const std::string& name)
    {
        // An empty value makes runHost print no line for that name.
        const std::string text = line(m_api.IgetExtensionInfo(m_control, toShiftJis(name).c_str()));
        m_api.IfreeExtensionInfo(m_control);
        return text;
    }

private:
    // A reference into the loaded server's class object, so a Control must not outlive the
    // InProcessServer that holds it.
    const OrvaneClassObject& m_api;
    OrvaneCtrl* m_control;
};

}  // namespace

// Options that take a value are checked before the dispatch below, so each arguments[++i] has an
// element to read. A repeated --knowledge, --serve or --port keeps the last value, while
// --extension collects every name.
std::optional<HostOptions> parseHostArguments(const std::vector<std::string>& arguments, std::string& error)
{
    HostOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool valued = argument == "--knowledge" || argument == "--extension" || argument == "--serve" ||
                            argument == "--port";
        if (valued && i + 1 == arguments.size()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        if (argument == "--plain") {
            options.plain = true;
        } else if (argument == "--explain") {
            options.explain = true;
        } else if (argument == "--knowledge") {
            options.knowledge = arguments[++i];
        } else if (argument == "--extension") {
            options.extensionNames.push_back(arguments[++i]);
        } else if (argument == "--serve") {
            options.serveFolder = arguments[++i];
        } else if (argument == "--port") {
            const std::string& port = arguments[++i];
            // At most five digits keeps std::stoi from overflowing. "65536" passes the digit tests
            // but fails the range, and "0" asks for any free port.
            if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(port) > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = std::stoi(port);
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return std::nullopt;
        } else if (options.questionsFile.empty()) {
            options.questionsFile = argument;
        } else {
            error = "one questions file only";
            return std::nullopt;
        }
    }
    if (!options.serveFolder.empty() && !options.questionsFile.empty()) {
        error = "--serve takes no questions file";
        return std::nullopt;
    }
    return options;
}

std::string defaultKnowledgeFile()
{
    // Empty when the registry gives no INSTALLPATH; runHost then reports that it has no knowledge
    // file to start with.
    const std::string install =
        platform::pathFromRegistry(platform::readRegistryString(platform::PRODUCT_KEY, "INSTALLPATH"));
    return install.empty() ? std::string() : install + "QUIBO3.1/knowledge/sample/index.pdata";
}

int runHost(const HostOptions& options, std::istream& questions, std::ostream& out, std::ostream& err)
{
    std::string error;
    const std::unique_ptr<platform::InProcessServer> server = platform::InProcessServer::load(ORVANE_PROGID, error);
    if (!server) {
        err << "orvane-host: " << error << "\n";
        return 1;
    }
    // Declared after server, so it is destroyed first, while the class object it refers to is
    // still loaded.
    Control control(*static_cast<const OrvaneClassObject*>(server->classObject()));
    if (!control.created()) {
        err << "orvane-host: the control could not be created\n";
        return 1;
    }
    std::string knowledge = options.knowledge.empty() ? defaultKnowledgeFile() : options.knowledge;
    // The control moves into its work folder as it starts: a file named
    // relative to where the host was started is found from there first.
    if (!knowledge.empty() && knowledge.find("://") == std::string::npos && knowledge.front() != '/') {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(knowledge, ignored);
        if (!absolute.empty()) {
            knowledge = absolute.lexically_normal().string();
        }
    }
    // Built before the checks because both the missing-file message and the "install path error"
    // message use it.
    const std::string noInstallPath = "the registry file " + platform::registryFilePath() +
                                      " gives no INSTALLPATH (the install folder)";
    if (knowledge.empty()) {
        err << "orvane-host: no knowledge file to start with: " << noInstallPath
            << ", whose sample base is the default; name one with --knowledge\n";
        return 1;
    }
    if (!control.initialize(knowledge)) {
        const std::string reason = control.error();
        err << "orvane-host: cannot initialise the control with \"" << knowledge << "\""
            << (reason.empty() ? "" : ": " + reason) << (reason == "install path error" ? ": " + noInstallPath : "")
            << "\n";
        return 1;
    }
    // The "> " prompt appears only when reading the real standard input from a terminal, and never
    // in plain mode.
    const bool prompt = !options.plain && &questions == &std::cin && isatty(STDIN_FILENO);
    // The reply read right after a successful Iinitialize is the control's greeting.
    out << (options.plain ? "" : "orvane: ") << control.reply() << std::endl;
    if (options.explain)
        control.explainTurns();
    std::string question;
    // The comma operator writes the prompt before each getline; the loop ends at end of input or
    // on a read error.
    while ((prompt && (out << "> " << std::flush)), std::getline(questions, question)) {
        // Drops the carriage return of CRLF input, so it is not sent as part of the question.
        if (!question.empty() && question.back() == '\r') {
            question.pop_back();
        }
        // Lines of only spaces and tabs are not asked and produce no reply.
        if (question.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        if (!control.ask(question)) {
            err << "orvane-host: a question that is not UTF-8 text in characters of Shift_JIS is answered as a "
                   "blank one\n";
        }
        const std::string reply = control.reply();
        // Empty unless explain mode is on, so writing it below then adds nothing.
        const std::string why = options.explain ? control.explanation() : std::string();
        if (options.plain) {
            out << reply << std::endl << why << std::flush;
            continue;
        }
        // Questions read from a file or pipe never appeared on screen, so the transcript echoes
        // them.
        if (!prompt) {
            out << "you: " << question << "\n";
        }
        out << "orvane: " << reply << "\n";
        for (const std::string& name : options.extensionNames) {
            if (const std::string value = control.extension(name); !value.empty()) {
                out << "    " << name << "=" << value << "\n";
            }
        }
        out << why;
        out << std::flush;
    }
    return 0;
}

int serveFolder(const HostOptions& options, std::ostream& out, std::ostream& err)
{
    // SIGINT and SIGTERM end the host through sigwait below; they are
    // blocked before any thread starts, so that every thread inherits that.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // The mask is set before InProcessServer::load or HttpHost can start a thread, so every later
    // thread leaves these signals to sigwait.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // A browser that drops a connection must not end the host.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    const std::unique_ptr<platform::InProcessServer> library = platform::InProcessServer::load(ORVANE_PROGID, error);
    if (!library) {
        err << "orvane-host: " << error << "\n";
        return 1;
    }
    PackageServer server(options.serveFolder, *static_cast<const OrvaneClassObject*>(library->classObject()));
    if (server.folder().root().empty()) {
        err << "orvane-host: " << options.serveFolder << " is no folder\n";
        return 1;
    }
    HttpHost http(server);
    // With port 0, the returned value is the port actually bound, and that is the one the address
    // line shows.
    const int port = http.start(options.port);
    if (port < 0) {
        err << "orvane-host: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    // The address line tells a caller where to connect; std::endl flushes it at once.
    out << "http://127.0.0.1:" << port << "/" << std::endl;
    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives. Returning then destroys http before server and
    // server before library, the reverse of their declaration order.
    sigwait(&endSignals, &received);
    return 0;
}

int registerLibrary(const std::string& libraryPath, bool unregister, std::ostream& err)
{
    char absolute[PATH_MAX];
    // realpath checks that the file exists and gives dlopen an absolute name, so the library
    // search path is not used.
    if (!realpath(libraryPath.c_str(), absolute)) {
        err << "orvane-register: no library at " << libraryPath << "\n";
        return 1;
    }
    // The unique_ptr's deleter runs dlclose on every return below.
    const std::unique_ptr<void, int (*)(void*)> library(dlopen(absolute, RTLD_NOW | RTLD_LOCAL), dlclose);
    if (!library) {
        const char* reason = dlerror();
        err << "orvane-register: " << (reason ? reason : "cannot load the library") << "\n";
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto call = reinterpret_cast<HRESULT (*)()>(dlsym(library.get(), entry));
    if (!call) {
        err << "orvane-register: " << absolute << " exports no " << entry << "\n";
        return 1;
    }
    if (const HRESULT result = call(); result != ORVANE_S_OK) {
        char code[16];
        // The HRESULT prints as 32-bit hex; for example, -1 prints as 0xFFFFFFFF.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        err << "orvane-register: " << entry << " failed with " << code << "\n";
        return 1;
    }
    return 0;
}

}  // namespace quibo::orvane
