// The native library's online family against a real server on 127.0.0.1: what it posts, the held
// record while the answer is on its way, the final record handed once, and the answers it refuses
// or cuts before anyone reads them.

#include "platform/net/loopback_http.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/net_test_util.h"
#include "platform/core/files.h"
#include "platform/net/online.h"
#include "platform/net/http.h"
#include "platform/value/json.h"
#include "support/spawn.h"

using namespace platform::net;
using platform::Value;
using namespace std::chrono_literals;

namespace {

class OnlineLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
        setenv("no_proxy", "*", 1);
    }
    void SetUp() override {
        server.Post("/world", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m);
                lastBody = req.body;
                lastAuth = req.get_header_value("Authorization");
            }
            std::string body;
            {
                std::lock_guard<std::mutex> lock(m);
                body = answer;
            }
            if (body == "<silent>") {
                // real time: the server is slow on purpose
                for (int i = 0; i < 200 && !stopping; ++i) std::this_thread::sleep_for(10ms);
                body = R"({"resultcode":0})";
            }
            res.set_content(body, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        ASSERT_TRUE(nettest::stepUntil([] {}, [this] { return server.is_running(); }));
    }
    void TearDown() override {
        stopping = true;
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::unique_ptr<OnlineLibrary> open(double timeout = 30) {
        OnlineSettings s;
        s.address = "http://127.0.0.1:" + std::to_string(port) + "/world";
        s.headers.emplace_back("Authorization", "Bearer t0ken");
        s.timeoutSeconds = timeout;
        s.maxBodyBytes = 4096;
        s.maxTextBytes = 16;
        s.maxListEntries = 3;
        return OnlineLibrary::open(s, &http);
    }
    void setAnswer(const std::string& a) {
        std::lock_guard<std::mutex> lock(m);
        answer = a;
    }
    // Polls until the held record is final, then reads it.
    Value finalOf(OnlineLibrary& lib) {
        EXPECT_TRUE(nettest::stepUntil([&] { http.poll(); }, [&] { return lib.resultAvailable(); }));
        return lib.lastResult();
    }

    Http http;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex m;
    std::string answer = R"({"resultcode":0})", lastBody, lastAuth;
};

TEST(OnlineAddress, OnlyHttpsOrTheLoopbackLoads) {
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {{"", false},
                 {"https://world.example/api", true},
                 {"http://world.example/api", false},
                 {"http://127.0.0.1:8080/api", true},
                 {"http://127.0.0.1/api", true},
                 {"http://127.0.0.10/api", false},
                 {"http://127.0.0.1.evil.example/", false},
                 {"ftp://127.0.0.1/", false},
                 {"https://", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(onlineAddressAllowed(c.address), c.allowed);
        OnlineSettings s;
        s.address = c.address;
        EXPECT_EQ(OnlineLibrary::open(s) != nullptr, c.allowed);
    }
}

TEST_F(OnlineLibraryTest, ARequestIsPostedHeldInProgressAndItsAnswerHandedOnce) {
    auto lib = open();
    ASSERT_TRUE(lib);
    EXPECT_TRUE(lib->lastResult().isNil()) << "nothing held before a request";
    lib->setClientField("CV", 5);
    setAnswer(R"({"resultcode":0,"resultdata":{"H":12,"CV":5}})");
    lib->send("share", platform::tbl({{"UN", "pip"}}));
    // Until the answer: the request's own in-progress record, read as often as asked.
    for (int i = 0; i < 2; ++i) {
        Value r = lib->lastResult();
        EXPECT_EQ(r["name"].str(), "nestaraEvent");
        EXPECT_EQ(r["request"].str(), "share");
        EXPECT_EQ(r["resultcode"].toNumber(), kOnlineInProgress);
    }
    Value r = finalOf(*lib);
    EXPECT_EQ(r["request"].str(), "share");
    EXPECT_EQ(r["resultcode"].toNumber(), 0);
    EXPECT_EQ(r["resultdata"]["H"].toNumber(), 12);
    EXPECT_TRUE(lib->lastResult().isNil()) << "the final record once";
    // The wire form: one JSON record with the request, the client's fields and the request's own.
    Value posted = platform::jsonDecode(lastBody);
    EXPECT_EQ(posted["request"].str(), "share");
    EXPECT_EQ(posted["client"]["CV"].toNumber(), 5);
    EXPECT_EQ(posted["fields"]["UN"].str(), "pip");
    EXPECT_EQ(lastAuth, "Bearer t0ken");
}

TEST_F(OnlineLibraryTest, AnswersThatAreNoRecordOrHaveNoWholeCodeAreRefusedAsUnreachable) {
    struct Case {
        const char* what;
        std::string body;
        int code;
    } cases[] = {
        {"not JSON", "<html>maintenance</html>", kOnlineUnreachable},
        {"a list", "[1,2]", kOnlineUnreachable},
        {"no code", R"({"resultdata":{}})", kOnlineUnreachable},
        {"code a fraction", R"({"resultcode":0.5})", kOnlineUnreachable},
        {"code a text", R"({"resultcode":"0"})", kOnlineUnreachable},
        {"result data a text", R"({"resultcode":0,"resultdata":"x"})", kOnlineUnreachable},
        {"too long", R"({"resultcode":0,"resultdata":{"x":")" + std::string(5000, 'a') + R"("}})", kOnlineUnreachable},
        {"the world's own failure", R"({"resultcode":-202})", -202},
        {"a positive failure", R"({"resultcode":607})", 607},
    };
    auto lib = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAnswer(c.body);
        lib->send("visit", platform::tbl({{"UN", "kai"}}));
        Value r = finalOf(*lib);
        EXPECT_EQ(r["resultcode"].toNumber(), c.code);
        EXPECT_EQ(r["request"].str(), "visit");
        if (c.code == kOnlineUnreachable) {
            EXPECT_TRUE(r["resultdata"].isNil());
        }
    }
}

TEST_F(OnlineLibraryTest, LongTextsAndListsAreCut) {
    auto lib = open();
    setAnswer(R"({"resultcode":0,"resultdata":{"UN":"abcdefghijklmnopqrstuvwxyz","FEED":[1,2,3,4,5]}})");
    lib->send("getfeed", Value());
    Value r = finalOf(*lib);
    EXPECT_EQ(r["resultdata"]["UN"].str(), "abcdefghijklmnop");
    EXPECT_EQ(r["resultdata"]["FEED"].length(), 3u);
}

TEST_F(OnlineLibraryTest, ARefusedOrTimedOutRequestIsUnreachable) {
    // Timed out: the server holds its answer past the library's limit.
    setAnswer("<silent>");
    auto slow = open(0.2);
    slow->send("toplists", Value());
    EXPECT_EQ(finalOf(*slow)["resultcode"].toNumber(), kOnlineUnreachable);
    // Refused: nobody listens any more.
    stopping = true;
    server.stop();
    if (thread.joinable()) thread.join();
    auto lib = open();
    lib->send("toplists", Value());
    EXPECT_EQ(finalOf(*lib)["resultcode"].toNumber(), kOnlineUnreachable);
}

TEST_F(OnlineLibraryTest, APostWithoutAnswerLeavesTheRequestUnderWayAlone) {
    setAnswer(R"({"resultcode":0,"resultdata":{"NT":"x"}})");
    auto lib = open();
    lib->send("getnews", Value());
    lib->post("emailparentvalidation", platform::tbl({{"email", "e"}}));
    Value r = finalOf(*lib);
    EXPECT_EQ(r["request"].str(), "getnews");
    EXPECT_EQ(r["resultdata"]["NT"].str(), "x");
}

TEST_F(OnlineLibraryTest, ANewRequestReplacesTheOneUnderWay) {
    setAnswer("<silent>");
    auto lib = open();
    lib->send("toplists", Value());
    setAnswer(R"({"resultcode":0})");
    lib->send("getnews", Value());
    Value r = finalOf(*lib);
    EXPECT_EQ(r["request"].str(), "getnews");
    EXPECT_EQ(r["resultcode"].toNumber(), 0);
}

}  // namespace

// A library still held when the process ends, with its request under way: the process-wide HTTP
// client goes first at exit, and the library's end must not cancel through it (the exerciser met
// "member call on null pointer" in ~OnlineLibrary at the close of a signed-up player's game).
// The library lives in a static made before the client, so it is destroyed after it; a child
// process of this test binary plays it to its exit.
namespace {
struct HeldAtExit {
    std::unique_ptr<OnlineLibrary> library;
} gHeldAtExit;
}  // namespace

TEST(OnlineLibraryAtExit, ALibraryHeldPastTheClientEndsQuietly) {
    if (const char* port = std::getenv("HW_ONLINE_AT_EXIT_PORT")) {
        OnlineSettings s;
        s.address = std::string("http://127.0.0.1:") + port + "/";
        gHeldAtExit.library = OnlineLibrary::open(s);
        ASSERT_NE(gHeldAtExit.library, nullptr);
        gHeldAtExit.library->send("news", Value());
        http().poll();
        std::exit(0);
    }
    // A server that takes the connection and never answers: the request stays under way.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(server, 4), 0);
    socklen_t len = sizeof a;
    getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    char errPath[] = "/tmp/hw-online-exit-XXXXXX";
    const int errFd = mkstemp(errPath);
    ASSERT_GE(errFd, 0);
    testsupport::Spawn child{"/proc/self/exe", {"--gtest_filter=OnlineLibraryAtExit.*"}};
    child.set = {"HW_ONLINE_AT_EXIT_PORT=" + std::to_string(ntohs(a.sin_port)), "UBSAN_OPTIONS=print_stacktrace=1"};
    child.dup(errFd, 2);
    const pid_t pid = child.start();
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    close(server);
    std::string err;
    platform::readFile(errPath, err);
    close(errFd);
    unlink(errPath);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}
