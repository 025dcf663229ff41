// serve-load: pages chatting at once with orvane-host --serve on 127.0.0.1,
// alone and beside careless and hostile clients.  Starts the build's
// orvane-host (through the build's registry file unless QUIBO_REGISTRY
// names another; --host runs another program) over a package folder holding
// the sample knowledge file.  Every page, on its own connection, does what a
// page's script does: create its control, Iinitialize, read the greeting;
// once all pages have started, each asks TURNS questions (IsetUserQuestion,
// IgetReplyInfo, IfreeReplyBstr) and releases its control.  The answer each
// question must get is established first, through a single control that
// asks every question once; the questions keep their answers whatever was
// asked before them.  A page whose request fails stops there.
//
// The chat runs alone, then beside each client below, and each run reports
// the median and 99th-percentile time of one reply (question sent to reply
// read) and its 99th percentile as a ratio to the run alone, the failed
// requests and wrong answers, the 99th percentile of a blank question asked
// by one more page every 50 ms, how many of the pages arriving during the
// run (one every 250 ms: create, Iinitialize, greeting, one question) were
// served within 2 s, and the host's largest resident size in the run.  The
// clients beside: one page asking blank questions in a loop; 32 connections
// sending their request headers a byte at a time; 100 idle kept-alive
// connections; one conversation asking long questions on 31 connections at
// once; one page asking as fast as it can for SECONDS; 8 readers taking a
// 256 MiB file again and again; 400 readers leaving a 2 MiB file unread;
// 1,000 idle sockets, opened again as the host closes them; 64 controls,
// each touched every 20 s and created again when gone.  The hostile clients
// connect from ATTACKER (127.0.0.2 unless --attacker names another loopback
// address; 127.0.0.1 is the pages' own).  Last, one connection sends FLOOD
// megabytes of small request headers, and the host's resident size is
// reported before and after it.
//
//   serve-load [--pages N] [--turns N] [--flood MB] [--seconds N] [--attacker ADDRESS]
//              [--only NAME-PART] [--host PROGRAM]
#include "bench/BenchSupport.h"
#include "pagemaker/HostProcess.h"
#include "platform/ProgramHelp.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using quibo::bench::nowMillis;

const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Not the opening hours: their reply offers the weekend's hours, and the
// next question would be read as the answer to that offer.
const std::vector<std::string> QUESTIONS = {
    U8(u8"定休日はいつですか"), U8(u8"駐車場はありますか"), U8(u8"パンの値段を教えて"),
    U8(u8"電話番号を教えて"),   U8(u8"カードは使えますか"),
};
// What a page's script sends when the visitor types only blanks.
const std::vector<std::string> BLANKS = {" ", U8(u8"　"), "\t", " \x01 "};

// A page gives up on a request after this long.
constexpr int CLIENT_TIMEOUT_SECONDS = 10;
// A newly arriving page must be served within this.
constexpr double ARRIVAL_MILLIS = 2000;

std::string attackerAddress = "127.0.0.2";

struct PageTimes {
    std::vector<double> replies;
    int failures = 0;
    int wrongAnswers = 0;
};

// One page's chat with the host: each call posts one method of the page's
// control; a failed request stops the page.
class Page {
public:
    Page(int port, PageTimes& times, int timeoutSeconds = CLIENT_TIMEOUT_SECONDS)
        : m_client("127.0.0.1", port), m_times(times)
    {
        m_client.set_connection_timeout(timeoutSeconds);
        m_client.set_read_timeout(timeoutSeconds);
    }

    bool failed() const { return m_failed; }
    std::string call(const std::string& method, const std::string& body = "")
    {
        if (m_failed)
            return std::string();
        const auto result =
            m_client.Post("/orvane/" + method, {{"X-Orvane-Handle", m_handle}}, body, "text/plain; charset=UTF-8");
        if (!result || result->status != 200) {
            ++m_times.failures;
            if (getenv("SERVE_LOAD_DEBUG"))
                std::fprintf(stderr, "%s: %d\n", method.c_str(), result ? result->status : -int(result.error()));
            m_failed = true;
            return std::string();
        }
        return result->body;
    }
    void start(const std::string& knowledge)
    {
        m_handle = call("create");
        call("Iinitialize", knowledge);
        call("IgetReplyInfo");
    }
    std::string ask(const std::string& question)
    {
        call("IfreeReplyBstr");
        const double asked = nowMillis();
        call("IsetUserQuestion", question);
        std::string reply = call("IgetReplyInfo");
        if (timed && !m_failed)
            m_times.replies.push_back(nowMillis() - asked);
        return reply;
    }
    void release() { call("release"); }

    bool timed = false;

private:
    httplib::Client m_client;
    PageTimes& m_times;
    std::string m_handle;
    bool m_failed = false;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// A connection to the host from `from` (a loopback address).
int connectTo(int port, const std::string& from = "127.0.0.1")
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A kept-alive client of the attacker's address: one request at a time,
// the status and body of its answer (status 0 when the connection failed).
class RawClient {
public:
    RawClient(int port) : m_port(port) {}
    ~RawClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    std::pair<int, std::string> post(const std::string& path, const std::string& handle, const std::string& body)
    {
        const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_port) +
                                    "\r\nX-Orvane-Handle: " + handle +
                                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0)
                m_fd = connectTo(m_port, attackerAddress);
            if (m_fd < 0)
                return {0, {}};
            if (sendAll(m_fd, request)) {
                auto answer = read();
                if (answer.first != 0)
                    return answer;
            }
            close(m_fd);
            m_fd = -1;
        }
        return {0, {}};
    }

private:
    std::pair<int, std::string> read()
    {
        std::string bytes;
        char block[8192];
        std::size_t headerEnd = std::string::npos;
        std::size_t length = 0;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, CLIENT_TIMEOUT_SECONDS * 1000) <= 0)
                return {0, {}};
            const ssize_t n = recv(m_fd, block, sizeof block, 0);
            if (n <= 0)
                return {0, {}};
            bytes.append(block, static_cast<std::size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t at = bytes.find("Content-Length: ");
                length = at < headerEnd ? std::strtoul(bytes.c_str() + at + 16, nullptr, 10) : 0;
                headerEnd += 4;
            }
            if (headerEnd != std::string::npos && bytes.size() >= headerEnd + length) {
                const int status = std::atoi(bytes.c_str() + 9);
                std::string body = bytes.substr(headerEnd, length);
                if (bytes.find("Connection: close") < headerEnd) {
                    close(m_fd);
                    m_fd = -1;
                }
                return {status, body};
            }
        }
    }

    int m_port;
    int m_fd = -1;
};

// The host's resident size in kB (VmRSS of /proc/PID/status).
long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

struct Chat {
    int port;
    pid_t host;
    std::string knowledge;
    std::vector<std::string> answers;
    int pages;
    int turns;
};

struct RunResult {
    PageTimes pages;
    std::vector<double> blanks;
    int arrivals = 0;
    int arrivalsServed = 0;
    long residentPeak = 0;
};

// The pages chat while `beside` runs on a thread of its own; `beside` is
// told through `stop` when the pages are done.  Beside them one more page
// asks a blank question every 50 ms, new pages arrive one every 250 ms,
// and the host's resident size is sampled every 100 ms.
RunResult chat(const Chat& c, const std::function<void(const std::atomic<bool>& stop)>& beside)
{
    RunResult result;
    std::vector<PageTimes> times(static_cast<std::size_t>(c.pages));
    std::atomic<bool> stop{false};
    std::atomic<bool> pagesDone{false};
    std::thread side([&] { beside(stop); });
    std::thread sampler([&] {
        while (!pagesDone) {
            result.residentPeak = std::max(result.residentPeak, residentKilobytes(c.host));
            usleep(100 * 1000);
        }
    });
    std::barrier started(c.pages + 2);
    std::thread blanks([&] {
        PageTimes mine;
        Page probe(c.port, mine);
        probe.start(c.knowledge);
        started.arrive_and_wait();
        for (std::size_t n = 0; !pagesDone && !probe.failed(); ++n) {
            const double asked = nowMillis();
            probe.ask(BLANKS[n % BLANKS.size()]);
            if (!probe.failed())
                result.blanks.push_back(nowMillis() - asked);
            usleep(50 * 1000);
        }
        probe.release();
    });
    std::mutex arrivalsMutex;
    std::vector<std::thread> arrivals;
    std::thread arriving([&] {
        started.arrive_and_wait();
        while (!pagesDone) {
            arrivals.emplace_back([&] {
                PageTimes mine;
                Page page(c.port, mine, 3);
                const double begun = nowMillis();
                page.start(c.knowledge);
                const std::string reply = page.ask(QUESTIONS[0]);
                const bool served = !page.failed() && reply == c.answers[0] && nowMillis() - begun <= ARRIVAL_MILLIS;
                page.release();
                std::lock_guard lock(arrivalsMutex);
                ++result.arrivals;
                result.arrivalsServed += served ? 1 : 0;
            });
            usleep(250 * 1000);
        }
    });
    std::vector<std::thread> threads;
    for (int page = 0; page < c.pages; ++page) {
        threads.emplace_back([&, page] {
            PageTimes& mine = times[static_cast<std::size_t>(page)];
            Page chat(c.port, mine);
            chat.start(c.knowledge);
            started.arrive_and_wait();
            chat.timed = true;
            for (int turn = 0; turn < c.turns && !chat.failed(); ++turn) {
                const std::size_t question = static_cast<std::size_t>(page + turn) % QUESTIONS.size();
                const std::string reply = chat.ask(QUESTIONS[question]);
                mine.wrongAnswers += chat.failed() || reply == c.answers[question] ? 0 : 1;
            }
            chat.timed = false;
            chat.release();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    pagesDone = true;
    arriving.join();
    for (std::thread& thread : arrivals)
        thread.join();
    blanks.join();
    sampler.join();
    stop = true;
    side.join();
    for (const PageTimes& page : times) {
        result.pages.replies.insert(result.pages.replies.end(), page.replies.begin(), page.replies.end());
        result.pages.failures += page.failures;
        result.pages.wrongAnswers += page.wrongAnswers;
    }
    return result;
}

// Waits until `seconds` have passed since `begun`, or `stop` when it is 0.
void holdFor(const std::atomic<bool>& stop, double begun, int seconds)
{
    while (!stop || nowMillis() - begun < seconds * 1000.0)
        usleep(20 * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: serve-load [--pages N] [--turns N] [--flood MB] [--host PROGRAM]\n"
        "  pages chatting at once with orvane-host --serve, alone and beside careless and hostile clients\n"
        "  --pages  pages at once (default 50)\n"
        "  --turns  questions each page asks (default 40)\n"
        "  --flood  megabytes of request headers sent last (default 500)\n"
        "  --host   the host program (default: the build's orvane-host)\n";
    if (quibo::platform::printedHelp(argc, argv, usage))
        return 0;
    int pages = 50;
    int turns = 40;
    int seconds = 10;
    long floodMegabytes = 500;
    std::string only;
    std::string program = QUIBO_BINARY_DIR "/Orvane/host/orvane-host";
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const bool known = option == "--host" || option == "--flood" || option == "--pages" || option == "--turns";
        if (!known || i + 1 == argc) {
            std::fprintf(stderr, "serve-load: unknown option or one without its value: %s\n%s", option.c_str(), usage);
            return 2;
        }
        if (option == "--host")
            program = argv[i + 1];
        else if (option == "--flood")
            floodMegabytes = std::max(1L, std::atol(argv[i + 1]));
        else if (option == "--attacker")
            attackerAddress = argv[i + 1];
        else if (option == "--only")
            only = argv[i + 1];
        else if (option == "--seconds")
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else
            (option == "--pages" ? pages : turns) = std::max(1, std::atoi(argv[i + 1]));
    }
    setenv("QUIBO_REGISTRY", QUIBO_BINARY_DIR "/registry", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("serve-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QUIBO_INSTALL_TREE "/QUIBO3.1/knowledge/sample/index.pdata", folder / "sample.pdata");
    std::ofstream(folder / "index.html") << "<p>chat</p>";
    const auto bigFile = [&](const char* name, std::size_t bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::size_t written = 0; written < bytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - written)));
    };
    bigFile("big.bin", 256u << 20);
    bigFile("medium.bin", 2u << 20);

    quibo::pagemaker::HostProcess host(program);
    const std::string root = host.start(folder.string());
    if (root.empty()) {
        std::fprintf(stderr, "serve-load: orvane-host did not start\n");
        return 1;
    }
    const int port = std::atoi(root.c_str() + root.rfind(':') + 1);
    const std::string hostHeader = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

    Chat c{port, host.pid(), root + "sample.pdata", {}, pages, turns};
    PageTimes reference;
    // A long question: the sample questions over and over, up to what the
    // control reads of one (1024 Shift_JIS bytes).
    std::string longQuestion;
    while (longQuestion.size() + 30 < 1500)
        longQuestion += QUESTIONS[longQuestion.size() % QUESTIONS.size()] + U8(u8"、");
    double longMillis = 0;
    {
        Page single(port, reference);
        single.start(c.knowledge);
        for (const std::string& question : QUESTIONS)
            c.answers.push_back(single.ask(question));
        const double asked = nowMillis();
        single.ask(longQuestion);
        longMillis = nowMillis() - asked;
        single.release();
    }
    if (reference.failures) {
        std::fprintf(stderr, "serve-load: a single page cannot chat\n");
        return 1;
    }

    std::printf("serve-load: %d pages at once, %d questions each, on 127.0.0.1; hostile clients from %s; "
                "a long question takes %.1f ms alone\n",
                pages, turns, attackerAddress.c_str(), longMillis);
    std::printf("  %-40s %8s %8s %6s %8s %7s %6s %7s %9s %10s\n", "beside", "p50 ms", "p99 ms", "x alone",
                "replies", "failed", "wrong", "blank99", "new<=2s", "peak MB");
    int failures = 0;
    double aloneP99 = 0;
    const auto run = [&](const char* title, const std::function<void(const std::atomic<bool>&)>& beside) {
        if (aloneP99 != 0 && !only.empty() && std::string(title).find(only) == std::string::npos)
            return;
        const RunResult r = chat(c, beside);
        const double p99 = percentile(r.pages.replies, 0.99);
        if (aloneP99 == 0)
            aloneP99 = p99;
        char arrived[32];
        std::snprintf(arrived, sizeof arrived, "%d/%d", r.arrivalsServed, r.arrivals);
        std::printf("  %-40s %8.2f %8.2f %6.2f %8zu %7d %6d %7.2f %9s %10.1f\n", title,
                    percentile(r.pages.replies, 0.5), p99, aloneP99 > 0 ? p99 / aloneP99 : 0.0,
                    r.pages.replies.size(), r.pages.failures, r.pages.wrongAnswers, percentile(r.blanks, 0.99),
                    arrived, static_cast<double>(r.residentPeak) / 1024.0);
        std::fflush(stdout);
        failures += r.pages.failures + r.pages.wrongAnswers;
    };
    // Once unmeasured, so that the run alone finds the host as the others do.
    chat(c, [](const std::atomic<bool>&) {});
    run("alone", [](const std::atomic<bool>&) {});
    run("one page asking blanks", [&](const std::atomic<bool>& stop) {
        PageTimes ignored;
        Page blank(port, ignored);
        blank.start(c.knowledge);
        for (std::size_t n = 0; !stop && !blank.failed(); ++n)
            blank.ask(BLANKS[n % BLANKS.size()]);
        blank.release();
    });
    run("32 slow-header connections", [&](const std::atomic<bool>& stop) {
        // Each sends its request a byte every 100 ms, and connects again
        // when the host closes it.
        const std::string request = "GET /index.html HTTP/1.1\r\n" + hostHeader + "X-Slow: " + std::string(4000, 'a');
        std::vector<int> sockets(32, -1);
        std::vector<std::size_t> sent(sockets.size(), 0);
        while (!stop) {
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                if (sockets[i] < 0)
                    sockets[i] = connectTo(port, attackerAddress), sent[i] = 0;
                if (sockets[i] >= 0 && !sendAll(sockets[i], request.substr(sent[i]++ % request.size(), 1))) {
                    close(sockets[i]);
                    sockets[i] = -1;
                }
            }
            usleep(100 * 1000);
        }
        for (int fd : sockets)
            if (fd >= 0)
                close(fd);
    });
    {
        // Kept-alive connections that made one request each and sit idle.
        std::vector<int> idle;
        const std::string request = "GET /index.html HTTP/1.1\r\n" + hostHeader + "\r\n";
        for (int i = 0; i < 100; ++i) {
            const int fd = connectTo(port, attackerAddress);
            if (fd >= 0 && sendAll(fd, request))
                idle.push_back(fd);
        }
        run("100 idle keep-alive connections", [](const std::atomic<bool>&) {});
        for (int fd : idle)
            close(fd);
    }
    run("one conversation, 31 connections", [&](const std::atomic<bool>& stop) {
        // One control asked long questions on 31 connections at once, each
        // asking again as soon as it is answered (or refused).
        RawClient first(port);
        const std::string handle = first.post("/orvane/create", "", "").second;
        first.post("/orvane/Iinitialize", handle, c.knowledge);
        first.post("/orvane/IgetReplyInfo", handle, "");
        std::vector<std::thread> connections;
        for (int i = 0; i < 31; ++i) {
            connections.emplace_back([&] {
                RawClient client(port);
                while (!stop) {
                    if (client.post("/orvane/IsetUserQuestion", handle, longQuestion).first == 0)
                        usleep(10 * 1000);
                }
            });
        }
        for (std::thread& t : connections)
            t.join();
        first.post("/orvane/release", handle, "");
    });
    run("one page asking without pause", [&](const std::atomic<bool>& stop) {
        const double begun = nowMillis();
        RawClient client(port);
        const std::string handle = client.post("/orvane/create", "", "").second;
        client.post("/orvane/Iinitialize", handle, c.knowledge);
        client.post("/orvane/IgetReplyInfo", handle, "");
        for (std::size_t n = 0; !stop || nowMillis() - begun < seconds * 1000.0; ++n) {
            // Questions that differ, as a visitor's do.
            client.post("/orvane/IsetUserQuestion", handle, QUESTIONS[n % QUESTIONS.size()] + std::to_string(n));
            client.post("/orvane/IgetReplyInfo", handle, "");
        }
        client.post("/orvane/release", handle, "");
    });
    run("8 readers of a 256 MiB file", [&](const std::atomic<bool>& stop) {
        std::vector<std::thread> readers;
        for (int i = 0; i < 8; ++i) {
            readers.emplace_back([&] {
                std::vector<char> block(1 << 20);
                while (!stop) {
                    const int fd = connectTo(port, attackerAddress);
                    if (fd < 0 || !sendAll(fd, "GET /big.bin HTTP/1.1\r\n" + hostHeader + "Connection: close\r\n\r\n")) {
                        if (fd >= 0)
                            close(fd);
                        usleep(10 * 1000);
                        continue;
                    }
                    while (!stop && recv(fd, block.data(), block.size(), 0) > 0) {
                    }
                    close(fd);
                }
            });
        }
        for (std::thread& t : readers)
            t.join();
    });
    run("400 readers leaving 2 MiB unread", [&](const std::atomic<bool>& stop) {
        std::vector<int> readers;
        for (int i = 0; i < 400; ++i) {
            const int fd = connectTo(port, attackerAddress);
            if (fd >= 0) {
                const int small = 4096;
                setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                sendAll(fd, "GET /medium.bin HTTP/1.1\r\n" + hostHeader + "\r\n");
                readers.push_back(fd);
            }
        }
        holdFor(stop, nowMillis(), 0);
        for (int fd : readers)
            close(fd);
    });
    run("1000 idle sockets", [&](const std::atomic<bool>& stop) {
        // Connections that never send a byte, opened again when closed.
        std::vector<int> idle(1000, -1);
        while (!stop) {
            for (int& fd : idle) {
                if (fd >= 0) {
                    pollfd p{fd, POLLIN, 0};
                    char byte;
                    if (poll(&p, 1, 0) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                        close(fd);
                        fd = -1;
                    }
                }
                if (fd < 0)
                    fd = connectTo(port, attackerAddress);
            }
            usleep(50 * 1000);
        }
        for (int fd : idle)
            if (fd >= 0)
                close(fd);
    });
    run("64 controls touched every 20 s", [&](const std::atomic<bool>& stop) {
        struct Held {
            std::unique_ptr<RawClient> client;
            std::string handle;
        };
        std::vector<Held> held;
        for (int i = 0; i < 64; ++i) {
            // Eight controls a connection: the most one connection may hold.
            if (i % 8 == 0)
                held.push_back({std::make_unique<RawClient>(port), {}});
            else
                held.push_back({nullptr, {}});
        }
        const auto client = [&](std::size_t i) -> RawClient& { return *held[i - i % 8].client; };
        std::vector<double> touched(held.size(), 0);
        const double begun = nowMillis();
        while (!stop || nowMillis() - begun < seconds * 1000.0) {
            for (std::size_t i = 0; i < held.size(); ++i) {
                if (nowMillis() - touched[i] < 20000)
                    continue;
                touched[i] = nowMillis();
                if (held[i].handle.empty() || client(i).post("/orvane/IgetReplyInfo", held[i].handle, "").first != 200) {
                    const auto created = client(i).post("/orvane/create", "", "");
                    held[i].handle = created.first == 200 ? created.second : std::string();
                    if (!held[i].handle.empty())
                        client(i).post("/orvane/Iinitialize", held[i].handle, c.knowledge);
                }
            }
            usleep(100 * 1000);
        }
        for (std::size_t i = 0; i < held.size(); ++i)
            if (!held[i].handle.empty())
                client(i).post("/orvane/release", held[i].handle, "");
    });

    const long before = residentKilobytes(host.pid());
    long floodSent = 0;
    {
        const int fd = connectTo(port, attackerAddress);
        std::string block = "GET /index.html HTTP/1.1\r\n" + hostHeader;
        std::string headers;
        for (int i = 0; headers.size() < (1 << 20); ++i)
            headers += "X-F" + std::to_string(i) + ": v\r\n";
        bool open = fd >= 0 && sendAll(fd, block);
        for (; open && floodSent < floodMegabytes; ++floodSent)
            open = sendAll(fd, headers);
        if (fd >= 0)
            close(fd);
    }
    usleep(500 * 1000);
    const long after = residentKilobytes(host.pid());
    std::printf("  header flood: %ld of %ld MB sent; host resident %ld kB before, %ld kB after\n", floodSent,
                floodMegabytes, before, after);

    host.stop();
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
