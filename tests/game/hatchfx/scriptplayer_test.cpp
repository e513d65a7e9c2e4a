// The script player on the virtual clock: ticks every 20 ms, latched raises, time-outs, cancel.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/effects/scriptplayer.h"
#include "platform/core/engine.h"

using platform::Value;
using tutorial::Script;
using tutorial::scriptplayer;
namespace tw = tutorial::wait;

namespace {

// Runs coroutine scripts through the player on the engine's clock and checks the millisecond at
// which each step happens. A script gets the player's argument table and suspends on waits for
// time, an event or a property; the player's timer looks at those waits on each tick and resumes
// the scripts whose wait is over. Raising an event only marks its record, and the script goes on
// at a later tick. Set-up makes a frame 20 ms long, so one stepped frame is one tick and the
// marks, written as name@ms, can be compared exactly.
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
        // Starts at 40, so it is due at 90. The ticks at 60 and 80 are too early and the one at
        // 100 ends it.
        co_await tw::WaitMS(a, 50);
        mark("fifty");
    }});
    frames(1);
    // Creating the player runs nothing; the script body starts with the first tick, at 20.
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
        // Starts at 20 with 60 ms to go. The tick at 80 falls exactly on the deadline and already
        // counts as timed out.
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
    // Two ticks with nothing raised bring the clock to 120. Had the timed-out event been left
    // raised, the third wait would have ended here.
    frames(2);
    EXPECT_EQ(done.size(), 2u);
    // Raised through the argument table, which holds the player; a script can raise events in the
    // same way.
    tw::RaiseEvent(p->scriptargs, "late");
    EXPECT_EQ(done.size(), 2u);  // a raise never runs the script itself
    frames(1);
    EXPECT_EQ(done.back(), "again@140");
}

TEST_F(ScriptPlayerTest, DestroyEndsEveryScriptAtTheNextTickWithNothingMoreDone) {
    // Run once for a time wait and once for an event wait, as a cancel has to get a script out of
    // either.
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
        // The cancel flag is set and the player taken out of the table inside destroy itself; the
        // scripts end only when the next tick sees the flag.
        EXPECT_TRUE(p->scriptargs["cancel"].truthy());
        EXPECT_TRUE(p->scriptargs["player"].isNil());
        // A raise after destroy must not wake the script that was waiting for this very event.
        p->raiseEvent("never");
        frames(1);
        EXPECT_TRUE(p->finished());
        // 60 frames are 1200 ms, longer than the 1000 ms wait, so a wait that had survived would
        // have written its second mark.
        frames(60);
        EXPECT_EQ(done.size(), 1u) << which;
        EXPECT_EQ(platform::engine().timers.activeCount(), 0u) << which;
    }
}

TEST_F(ScriptPlayerTest, ScriptsRunSideBySideAndAnUpdateFunctionEndsAWaitEarly) {
    bool stop = false;
    auto p = scriptplayer::create({[&](Value a) -> Script {
                                       // The function in braces is asked on the ticks, and a true
                                       // answer ends the wait with updated set, which tells this
                                       // end from the 10 seconds running out.
                                       auto r = co_await tw::WaitMS(a, 10000, {[&] { return stop; }});
                                       if (r.updated) mark("a");
                                   },
                                   [&](Value a) -> Script {
                                       co_await tw::WaitMS(a, 40);
                                       mark("b");
                                       // Set during the tick at 60, after the first script has had
                                       // its turn in that tick, so that script sees it only at 80.
                                       // Scripts are resumed in the order they were given.
                                       stop = true;
                                   }},
                                  platform::tbl({{"pollrate", 20}}));
    frames(3);
    EXPECT_EQ(done, (std::vector<std::string>{"b@60"}));
    frames(1);
    EXPECT_EQ(done.back(), "a@80");
    EXPECT_TRUE(p->finished());
}

TEST_F(ScriptPlayerTest, EventRecordsAreLatchesWithAListOfTheirWaitingScripts) {
    // Two scripts on one event: one raise ends both, the second taker deletes the record.
    auto p = scriptplayer::create({[this](Value a) -> Script {
                                       co_await tw::WaitForEvent(a, "go");
                                       mark("a");
                                   },
                                   [this](Value a) -> Script {
                                       co_await tw::WaitForEvent(a, "go");
                                       mark("b");
                                   }});
    frames(1);
    // Each waiting script registers itself, so the count is the number of takers the record still
    // has to serve.
    EXPECT_EQ(p->listenerCount("go"), 2u);
    p->raiseEvent("go");
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"a@40", "b@40"}));
    EXPECT_FALSE(p->isRegistered("go"));
    // The last taker deletes the record, so a caller who asks afterwards finds none and is told
    // that the event has happened. The strict form wants a record that is really raised.
    EXPECT_TRUE(tw::IsEventRaised("go", p)) << "an unregistered event counts as raised";
    EXPECT_FALSE(p->isEventRaised("go", true)) << "unless asked strictly";

    // A script that listens before it waits stands twice: one raise ends the wait, the record
    // stays raised with the other registration, so the next wait ends at once.
    done.clear();
    auto q = scriptplayer::create({[this](Value a) -> Script {
        // Registers once by hand, and the wait below registers the same script again, which makes
        // the count 2.
        a["player"].as<tutorial::scriptplayer>()->listenToEvent("twice");
        co_await tw::WaitForEvent(a, "twice");
        mark("first");
        co_await tw::WaitForEvent(a, "twice");
        mark("second");
    }});
    frames(1);
    EXPECT_EQ(q->listenerCount("twice"), 2u);
    q->raiseEvent("twice");
    frames(1);
    // The clock stood at 40 when this player was made: it starts at 60 and the raise is seen at
    // 80. The first wait uses up one registration and the second wait the other, in the same tick.
    EXPECT_EQ(done, (std::vector<std::string>{"first@80", "second@80"}));

    // ResetEvent without clear keeps the listeners; on a name nobody knows it does nothing.
    auto r = scriptplayer::create({[](Value a) -> Script { co_await tw::WaitForEvent(a, "kept"); }});
    frames(1);
    r->raiseEvent("kept");
    // With false only the raised mark is taken off. The script stays registered and still waits
    // for a fresh raise.
    tw::ResetEvent("kept", false, r);
    EXPECT_EQ(r->listenerCount("kept"), 1u);
    EXPECT_FALSE(r->isEventRaised("kept"));
    tw::ResetEvent("nobody", false, r);
    // Resetting an unknown name must not make a record for it, since a record that is not raised
    // would change what the loose question answers.
    EXPECT_FALSE(r->isRegistered("nobody"));
    r->destroy();
}

TEST_F(ScriptPlayerTest, ATimeOutIsToldFromATakenEventAndWinsInItsOwnInterval) {
    struct Case {
        const char* what;
        double raiseAt;  // the clock's ms at the raise (between two firings); negative: never
        bool timedOut;
        int endsAt;  // ms of the clock
    };
    // The wait starts at 20, so its deadline is 5520.
    const Case cases[] = {
        {"nobody raises", -1, true, 5520},
        {"raised in time", 1000, false, 1020},
        {"raised in the interval the deadline passes", 5500, true, 5520},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh clock, so the times in the table hold for all three. The
        // frame rate is set again after the reset, as in the set-up.
        platform::engine().reset();
        platform::engine().frames.setFps(50);
        done.clear();
        bool timedOut = false;
        std::shared_ptr<scriptplayer> p;
        p = scriptplayer::create({[&](Value a) -> Script {
            auto r = co_await tw::WaitForEvent(a, "tap", 5500);
            timedOut = r.timedOut;
            mark("end");
        }});
        frames(1);  // the wait starts at 20
        // At most 300 frames, 6000 ms, which is past the deadline at 5520. A wait that did not end
        // would fail the assertion below and not hang the test.
        for (int i = 1; i <= 300 && done.empty(); ++i) {
            // The raise falls between two ticks. At 1000 it is seen at 1020; at 5500 the next tick
            // is 5520, where the deadline has passed as well, and the time-out wins.
            if (static_cast<int>(now()) == static_cast<int>(c.raiseAt)) p->raiseEvent("tap");
            frames(1);
        }
        ASSERT_EQ(done.size(), 1u) << c.what;
        EXPECT_EQ(done[0], "end@" + std::to_string(c.endsAt)) << c.what;
        EXPECT_EQ(timedOut, c.timedOut) << c.what;
        // A taken event has lost its record and so counts as raised. A timed-out one keeps its
        // record, reset and without listeners, and so does not.
        EXPECT_EQ(tw::IsEventRaised("tap", p), !c.timedOut) << c.what;
        if (c.timedOut) {
            EXPECT_TRUE(p->isRegistered("tap") && p->listenerCount("tap") == 0) << c.what;
        }
    }
}

TEST_F(ScriptPlayerTest, AScriptThatThrowsIsLoggedByNameAndItsTimerStops) {
    LogCapture log;
    auto p = scriptplayer::create({[this](Value a) -> Script {
                                      mark("start");
                                      // Waits from 20 to 40, so the error is thrown when a tick
                                      // resumes the script and not during its first run.
                                      co_await tw::WaitMS(a, 20);
                                      throw std::runtime_error("no egg");
                                  }},
                                  platform::tbl({{"name", "hatchscenedata"}}));
    frames(3);
    EXPECT_TRUE(log.has("script hatchscenedata ended by an error: no egg"));
    EXPECT_TRUE(p->finished());
    // The error does not reach the code that steps the frames; the player logs it under the name
    // from its arguments and stops its timer.
    EXPECT_EQ(platform::engine().timers.activeCount(), 0u);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(ScriptPlayerTest, APropertyWaitEndsOnAnyValueButNilOrFalseReadAtEachTick) {
    // The table is the creator's; display code sets its key between ticks.
    Value flags = platform::tbl({{"ready", true}});
    bool stop = false;
    auto p = scriptplayer::create({[&](Value a) -> Script {
        co_await tw::WaitUntilPropertyTrue(a, flags, Value("ready"));  // already true: no yield
        mark("ready");
        // The table is read again on each tick, so a key that does not exist yet can be waited
        // for.
        co_await tw::WaitUntilPropertyTrue(a, flags, Value("shown"));
        mark("shown");
        auto r = co_await tw::WaitUntilPropertyTrue(a, flags, Value("never"), {[&] { return stop; }});
        if (r.updated) mark("updated");
        co_await tw::WaitUntilPropertyTrue(a, flags, Value("after"));
        mark("after");  // never: the player is destroyed while it waits
    }});
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"ready@20"}));
    flags.set("shown", false);  // false is no value yet
    frames(1);
    EXPECT_EQ(done.size(), 1u);
    flags.set("shown", 0);  // any other value counts, 0 too
    frames(1);
    EXPECT_EQ(done.back(), "shown@60");
    // Seen at the tick at 80, although the key "never" has no value: the function alone ends this
    // wait.
    stop = true;
    frames(1);
    EXPECT_EQ(done.back(), "updated@80");
    p->destroy();
    // The key becomes true only after destroy, so the cancel has to win over a condition that now
    // holds.
    flags.set("after", true);
    frames(2);
    EXPECT_EQ(done.size(), 3u);
    EXPECT_TRUE(p->finished());
}

TEST_F(ScriptPlayerTest, APlayerWithoutArgumentsMakesItsOwnRecordAndPollsEvery20ms) {
    auto p = scriptplayer::create({[this](Value a) -> Script {
        mark("start");
        EXPECT_TRUE(a["player"].as<scriptplayer>() != nullptr);
        EXPECT_EQ(a["cancel"], Value(false));
        // Makes the lambda a coroutine; with no co_await in it, it would otherwise be a plain
        // function that returns no Script.
        co_return;
    }});
    EXPECT_TRUE(p->getArgs().isTable());
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"start@20"}));
    EXPECT_TRUE(p->finished());
    p->destroy();
    // A second destroy has to be harmless, as the player is already down.
    p->destroy();  // once
    EXPECT_TRUE(p->destroyed());
}

}  // namespace

namespace {

// Works without the script fixture, so it resets the engine itself at both ends.
TEST(ControlLocks, ASecondLockOrUnlockOnlyLogs) {
    platform::engine().reset();
    LogCapture log;
    // Set before the calls so that messages of debug level get through to the capture.
    Log::debugLevel = Lumarind::lmLog::LEVEL_DEBUG;
    auto tut = addons::addonTutorial::create();
    tut->lockControls();
    EXPECT_TRUE(tut->_lockControls);
    tut->lockControls();
    EXPECT_TRUE(log.has("called lockControls when _lockControls = true already"));
    // The lock is a flag and not a count: after two locks a single unlock frees the controls.
    tut->unlockControls();
    EXPECT_FALSE(tut->_lockControls);
    tut->unlockControls();
    EXPECT_TRUE(log.has("called unlockControls when _lockControls = false already"));
    tut->destroy();
    platform::engine().reset();
}

}  // namespace
