// The script player on the virtual clock: ticks every 20 ms, latched raises, time-outs, cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "game/addons/addonTutorial.h"
#include "game/tutorial/scriptplayer.h"
#include "platform/core/engine.h"

using platform::Value;
using tutorial::Script;
using tutorial::scriptplayer;
namespace tw = tutorial::wait;

namespace {

struct ScriptPlayerTest : ::testing::Test {
    std::vector<std::string> done;  // what the script did, with the clock
    void SetUp() override {
        platform::engine().reset();
        platform::engine().frames.setFps(50);  // one 20 ms frame, one tick
    }
    void TearDown() override { platform::engine().reset(); }
    static double now() { return platform::engine().clock.platformMs(); }
    void mark(const std::string& what) { done.push_back(what + "@" + std::to_string(static_cast<int>(now()))); }
    static void frames(int n) { platform::engine().stepFrames(n); }
};

TEST_F(ScriptPlayerTest, WaitsRunOnTheTicksOfTheEngineClock) {
    // A 0 ms wait never yields, 1 ms lasts one tick, 50 ms ends at the first tick at or past it.
    auto p = scriptplayer::create({[this](Value a) -> Script {
        mark("start");
        co_await tw::WaitMS(a, 0);
        mark("zero");
        co_await tw::WaitMS(a, 1);
        mark("one");
        co_await tw::WaitMS(a, 50);
        mark("fifty");
    }});
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"start@20", "zero@20"}));
    frames(1);
    EXPECT_EQ(done.back(), "one@40");
    frames(2);
    EXPECT_EQ(done.size(), 3u);
    frames(1);
    EXPECT_EQ(done.back(), "fifty@100");
    EXPECT_TRUE(p->finished());
}

TEST_F(ScriptPlayerTest, ARaiseIsLatchedUntilAWaitTakesItAndTimeOutsResetTheEvent) {
    std::vector<bool> timedOut;
    auto p = scriptplayer::create({[&](Value a) -> Script {
        auto r1 = co_await tw::WaitForEvent(a, "early");  // raised before the wait: taken at once
        timedOut.push_back(r1.timedOut);
        mark("early");
        auto r2 = co_await tw::WaitForEvent(a, "late", 60);
        timedOut.push_back(r2.timedOut);
        mark("late");
        co_await tw::WaitForEvent(a, "late");  // the time-out reset it: the raise after counts
        mark("again");
    }});
    p->raiseEvent("early");  // nobody registered it yet: made already raised
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"early@20"}));
    EXPECT_TRUE(p->waitingFor("late"));
    frames(3);
    EXPECT_EQ(done.back(), "late@80");
    EXPECT_EQ(timedOut, (std::vector<bool>{false, true}));
    frames(2);
    EXPECT_EQ(done.size(), 2u);
    tw::RaiseEvent(p->scriptargs, "late");
    EXPECT_EQ(done.size(), 2u);  // a raise never runs the script itself
    frames(1);
    EXPECT_EQ(done.back(), "again@140");
}

TEST_F(ScriptPlayerTest, DestroyEndsEveryScriptAtTheNextTickWithNothingMoreDone) {
    for (int which : {0, 1}) {
        done.clear();
        auto p = scriptplayer::create({[&, which](Value a) -> Script {
            mark("start");
            if (which == 0) co_await tw::WaitMS(a, 1000);
            else co_await tw::WaitForEvent(a, "never");
            mark("after");
        }});
        frames(2);
        p->destroy();
        EXPECT_TRUE(p->scriptargs["cancel"].truthy());
        EXPECT_TRUE(p->scriptargs["player"].isNil());
        p->raiseEvent("never");
        frames(1);
        EXPECT_TRUE(p->finished());
        frames(60);
        EXPECT_EQ(done.size(), 1u) << which;
        EXPECT_EQ(platform::engine().timers.activeCount(), 0u) << which;
    }
}

TEST_F(ScriptPlayerTest, ScriptsRunSideBySideAndAnUpdateFunctionEndsAWaitEarly) {
    bool stop = false;
    auto p = scriptplayer::create({[&](Value a) -> Script {
                                       auto r = co_await tw::WaitMS(a, 10000, {[&] { return stop; }});
                                       if (r.updated) mark("a");
                                   },
                                   [&](Value a) -> Script {
                                       co_await tw::WaitMS(a, 40);
                                       mark("b");
                                       stop = true;
                                   }},
                                  platform::tbl({{"pollrate", 20}}));
    frames(3);
    EXPECT_EQ(done, (std::vector<std::string>{"b@60"}));
    frames(1);
    EXPECT_EQ(done.back(), "a@80");
    EXPECT_TRUE(p->finished());
}

}  // namespace

namespace {

TEST(ControlLocks, ASecondLockOrUnlockOnlyLogs) {
    platform::engine().reset();
    LogCapture log;
    Log::debugLevel = Lumarind::lmLog::LEVEL_DEBUG;
    auto tut = addons::addonTutorial::create();
    tut->lockControls();
    EXPECT_TRUE(tut->_lockControls);
    tut->lockControls();
    EXPECT_TRUE(log.has("called lockControls when _lockControls = true already"));
    tut->unlockControls();
    EXPECT_FALSE(tut->_lockControls);
    tut->unlockControls();
    EXPECT_TRUE(log.has("called unlockControls when _lockControls = false already"));
    tut->destroy();
    platform::engine().reset();
}

}  // namespace
