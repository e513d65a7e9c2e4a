// HTTP requests against a real server on 127.0.0.1, polled as the frame loop polls them.

#include "platform/net/loopback_http.h"
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/net_test_util.h"

using namespace platform::net;
using namespace std::chrono_literals;

namespace {

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
struct DeadPort {
    int fd = -1;
    int port = 0;
    // Binds with port 0, so the kernel picks a free port, and getsockname then reads back which
    // one. If the bind fails, port stays 0, which the test using this type checks before going on.
    DeadPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            socklen_t len = sizeof a;
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
            port = ntohs(a.sin_port);
        }
    }
    // Closing the descriptor gives the port back, so the object has to outlive the request aimed
    // at it; otherwise another process could start listening there.
    ~DeadPort() { ::close(fd); }
};

// Five pieces of 300 bytes make a body of 1500 bytes.
constexpr int kPieces = 5;
const std::string kPiece(300, 'p');

class HttpTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first server or client exists. The environment is shared by
    // the whole process, so the change also holds for later suites.
    static void SetUpTestSuite() {
        // Loopback traffic must never go to a proxy.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        setenv("no_proxy", "*", 1);
    }

    // Adds the routes before the listening thread starts, because the server reads its route table
    // from its own threads without a lock.
    void SetUp() override {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Test", "yes");
            res.set_content("hello world", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        // Holds the answer for about 600 ms (60 waits of 10 ms), well past the 0.2 s timeout of
        // the failure test. Setting `stopping` ends the wait early so that teardown doesn't sit
        // through it.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++slowEntered;
            // real time: the server is slow on purpose
            for (int i = 0; i < 60 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
            // Counted inside the handler, before the library writes the response out. A test that
            // sees this count must keep polling a little to catch an answer still on its way.
            ++slowDone;
        });
        server.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 's'), "application/octet-stream");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Sends one piece, then waits until the client has seen it before sending the next.
        server.Get("/pieces", [this](const httplib::Request&, httplib::Response& res) {
            // The provider runs after this handler has returned, so the counter is shared by
            // ownership; a reference to a local would dangle.
            auto sent = std::make_shared<int>(0);
            res.set_chunked_content_provider("text/plain", [this, sent](size_t, httplib::DataSink& sink) {
                // Checked before the wait: once all pieces are out, the body ends without waiting
                // for the client to confirm the last one.
                if (*sent == kPieces) {
                    sink.done();
                    return true;
                }
                // real time: the server holds each piece until the client saw the last
                while (released < *sent && !stopping) std::this_thread::sleep_for(1ms);
                // Returning false aborts the response, so a handler still waiting at teardown lets
                // its server thread finish.
                if (stopping) return false;
                sink.write(kPiece.data(), kPiece.size());
                // With sent 0 and released 0 the first piece goes out at once. Then sent is 1, and
                // the second waits until the client's callback has raised released to 1.
                ++*sent;
                return true;
            });
        });
        // Captures nothing, so one handler serves both POST and PUT. What the server received
        // comes back as response headers and body, which lets the tests check it without sharing
        // state across threads.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Echo-Method", req.method);
            res.set_header("X-Echo-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Echo-Token", req.get_header_value("X-Token"));
            res.set_content(req.body, "application/octet-stream");
        };
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        // The group captures the digits: /items/7 gives "deleted 7", and a request body "why" on
        // /items/8 gives "deleted 8 why".
        server.Delete(R"(/items/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Echo-Method", req.method);
            res.set_content("deleted " + std::string(req.matches[1]) + (req.body.empty() ? "" : " " + req.body),
                            "text/plain");
        });

        // Binding happens on the test's thread, so the port is known before any URL is built; only
        // the blocking accept loop moves to the other thread.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        ASSERT_TRUE(nettest::stepUntil([] {}, [this] { return server.is_running(); }));
    }

    // The order matters: `stopping` first frees handlers from their waits, then the client goes,
    // then the server stops and its thread is joined. The join must come before the fixture is
    // destroyed, since the thread and the routes use its members. The joinable() check covers a
    // SetUp that failed before starting the thread.
    void TearDown() override {
        stopping = true;
        client.reset();  // closes kept-alive connections, so the server stops without waiting on them
        server.stop();
        if (thread.joinable()) thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Polls until the request has delivered its Ended event (or nothing is pending any more).
    bool finish(RequestId id) {
        // A cancelled request also stops being pending, so this returns true for it without an
        // Ended event. False means the time guard ran out.
        return nettest::stepUntil([this] { http.poll(); }, [this, id] { return !http.isPending(id); });
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // The test's thread and the server's threads both touch these flags and counters, hence the
    // atomics.
    std::atomic<bool> stopping{false};
    std::atomic<int> slowEntered{0}, slowDone{0};
    // How many pieces the client has confirmed; the /pieces route compares it with the number it
    // has sent.
    std::atomic<int> released{0};
    std::unique_ptr<Http> client = std::make_unique<Http>();
    // Bound to the object `client` owns, so it must be declared after `client` and must not be
    // used once TearDown has reset it.
    Http& http = *client;
};

struct Recorder {
    std::vector<HttpEvent> events;
    // The callback holds a pointer to this recorder, which therefore has to stay in place for as
    // long as events can arrive. Each event is copied, so it can be examined after the callback
    // returns.
    HttpCallback callback() {
        return [this](HttpEvent& e) { events.push_back(e); };
    }
    size_t count(HttpPhase p) const {
        size_t n = 0;
        for (const auto& e : events) n += e.phase == p;
        return n;
    }
    // Needs at least one recorded event; callers check the count first.
    const HttpEvent& last() const { return events.back(); }
};

TEST_F(HttpTest, GetDeliversStatusHeadersAndBodyOnce) {
    Recorder rec;
    RequestId id = http.get(url("/hello"), rec.callback());
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(http.isPending(id));
    ASSERT_TRUE(finish(id));
    // Further polls would bring out a second delivery of the same end.
    for (int i = 0; i < 5; ++i) http.poll();
    ASSERT_EQ(rec.events.size(), 1u);  // no progress asked for: only the end
    const HttpEvent& e = rec.last();
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.phase, HttpPhase::Ended);
    EXPECT_FALSE(e.isError);
    EXPECT_EQ(e.status, 200);
    EXPECT_EQ(e.body, "hello world");
    // The server sent "X-Test"; finding it as "x-TEST" shows that header lookup ignores case.
    ASSERT_NE(e.header("x-TEST"), nullptr);
    EXPECT_EQ(*e.header("x-TEST"), "yes");
    ASSERT_NE(e.header("Content-Type"), nullptr);
    EXPECT_EQ(*e.header("Content-Type"), "text/plain");
    EXPECT_EQ(e.header("X-Absent"), nullptr);
}

// Outcomes that end without a usable answer, and the one that is an answer though not a 200.
TEST_F(HttpTest, FailuresAndStatusCodes) {
    DeadPort dead;
    ASSERT_GT(dead.port, 0);
    struct Case {
        const char* name;
        std::string url;
        double timeout;
        bool isError;
        HttpError error;
        const char* errorText;
        // -1 means the status isn't checked for that case. The refused connection expects exactly
        // 0, as no response ever arrived.
        int status;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"404 is an answer", url("/missing"), 30, false, HttpError::None, "", 404, "nope"},
        {"timeout", url("/slow"), 0.2, true, HttpError::Timeout, "timeout", -1, ""},
        {"refused", "http://127.0.0.1:" + std::to_string(dead.port) + "/", 30, true, HttpError::Refused,
         "connection refused", 0, ""},
        {"redirect to a file", url("/to-file"), 30, true, HttpError::BadUrl, "bad url", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        HttpRequest req;
        req.url = c.url;
        req.timeoutSeconds = c.timeout;
        RequestId id = http.request(req, rec.callback());
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(finish(id));
        ASSERT_EQ(rec.events.size(), 1u);
        const HttpEvent& e = rec.last();
        EXPECT_EQ(e.isError, c.isError);
        EXPECT_EQ(e.error, c.error);
        EXPECT_EQ(e.errorText, c.errorText);
        if (c.status >= 0) {
            EXPECT_EQ(e.status, c.status);
        }
        EXPECT_EQ(e.body, c.body);
        // Only the presence of a detail is required, so its wording may change freely.
        if (c.isError) {
            EXPECT_FALSE(e.errorDetail.empty());
        }
    }
}

TEST_F(HttpTest, MethodsSendBodyAndHeaders) {
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after "a".
    std::string binary("a\0b\xff", 4);
    binary += std::string(5000, 'x');  // large enough that a 100-continue round trip would show
    struct Case {
        HttpMethod method;
        const char* path;
        std::string body;
        const char* method_seen;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {HttpMethod::Post, "/echo", binary, "POST", binary},
        {HttpMethod::Post, "/echo", "", "POST", ""},
        {HttpMethod::Put, "/echo", "put body", "PUT", "put body"},
        {HttpMethod::Delete, "/items/7", "", "DELETE", "deleted 7"},
        {HttpMethod::Delete, "/items/8", "why", "DELETE", "deleted 8 why"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(methodName(c.method)) + " " + c.path);
        Recorder rec;
        HttpRequest req;
        req.method = c.method;
        req.url = url(c.path);
        req.body = c.body;
        // The third name contains a line break. The request must still end with status 200, and
        // the two ordinary headers must arrive intact.
        req.headers = {{"Content-Type", "application/x-test"}, {"X-Token", "t1"}, {"Bad\r\nInjected", "x"}};
        RequestId id = http.request(req, rec.callback());
        ASSERT_TRUE(finish(id));
        ASSERT_EQ(rec.events.size(), 1u);
        const HttpEvent& e = rec.last();
        ASSERT_FALSE(e.isError) << e.errorDetail;
        EXPECT_EQ(e.status, 200);
        EXPECT_EQ(e.body, c.answer);
        ASSERT_NE(e.header("X-Echo-Method"), nullptr);
        EXPECT_EQ(*e.header("X-Echo-Method"), c.method_seen);
        // The delete route doesn't send these two headers back, so reading them there would
        // dereference null.
        if (std::string(c.path) == "/echo") {
            EXPECT_EQ(*e.header("X-Echo-Type"), "application/x-test");
            EXPECT_EQ(*e.header("X-Echo-Token"), "t1");
        }
    }
}

TEST_F(HttpTest, BodyInPiecesReportsProgressBeforeTheEnd) {
    Recorder rec;
    HttpRequest req;
    req.url = url("/pieces");
    req.progress = true;
    RequestId id = http.request(req, [&](HttpEvent& e) {
        rec.events.push_back(e);
        // Whole pieces only: 600 bytes give 2 and release the third piece, while 450 bytes still
        // count as 1.
        if (e.phase == HttpPhase::Progress) released = static_cast<int>(e.bytesTransferred / kPiece.size());
    });
    ASSERT_TRUE(finish(id));
    // The server holds each piece until the one before was reported, so pieces can't merge into
    // fewer events. A split piece may add some.
    ASSERT_GE(rec.count(HttpPhase::Progress), size_t(kPieces));
    ASSERT_EQ(rec.count(HttpPhase::Ended), 1u);
    EXPECT_EQ(rec.last().phase, HttpPhase::Ended);
    uint64_t before = 0;
    // Leaves out the last event, which is the end; all before it must be progress with a strictly
    // growing byte count.
    for (size_t i = 0; i + 1 < rec.events.size(); ++i) {
        const HttpEvent& p = rec.events[i];
        EXPECT_EQ(p.phase, HttpPhase::Progress);
        EXPECT_GT(p.bytesTransferred, before);
        EXPECT_EQ(p.bytesEstimated, -1);  // chunked: no size announced
        before = p.bytesTransferred;
    }
    EXPECT_EQ(before, kPieces * kPiece.size());
    std::string whole;
    for (int i = 0; i < kPieces; ++i) whole += kPiece;
    EXPECT_EQ(rec.last().body, whole);
    EXPECT_EQ(rec.last().status, 200);
}

TEST_F(HttpTest, ProgressCarriesAnnouncedSize) {
    Recorder rec;
    HttpRequest req;
    req.url = url("/sized");
    req.progress = true;
    RequestId id = http.request(req, rec.callback());
    ASSERT_TRUE(finish(id));
    ASSERT_GE(rec.count(HttpPhase::Progress), 1u);
    // The end comes last, so the last progress is the one before it. The check above guarantees at
    // least two events here.
    const HttpEvent& lastProgress = rec.events[rec.events.size() - 2];
    EXPECT_EQ(lastProgress.bytesTransferred, 200000u);
    EXPECT_EQ(lastProgress.bytesEstimated, 200000);
    EXPECT_EQ(rec.last().body.size(), 200000u);
}

TEST_F(HttpTest, ResponseLargerThanTheLimitIsAnError) {
    Recorder rec;
    HttpRequest req;
    req.url = url("/sized");
    req.maxResponseBytes = 1000;
    ASSERT_TRUE(finish(http.request(req, rec.callback())));
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_TRUE(rec.last().isError);
    EXPECT_EQ(rec.last().error, HttpError::TooLarge);
    // An oversized body is dropped whole, not handed over as its first 1000 bytes.
    EXPECT_TRUE(rec.last().body.empty());
}

TEST_F(HttpTest, CancelledRequestsDeliverNothing) {
    Recorder rec;
    RequestId one = http.get(url("/slow"), rec.callback());
    RequestId two = http.get(url("/slow"), rec.callback());
    RequestId three = http.get(url("/slow"), rec.callback());
    // Waits until all three handlers are running, so the cancels hit requests the server is
    // already serving.
    ASSERT_TRUE(nettest::stepUntil([this] { http.poll(); }, [this] { return slowEntered == 3; }));

    EXPECT_TRUE(http.cancel(two));
    EXPECT_FALSE(http.cancel(two));
    EXPECT_FALSE(http.isPending(two));
    // Counts only what was still pending, so the request cancelled earlier isn't included.
    EXPECT_EQ(http.cancelAll(), 2u);  // one and three
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_FALSE(http.cancel(one));
    EXPECT_FALSE(http.cancel(three));

    // The server answers all three; none of it reaches the callbacks.
    ASSERT_TRUE(nettest::stepUntil([this] { http.poll(); }, [this] { return slowDone == 3; }));
    for (int i = 0; i < 20; ++i) {
        http.poll();
        std::this_thread::sleep_for(1ms);  // real time: a grace for stray events, weaker when slow, never false
    }
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(HttpTest, CallbackCanCancelItsOwnRequestMidBody) {
    Recorder rec;
    HttpRequest req;
    req.url = url("/pieces");
    req.progress = true;
    // Declared before the call because the callback reads it by reference. The cancel inside
    // succeeds only if the callback runs after request() has returned and stored the id.
    RequestId id = 0;
    id = http.request(req, [&](HttpEvent& e) {
        rec.events.push_back(e);
        EXPECT_TRUE(http.cancel(id));
        released = kPieces;  // let the server finish its body anyway
    });
    ASSERT_TRUE(finish(id));
    for (int i = 0; i < 30; ++i) {
        http.poll();
        std::this_thread::sleep_for(1ms);  // real time: a grace for stray events, weaker when slow, never false
    }
    // The progress event that triggered the cancel is the only one: neither later pieces nor an
    // end may follow.
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].phase, HttpPhase::Progress);
}

TEST_F(HttpTest, CallbacksMayStartRequestsAndDestructionDropsThemSilently) {
    Recorder rec;
    // A client of its own, so it can be destroyed mid-test while the fixture's stays usable. The
    // recorder is declared first and so outlives it.
    auto local = std::make_unique<Http>();
    RequestId second = 0;
    local->get(url("/hello"), [&](HttpEvent& e) {
        rec.events.push_back(e);
        // Starts a request from inside a callback, while poll() is still delivering the first
        // one's end.
        second = local->get(url("/slow"), rec.callback());
    });
    ASSERT_TRUE(nettest::stepUntil([&] { local->poll(); }, [&] { return second != 0; }));
    ASSERT_TRUE(nettest::stepUntil([&] { local->poll(); }, [this] { return slowEntered == 1; }));
    // The one recorded event is the end of /hello; destroying the client must not report the
    // dropped request, not even as an error.
    local.reset();  // with the second request in flight
    EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(HttpTest, OnlyHttpUrlsAreAccepted) {
    Recorder rec;
    // An id of 0 means refused at once: nothing becomes pending and the callback never runs, even
    // on a later poll. The last entry has no scheme at all.
    for (const char* bad : {"", "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x"})
        EXPECT_EQ(http.get(bad, rec.callback()), 0u) << bad;
    EXPECT_EQ(http.pending(), 0u);
    http.poll();
    EXPECT_TRUE(rec.events.empty());
}

TEST(NetworkStatus, OverrideReplacesTheQuery) {
    setNetworkStatusOverride(NetworkStatus{false, false, ""});
    EXPECT_FALSE(networkStatus().reachable);
    setNetworkStatusOverride(NetworkStatus{true, true, "cell0"});
    EXPECT_TRUE(networkStatus().reachable);
    EXPECT_TRUE(networkStatus().mobile);
    // An empty optional removes the override. The real answer depends on the machine, so
    // reachability is only checked against whether `via` is filled.
    setNetworkStatusOverride(std::nullopt);
    NetworkStatus real = networkStatus();
    EXPECT_FALSE(real.mobile);
    EXPECT_EQ(real.reachable, !real.via.empty());
}

}  // namespace
