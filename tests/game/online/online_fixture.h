#pragma once
// The online client against the game's own native library and a loopback server of the test's
// own: the server answers each request name with the body the test sets ("<held>" keeps the
// answer back until released or the test ends) and keeps what was posted.

#include "platform/net/loopback_http.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/online/addonNestara.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/net/http.h"
#include "platform/value/json.h"
#include "support/real_time.h"

namespace testonline {

namespace nr = data::nestara;
using platform::tbl;
using platform::Value;
using namespace std::chrono_literals;

struct WorldServer : nettest::LoopbackHttp {
    std::atomic<bool> stopping{false}, released{false};
    std::mutex m;
    std::map<std::string, std::string> answers;  // request name -> body
    std::vector<Value> posted;                   // the decoded bodies, in order
    // Answers "share" and keeps its house; answers "visit" with the kept house.
    bool keepShares = false;
    Value keptHouse;

    void start() {
        server.Post("/world", [this](const httplib::Request& req, httplib::Response& res) {
            Value body = platform::jsonDecode(req.body);
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m);
                posted.push_back(body);
                const std::string request = body["request"].toString("");
                if (keepShares && request == "share") keptHouse = body["fields"]["sharedData"]["user"];
                if (keepShares && request == "visit")
                    answer = platform::jsonEncode(tbl({{"resultcode", 0},
                                                       {"resultdata", tbl({{"CV", 5}, {"UN", body["fields"]["UN"]}, {"sharedData", keptHouse}})}}));
                else {
                    auto it = answers.find(request);
                    answer = it == answers.end() ? R"({"resultcode":0})" : it->second;
                }
            }
            if (answer == "<held>") {
                while (!released && !stopping) std::this_thread::sleep_for(2ms);  // real time: a held answer
                answer = R"({"resultcode":0})";
            }
            res.set_content(answer, "application/json");
        });
        // One request a connection: stopping never waits for an idle keep-alive.
        server.set_keep_alive_max_count(1);
        LoopbackHttp::start();
    }
    // Held answers go first, so the server's stop never waits for them.
    void stop() {
        stopping = true;
        LoopbackHttp::stop();
    }
    void answer(const std::string& request, const std::string& body) {
        std::lock_guard<std::mutex> lock(m);
        answers[request] = body;
    }
    size_t postedCount() {
        std::lock_guard<std::mutex> lock(m);
        return posted.size();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port) + "/world"; }
};

struct OnlineFixture : testdialogs::AppFixture {
    WorldServer world;
    std::vector<Value> got;  // the records the listener received

    void SetUp() override {
        AppFixture::SetUp();
        world.start();
        util::setOnlineSettings({world.address(), "t0ken", "QUOKKAXY"});
        app->matLibrary = util::loadNativeLibrary();
        ASSERT_TRUE(app->matLibrary);
        app->nestara->socialSetCallback(app->nestara->callback);
        online::socialActionSetClientVersion();
        data::models::modelUser::B.set("NESTARA_TIMEOUT", 3);
    }
    void TearDown() override {
        world.stop();
        app->matLibrary = nullptr;
        util::setOnlineSettings({});
        AppFixture::TearDown();
    }
    online::ResultFn listener() {
        return [this](const Value& r) { got.push_back(r); };
    }
    // Real time for the transfer, no game time: polls until the library holds the final record.
    void waitForAnswer() {
        testsupport::waitFor([this] { return app->matLibrary->nestaraResultDataAvailable(); }, [] { platform::net::http().poll(); });
        ASSERT_TRUE(app->matLibrary->nestaraResultDataAvailable()) << "the loopback server never answered";
    }
    // Real time until the server has seen `n` requests.
    void waitForPosts(size_t n) {
        testsupport::waitFor([this, n] { return world.postedCount() >= n; }, [] { platform::net::http().poll(); });
        ASSERT_GE(world.postedCount(), n);
    }
};

}  // namespace testonline
