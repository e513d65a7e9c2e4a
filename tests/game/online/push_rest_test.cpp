// The push service's REST interface against a loopback server of the test's own: what a create
// and a cancel send (method, path, headers, body), what the replies decide, and what suspending
// leaves of the requests in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "game/addons/addonNotifications.h"
#include "game/dialogs/app_fixture.h"
#include "game/addons/push.h"
#include "platform/net/http.h"
#include "platform/net/loopback_http.h"
#include "platform/value/json.h"
#include "support/real_time.h"

namespace {

namespace pn = addons::notifications;
using platform::arr;
using platform::tbl;
using platform::Value;
using namespace std::chrono_literals;

// SetUp puts both into the push settings and the tests look for them in what arrives: the id in a
// create's body and a cancel's query, the key after "Basic " in the Authorization header.
constexpr const char* kAppId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kKey = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlq";

// One request, copied out of httplib's objects so that a test can still read it after the handler
// has returned.
struct Seen {
    std::string method, path, query, contentType, authorization;
    Value body;
};

// The handler runs beside the test's own thread, which polls the client meanwhile: `m` guards
// `seen` and the copy of `reply`, and the flags are atomic because the wait loop reads them
// without the lock.
struct PushServer : nettest::LoopbackHttp {
    std::mutex m;
    std::vector<Seen> seen;
    std::string reply = R"({"id":"b98881cc-1e94-4366-bbd9-db8f3429292b","recipients":1})";
    std::atomic<bool> hold{false}, stopping{false};
    std::atomic<int> answered{0};

    void start() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            // A header that was not sent reads as empty text, which is what the cancel's content
            // type check relies on. An empty body is not decoded and leaves a default Value.
            Seen s{req.method, req.path, "", req.get_header_value("Content-Type"), req.get_header_value("Authorization"),
                   req.body.empty() ? Value() : platform::jsonDecode(req.body)};
            if (req.has_param("app_id")) s.query = "app_id=" + req.get_param_value("app_id");
            std::string answer;
            {
                // The lock ends before the wait below, so count() still works while an answer is
                // held. The answer is copied here too, so a later change of `reply` does not touch
                // a request already seen.
                std::lock_guard<std::mutex> lock(m);
                seen.push_back(s);
                answer = reply;
            }
            while (hold && !stopping) std::this_thread::sleep_for(2ms);  // real time: the server holds its answer
            // A DELETE succeeds whatever `reply` says, so a case that sets an odd create reply
            // does not change the answer to a cancel.
            res.set_content(req.method == "DELETE" ? R"({"success":true})" : answer, "application/json");
            // Counted when the handler is done; httplib writes the answer out after that, so the
            // client may not have it yet.
            ++answered;
        };
        server.Post(R"(/api/v1/notifications)", handle);
        server.Delete(R"(/api/v1/notifications/(.*))", handle);
        server.set_keep_alive_max_count(1);
        LoopbackHttp::start();
    }
    void stop() {
        // Set first: a handler still in its hold loop would otherwise keep the server from
        // finishing its stop.
        stopping = true;
        LoopbackHttp::stop();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(m);
        return seen.size();
    }
};

struct PushRestTest : testdialogs::AppFixture {
    PushServer server;
    bool startsInCare() const override { return false; }
    void SetUp() override {
        AppFixture::SetUp();
        server.start();
        // Needs the running server, since the address carries its port.
        pn::setSettings({"http://127.0.0.1:" + std::to_string(server.port), kAppId, kKey, "123456789012"});
    }
    void TearDown() override {
        // The client lets go of its requests while the server still runs; then the server stops,
        // and the empty settings leave no address or key to the next test.
        pn::cancelNetworkRequests();
        server.stop();
        pn::setSettings({});
        AppFixture::TearDown();
    }
    // Real time for the transfer: polls until the server saw `n` requests and the client is idle.
    void settle(size_t n) {
        // Both halves are needed. The server records a request before it answers, so the count
        // alone could be reached with the reply still on its way; and an idle client alone would
        // not show that a follow-up request, such as the cancel of a late push, arrived.
        testsupport::waitFor([this, n] { return server.count() >= n && pn::inFlight() == 0; }, [] { platform::net::http().poll(); });
        // A fatal assert leaves just this helper, not the calling test, so the tests check the
        // size of `seen` again before they index it.
        ASSERT_GE(server.count(), n);
    }
};

// 1700000000 is 19675 whole days and 80000 seconds, which gives 22:13:20; 951782400 is exactly
// 11016 days and falls on a leap day, so a calendar slip would show in the date.
TEST_F(PushRestTest, SendAfterIsUtcInTheCLocale) {
    struct Case {
        double t;
        const char* text;
    } cases[] = {{0, "Thu Jan 01 1970 00:00:00 GMT-0000 (UTC)"},
                 {1700000000, "Tue Nov 14 2023 22:13:20 GMT-0000 (UTC)"},
                 {951782400, "Tue Feb 29 2000 00:00:00 GMT-0000 (UTC)"}};
    for (const auto& c : cases) EXPECT_EQ(pn::sendAfter(c.t), c.text);
}

TEST_F(PushRestTest, ACreateCarriesTheKeyInItsHeaderTheFiltersAndTheDeliveryTimeAndACancelItsId) {
    ASSERT_TRUE(app->push);
    // Read before the post, as the lower end for the delivery time checked below.
    const double before = platform::engine().clock.wallSeconds();
    app->push->PostNotification(tbl({{"text", arr({"NOTIF_MULTIPLAYER_TAKE", "me", "Pip"})},
                                     {"delay", 3600},
                                     {"tags", arr({tbl({{"key", "notifMulti"}, {"relation", "="}, {"value", 1}}),
                                                   tbl({{"key", "NRUN"}, {"relation", "="}, {"value", "pal"}})})},
                                     {"buttons", arr({tbl({{"id", "x"}, {"text", "Buy"}})})}}));
    settle(1);
    ASSERT_EQ(server.seen.size(), 1u);
    const Seen create = server.seen[0];
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.path, "/api/v1/notifications");
    EXPECT_EQ(create.contentType, "application/json");
    EXPECT_EQ(create.authorization, std::string("Basic ") + kKey);
    EXPECT_EQ(create.body["app_id"].str(), kAppId);
    EXPECT_EQ(create.body["contents"]["en"].str(), "me took Pip home for a visit!");
    ASSERT_EQ(create.body["tags"].length(), 2u);
    // Value lists count from 1, so [2] is the second of the two tags, while the vector `seen`
    // counts from 0.
    EXPECT_EQ(create.body["tags"][2]["key"].str(), "NRUN");
    EXPECT_EQ(create.body["tags"][2]["relation"].str(), "=");
    EXPECT_EQ(create.body["tags"][2]["value"].str(), "pal");
    EXPECT_TRUE(create.body["buttons"].isNil()) << "buttons are the phone's";
    EXPECT_TRUE(create.body["include_player_ids"].isNil());
    const std::string at = create.body["send_after"].str();
    // The post reads the clock a little later than `before`, and a second may turn in between:
    // with 100.9 before and 101.1 at the post, the times are 3700 and 3701. Either one passes.
    EXPECT_TRUE(at == pn::sendAfter(std::floor(before + 3600)) || at == pn::sendAfter(std::floor(before + 3601))) << at;

    bool cancelled = false;
    pn::cancel("b98881cc-1e94-4366-bbd9-db8f3429292b", [&](const Value& r) { cancelled = r["success"].truthy(); });
    // The create is still in the record, so the cancel is the second request.
    settle(2);
    ASSERT_EQ(server.seen.size(), 2u);
    const Seen del = server.seen[1];
    EXPECT_EQ(del.method, "DELETE");
    EXPECT_EQ(del.path, "/api/v1/notifications/b98881cc-1e94-4366-bbd9-db8f3429292b");
    EXPECT_EQ(del.query, std::string("app_id=") + kAppId);
    EXPECT_EQ(del.authorization, std::string("Basic ") + kKey);
    EXPECT_TRUE(del.contentType.empty());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(log.has(kKey)) << "the key is never written to the log";
}

TEST_F(PushRestTest, RepliesDecideAndALateOneIsCancelledAtOnce) {
    // Each row pairs one create reply with the answer of the "still current" check, and tells
    // which id is kept and how many requests the server sees in all.
    struct Case {
        const char* what;
        std::string reply;
        bool current;
        const char* made;     // the id kept, or "" for none
        size_t requests;      // the create, and a cancel of a late push
    } cases[] = {
        {"an id", R"({"id":"a1b2"})", true, "a1b2", 1},
        {"an empty id", R"({"id":""})", true, "", 1},
        {"errors", R"({"errors":["All included players are not subscribed"]})", true, "", 1},
        {"no JSON", "<html>", true, "", 1},
        {"a newer scheduling came meanwhile", R"({"id":"c3d4"})", false, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The request counts are per case, so each starts from an empty record.
        server.seen.clear();
        server.reply = c.reply;
        std::string made;
        // The second argument tells whether this scheduling is still the latest. When it says no,
        // the id from the reply goes into a DELETE instead of the last callback, so `made` stays
        // empty and two requests are seen. An empty `made` fits both a callback that did not run
        // and one given an empty id.
        pn::postGuarded(pn::createBody(tbl({{"contents", tbl({{"en", "hi"}})}})), [&] { return c.current; },
                        [&](const std::string& id) { made = id; });
        settle(c.requests);
        EXPECT_EQ(made, c.made);
        ASSERT_EQ(server.seen.size(), c.requests);
        if (c.requests == 2) {
            EXPECT_EQ(server.seen[1].path, "/api/v1/notifications/c3d4");
        }
    }
}

TEST_F(PushRestTest, SuspendingCancelsWhatIsInFlightAndWithoutSettingsNothingGoesOut) {
    // With the answer held, the request is known to have arrived and yet stays in flight, which is
    // the state that suspending has to deal with.
    server.hold = true;
    int replies = 0;
    // Success and failure share one counter, so a cancel reported through either callback would
    // fail the test.
    pn::post(pn::createBody(tbl()), [&](const Value&) { ++replies; }, [&](const Value&) { ++replies; });
    testsupport::waitFor([this] { return server.count() >= 1; }, [] { platform::net::http().poll(); });
    ASSERT_EQ(pn::inFlight(), 1u);
    app->push->CancelNetworkRequests();
    EXPECT_EQ(pn::inFlight(), 0u);
    server.hold = false;
    // The server answers the cancelled request; none of it reaches the callbacks.
    testsupport::waitFor([this] { return server.answered >= 1; }, [] { platform::net::http().poll(); });
    for (int i = 0; i < 50; ++i) {
        platform::net::http().poll();
        // real time: a grace for a stray answer; a slow machine makes the check weaker, never false
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(replies, 0);

    // Three settings that send nothing: none at all, a loopback address without a key, and an id
    // and key with a plain http address that is not loopback. For each, post returns 0 in place of
    // a request.
    for (const pn::Settings& s : {pn::Settings{}, pn::Settings{"http://127.0.0.1:1", kAppId, "", ""},
                                  pn::Settings{"http://push.example", kAppId, kKey, ""}}) {
        pn::setSettings(s);
        EXPECT_EQ(pn::post(pn::createBody(tbl()), nullptr, nullptr), 0u);
    }
    // Still the one create from the start of the test.
    EXPECT_EQ(server.count(), 1u);
}

}  // namespace
