#include "Orvane/host/HttpHost.h"

#include "platform/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <new>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quibo::orvane {
namespace {

constexpr std::size_t READ_BLOCK = 16 * 1024;
// The loop looks at its deadlines at least this often.
constexpr int LONGEST_WAIT_MILLIS = 1000;

std::int64_t now() { return platform::systemClock().elapsedMillis(); }

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// The status line and headers of an answer, and its body when it is text
// (a file follows from its descriptor).
std::string responseBytes(const HostResponse& answer, bool head, bool keepAlive)
{
    std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
    bytes += "Content-Type: " + answer.contentType + "\r\n";
    bytes += "Content-Length: " + std::to_string(answer.bodySize()) + "\r\n";
    bytes += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    bytes += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head && !answer.file) {
        bytes += answer.body;
    }
    return bytes;
}

// The bytes of a file a connection sends at one go: the loop goes on to the
// others between pieces.
constexpr std::size_t FILE_PIECE = 256 * 1024;
// A request's answer may wait this long for the engine before its
// connection is given up (the engine answers each call within its own
// time-out; this only bounds a lost answer).
constexpr std::int64_t ANSWER_MILLIS = 5 * 60 * 1000;

// What the refusal of a request that could not be read says.
const char* readFailure(int status)
{
    switch (status) {
    case 408: return "the request was not sent in time";
    case 413: return "request too large";
    case 414: return "request line too long";
    case 431: return "too many or too large request headers";
    case 501: return "transfer encodings are not taken";
    case 505: return "HTTP version not supported";
    default: return "malformed request";
    }
}

}  // namespace

// Where the package server's answers come back to the loop, from the
// request threads and from the engine thread.  It lives as long as an
// answer may still come: an answer made after the host stopped is dropped.
struct Mailbox {
    struct Answer {
        int fd;
        std::uint64_t number;
        std::string bytes;
        std::shared_ptr<const FileBody> file;
        bool keepAlive;
    };

    Mailbox() : wakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Mailbox()
    {
        if (wakeUp >= 0) {
            close(wakeUp);
        }
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    void signal() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeUp, &one, sizeof one);
    }
    void deliver(Answer answer)
    {
        {
            std::lock_guard lock(mutex);
            if (closed) {
                return;
            }
            answers.push_back(std::move(answer));
        }
        signal();
    }
    std::deque<Answer> take()
    {
        std::deque<Answer> ready;
        std::lock_guard lock(mutex);
        ready.swap(answers);
        return ready;
    }
    void shut()
    {
        std::lock_guard lock(mutex);
        closed = true;
        answers.clear();
    }

    int wakeUp;  // an eventfd: answers are ready, or the host stops
    std::mutex mutex;
    std::deque<Answer> answers;
    bool closed = false;
};

struct HttpHost::Impl {
    enum class Phase { Reading, Answering, Writing };

    struct Connection {
        Connection(int f, std::uint64_t n, std::string a, const HttpRequestLimits& limits)
            : fd(f), number(n), address(std::move(a)), reader(limits)
        {
        }
        int fd;
        std::uint64_t number;
        std::string address;
        HttpRequestReader reader;
        Phase phase = Phase::Reading;
        std::int64_t deadline = 0;
        // When the connection began to wait for its client (accepted, or
        // its last answer sent): the one waiting longest makes room first.
        std::int64_t since = 0;
        bool requestStarted = false;
        bool continueSent = false;
        // Whether an answer has been sent on it.
        bool answered = false;
        std::string output;
        std::size_t written = 0;
        std::shared_ptr<const FileBody> file;
        off_t fileOffset = 0;
        bool closeAfterWrite = false;
    };
    struct Job {
        int fd;
        std::uint64_t number;
        HostRequest request;
        bool head;
        bool keepAlive;
    };

    Impl(PackageServer& s, HttpLimits l) : server(s), limits(l) {}

    PackageServer& server;
    HttpLimits limits;
    int listening = -1;
    int epoll = -1;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    std::thread loopThread;
    std::vector<std::thread> workers;
    std::map<int, Connection> connections;
    std::uint64_t lastNumber = 0;
    // No deadline falls before this (every deadline set lowers it).
    std::int64_t nextExpiry = 0;

    std::mutex mutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    bool stopping = false;

    ~Impl()
    {
        mailbox->shut();
        for (auto& [fd, connection] : connections) {
            close(fd);
        }
        for (int fd : {listening, epoll}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    HttpRequestLimits requestLimits() const
    {
        return {limits.maxHeaderCount, limits.maxHeaderBytes, server.limits().maxBody};
    }

    void watch(int fd, std::uint32_t events) const
    {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        if (epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &event) != 0 && errno == ENOENT) {
            epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        }
    }
    void unwatch(int fd) const { epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr); }

    void setDeadline(Connection& c, std::int64_t at)
    {
        c.deadline = at;
        nextExpiry = std::min(nextExpiry, at);
    }

    void drop(int fd)
    {
        unwatch(fd);
        close(fd);
        connections.erase(fd);
    }

    // Closes the connection waiting longest for its client: of `address`
    // when given, else of the address holding most connections.  Whether
    // one went.
    bool makeRoom(const std::string* address)
    {
        std::map<std::string, std::size_t> held;
        if (!address) {
            for (const auto& [fd, c] : connections) {
                ++held[c.address];
            }
        }
        const auto holding = [&](const Connection& c) { return address ? 0 : held[c.address]; };
        // Within an address, a connection that never sent a request goes
        // before one that has been answered, and that before one whose
        // request is on its way.
        const auto rank = [](const Connection& c) { return c.requestStarted ? 2 : c.answered ? 1 : 0; };
        const Connection* chosen = nullptr;
        for (const auto& [fd, c] : connections) {
            if (c.phase != Phase::Reading || (address && c.address != *address)) {
                continue;
            }
            if (!chosen || holding(c) > holding(*chosen) ||
                (holding(c) == holding(*chosen) &&
                 (rank(c) < rank(*chosen) || (rank(c) == rank(*chosen) && c.since < chosen->since)))) {
                chosen = &c;
            }
        }
        if (!chosen) {
            return false;
        }
        drop(chosen->fd);
        return true;
    }

    void acceptAll()
    {
        for (;;) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const int fd =
                accept4(listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            char text[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            const std::string address = text;
            std::size_t waiting = 0;
            for (const auto& [other, c] : connections) {
                waiting += c.address == address && c.phase == Phase::Reading ? 1 : 0;
            }
            if (waiting >= limits.maxWaitingConnectionsPerAddress) {
                makeRoom(&address);
            }
            if (connections.size() >= limits.maxConnections && !makeRoom(nullptr)) {
                close(fd);
                continue;
            }
            // Answers are small and each waits for the one before it:
            // Nagle's delay would hold many of them back.
            const int yes = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            Connection& connection =
                connections.try_emplace(fd, fd, ++lastNumber, address, requestLimits()).first->second;
            connection.since = now();
            setDeadline(connection, connection.since + limits.idleMillis);
            watch(fd, EPOLLIN | EPOLLRDHUP);
            // A request already sent is read at once, so that making room
            // for the connections accepted after it cannot take it for one
            // that never sent anything.
            readFrom(connection);
        }
    }

    // Writes what the connection still owes, the answer's text and then its
    // file a piece at a time; false when it is to go.
    bool flush(Connection& c)
    {
        while (c.written < c.output.size()) {
            const ssize_t n = ::send(c.fd, c.output.data() + c.written, c.output.size() - c.written, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(c.fd, EPOLLOUT);
                return true;
            }
            if (n <= 0) {
                return false;
            }
            c.written += static_cast<std::size_t>(n);
            // The time to take an answer runs from the last piece taken.
            setDeadline(c, now() + limits.writeMillis);
        }
        if (c.file) {
            for (std::size_t sent = 0; static_cast<std::uint64_t>(c.fileOffset) < c.file->size;) {
                if (sent >= FILE_PIECE) {
                    // The others' turn: the loop comes back when the socket
                    // is still writable.
                    watch(c.fd, EPOLLOUT);
                    return true;
                }
                const std::uint64_t left = c.file->size - static_cast<std::uint64_t>(c.fileOffset);
                const ssize_t n = sendfile(c.fd, c.file->fd, &c.fileOffset, std::min<std::uint64_t>(left, FILE_PIECE));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    watch(c.fd, EPOLLOUT);
                    return true;
                }
                // A file cut short since its length was sent cannot be
                // finished: the client sees the connection end early.
                if (n <= 0) {
                    return false;
                }
                sent += static_cast<std::size_t>(n);
                setDeadline(c, now() + limits.writeMillis);
            }
            c.file.reset();
        }
        c.output.clear();
        c.written = 0;
        if (c.closeAfterWrite) {
            return false;
        }
        c.phase = Phase::Reading;
        c.requestStarted = false;
        c.continueSent = false;
        c.answered = true;
        c.since = now();
        setDeadline(c, c.since + limits.idleMillis);
        watch(c.fd, EPOLLIN | EPOLLRDHUP);
        // A request sent before the last answer is read on at once.
        return consume(c, c.reader.next());
    }

    // Sends an answer; false when the connection is to go (the caller drops
    // it).
    bool send(Connection& c, std::string bytes, std::shared_ptr<const FileBody> file, bool keepAlive)
    {
        c.phase = Phase::Writing;
        c.output = std::move(bytes);
        c.written = 0;
        c.file = std::move(file);
        c.fileOffset = 0;
        c.closeAfterWrite = c.closeAfterWrite || !keepAlive;
        setDeadline(c, now() + limits.writeMillis);
        return flush(c);
    }

    // Acts on the reader's state after new bytes: false when the connection
    // is to go (the caller drops it).
    bool consume(Connection& c, HttpRequestReader::State state)
    {
        if (c.reader.started() && !c.requestStarted) {
            c.requestStarted = true;
            setDeadline(c, now() + limits.requestMillis);
        }
        if (state == HttpRequestReader::State::Failed) {
            const int status = c.reader.failureStatus();
            return send(c, responseBytes({status, "text/plain; charset=UTF-8", readFailure(status)}, false, false),
                        nullptr, false);
        }
        if (state == HttpRequestReader::State::Incomplete) {
            // Said once a request: the client sends its body on hearing it.
            if (c.reader.wantsContinue() && !c.continueSent) {
                c.continueSent = true;
                static constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
                const ssize_t n = ::send(c.fd, CONTINUE.data(), CONTINUE.size(), MSG_NOSIGNAL);
                return n > 0;
            }
            return true;
        }
        const HttpRequestReader::Request& r = c.reader.request();
        c.phase = Phase::Answering;
        c.continueSent = false;
        // The request threads and the engine answer within their own
        // time-outs; this only gives up an answer that was lost.
        setDeadline(c, now() + ANSWER_MILLIS);
        watch(c.fd, EPOLLRDHUP);
        Job job{c.fd,
                c.number,
                {r.method, r.target, r.header("Host"), r.header("X-Orvane-Handle"), r.body, r.header("Origin"),
                 c.number, c.address},
                r.method == "HEAD",
                r.keepAlive()};
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        jobReady.notify_one();
        return true;
    }

    void readFrom(Connection& c)
    {
        char block[READ_BLOCK];
        for (;;) {
            const ssize_t n = recv(c.fd, block, sizeof block, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            if (n <= 0) {
                drop(c.fd);
                return;
            }
            if (!consume(c, c.reader.feed(std::string_view(block, static_cast<std::size_t>(n))))) {
                drop(c.fd);
                return;
            }
            if (c.phase != Phase::Reading) {
                return;
            }
        }
    }

    void deliverAnswers()
    {
        for (Mailbox::Answer& answer : mailbox->take()) {
            const auto found = connections.find(answer.fd);
            // The client may have gone, and its descriptor been reused.
            if (found == connections.end() || found->second.number != answer.number ||
                found->second.phase != Phase::Answering) {
                continue;
            }
            bool kept = false;
            try {
                kept = send(found->second, std::move(answer.bytes), std::move(answer.file), answer.keepAlive);
            } catch (const std::bad_alloc&) {
            }
            if (!kept) {
                drop(answer.fd);
            }
        }
    }

    // Closes the connections whose time is up; the wait until the next
    // deadline.
    int expire()
    {
        const std::int64_t t = now();
        // The connections are looked at only when one is due: with many of
        // them and many wake-ups, a look at every wake-up would cost the
        // loop more than its work.
        if (t < nextExpiry) {
            return static_cast<int>(nextExpiry - t);
        }
        std::int64_t next = t + LONGEST_WAIT_MILLIS;
        std::vector<int> late;
        for (auto& [fd, c] : connections) {
            if (c.deadline <= t) {
                late.push_back(fd);
            } else if (c.deadline < next) {
                next = c.deadline;
            }
        }
        for (int fd : late) {
            Connection& c = connections.at(fd);
            if (c.phase == Phase::Reading && c.requestStarted) {
                // Said once, without waiting for the client to take it.
                const std::string bytes = responseBytes(
                    {408, "text/plain; charset=UTF-8", readFailure(408)}, false, false);
                [[maybe_unused]] const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            drop(fd);
        }
        nextExpiry = next;
        return static_cast<int>(std::max<std::int64_t>(0, next - t));
    }

    void handle(int fd, std::uint32_t what)
    {
        const auto found = connections.find(fd);
        if (found == connections.end()) {
            return;
        }
        Connection& c = found->second;
        if (c.phase == Phase::Answering) {
            // The client is gone or has said all it will: the answer is
            // still made, sent if it can be, and the connection closed;
            // until then it is not watched.
            unwatch(fd);
            c.closeAfterWrite = true;
            return;
        }
        if (what & (EPOLLERR | EPOLLHUP)) {
            drop(fd);
            return;
        }
        if (c.phase == Phase::Writing && (what & EPOLLOUT)) {
            if (!flush(c)) {
                drop(fd);
            }
        } else if (c.phase == Phase::Reading && (what & (EPOLLIN | EPOLLRDHUP))) {
            readFrom(c);
        }
    }

    void loop()
    {
        std::vector<epoll_event> events(256);
        for (;;) {
            int wait = LONGEST_WAIT_MILLIS;
            try {
                wait = expire();
            } catch (const std::bad_alloc&) {
            }
            const int waited = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), wait);
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
            }
            for (int i = 0; i < waited; ++i) {
                const int fd = events[static_cast<std::size_t>(i)].data.fd;
                const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
                if (fd == mailbox->wakeUp) {
                    std::uint64_t count;
                    [[maybe_unused]] const ssize_t r = read(mailbox->wakeUp, &count, sizeof count);
                    continue;
                }
                // Memory that runs out ends the connection it was wanted
                // for, never the host.
                try {
                    if (fd == listening) {
                        acceptAll();
                    } else {
                        handle(fd, what);
                    }
                } catch (const std::bad_alloc&) {
                    if (fd != listening && connections.count(fd)) {
                        drop(fd);
                    }
                }
            }
            deliverAnswers();
        }
    }

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            const auto answered = std::make_shared<std::atomic<bool>>(false);
            const auto answer = [box = mailbox, fd = job.fd, number = job.number, head = job.head,
                                 keepAlive = job.keepAlive, answered](HostResponse response) {
                answered->store(true);
                std::shared_ptr<const FileBody> file = head ? nullptr : response.file;
                box->deliver({fd, number, responseBytes(response, head, keepAlive), std::move(file), keepAlive});
            };
            try {
                server.respond(job.request, answer);
            } catch (const std::bad_alloc&) {
                if (!answered->load()) {
                    answer({503, "text/plain; charset=UTF-8", "out of memory"});
                }
            }
        }
    }
};

HttpHost::HttpHost(PackageServer& server, HttpLimits limits) : m_impl(std::make_unique<Impl>(server, limits)) {}

HttpHost::~HttpHost()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->jobReady.notify_all();
    m_impl->mailbox->signal();
    if (m_impl->loopThread.joinable()) {
        m_impl->loopThread.join();
    }
    for (std::thread& worker : m_impl->workers) {
        worker.join();
    }
}

int HttpHost::start(int port)
{
    Impl& impl = *m_impl;
    impl.listening = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    impl.epoll = epoll_create1(EPOLL_CLOEXEC);
    if (impl.listening < 0 || impl.epoll < 0 || impl.mailbox->wakeUp < 0) {
        return -1;
    }
    // Without SO_REUSEPORT a port already in use is refused, not shared.
    const int yes = 1;
    setsockopt(impl.listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(impl.listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl.listening, SOMAXCONN) != 0 ||
        getsockname(impl.listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    const int bound = ntohs(address.sin_port);
    impl.server.setPort(bound);
    impl.watch(impl.listening, EPOLLIN);
    impl.watch(impl.mailbox->wakeUp, EPOLLIN);
    for (std::size_t i = 0; i < std::max<std::size_t>(1, impl.limits.requestThreads); ++i) {
        impl.workers.emplace_back([&impl] { impl.work(); });
    }
    impl.loopThread = std::thread([&impl] { impl.loop(); });
    return bound;
}

}  // namespace quibo::orvane
