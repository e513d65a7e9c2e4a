#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/display/dump.h"
#include "platform/net/http.h"
#include "platform/net/loopback_http.h"
#include "platform/value/json.h"
#include "support/real_time.h"

using namespace platform;
using platform::testing::Headless;

namespace {

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("hw_headless_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setLogSink([this](int, const std::string& m) { logs.push_back(m); });
    }
    void TearDown() override {
        platform::testing::onAccelerometer() = nullptr;
        platform::testing::onTextInput() = nullptr;
        platform::testing::captureScreenshot() = nullptr;
        platform::testing::textOfKey() = nullptr;
        platform::testing::copySavedGame() = nullptr;
        setLogSink(nullptr);
        std::filesystem::remove_all(dir);
        display::reset();
        engine().reset();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
    std::vector<std::string> logs;
};

}  // namespace

TEST_F(Runner, VirtualTimeMovesByFramesAndAdvance) {
    Headless h;
    h.start();
    int fired = 0;
    engine().timers.performWithDelay(100, [&](const Value&) { ++fired; return Value(); });
    int frames = 0;
    engine().frames.addListener([&](const Value&) {
        ++frames;
        return Value();
    });
    h.stepFrames(3);
    EXPECT_DOUBLE_EQ(h.nowMs(), 100);
    EXPECT_EQ(fired, 1);
    h.advance(50);  // one whole frame fits, then the clock reads exactly 150
    EXPECT_DOUBLE_EQ(h.nowMs(), 150);
    EXPECT_EQ(frames, 4);
    h.advance(1000);
    EXPECT_DOUBLE_EQ(h.nowMs(), 1150);
    EXPECT_EQ(frames, 34);
}

// However long a server takes, its answer lands on the frame after the request: a script's
// screens are the same on a loaded machine as on an idle one.
TEST_F(Runner, AnAnswerLandsOnTheFrameAfterItsRequestHoweverLongTheServerTakes) {
    std::vector<double> landed;
    for (int delayMs : {0, 400}) {
        nettest::LoopbackHttp host;
        host.server.Get("/answer", [delayMs](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));  // real time: a slow server on purpose
            res.set_header("Connection", "close");  // the server stops at once after it
            res.set_content("done", "text/plain");
        });
        ASSERT_TRUE(host.start());
        Headless h;
        h.start();
        engine().addPoller("net", [](double) { platform::net::http().poll(); });  // as the services do
        h.stepFrames(3);
        const double sent = h.nowMs();
        double at = -1;
        platform::net::http().get(host.url("/answer"), [&](platform::net::HttpEvent& e) {
            if (e.phase == platform::net::HttpPhase::Ended && !e.isError) at = h.nowMs();
        });
        h.advance(1000);
        EXPECT_DOUBLE_EQ(at - sent, engine().frames.frameMs()) << "server delay " << delayMs << " ms";
        landed.push_back(at);
        engine().removePoller("net");
    }
    EXPECT_EQ(landed[0], landed[1]);
}

// A run that asks for real time (as on a device): while a request is out, a wait of the script
// lasts as long for the server as for the game.
TEST_F(Runner, PacedWhileARequestIsOutAWaitTakesItsRealTime) {
    nettest::LoopbackHttp host;
    host.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // real time: a slow server on purpose
        res.set_header("Connection", "close");  // the server stops at once after it
        res.set_content("done", "text/plain");
    });
    ASSERT_TRUE(host.start());
    Headless h;
    h.setNetworkTime(platform::testing::NetworkTime::Paced);
    h.start();
    engine().addPoller("net", [](double) { platform::net::http().poll(); });  // as the services do
    std::string body;
    platform::net::http().get(host.url("/slow"), [&](platform::net::HttpEvent& e) {
        if (e.phase == platform::net::HttpPhase::Ended && !e.isError) body = e.body;
    });
    // 1000 ms of frames: the answer comes within them, whatever else the machine is doing.
    h.advance(1000);
    EXPECT_EQ(body, "done");
    EXPECT_EQ(platform::net::http().pending(), 0u);
}

namespace {

// A loopback host whose answers at /held/N wait until the test lets go of released[N] (half a
// minute at most, a bound for a hang): a server holding its answer past the frames' bound.
struct HoldingHost {
    std::atomic<bool> released[2] = {false, false};
    nettest::LoopbackHttp host;  // stopped first, while its answers can still be let go
    bool start() {
        host.server.Get(R"(/held/(\d))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::atomic<bool>& go = released[req.matches[1] == "0" ? 0 : 1];
            // real time: the server holds its answer until the test lets it go
            for (int i = 0; i < 3000 && !go; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_header("Connection", "close");  // the server stops at once after it
            res.set_content("late", "text/plain");
        });
        return host.start();
    }
    // The body of /held/N's answer into `body` once it lands.
    void ask(int n, std::string& body) {
        platform::net::http().get(host.url("/held/" + std::to_string(n)), [&body](platform::net::HttpEvent& e) {
            if (e.phase == platform::net::HttpPhase::Ended && !e.isError) body = e.body;
        });
    }
    ~HoldingHost() {
        platform::net::http().cancelAll();
        released[0] = released[1] = true;
    }
};

// A run beside a holding host, its frames held 20 ms for the requests out, the network polled as
// the services poll it.
struct HeldRun {
    testsupport::RealTime realTime{"a server holds its answer past the held frames' bound"};
    HoldingHost server;
    Headless h;
    bool start() {
        if (!server.start()) return false;
        h.setSettleBoundMs(20);
        h.start();
        engine().addPoller("net", [](double) { platform::net::http().poll(); });
        return true;
    }
    ~HeldRun() { engine().removePoller("net"); }
};

}  // namespace

// A request a server holds past the held frames' bound is out for real: the frames go on without
// it, a later request's answer still lands on the frame after it, and the held answer lands on a
// frame once it comes.
TEST_F(Runner, ARequestHeldPastTheBoundLetsTheFramesGoOnAndItsAnswerLandsWhenItComes) {
    HeldRun run;
    ASSERT_TRUE(run.start());
    Headless& h = run.h;
    HoldingHost& server = run.server;
    std::string held, quick;
    server.ask(0, held);
    h.advance(1000);
    EXPECT_DOUBLE_EQ(h.nowMs(), 1000);
    EXPECT_TRUE(held.empty());
    // Let go for good: a frame now waits for a later request as long as it takes, not for the
    // held one (which answers only when let go).
    h.setSettleBoundMs(std::chrono::duration<double, std::milli>(testsupport::kRealBound).count());
    server.released[1] = true;
    server.ask(1, quick);
    h.stepFrames(1);
    EXPECT_EQ(quick, "late") << "the later answer lands on the frame after its request";
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(platform::net::http().pending(), 1u);
    server.released[0] = true;
    EXPECT_TRUE(testsupport::waitFor([&] { return !held.empty(); }, [&] { h.stepFrames(1); }));
    EXPECT_EQ(held, "late");
}

// A host that fails slowly (its request outlasted the held frames' bound, or failed within it but
// only after a second) holds the frames once: its next request is out for real from the start, the
// frame not held for it, until the host answers; then its requests are waited for again, an answer
// landing on the frame after.
TEST_F(Runner, AHostThatFailedSlowlyHoldsNoMoreFramesUntilItAnswers) {
    struct Case {
        const char* name;
        double settleMs;        // the held frames' bound while the slow request is out
        double timeoutSeconds;  // when it fails
    };
    const Case cases[] = {
        {"outlasted the bound, then timed out", 20, 0.5},
        {"timed out after a second, within the bound", 60000, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldRun run;
        ASSERT_TRUE(run.start());
        Headless& h = run.h;
        HoldingHost& server = run.server;
        h.setSettleBoundMs(c.settleMs);
        platform::net::HttpRequest slow;
        slow.url = server.host.url("/held/0");
        slow.timeoutSeconds = c.timeoutSeconds;
        platform::net::HttpError failed = platform::net::HttpError::None;
        platform::net::http().request(slow, [&](platform::net::HttpEvent& e) {
            if (e.phase == platform::net::HttpPhase::Ended) failed = e.error;
        });
        ASSERT_TRUE(testsupport::waitFor([&] { return failed != platform::net::HttpError::None; }, [&] { h.stepFrames(1); }));
        EXPECT_EQ(failed, platform::net::HttpError::Timeout);
        // Held frames that would wait a minute: the failed host's request is not waited for (the
        // server holds it until let go below).
        h.setSettleBoundMs(std::chrono::duration<double, std::milli>(testsupport::kRealBound).count());
        std::string held, quick;
        server.ask(1, held);
        h.stepFrames(1);
        EXPECT_TRUE(held.empty()) << "the frame waited for the failed host";
        server.released[1] = true;
        EXPECT_TRUE(testsupport::waitFor([&] { return !held.empty(); }, [&] { h.stepFrames(1); }));
        EXPECT_EQ(held, "late");
        // It answered: held for again.
        server.ask(1, quick);
        h.stepFrames(1);
        EXPECT_EQ(quick, "late") << "the answer lands on the frame after its request";
    }
}

// The script closes the game while a server still holds its answer: the run ends as it should,
// nothing delivered. HW_NETWORK_SETTLE_MS sets the held frames' bound (ten seconds without it).
TEST_F(Runner, AScriptClosesTheGameWhileAServerHoldsItsAnswer) {
    testsupport::RealTime realTime("a server holds its answer past the held frames' bound");
    HoldingHost server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(writeFile(file("close.json"), R"([{"wait": 500}, {"system": "exit"}])"));
    app::CommandLine cl;
    std::string err;
    ASSERT_TRUE(app::parseCommandLine({"--headless", "--script", file("close.json")}, cl, &err)) << err;
    setenv(app::kSettleBoundVariable, "20", 1);
    std::string body;
    const int code = app::runHeadless(cl, [&] {
        engine().addPoller("net", [](double) { platform::net::http().poll(); });
        server.ask(0, body);
    });
    unsetenv(app::kSettleBoundVariable);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(engine().exited());
    EXPECT_DOUBLE_EQ(engine().clock.platformMs(), 500);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(platform::net::http().pending(), 1u) << "still out when the game closed";
}

TEST_F(Runner, WallClockStartsWhereToldAndRunsWithTheVirtualClock) {
    Headless h;
    double start = 0;
    ASSERT_TRUE(app::parseLocalIsoTime("2026-06-01T12:00:00", start));
    h.setWallClock(start);
    h.start();
    h.advance(2000);
    EXPECT_DOUBLE_EQ(h.wallSeconds(), start + 2);
    DateRecord d = engine().clock.localDate();
    EXPECT_EQ(d.hour, 12);
    EXPECT_EQ(d.sec, 2);
    h.advanceWallClock(3600);  // away for an hour: the platform clock does not move
    EXPECT_DOUBLE_EQ(h.nowMs(), 2000);
    EXPECT_EQ(engine().clock.localDate().hour, 13);
}

// A test starts the game's wall clock on its own virtual one (HW_WALL_START), and learns at the
// end where it got to, so the next run goes on from there; --start-time wins.
TEST_F(Runner, TheWallClockStartsWhereTheEnvironmentSaysAndTheRunSaysWhereItEnded) {
    struct Case {
        std::vector<std::string> args;
        const char* ended;
    };
    const Case cases[] = {
        {{"--headless", "--seconds", "90"}, "hatchwell: the wall clock ended at 1700000090\n"},
        {{"--headless", "--seconds", "90", "--start-time", "2026-06-01T12:00:00"}, nullptr},
    };
    setenv(app::kWallStartVariable, "1700000000", 1);
    for (const Case& c : cases) {
        app::CommandLine cl;
        std::string err;
        ASSERT_TRUE(app::parseCommandLine(c.args, cl, &err)) << err;
        ::testing::internal::CaptureStderr();
        const int code = app::runHeadless(cl);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << said;
        if (c.ended) EXPECT_NE(said.find(c.ended), std::string::npos) << said;
        else EXPECT_EQ(said.find("the wall clock ended"), std::string::npos) << said;
        display::reset();
        engine().reset();
    }
    unsetenv(app::kWallStartVariable);
}

TEST_F(Runner, StartSendsTheSystemStartAndOneLandscapeOrientation) {
    Headless h;
    std::vector<std::string> got;
    runtime().addEventListener("system", [&](const Value& e) {
        got.push_back(e["type"].str());
        return Value();
    });
    runtime().addEventListener("orientation", [&](const Value& e) {
        got.push_back(e["type"].str());
        return Value();
    });
    h.start();
    h.stepFrames(2);
    EXPECT_EQ(got, (std::vector<std::string>{"applicationStart", "landscapeRight"}));
}

TEST_F(Runner, ScriptDrivesTouchesKeysSystemAndDevices) {
    Headless h;
    h.start();
    auto button = display::newRect(nullptr, 100, 100, 50, 50);
    button->name = "button";
    std::vector<std::string> seen;
    button->addEventListener("touch", [&](const Value& e) {
        seen.push_back(e["phase"].str() + "#" + e["id"].toString() + "@" + e["time"].toString());
        return Value(true);
    });
    runtime().addEventListener("key", [&](const Value& e) {
        seen.push_back("key " + e["keyName"].str() + " " + e["phase"].str());
        return Value();
    });
    runtime().addEventListener("system", [&](const Value& e) {
        seen.push_back(e["type"].str());
        return Value();
    });
    runtime().addEventListener("accelerometer", [&](const Value& e) {
        seen.push_back("tilt " + e["xGravity"].toString() + (e["isShake"].toBool() ? " shake" : ""));
        return Value();
    });
    std::string typed;
    platform::testing::onTextInput() = [&](const std::string& t) {
        typed += t;
        return true;
    };
    std::string err;
    int fault = -1;
    bool ok = h.runScriptText(R"([
        {"wait": 100},
        {"touch": [100, 100], "phase": "began"},
        {"touch": [110, 105], "phase": "moved", "id": 1},
        {"touch": [300, 300], "phase": "began", "id": 2},
        {"touch": [110, 105], "phase": "ended"},
        {"key": "back"},
        {"key": "menu", "phase": "up"},
        {"text": "Zari"},
        {"tilt": [0.5, -0.2, -1]},
        {"shake": true},
        {"system": "suspend"},
        {"system": "resume"},
        {"dump-tree": ")" + file("tree.json") + R"("}
    ])",
                              &err, &fault);
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"began#1@100", "moved#1@100", "ended#1@100", "key back down",
                                              "key back up", "key menu up", "tilt 0.5", "tilt 0.5 shake",
                                              "applicationSuspend", "applicationResume"}));
    EXPECT_EQ(typed, "Zari");
    std::string json;
    ASSERT_TRUE(readFile(file("tree.json"), json));
    Value tree = jsonDecode(json);
    EXPECT_EQ(tree["type"].str(), "stage");
    EXPECT_EQ(tree["children"][1]["name"].str(), "button");
    EXPECT_EQ(tree["children"][1]["type"].str(), "rect");
    EXPECT_EQ(tree["children"][1]["width"].toNumber(), 50);
    EXPECT_TRUE(tree["children"][1]["isVisible"].toBool());
}

TEST_F(Runner, TapTextTapsTheFrontmostVisibleTextOfThatString) {
    Headless h;
    h.start();
    std::vector<std::string> seen;
    auto label = [&](const char* name, double x, double y, const char* text) {
        auto t = display::newText(nullptr, text, x, y, "native.systemFont", 20);
        t->name = name;
        t->addEventListener("touch", [&seen, name](const Value& e) {
            seen.push_back(std::string(name) + " " + e["phase"].str() + " " + e["x"].toString());
            return Value(true);
        });
        return t;
    };
    label("behind", 100, 100, "Shop");
    auto front = label("front", 400, 200, "Shop");
    label("hidden", 600, 300, "Shop")->setVisible(false);
    std::string err;
    int fault = -1;
    ASSERT_TRUE(h.runScriptText(R"([{"tap-text": "Shop"}])", &err, &fault)) << err;
    EXPECT_EQ(seen, (std::vector<std::string>{"front began 400", "front ended 400"}));
    front->removeSelf();
    seen.clear();
    ASSERT_TRUE(h.runScriptText(R"([{"tap-text": "Shop"}])", &err));
    EXPECT_EQ(seen, (std::vector<std::string>{"behind began 100", "behind ended 100"}));
    EXPECT_FALSE(h.runScriptText(R"([{"tap-text": "Store"}])", &err, &fault));
    EXPECT_NE(err.find("no visible text \"Store\""), std::string::npos) << err;
    EXPECT_EQ(fault, 1);
}

// A script taps a control with no words by its name: the frontmost shown one that takes touches
// or taps, never a picture of that name that takes none, nor a hidden one.
TEST_F(Runner, TapNameTapsTheFrontmostTouchableObjectOfThatName) {
    Headless h;
    h.start();
    std::vector<std::string> seen;
    auto control = [&](const char* who, double x, const char* listens) {
        auto r = display::newRect(nullptr, x, 200, 40, 40);
        r->name = "accept";
        if (*listens)
            r->addEventListener(listens, [&seen, who](const Value& e) {
                seen.push_back(std::string(who) + " " + e["name"].str() + " " + e["phase"].toString("") + " " + e["x"].toString());
                return Value(true);
            });
        return r;
    };
    auto behind = control("behind", 100, "touch");
    auto front = control("front", 300, "tap");
    control("hidden", 500, "touch")->setVisible(false);
    control("picture", 700, "");
    std::string err;
    int fault = -1;
    ASSERT_TRUE(h.runScriptText(R"([{"tap-name": "accept"}])", &err, &fault)) << err;
    EXPECT_EQ(seen, (std::vector<std::string>{"front tap  300"}));
    front->removeSelf();
    seen.clear();
    ASSERT_TRUE(h.runScriptText(R"([{"tap-name": "accept"}])", &err)) << err;
    EXPECT_EQ(seen, (std::vector<std::string>{"behind touch began 100", "behind touch ended 100"}));
    behind->setAlpha(0);
    seen.clear();
    EXPECT_FALSE(h.runScriptText(R"([{"tap-name": "accept"}, {"wait": 100}])", &err, &fault));
    EXPECT_NE(err.find("step 1 {\"tap-name\":\"accept\"}: nothing named \"accept\" shown"), std::string::npos) << err;
    EXPECT_EQ(fault, 1);
    EXPECT_TRUE(seen.empty());
}

// Over a stream (--script -) each step is answered on its own, before anything more is written:
// a record answers once it closes, its line break not yet written (a driver that writes it later,
// or never); a step that fails or is refused answers too; a named object with nothing drawn is not
// shown; a line break ends a record that never closed.
TEST_F(Runner, AStreamedStepAnswersOnItsOwnWhateverComesNext) {
    Headless h;
    h.start();
    auto results = display::newGroup(nullptr);
    results->name = "results";  // its picture not come yet: nothing drawn
    results->addEventListener("tap", [](const Value&) { return Value(true); });
    int toGame[2], fromGame[2];
    ASSERT_EQ(pipe(toGame), 0);
    ASSERT_EQ(pipe(fromGame), 0);
    std::FILE* in = fdopen(toGame[0], "r");
    std::FILE* out = fdopen(fromGame[1], "w");
    std::thread game([&] { h.runScriptStream(in, out); });
    std::string buffered;
    // The answer line, or empty when none came within the bound (the step waited for more).
    auto answer = [&](const std::string& written) {
        EXPECT_EQ(write(toGame[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
        pollfd p{fromGame[0], POLLIN, 0};
        for (size_t nl; (nl = buffered.find('\n')) == std::string::npos;) {
            // real time: the game runs on a thread of this test, no child process; the bound only stops a hang
            if (poll(&p, 1, std::chrono::milliseconds(testsupport::kRealBound).count()) <= 0) return std::string();
            char buf[4096];
            const ssize_t n = read(fromGame[0], buf, sizeof buf);
            if (n <= 0) return std::string();
            buffered.append(buf, static_cast<size_t>(n));
        }
        const size_t nl = buffered.find('\n');
        std::string line = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        return line;
    };
    const struct {
        const char* written;  // no line break unless shown
        const char* answer;   // how the answer begins
    } cases[] = {
        {R"({"wait": 100})", "ok 1"},
        {"\n" R"({"tap-name": "nothing"})", "failed 2: step 2 {\"tap-name\":\"nothing\"}: nothing named \"nothing\" shown"},
        {R"({"tap-name": "results"})", "failed 3: step 3 {\"tap-name\":\"results\"}: nothing named \"results\" shown"},
        {R"({"wait": "soon"})", "bad 4: step 1 {\"wait\":\"soon\"}: \"wait\" needs a number"},
        {R"( {"text": "a}b\"{"})", "ok 5"},
        {R"({"wait": [1)" "\n", "bad 6: not JSON"},
        {R"({"wait": 0} {"wait": 0})", "ok 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string a = answer(c.written);
        EXPECT_EQ(a.rfind(c.answer, 0), 0u) << a;
    }
    EXPECT_EQ(answer("").rfind("ok 8", 0), 0u) << "the second record of a line is a step of its own";
    EXPECT_DOUBLE_EQ(h.nowMs(), 100);
    close(toGame[1]);
    game.join();
    std::fclose(in);
    std::fclose(out);
    close(fromGame[0]);
}

// A script taps by text key: the text the key shows now, wherever it stands; a key without text,
// or one whose text is not shown, fails the run at that step.
TEST_F(Runner, TapKeyTapsTheTextTheKeyShows) {
    Headless h;
    h.start();
    std::vector<std::string> seen;
    auto label = [&](const char* name, double x, const char* text) {
        auto t = display::newText(nullptr, text, x, 100, "native.systemFont", 20);
        t->addEventListener("touch", [&seen, name](const Value& e) {
            if (e["phase"].str() == "ended") seen.push_back(name);
            return Value(true);
        });
    };
    label("enter", 100, "Eintreten");
    label("close", 400, "Schließen");
    std::map<std::string, std::string> table{{"DOWNLOAD_ENTER", "Eintreten"}, {"CLOSE", "Schließen"}, {"HIDDEN", "Weg"}};
    struct Case {
        const char* script;
        const char* tapped;  // "" when the run fails
        const char* message;
    };
    const Case cases[] = {
        {R"([{"tap-key": "DOWNLOAD_ENTER"}])", "enter", ""},
        {R"([{"tap-key": "CLOSE"}])", "close", ""},
        {R"([{"tap-key": "NO_SUCH_KEY"}])", "", "step 1 {\"tap-key\":\"NO_SUCH_KEY\"}: no text key \"NO_SUCH_KEY\""},
        {R"([{"tap-key": "HIDDEN"}])", "", "no visible text \"Weg\" (key \"HIDDEN\")"},
    };
    for (bool hooked : {true, false}) {
        platform::testing::textOfKey() = nullptr;
        if (hooked)
            platform::testing::textOfKey() = [&](const std::string& key, std::string& text) {
                auto it = table.find(key);
                if (it == table.end()) return false;
                text = it->second;
                return true;
            };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (hooked ? "" : " without a table"));
            seen.clear();
            std::string err;
            int fault = -1;
            const bool ok = hooked && *c.tapped;
            EXPECT_EQ(h.runScriptText(c.script, &err, &fault), ok) << err;
            if (ok) {
                EXPECT_EQ(seen, std::vector<std::string>{c.tapped});
            } else {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(fault, 1);
                EXPECT_NE(err.find(hooked ? c.message : "no text key"), std::string::npos) << err;
            }
        }
    }
}

TEST_F(Runner, AccelerometerGoesToTheDeviceHookWhenThereIsOne) {
    Headless h;
    std::vector<double> got;
    platform::testing::onAccelerometer() = [&](double x, double y, double z, bool shake) {
        got = {x, y, z, shake ? 1.0 : 0.0};
    };
    int plain = 0;
    runtime().addEventListener("accelerometer", [&](const Value&) {
        ++plain;
        return Value();
    });
    std::string err;
    ASSERT_TRUE(h.runScriptText(R"([{"tilt": [1, 2, 3]}, {"shake": true}])", &err)) << err;
    EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 1}));
    EXPECT_EQ(plain, 0);
}

TEST_F(Runner, BadScriptsNameTheStepAndRunNothing) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"{\"wait\": 1}", "the script must be a JSON list of steps"},
        {"[{\"wait\": 1}, {\"jump\": 2}]", "step 2 {\"jump\":2}: unknown step"},
        {"[{\"touch\": [1, 2]}]", "step 1 {\"touch\":[1,2]}: missing \"phase\""},
        {"[{\"touch\": [1], \"phase\": \"began\"}]", "needs [x, y]"},
        {"[{\"touch\": [1, 2], \"phase\": \"pressed\"}]", "\"phase\" must be"},
        {"[{\"touch\": [1, 2], \"phase\": \"began\", \"id\": 1.5}]", "\"id\" must be a whole number"},
        {"[{\"wait\": -5}]", "\"wait\" needs a number"},
        {"[{\"wait\": \"soon\"}]", "\"wait\" needs a number"},
        {"[{\"wait\": 5, \"extra\": 1}]", "unknown field \"extra\""},
        {"[{\"wait\": 5, \"key\": \"back\"}]", "one action per step"},
        {"[{\"key\": \"back\", \"phase\": \"held\"}]", "must be \"down\" or \"up\""},
        {"[{\"tilt\": [1, 2]}]", "needs [x, y, z]"},
        {"[{\"shake\": 1}]", "\"shake\" needs true"},
        {"[{\"system\": \"reboot\"}]", "\"system\" must be"},
        {"[{\"advance-clock\": \"1h\"}]", "needs a number of seconds"},
        // Values beyond a sane range would spin for ever or be stored in the saved game.
        {"[{\"wait\": 1e300}]", "\"wait\" is at most 86400000 ms"},
        {"[{\"wait\": 86400001}]", "\"wait\" is at most 86400000 ms"},
        {"[{\"advance-clock\": 1e300}]", "at most 100 years"},
        {"[{\"advance-clock\": -3155760001}]", "at most 100 years"},
        {"[{\"touch\": [1e9, 10], \"phase\": \"began\"}]", "far outside the content area"},
        {"[{\"touch\": [10, -700], \"phase\": \"began\"}]", "far outside the content area"},
        {"[{\"touch\": [10, 10], \"phase\": \"began\", \"id\": 1e12}]", "\"id\" must be a whole number"},
        {"[{\"tilt\": [0, 1e9, 0]}]", "from -16 to 16"},
        {"[{\"screenshot\": \"\"}]", "needs a file name"},
        {"[{\"tap-text\": \"\"}]", "\"tap-text\" needs the text"},
        {"[{\"tap-key\": 5}]", "\"tap-key\" needs the text key"},
        {"[{\"copy-save\": true}]", "\"copy-save\" needs a file name"},
        {"[{\"tap-name\": \"\"}]", "\"tap-name\" needs the name"},
        {"[5]", "step 1 5: a step is a record"},
        {"[{\"wait\": 1}", "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Headless h;
        int frames = 0;
        engine().frames.addListener([&](const Value&) {
            ++frames;
            return Value();
        });
        std::string err;
        int fault = 0;
        EXPECT_FALSE(h.runScriptText(c.script, &err, &fault));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(fault, 2);
        EXPECT_EQ(frames, 0);  // checked before anything ran
    }
}

TEST_F(Runner, ScreenshotsNeedTheRendererUntilItFillsTheHook) {
    Headless h;
    std::string err;
    int fault = 0;
    EXPECT_FALSE(h.runScriptText(R"([{"screenshot": "a.png"}])", &err, &fault));
    EXPECT_NE(err.find("step 1 {\"screenshot\":\"a.png\"}: screenshots need the renderer"), std::string::npos) << err;
    EXPECT_EQ(fault, 2);
    std::vector<std::string> shots;
    platform::testing::captureScreenshot() = [&](const std::string& path, std::string*) {
        shots.push_back(path);
        return true;
    };
    EXPECT_TRUE(h.runScriptText(R"([{"screenshot": "a.png"}, {"wait": 10}, {"screenshot": "b.png"}])", &err));
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
}

// A copy of the saved game mid-run: the game copies it (the hook), into a folder that exists,
// relative to the script's; without the game there is nothing to copy.
TEST_F(Runner, CopySaveGoesThroughTheGameAndWritesWhereTheScriptSays) {
    ASSERT_TRUE(writeFile(file("copy.json"), R"([{"wait": 100}, {"copy-save": "a.dat"}, {"wait": 100}, {"copy-save": "b.dat"}])"));
    ASSERT_TRUE(writeFile(file("nowhere.json"), R"([{"wait": 100}, {"copy-save": "missing/a.dat"}])"));
    struct Case {
        const char* what;
        const char* script;
        bool game;          // the hook filled
        const char* fails;  // "" when the run goes well
        int code;
        std::vector<std::string> copies;  // the hook's paths, with the clock of each
    };
    const Case cases[] = {
        {"the game copies each", "copy.json", true, "", 0, {file("a.dat") + " at 100", file("b.dat") + " at 200"}},
        {"a folder that does not exist, refused before the run", "nowhere.json", true, "its folder does not exist", 2, {}},
        {"no game to copy from", "copy.json", false, "step 2 {\"copy-save\":\"a.dat\"}: no saved game to copy", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> copies;
        platform::testing::copySavedGame() = nullptr;
        if (c.game)
            platform::testing::copySavedGame() = [&](const std::string& path, std::string*) {
                copies.push_back(path + " at " + std::to_string(std::lround(engine().clock.platformMs())));
                return true;
            };
        app::CommandLine cl;
        std::string err;
        ASSERT_TRUE(app::parseCommandLine({"--headless", "--script", file(c.script)}, cl, &err)) << err;
        // The runner's complaints go to stderr.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::runHeadless(cl), c.code);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (*c.fails) {
            EXPECT_NE(said.find(c.fails), std::string::npos) << said;
        }
        EXPECT_EQ(copies, c.copies);
    }
    // The game's own failure ends the run with it.
    platform::testing::copySavedGame() = [](const std::string&, std::string* why) {
        *why = "cannot copy the saved game: no saved game yet";
        return false;
    };
    Headless h;
    std::string err;
    int fault = 0;
    EXPECT_FALSE(h.runScriptText(R"([{"copy-save": "a.dat"}, {"wait": 100}])", &err, &fault));
    EXPECT_EQ(err, "step 1 {\"copy-save\":\"a.dat\"}: cannot copy the saved game: no saved game yet");
    EXPECT_EQ(fault, 1);
}

TEST_F(Runner, CommandLineRunWithScriptFramesAndDump) {
    ASSERT_TRUE(writeFile(file("s.json"), R"([{"wait": 500}, {"touch": [480, 320], "phase": "began"}])"));
    app::CommandLine cl;
    std::string err;
    ASSERT_TRUE(app::parseCommandLine({"--headless", "--script", file("s.json"), "--frames", "30", "--dump-tree",
                                       file("out.json"), "--start-time", "2026-06-01T12:00:00"},
                                      cl, &err))
        << err;
    int touches = 0;
    double wallAtTouch = 0;
    int code = app::runHeadless(cl, [&] {
        auto r = display::newRect(nullptr, 480, 320, 100, 100);
        r->name = "centre";
        auto t = display::newText(nullptr, "hello", 10, 10, "Andes", 20);
        r->addEventListener("touch", [&](const Value&) {
            ++touches;
            wallAtTouch = engine().clock.wallSeconds();
            return Value(true);
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(touches, 1);
    EXPECT_DOUBLE_EQ(wallAtTouch, cl.startSeconds + 0.5);
    EXPECT_DOUBLE_EQ(engine().clock.platformMs(), 1500);  // the script's 500 ms, then 30 frames
    EXPECT_TRUE(engine().exited());
    std::string json;
    ASSERT_TRUE(readFile(file("out.json"), json));
    Value tree = jsonDecode(json);
    EXPECT_EQ(tree["children"][1]["name"].str(), "centre");
    EXPECT_EQ(tree["children"][2]["type"].str(), "text");
    EXPECT_EQ(tree["children"][2]["text"].str(), "hello");
}

TEST_F(Runner, ScriptFilesAreRelativeToTheScriptAndOneFrameRunsAtLeast) {
    std::filesystem::create_directories(dir / "scripts");
    ASSERT_TRUE(writeFile(file("scripts/s.json"), R"([{"dump-tree": "tree.json"}])"));
    app::CommandLine cl;
    std::string err;
    ASSERT_TRUE(app::parseCommandLine({"--headless", "--script", file("scripts/s.json")}, cl, &err)) << err;
    int frames = 0;
    EXPECT_EQ(app::runHeadless(cl, [&] {
                  engine().frames.addListener([&](const Value&) {
                      ++frames;
                      return Value();
                  });
              }),
              0);
    EXPECT_TRUE(std::filesystem::exists(dir / "scripts" / "tree.json"));
    EXPECT_EQ(frames, 1);  // neither --frames nor --seconds, and a script that waits for nothing
}

TEST_F(Runner, CommandLineExitCodes) {
    ASSERT_TRUE(writeFile(file("bad.json"), R"([{"wait": 1}, {"key": 7}])"));
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--headless", "--seconds", "0.5"}, 0},
        {{"--headless", "--script", "bad.json"}, 2},
        {{"--headless", "--script", "missing.json"}, 2},
        {{"--headless", "--screenshot", "shot.png"}, 2},
        // A missing folder is bad input, refused before the run.
        {{"--headless", "--dump-tree", "no/such/dir/t.json"}, 2},
        {{"--headless", "--screenshot", "no/such/dir/s.png"}, 2},
        {{"--headless", "--script", "writes_nowhere.json"}, 2},
    };
    ASSERT_TRUE(writeFile(file("writes_nowhere.json"), R"([{"wait": 1}, {"dump-tree": "missing/t.json"}])"));
    for (auto c : cases) {
        SCOPED_TRACE(c.args.back());
        for (auto& a : c.args)
            if (a.find(".json") != std::string::npos || a.find(".png") != std::string::npos) a = file(a);
        app::CommandLine cl;
        std::string err;
        ASSERT_TRUE(app::parseCommandLine(c.args, cl, &err)) << err;
        EXPECT_EQ(app::runHeadless(cl), c.code);
    }
}

TEST(CommandLine, RunnerFlags) {
    app::CommandLine cl;
    std::string err;
    ASSERT_TRUE(app::parseCommandLine({"--seconds", "2.5", "--script", "s.json", "--screenshot", "a.png", "--dump-tree",
                                       "t.json", "--start-time", "2026-06-01", "--language", "zh_Hant"},
                                      cl, &err));
    EXPECT_EQ(cl.language, "zh_Hant");
    EXPECT_EQ(cl.seconds, 2.5);
    EXPECT_EQ(cl.script, "s.json");
    EXPECT_EQ(cl.screenshot, "a.png");
    EXPECT_EQ(cl.dumpTree, "t.json");
    EXPECT_EQ(cl.startTime, "2026-06-01");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--frames", "3", "--seconds", "1"}, "not both"},
        {{"--seconds", "-1"}, "--seconds needs"},
        {{"--seconds", "soon"}, "--seconds needs"},
        {{"--start-time", "2026-06-01 12:00"}, "--start-time needs"},
        {{"--start-time", "2026-02-30T00:00:00"}, "--start-time needs"},
        {{"--start-time", "2026-06-01T24:00:00"}, "--start-time needs"},
        {{"--script"}, "needs a value"},
        {{"--language", "../en"}, "--language needs"},
        {{"--language", ""}, "--language needs"},
        {{"--dump-tree", ""}, "needs a file name"},
        // A day of virtual time takes seconds: a week is the most a run may last.
        {{"--seconds", "1e9"}, "--seconds is at most 604800 (a week); to move the wall clock further, use the script "
                               "step {\"advance-clock\": seconds}"},
        {{"--frames", "1000000000000"}, "--frames is at most 18144000"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_FALSE(app::parseCommandLine(c.args, cl, &err));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_TRUE(app::parseCommandLine({"--seconds", "604800"}, cl, &err)) << err;
    ASSERT_TRUE(app::parseCommandLine({"-h"}, cl, &err));
    EXPECT_TRUE(cl.help);
    ASSERT_TRUE(app::parseCommandLine({"--version"}, cl, &err));
    EXPECT_TRUE(cl.version);
    for (const char* flag : {"--version", "--headless", "--data-dir DIR", "--frames N", "--seconds S", "--start-time ISO",
                             "--script FILE", "--screenshot FILE", "--dump-tree FILE", "--language CODE"})
        EXPECT_NE(app::usageText().find(flag), std::string::npos) << flag;
}

TEST(CommandLine, LocalIsoTimes) {
    struct Case {
        const char* text;
        bool ok;
        int hour, min, sec;
    } cases[] = {
        {"2026-06-01T12:00:00", true, 12, 0, 0}, {"2026-06-01T08:30", true, 8, 30, 0},
        {"2026-06-01", true, 0, 0, 0},           {"2024-02-29T23:59:59", true, 23, 59, 59},
        {"2026-02-29", false, 0, 0, 0},          {"2026-6-1", false, 0, 0, 0},
        {"2026-06-01T12:00:00Z", false, 0, 0, 0}, {"+026-06-01", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double s = 0;
        EXPECT_EQ(app::parseLocalIsoTime(c.text, s), c.ok);
        if (c.ok) {
            DateRecord d = localDate(s);
            EXPECT_EQ(d.hour, c.hour);
            EXPECT_EQ(d.min, c.min);
            EXPECT_EQ(d.sec, c.sec);
        }
    }
}
