/*
 * Decides every answer of the package host: files of the served folder, a page listing its
 * packages, and calls into controls kept in a ControlPool. respond first checks the host, origin
 * and size of each request. File requests are answered on the calling thread. Control requests are
 * counted per conversation and per client address, then posted to an EngineThread, where controls
 * are created, called and released. The pool is used only from that engine thread, including its
 * periodic idle sweep and its destruction. Each path of respond calls the Done callback once.
 */
#include "Orvane/host/PackageServer.h"

#include <cctype>
#include <fcntl.h>
#include <future>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace quibo::orvane {
namespace {

// Targets that begin with this prefix go to control(); all other targets are looked up as files.
constexpr std::string_view CONTROL_PREFIX = "/orvane/";
// What a page that finds no control free shows its visitor.
const std::string BUSY = reinterpret_cast<const char*>(
    u8"ただいま混み合っています。しばらくしてからページを読み込み直してください。");

HostResponse refusal(int status, const char* reason) { return {status, "text/plain; charset=UTF-8", reason}; }

}  // namespace

FileBody::~FileBody() { close(fd); }

// The pool is built before the engine, whose periodic task sweeps idle controls every
// limits.idleCheckMillis. The task checks m_pool because the destructor empties it on the engine
// thread while that thread still runs.
PackageServer::PackageServer(const std::string& folder, const OrvaneClassObject& api, ServerLimits limits)
    : m_folder(folder), m_limits(limits), m_pool(std::make_unique<ControlPool>(api, limits.pool))
{
    m_engine = std::make_unique<EngineThread>(
        [this] {
            if (m_pool) {
                m_pool->destroyIdle();
            }
        },
        limits.idleCheckMillis);
}

PackageServer::~PackageServer()
{
    // The controls are destroyed on the engine thread that used them. Requests still queued after
    // this find m_pool null and answer 503.
    m_engine->run([this] { m_pool.reset(); });
    m_engine.reset();
}

std::size_t PackageServer::controlCount()
{
    return m_engine->run([this] { return m_pool->size(); });
}

// Blocks the caller until done runs, which for a control request happens on the engine thread;
// set_value is reached once because done is called once.
HostResponse PackageServer::respond(const HostRequest& request)
{
    std::promise<HostResponse> answer;
    respond(request, [&answer](HostResponse response) { answer.set_value(std::move(response)); });
    return answer.get_future().get();
}

void PackageServer::respond(const HostRequest& request, Done done)
{
    // A page of another site can reach 127.0.0.1 under a name of its own
    // (DNS rebinding); the host answers only to its own address.
    const std::string port = ":" + std::to_string(m_port);
    if (request.host != "127.0.0.1" + port && request.host != "localhost" + port) {
        return done(refusal(403, "unknown host"));
    }
    // Another site's page may send requests here too, though it cannot read
    // the answers: only the served pages' own requests reach a control.
    if (!request.origin.empty() && request.origin != "http://" + request.host) {
        return done(refusal(403, "foreign origin"));
    }
    if (request.body.size() > m_limits.maxBody) {
        return done(refusal(413, "request too large"));
    }
    if (request.target.compare(0, CONTROL_PREFIX.size(), CONTROL_PREFIX) == 0) {
        return control(request, std::move(done));
    }
    HostResponse answer;
    try {
        // StaticFolder lookups and package lists allocate, so an allocation failure becomes a 503
        // instead of escaping to the HTTP shell.
        answer = file(request);
    } catch (const std::bad_alloc&) {
        answer = refusal(503, "out of memory");
    }
    done(std::move(answer));
}

HostResponse PackageServer::file(const HostRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD") {
        return refusal(405, "method not allowed");
    }
    const StaticFolder::Lookup found = m_folder.find(request.target);
    switch (found.outcome) {
    case StaticFolder::Outcome::NotFound:
        return refusal(404, "not found");
    case StaticFolder::Outcome::Forbidden:
        return refusal(403, "forbidden");
    case StaticFolder::Outcome::BadRequest:
        return refusal(400, "bad path");
    case StaticFolder::Outcome::PackageList:
        return packageList();
    case StaticFolder::Outcome::Found:
        break;
    }
    // O_CLOEXEC keeps the descriptor out of any process that is started later.
    const int fd = open(found.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return refusal(403, "forbidden");
    }
    // The body owns the descriptor before fstat is called, so the refusal just below still closes
    // it through ~FileBody.
    auto body = std::make_shared<FileBody>(fd, 0);
    struct stat status{};
    // Only regular files are served; a directory or device that the lookup found is refused.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return refusal(403, "forbidden");
    }
    body->size = static_cast<std::uint64_t>(status.st_size);
    // The body string stays empty, and bodySize() gives st_size from the FileBody.
    return {200, StaticFolder::contentType(found.file), {}, std::move(body)};
}

void PackageServer::control(const HostRequest& request, Done done)
{
    if (request.method != "POST") {
        return done(refusal(405, "method not allowed"));
    }
    // "/orvane/IsetUserQuestion" gives the name "IsetUserQuestion". "create" and "release" are not
    // dispatch methods but are handled as well.
    const std::string name = request.target.substr(CONTROL_PREFIX.size());
    const std::optional<ControlMethod> method = controlMethodNamed(name);
    if (!method && name != "release" && name != "create") {
        return done(refusal(404, "no such method"));
    }
    if (name != "create" && request.handle.empty()) {
        return done(refusal(400, "no handle"));
    }
    if (method == ControlMethod::IsetUserQuestion && request.body.size() > m_limits.maxQuestion) {
        return done(refusal(413, "question too long"));
    }
    // Each conversation has a queue of its own on the engine thread; a new
    // control's queue is its client address's.  What one client may have
    // waiting is bounded, so that its requests cannot fill the engine's
    // queues or the host's memory.
    const std::string queue = name == "create" ? "create " + request.address : request.handle;
    {
        std::lock_guard lock(m_waitingMutex);
        // operator[] inserts zero counts, which are erased again on refusal, so refused requests
        // leave no entries in either map.
        std::size_t& ofConversation = m_waitingByConversation[queue];
        std::size_t& ofAddress = m_waitingByAddress[request.address];
        // New controls are asked for by many pages at once and cost little:
        // only the address's bound holds them.
        const bool conversationFull = name != "create" && ofConversation >= m_limits.maxWaitingPerConversation;
        if (conversationFull || ofAddress >= m_limits.maxWaitingPerAddress) {
            if (ofConversation == 0) {
                m_waitingByConversation.erase(queue);
            }
            if (ofAddress == 0) {
                m_waitingByAddress.erase(request.address);
            }
            // Refused before anything is counted, so nothing has to be undone later.
            return done({429, "text/plain; charset=UTF-8", BUSY});
        }
        ++ofConversation;
        ++ofAddress;
    }
    m_engine->post(
        [this, request, method, queue, done = std::move(done)] {
            HostResponse answer;
            try {
                if (!m_pool) {
                    answer = refusal(503, "the host is stopping");
                } else if (method) {
                    answer = callControl(request, *method);
                } else if (request.target == "/orvane/create") {
                    answer = createControl(request);
                } else {
                    answer = releaseControl(request);
                }
            } catch (const std::bad_alloc&) {
                answer = refusal(503, "out of memory");
            } catch (...) {
                answer = refusal(500, "the control failed");
            }
            {
                // The counts drop before done is called, so a page that sends its next request as
                // soon as it is answered finds room for it.
                std::lock_guard lock(m_waitingMutex);
                if (--m_waitingByConversation[queue] == 0) {
                    m_waitingByConversation.erase(queue);
                }
                if (--m_waitingByAddress[request.address] == 0) {
                    m_waitingByAddress.erase(request.address);
                }
            }
            done(std::move(answer));
        },
        queue);
}

HostResponse PackageServer::createControl(const HostRequest& request)
{
    // Too many controls on one connection or address returns 429, a full pool returns 503, and a
    // control the server would not create returns 500.
    const ControlPool::Created created = m_pool->create(request.connection, request.address);
    switch (created.refusal) {
    case ControlPool::Refusal::None:
        return {200, "text/plain; charset=UTF-8", created.handle};
    case ControlPool::Refusal::ConnectionFull:
    case ControlPool::Refusal::AddressFull:
        return {429, "text/plain; charset=UTF-8", BUSY};
    case ControlPool::Refusal::PoolFull:
        return {503, "text/plain; charset=UTF-8", BUSY};
    case ControlPool::Refusal::NotCreated:
        break;
    }
    return refusal(500, "the control could not be created");
}

HostResponse PackageServer::releaseControl(const HostRequest& request)
{
    if (!m_pool->release(request.handle)) {
        return refusal(404, "unknown handle");
    }
    // After the pool has dropped the control, the engine forgets the handle's queue, so released
    // handles do not accumulate.
    m_engine->forget(request.handle);
    return {};
}

HostResponse PackageServer::callControl(const HostRequest& request, ControlMethod method)
{
    // Iinitialize takes a URL that must first be turned into a file of the folder; every other
    // method passes the body straight through.
    if (method == ControlMethod::Iinitialize) {
        return initialize(request);
    }
    const auto result = m_pool->call(request.handle, method, request.body);
    if (!result) {
        return refusal(404, "unknown handle");
    }
    return {200, "text/plain; charset=UTF-8",
            method == ControlMethod::IgetErrorMessage ? withoutServerPaths(*result) : *result};
}

std::string PackageServer::withoutServerPaths(const std::string& text) const
{
    // For example, with root "/srv/pkg", "cannot open /srv/pkg/a/k.pdata." becomes "cannot open
    // /a/k.pdata." and "/etc/x.conf" becomes "x.conf". With root "/", inside is "/", so every path
    // is kept whole.
    const std::string& root = m_folder.root();
    const std::string inside = root == "/" ? root : root + "/";
    const auto inName = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("._~%+-").find(c) != std::string_view::npos;
    };
    const auto ends = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == ')'; };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // A URL ("scheme://host/...") is no path of the server's.
        if (text.compare(i, 3, "://") == 0) {
            while (i < text.size() && !ends(text[i])) {
                out += text[i++];
            }
            continue;
        }
        // A '/' after a name character or another '/' (as in "a/b" or "//") does not start a path
        // and is copied unchanged.
        if (text[i] != '/' || (i > 0 && (inName(text[i - 1]) || text[i - 1] == '/'))) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !ends(text[end])) {
            ++end;
        }
        // A path ends before the punctuation that closes its sentence.
        while (end > i + 1 && std::string_view(":,.;").find(text[end - 1]) != std::string_view::npos) {
            --end;
        }
        const std::string path = text.substr(i, end - i);
        // inside.size() - 1 keeps the slash, so the path is shown as it appears on the site.
        out += path.compare(0, inside.size(), inside) == 0 ? path.substr(inside.size() - 1)
                                                            : path.substr(path.rfind('/') + 1);
        i = end;
    }
    return out;
}

HostResponse PackageServer::packageList() const
{
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
            }
        }
        return out;
    };
    // Bytes outside the unreserved set are percent-encoded for the href. "a b" gives "a%20b/", and
    // a UTF-8 byte 0xE3 gives "%E3" from its two nibbles.
    const auto encoded = [](const std::string& name) {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string out;
        for (const char c : name) {
            const auto u = static_cast<unsigned char>(c);
            const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                               c == '-' || c == '_' || c == '.' || c == '~';
            out += plain ? std::string(1, c) : std::string{'%', digits[u >> 4], digits[u & 0xF]};
        }
        return out;
    };
    std::string page = reinterpret_cast<const char*>(
        u8"<!DOCTYPE html>\n<html lang=\"ja\">\n<head><meta charset=\"UTF-8\"><title>チャット</title></head>\n<body>\n");
    const std::vector<std::string> names = m_folder.packages();
    if (names.empty()) {
        page += reinterpret_cast<const char*>(u8"<p>このフォルダーにはチャットのページ（index.html）がありません。</p>\n");
    } else {
        page += "<ul>\n";
        for (const std::string& name : names) {
            // The link carries the encoded name, while the visible text is the HTML-escaped
            // original.
            page += "<li><a href=\"" + encoded(name) + "/\">" + escaped(name) + "</a></li>\n";
        }
        page += "</ul>\n";
    }
    return {200, "text/html; charset=UTF-8", page + "</body>\n</html>\n"};
}

HostResponse PackageServer::initialize(const HostRequest& request)
{
    const std::string file = knowledgeFile(request);
    // The file may be empty, and the control is still called with it; a missing file is told apart
    // only after the start fails.
    const std::optional<std::string> started = m_pool->call(request.handle, ControlMethod::Iinitialize, file);
    if (!started) {
        return refusal(404, "unknown handle");
    }
    // The dispatch answers "1" when the control started.
    if (*started == "1") {
        return {200, "text/plain; charset=UTF-8", "1"};
    }
    // The page learns that the start failed and why; the control keeps the
    // same text for IgetErrorMessage.
    if (file.empty()) {
        return {404, "text/plain; charset=UTF-8", "no knowledge file at " + request.body + " in the served folder"};
    }
    // A handle that vanished between the two calls yields an empty reason, which falls back to the
    // generic message.
    const std::string reason = m_pool->call(request.handle, ControlMethod::IgetErrorMessage, "").value_or("");
    return {500, "text/plain; charset=UTF-8",
            reason.empty() ? std::string("the control did not start") : withoutServerPaths(reason)};
}

std::string PackageServer::knowledgeFile(const HostRequest& request) const
{
    const std::string origin = "http://" + request.host;
    if (request.body.compare(0, origin.size() + 1, origin + "/") != 0) {
        return {};
    }
    const StaticFolder::Lookup found = m_folder.find(std::string_view(request.body).substr(origin.size()));
    return found.outcome == StaticFolder::Outcome::Found ? found.file : std::string();
}

}  // namespace quibo::orvane
