// What orvane-host --serve answers, decided without HTTP: a package folder
// with the sample knowledge file, served with the control of this process
// (fixed clock and random sequence).
#include "Orvane/host/PackageServer.h"

#include "Orvane/ChatBridgeDialog.h"
#include "conversation/SessionLog.h"
#include "tests/support/ControlShell.h"
#include "tests/support/SampleGreetings.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <new>
#include <unistd.h>

namespace quibo::orvane {
namespace {

using test::utf8;

constexpr int PORT = 8123;
const std::string HOST = "127.0.0.1:8123";

class PackageServerTest : public test::ControlShellTest {
protected:
    PackageServerTest()
    {
        m_package.write("index.html", "<p>chat</p>");
        m_package.write("quibo/page.js", "var a;");
        std::filesystem::copy_file(m_sample, m_package.path("sample.pdata"));
        m_outside.write("secret.txt", "secret");
        std::filesystem::create_symlink(m_outside.path("secret.txt"), m_package.path("leak.txt"));
        std::filesystem::create_symlink(m_outside.path(), m_package.path("away"));
        std::filesystem::create_symlink("index.html", m_package.path("start.html"));
        m_package.write(".hidden.html", "hidden");
        m_package.write(".git/config", "[core]");
        m_package.write("quibo/.page.js.swp", "swap");
        std::filesystem::create_symlink(".hidden.html", m_package.path("shown.html"));
    }

    std::unique_ptr<PackageServer> serve(ServerLimits limits = {})
    {
        const OrvaneClassObject* api = nullptr;
        DllGetClassObject(ORVANE_CLSID, &api);
        auto server = std::make_unique<PackageServer>(m_package.path(), *api, limits);
        server->setPort(PORT);
        return server;
    }
    static HostResponse call(PackageServer& server, const std::string& handle, const std::string& method,
                             const std::string& body = "")
    {
        return server.respond({"POST", "/orvane/" + method, HOST, handle, body});
    }

    // The bytes of an answer: its text, or the file it carries.
    static std::string content(const HostResponse& response)
    {
        if (!response.file) {
            return response.body;
        }
        std::string bytes(response.file->size, '\0');
        const ssize_t n = pread(response.file->fd, bytes.data(), bytes.size(), 0);
        return n == static_cast<ssize_t>(bytes.size()) ? bytes : "(short read)";
    }

    test::TempFolder m_package{"quibo-package"};
    test::TempFolder m_outside{"quibo-outside"};
};

TEST_F(PackageServerTest, APageDrivesAControlOfItsOwn)
{
    const auto server = serve();
    const std::string first = call(*server, "", "create").body;
    const std::string second = call(*server, "", "create").body;
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);

    // Only the served folder's files, at the host's own address, are
    // knowledge a page can start from.
    for (const std::string& url : {"file://" + m_sample, std::string("http://example.com/sample.pdata"),
                                   "http://" + HOST + "/../sample.pdata", "http://" + HOST + "/missing.pdata"}) {
        const HostResponse refused = call(*server, first, "Iinitialize", url);
        EXPECT_EQ(refused.status, 404) << url;
        EXPECT_EQ(refused.body, "no knowledge file at " + url + " in the served folder");
    }
    // A file that does not load fails the start with the engine's reason;
    // the page's control still starts on a sound one.
    m_package.write("broken.pdata", "not knowledge");
    const HostResponse broken = call(*server, first, "Iinitialize", "http://" + HOST + "/broken.pdata");
    EXPECT_EQ(broken.status, 500);
    // The page hears which file of the site it was, never where the server
    // keeps it.
    EXPECT_EQ(broken.body, "the knowledge file /broken.pdata is too short to be a knowledge file");
    EXPECT_EQ(call(*server, first, "IgetErrorMessage").body, broken.body);
    EXPECT_EQ(call(*server, first, "Iinitialize", "http://" + HOST + "/sample.pdata").body, "1");
    EXPECT_EQ(call(*server, first, "IgetReplyInfo").body, test::sampleGreetings().at(0));
    EXPECT_EQ(call(*server, first, "IfreeReplyBstr").status, 200);
    EXPECT_EQ(call(*server, first, "IgetErrorMessage").body, "");
    EXPECT_EQ(call(*server, first, "release").status, 200);
    EXPECT_EQ(call(*server, first, "IgetReplyInfo").status, 404);
    EXPECT_EQ(server->controlCount(), 1u);
}

TEST_F(PackageServerTest, RequestsOutsideTheFolderOrTheProtocolAreRefused)
{
    const auto server = serve();
    const std::string handle = call(*server, "", "create").body;
    struct Case {
        std::string method, target, host, handle, body;
        int status;
        std::string origin = {};
    };
    const std::vector<Case> cases = {
        {"GET", "/index.html?v=1", HOST, "", "", 200},
        {"HEAD", "/quibo/./page.js", HOST, "", "", 200},
        {"GET", "/start.html", HOST, "", "", 200},
        {"GET", "/../etc/passwd", HOST, "", "", 403},
        {"GET", "/quibo/%2e%2E/%2E%2e/etc/passwd", HOST, "", "", 403},
        {"GET", "/..%2fetc%2fpasswd", HOST, "", "", 403},
        {"GET", "/%252e%252e/etc/passwd", HOST, "", "", 404},
        {"GET", "/leak.txt", HOST, "", "", 403},
        {"GET", "/away/secret.txt", HOST, "", "", 403},
        {"GET", "/", HOST, "", "", 200},
        {"GET", "/quibo/", HOST, "", "", 404},
        {"GET", "/quibo", HOST, "", "", 403},
        {"GET", "/index.html%00.js", HOST, "", "", 400},
        {"GET", "/index%zz", HOST, "", "", 400},
        {"GET", "/index%2g", HOST, "", "", 400},  // an escape is two hexadecimal digits
        {"GET", "/index%2", HOST, "", "", 400},
        {"GET", "index.html", HOST, "", "", 400},
        {"GET", "/missing.html", HOST, "", "", 404},
        {"GET", "/.hidden.html", HOST, "", "", 404},
        {"GET", "/.git/config", HOST, "", "", 404},
        {"GET", "/quibo/.page.js.swp", HOST, "", "", 404},
        {"GET", "/quibo/%2epage.js.swp", HOST, "", "", 404},
        {"GET", "/shown.html", HOST, "", "", 404},
        {"GET", "/index.html", "rebound.example:8123", "", "", 403},
        {"GET", "/index.html", "127.0.0.1:9", "", "", 403},
        {"POST", "/orvane/create", HOST, "", "", 403, "http://evil.example"},
        {"POST", "/orvane/create", HOST, "", "", 200, "http://" + HOST},
        {"POST", "/index.html", HOST, "", "", 405},
        {"GET", "/orvane/create", HOST, "", "", 405},
        {"POST", "/orvane/AboutBox", HOST, handle, "", 404},
        {"POST", "/orvane/IgetReplyInfo", HOST, "", "", 400},
        {"POST", "/orvane/IgetReplyInfo", HOST, std::string(32, '0'), "", 404},
        {"POST", "/orvane/release", HOST, "guess", "", 404},
        {"POST", "/orvane/IsetUserQuestion", HOST, handle, std::string(4096, 'a'), 200},
        {"POST", "/orvane/IsetUserQuestion", HOST, handle, std::string(4097, 'a'), 413},
        {"POST", "/orvane/IgetExtensionInfo", HOST, handle, std::string(16 * 1024 + 1, 'a'), 413},
    };
    for (const Case& c : cases) {
        const HostResponse response = server->respond({c.method, c.target, c.host, c.handle, c.body, c.origin});
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target << " " << c.host;
    }
    const HostResponse page = server->respond({"GET", "/start.html", HOST, "", ""});
    EXPECT_EQ(content(page), "<p>chat</p>");
    EXPECT_EQ(page.contentType, "text/html; charset=UTF-8");
}

// The address the host prints opens the chat: the package's start page, or,
// for a folder of packages, a list that links each one.
TEST_F(PackageServerTest, TheHostsAddressOpensTheChatOrTheListOfPackages)
{
    EXPECT_EQ(content(serve()->respond({"GET", "/", HOST, "", ""})), "<p>chat</p>");
    test::TempFolder packages{"quibo-packages"};
    packages.write("shop/index.html", "<p>shop</p>");
    packages.write("a&b/index.html", "<p>ab</p>");
    packages.write("notes/readme.txt", "-");
    const OrvaneClassObject* api = nullptr;
    DllGetClassObject(ORVANE_CLSID, &api);
    PackageServer server(packages.path(), *api);
    server.setPort(PORT);
    const HostResponse list = server.respond({"GET", "/", HOST, "", ""});
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.contentType, "text/html; charset=UTF-8");
    EXPECT_NE(list.body.find("<li><a href=\"a%26b/\">a&amp;b</a></li>\n<li><a href=\"shop/\">shop</a></li>\n</ul>"),
              std::string::npos)
        << list.body;
    EXPECT_EQ(list.body.find("notes"), std::string::npos);
    EXPECT_EQ(content(server.respond({"GET", "/shop/", HOST, "", ""})), "<p>shop</p>");
}

// No client holds the pool: a connection gets its share of controls, and a
// full pool makes room by ending the control idle longest, once it has been
// idle a while.  A page that still finds none is told to come back later.
TEST_F(PackageServerTest, AFullPoolEndsItsIdlestControlAndABusyOneSaysSo)
{
    ServerLimits limits;
    limits.pool = {3, 10000, 500, 2};
    const auto server = serve(limits);
    const auto create = [&](std::uint64_t connection) {
        return server->respond({"POST", "/orvane/create", HOST, "", "", "", connection});
    };
    const std::string idle = create(1).body;
    const std::string used = create(1).body;
    const HostResponse third = create(1);
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.body, utf8(u8"ただいま混み合っています。しばらくしてからページを読み込み直してください。"));
    const std::string other = create(2).body;
    EXPECT_EQ(create(3).status, 503);
    m_clock.advance(400);
    EXPECT_EQ(call(*server, used, "IgetErrorMessage").status, 200);
    EXPECT_EQ(call(*server, other, "IgetErrorMessage").status, 200);
    m_clock.advance(200);
    EXPECT_EQ(create(3).status, 200);
    EXPECT_EQ(call(*server, idle, "IgetErrorMessage").status, 404);
    EXPECT_EQ(call(*server, used, "IgetErrorMessage").status, 200);
    EXPECT_EQ(create(4).status, 503);
}

// Controls started in one millisecond keep conversations of their own: the
// second page's "はい" is no answer to the offer the first page's reply
// made, and the first page going does not end the second's conversation.
TEST_F(PackageServerTest, PagesStartedInOneMillisecondKeepTheirOwnConversations)
{
    const auto server = serve();
    const std::string url = "http://" + HOST + "/sample.pdata";
    const std::string first = call(*server, "", "create").body;
    const std::string second = call(*server, "", "create").body;
    ASSERT_EQ(call(*server, first, "Iinitialize", url).body, "1");
    ASSERT_EQ(call(*server, second, "Iinitialize", url).body, "1");
    EXPECT_EQ(m_clock.elapsedMillis(), 0);
    const auto ask = [&](const std::string& handle, const char8_t* question) {
        call(*server, handle, "IsetUserQuestion", utf8(question));
        return call(*server, handle, "IgetReplyInfo").body;
    };
    EXPECT_EQ(ask(first, u8"営業時間を教えて"), test::sampleReplies(u8"営業時間表").at(0));
    const std::string weekend = test::sampleReplies(u8"土日営業表").at(0);
    EXPECT_NE(ask(second, u8"はい"), weekend);
    EXPECT_EQ(call(*server, first, "release").status, 200);
    EXPECT_EQ(ask(second, u8"営業時間を教えて"), test::sampleReplies(u8"営業時間表").at(0));
    EXPECT_EQ(ask(second, u8"はい"), weekend);
}

// A question that is no text of Shift_JIS characters (bytes that are not
// UTF-8, or a character the engine's code lacks) is answered as a blank one,
// at once and empty: never with the previous question's reply, nor as the
// question that is left when the bad bytes are dropped.
TEST_F(PackageServerTest, AQuestionThatCannotBeConvertedGetsAnEmptyReplyOfItsOwn)
{
    const auto server = serve();
    const std::string handle = call(*server, "", "create").body;
    ASSERT_EQ(call(*server, handle, "Iinitialize", "http://" + HOST + "/sample.pdata").body, "1");
    call(*server, handle, "IsetUserQuestion", utf8(u8"営業時間を教えて"));
    ASSERT_EQ(call(*server, handle, "IgetReplyInfo").body, test::sampleReplies(u8"営業時間表").at(0));
    // Cut down to what converts, the last two would be asked and answered.
    for (const std::string& question : {std::string("\xFF\xFE"), utf8(u8"営業時間を教えて") + "\xFF",
                                        utf8(u8"営業時間を教えて😀")}) {
        EXPECT_EQ(call(*server, handle, "IsetUserQuestion", question).status, 200);
        EXPECT_EQ(call(*server, handle, "IgetReplyInfo").body, "");
        EXPECT_EQ(m_clock.elapsedMillis(), 0);  // answered without waiting
    }
}

// A file goes out from its descriptor, never read into memory whole; with
// the root "/" as the folder, a file is served as from any other folder.
TEST_F(PackageServerTest, AFileIsSentFromItsDescriptorAndTheRootFolderServesFilesToo)
{
    const std::string big(3 << 20, 'x');
    m_package.write("big.bin", big);
    const auto server = serve();
    for (const char* method : {"GET", "HEAD"}) {
        const HostResponse answer = server->respond({method, "/big.bin", HOST, "", ""});
        EXPECT_EQ(answer.status, 200);
        ASSERT_NE(answer.file, nullptr);
        EXPECT_EQ(answer.body, "");
        EXPECT_EQ(answer.bodySize(), big.size());
        EXPECT_EQ(content(answer), big);
    }
    const StaticFolder root("/");
    const std::string index = std::filesystem::canonical(m_package.path("index.html")).string();
    const StaticFolder::Lookup found = root.find(index);
    EXPECT_EQ(found.outcome, StaticFolder::Outcome::Found);
    EXPECT_EQ(found.file, index);
    EXPECT_EQ(root.find(std::filesystem::canonical(m_package.path()).string() + "/.hidden.html").outcome,
              StaticFolder::Outcome::NotFound);
}

// Each conversation, and each client address, may have only so many
// requests waiting for the engine; more are told 429 at once, and others'
// requests are still taken.  The first answer's delivery holds the engine
// thread until the others are in.
TEST_F(PackageServerTest, WhatAConversationOrAClientHasWaitingIsBounded)
{
    ServerLimits limits;
    limits.maxWaitingPerConversation = 2;
    limits.maxWaitingPerAddress = 3;
    const auto server = serve(limits);
    const std::string first = call(*server, "", "create").body;
    const std::string second = call(*server, "", "create").body;
    const std::string third = call(*server, "", "create").body;
    std::promise<void> holding;
    std::promise<void> release;
    server->respond({"POST", "/orvane/IgetErrorMessage", HOST, first, "", "", 0, "10.0.0.9"},
                    [&, go = release.get_future().share()](HostResponse) {
                        holding.set_value();
                        go.wait();
                    });
    holding.get_future().wait();
    std::vector<std::future<int>> statuses;
    std::vector<std::shared_ptr<std::promise<int>>> promises;
    const auto ask = [&](const std::string& handle, const std::string& address) {
        auto promise = std::make_shared<std::promise<int>>();
        statuses.push_back(promise->get_future());
        server->respond({"POST", "/orvane/IgetErrorMessage", HOST, handle, "", "", 0, address},
                        [promise](HostResponse answer) { promise->set_value(answer.status); });
    };
    ask(first, "10.0.0.1");
    ask(first, "10.0.0.1");
    ask(first, "10.0.0.1");   // the conversation's third
    ask(second, "10.0.0.1");
    ask(third, "10.0.0.1");   // the address's fourth
    ask(third, "10.0.0.2");
    EXPECT_EQ(statuses[2].get(), 429);
    EXPECT_EQ(statuses[4].get(), 429);
    release.set_value();
    for (std::size_t i : {0u, 1u, 3u, 5u}) {
        EXPECT_EQ(statuses[i].get(), 200) << i;
    }
    EXPECT_EQ(call(*server, first, "IgetErrorMessage").status, 200);
}

// No client address holds the pool: a full pool makes room from the
// address holding most controls, even when another's control has been idle
// longer, and an address at its share makes room from its own.
TEST_F(PackageServerTest, AFullPoolOrAnAddressAtItsShareMakesRoomFromTheAddressHoldingMost)
{
    ServerLimits limits;
    limits.pool = {4, 10000, 500, 8, 3};
    const auto server = serve(limits);
    const auto create = [&](const std::string& address) {
        return server->respond({"POST", "/orvane/create", HOST, "", "", "", 0, address});
    };
    const std::string few = create("10.0.0.2").body;
    m_clock.advance(100);
    std::vector<std::string> many;
    for (int i = 0; i < 3; ++i) {
        many.push_back(create("10.0.0.1").body);
    }
    // At its share, the address's new control takes the place of its own.
    const HostResponse replacing = create("10.0.0.1");
    EXPECT_EQ(replacing.status, 200);
    many.push_back(replacing.body);
    EXPECT_EQ(create("10.0.0.3").status, 503);
    m_clock.advance(500);
    EXPECT_EQ(create("10.0.0.3").status, 200);
    EXPECT_EQ(call(*server, few, "IgetErrorMessage").status, 200);
    const auto gone = [&] {
        return std::count_if(many.begin(), many.end(),
                             [&](const std::string& h) { return call(*server, h, "IgetErrorMessage").status == 404; });
    };
    EXPECT_EQ(gone(), 2);

    // With room in the pool, an address at its share makes room from its
    // own controls: the idlest goes, however recently used.
    limits.pool = {10, 10000, 500, 8, 2};
    const auto roomy = serve(limits);
    const auto createIn = [&](const std::string& address) {
        return roomy->respond({"POST", "/orvane/create", HOST, "", "", "", 0, address});
    };
    const std::string stale = createIn("10.0.0.1").body;
    m_clock.advance(10);
    const std::string fresh = createIn("10.0.0.1").body;
    EXPECT_EQ(createIn("10.0.0.2").status, 200);
    EXPECT_EQ(createIn("10.0.0.1").status, 200);
    EXPECT_EQ(call(*roomy, stale, "IgetErrorMessage").status, 404);
    EXPECT_EQ(call(*roomy, fresh, "IgetErrorMessage").status, 200);
    EXPECT_EQ(roomy->controlCount(), 3u);
}

// Memory that runs out while a control answers fails that request alone
// (503), and the host answers the next.
TEST_F(PackageServerTest, MemoryRunningOutFailsOneRequestNotTheHost)
{
    const OrvaneClassObject* real = nullptr;
    DllGetClassObject(ORVANE_CLSID, &real);
    OrvaneClassObject failing = *real;
    failing.IsetUserQuestion = [](OrvaneCtrl*, const char*) { throw std::bad_alloc(); };
    PackageServer server(m_package.path(), failing);
    server.setPort(PORT);
    const std::string handle = call(server, "", "create").body;
    EXPECT_EQ(call(server, handle, "IsetUserQuestion", "a").status, 503);
    EXPECT_EQ(call(server, handle, "IgetErrorMessage").status, 200);
    EXPECT_EQ(call(server, handle, "release").status, 200);
}

}  // namespace
}  // namespace quibo::orvane
