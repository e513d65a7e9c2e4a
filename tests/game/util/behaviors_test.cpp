/*
 * Tests which body meter most needs care, which tier a value falls in, and how an idle egg blinks,
 * plays a behavior and stops. The meter tests pass stat tables and an edited copy of the normal
 * body straight to the pure choice. The behavior tests set flags and stats on a fake host and
 * actor, start a behavior, and compare the eyes, moods and poses the actor recorded. Time moves
 * there only through run(), which advances the platform timers and the actor's queues together.
 * Behavior state outlives a single test, so the fixture resets it before and after.
 */
#include "game/services/behaviors.h"
#include "game/util/statusPriority.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/stats/stattables.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"

using platform::Value;
namespace bh = util::behaviors;

namespace {

Value stats(double food, double mood, double energy) {
    return platform::tbl({{"food", Value(food)}, {"mood", Value(mood)}, {"energy", Value(energy)}});
}

// The normal egg's body with some meters taken out of play.
Value normalWithout(std::initializer_list<const char*> out) {
    // The trip through JSON gives a separate copy, so editing it leaves the shared body table as
    // it was for other tests.
    Value b = platform::jsonDecode(platform::jsonEncode(data::stats::stattables::getBody("normal")));
    // A max of 0 is what takes a meter out of play; its stat value then no longer counts.
    for (const char* m : out) b[m].set(Value("max"), Value(0));
    return b;
}

using MeterTest = testdata::DataFixture;

// With no meter low, the one that reaches its low mark soonest wins: mood at 21600 has 14400 s
// left, food at 36000 has 28800 s. A meter at or under the mark beats those above it, so food at
// 5000 wins over mood at 7300, and energy at exactly 7200 is already low. Among several low ones
// the shortest time to empty decides.
TEST_F(MeterTest, PrioritizedMeterCases) {
    // normal egg: low mark 7200, decay -60 every 60 s for food, mood and energy
    struct Case {
        const char* what;
        Value stats;
        std::initializer_list<const char*> outOfPlay;
        const char* expect;
    } cases[] = {
        {"none low: mood is nearest its mark", stats(36000, 21600, 50400), {}, "mood"},
        {"none low, food and energy tie", stats(30000, 0, 30000), {"mood"}, "food"},
        {"none low, all tie", stats(30000, 30000, 30000), {}, "mood"},
        {"one low wins however close the rest", stats(5000, 7300, 7300), {}, "food"},
        {"one low: energy", stats(40000, 40000, 7200), {}, "energy"},
        {"two low: the empty one", stats(0, 3000, 40000), {}, "food"},
        {"two low, equal times to empty", stats(3000, 3000, 40000), {}, "mood"},
        {"three low: nearest to empty", stats(4000, 3000, 2000), {}, "energy"},
        {"nothing in play", stats(0, 0, 0), {"food", "mood", "energy"}, "mood"},
        {"only energy in play", stats(0, 0, 30000), {"food", "mood"}, "energy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(util::prioritizedMeter(c.stats, normalWithout(c.outOfPlay)), c.expect) << c.what;
}

TEST_F(MeterTest, NoDecayMeansNeverAndTiesPreferMood) {
    // With decay 0 no meter ever reaches its mark, so all tie and only the order of preference is
    // left: mood, then food.
    Value b = normalWithout({});
    for (const char* m : {"food", "mood", "energy"}) b[m].set(Value("decay"), Value(0));
    EXPECT_EQ(util::prioritizedMeter(stats(30000, 30000, 30000), b), "mood");
    // Mood stays out of play for the last check as well.
    b["mood"].set(Value("max"), Value(0));
    EXPECT_EQ(util::prioritizedMeter(stats(30000, 30000, 30000), b), "food");
    // several low, none can reach empty: food
    EXPECT_EQ(util::prioritizedMeter(stats(100, 100, 100), b), "food");
}

// A value belongs to the nearest tier mark at or above it, so 30000 and 36000 share ideal3. Above
// the highest mark, as with 40000, the name is empty.
TEST_F(MeterTest, TierIsTheLastAtOrAboveTheValue) {
    Value tiers = data::stats::stattables::getBody("normal")["mood"]["tiers"];
    struct Case {
        double v;
        const char* tier;
    } cases[] = {{30000, "ideal3"}, {36000, "ideal3"}, {21600, "ideal2"}, {5000, "ideal1"}, {0, "low3"}, {40000, ""}};
    for (const auto& c : cases) EXPECT_EQ(util::meterTier(tiers, c.v), c.tier) << c.v;
}

// An actor that records what it is told; it runs its queues on a game clock the test moves.
struct FakeActor : bh::IdleActor {
    // The leading :: is needed because the member stats() hides the helper of the same name inside
    // this class.
    Value s = ::stats(30000, 30000, 30000);
    std::string type = "normal";
    bool hasEyes = true;
    std::vector<std::string> eyes, moods;
    std::vector<double> poses;
    Value stats() const override { return s; }
    std::string eggtype() const override { return type; }
    // Records only when there are eyes, and tells the caller through the result whether the change
    // took.
    bool setEyes(const std::string& st) override {
        if (hasEyes) eyes.push_back(st);
        return hasEyes;
    }
    void setMood(const std::string& m) override { moods.push_back(m); }
    void setPose(double t) override { poses.push_back(t); }
};

// The host's situation as plain fields a test can change between calls. No test here sets a
// personality, so none takes part in the choice.
struct FakeHost : bh::IdleHost {
    bool request = false, risky = false;
    std::optional<std::string> person;
    bool hasActiveRequest() const override { return request; }
    bool riskyPopupOpen() const override { return risky; }
    std::optional<std::string> strongestPersonality() const override { return person; }
};

struct BehaviorTest : testdata::DataFixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeActor> actor = std::make_shared<FakeActor>();
    void SetUp() override {
        DataFixture::SetUp();
        bh::reset();
        // Equal minimum and maximum fix the blink count at 2, which makes the times in these tests
        // exact.
        data::models::modelUser::B =
            platform::tbl({{"BLINK_NUM_MIN", Value(2)}, {"BLINK_NUM_MAX", Value(2)}, {"IDLE_BEHAVIOR_COOL_DOWN", Value(500)}});
        actor->bindQueues();
        host->actor = actor;
    }
    void TearDown() override {
        bh::reset();
        DataFixture::TearDown();
    }
    // Moves platform time (blinks, end timer) and the actor's game clock together.
    double gtime = 0;
    // Steps are 50 ms, so a length that is no multiple of 50 is rounded up. Timers go before the
    // queues in each step, so what a timer queues can start in that same step. The game clock
    // carries on from one call to the next.
    void run(double ms) {
        for (double t = 0; t < ms; t += 50) {
            gtime += 50;
            platform::engine().clock.advance(50);
            platform::engine().timers.step(platform::engine().clock.platformMs());
            actor->stepQueues(gtime);
        }
    }
};

TEST_F(BehaviorTest, ShippedDataLoadsWhole) {
    const bh::Data& d = bh::data();
    // The counts are tied to the shipped data and have to change with it; no log line means no
    // entry was dropped.
    EXPECT_EQ(d.behaviors.size(), 18u);
    EXPECT_EQ(d.behaviors.at("beHyper").size(), 2u);
    EXPECT_EQ(d.tiers.at("energy").at("low1").size(), 3u);
    EXPECT_FALSE(logged("behaviors:"));
}

TEST_F(BehaviorTest, BadEntriesAreDroppedWithALogLine) {
    Value rec = platform::jsonDecode(R"({
      "behaviors": {
        "beOk": {"actions": [{"expression": ["expHappy"], "expressionHold": [[100, 100]], "position": [[0, 0]], "positionHold": [[100, 100]]}]},
        "beOddMood": {"actions": [{"expression": ["expNope"], "expressionHold": [[1, 1]], "position": [], "positionHold": []}]},
        "beShort": {"actions": [{"expression": ["expHappy", "expSad"], "expressionHold": [[1, 1]], "position": [], "positionHold": []}]},
        "beNoPoseHold": {"actions": [{"expression": [], "expressionHold": [], "position": [[1, 1]], "positionHold": []}]}
      },
      "mood": {"ideal3": {"behavior": ["beOk", "beGone", "beShort"], "chance": [50, 20, 30]}}
    })");
    bh::Data d = bh::parse(rec);
    EXPECT_EQ(d.behaviors.size(), 1u);
    ASSERT_EQ(d.tiers["mood"]["ideal3"].size(), 1u);
    EXPECT_EQ(d.tiers["mood"]["ideal3"][0].behavior, "beOk");
    // Three behaviors are dropped (an unknown expression, two expressions with one hold, a
    // position without a hold) and two tier entries that then point at nothing, beGone and
    // beShort: 3 + 2 = 5 lines.
    EXPECT_EQ(loggedCount("behaviors:"), 5u);
}

// The roll is passed in, so no chance is involved. Mood at 30000 is nearer its mark than the
// others at 40000, hence its ideal3 list is used. An open request goes ahead of the meters, and a
// risky popup changes which request behavior is played.
TEST_F(BehaviorTest, ChoiceFollowsRequestMeterTierAndRoll) {
    struct Case {
        const char* what;
        Value s;
        bool request, risky;
        int roll;
        const char* expect;
    } cases[] = {
        {"mood ideal3, roll 1", stats(40000, 30000, 40000), false, false, 1, "beExcited"},
        {"mood ideal3, roll 41", stats(40000, 30000, 40000), false, false, 41, "beHappier"},
        {"a roll of 100 takes the last", stats(40000, 30000, 40000), false, false, 100, "beHappiest"},
        {"above every tier plays nothing", stats(40000, 49000, 49000), false, false, 1, ""},
        {"request with a risky popup", stats(40000, 30000, 40000), true, true, 1, "beRequestRisky"},
        {"request", stats(0, 0, 0), true, false, 1, "beRequestFood"},
    };
    for (const auto& c : cases) {
        actor->s = c.s;
        host->request = c.request;
        host->risky = c.risky;
        EXPECT_EQ(bh::chooseBehavior(*host, c.roll), c.expect) << c.what;
    }
}

TEST_F(BehaviorTest, PreBlinkBlinksAndSkipsAnActorWithoutEyes) {
    // Two blinks take 600 ms, 300 each, and every blink is a blink_cute followed by neutral.
    EXPECT_EQ(bh::preBlink(2, 2, actor), 600);
    run(700);
    EXPECT_EQ(actor->eyes, (std::vector<std::string>{"blink_cute", "neutral", "blink_cute", "neutral"}));
    actor->hasEyes = false;
    actor->eyes.clear();
    bh::preBlink(3, 3, actor);
    run(1000);
    EXPECT_TRUE(actor->eyes.empty());
}

TEST_F(BehaviorTest, PlaysHoldsAndEndsAfterTheEndTimer) {
    host->request = true;  // beRequestFood: expRequestFood 1500, happy 2000; tilts 0, 0
    // An arbitrary mark, so that the end timer's write to this field can be seen.
    host->inactiveTimer = 42;
    bh::showBehavior(host);
    EXPECT_TRUE(actor->idleBehavior);
    EXPECT_TRUE(actor->moods.empty());  // the first expression waits for the blinks (600 ms)
    run(600);
    EXPECT_EQ(actor->moods, (std::vector<std::string>{"expRequestFood"}));
    run(1500);
    EXPECT_EQ(actor->moods, (std::vector<std::string>{"expRequestFood", "happy"}));
    run(2000);
    EXPECT_EQ(actor->moods, (std::vector<std::string>{"expRequestFood", "happy", "default"}));
    // Two tilts of the behavior, then the return to the upright pose.
    EXPECT_EQ(actor->poses, (std::vector<double>{0, 0, 0}));
    bh::showBehavior(host);  // while one plays, nothing new starts
    EXPECT_EQ(actor->eyes.size(), 4u);
    // end timer: 2 * 600 + 3500 + 500 = 5200 ms from the start
    EXPECT_TRUE(actor->idleBehavior);
    // 600 + 1500 + 2000 = 4100 ms have run, so 1200 more reaches 5300, just past the end at 5200.
    run(1200);
    EXPECT_FALSE(actor->idleBehavior);
    EXPECT_EQ(host->inactiveTimer, 0);  // the game time now (no application: 0)
}

TEST_F(BehaviorTest, ActivityResetStopsAtOnceAndTheLateTimerLeavesTheHost) {
    // The listener sits on the shared runtime, so its id is kept to remove it at the end.
    uint64_t id = bh::watchActivityReset(actor);
    host->request = true;
    host->inactiveTimer = 42;
    bh::showBehavior(host);
    // Past the 600 ms of blinks, so the reset arrives while the first expression is held and more
    // is still queued.
    run(700);
    platform::runtime().dispatchEvent(platform::tbl({{"name", Value("evtActivityReset")}}));
    EXPECT_FALSE(actor->idleBehavior);
    EXPECT_EQ(actor->moods.back(), "default");
    EXPECT_EQ(actor->poses.back(), 0);
    size_t moods = actor->moods.size();
    // Goes well beyond the 5200 ms at which the end timer would be due; the mark of 42 must
    // survive it.
    run(6000);
    EXPECT_EQ(actor->moods.size(), moods);  // the queues were emptied
    EXPECT_EQ(host->inactiveTimer, 42);
    platform::runtime().removeEventListener(id);
}

// The plain idle time is in milliseconds, the request times are in seconds: 3 with variance 0
// gives exactly 3000. Without a request the risky flag makes no difference.
TEST_F(BehaviorTest, IdleIntervalBySituation) {
    data::models::modelUser::B = platform::tbl({{"IDLE_BEHAVIOR_TIME", Value(8000)}, {"PREF_BEHAVIOR_TIME", Value(6)},
                                                {"PREF_BEHAVIOR_VARIANCE", Value(4)}, {"RISKY_REQUEST_BEHAVIOR_TIME", Value(3)},
                                                {"RISKY_REQUEST_BEHAVIOR_VARIANCE", Value(0)}});
    EXPECT_EQ(bh::idleInterval(false, true), 8000);
    EXPECT_EQ(bh::idleInterval(true, true), 3000);
    // The variance is random, so many draws are checked against 6 s and 6 + 4 = 10 s, both
    // included.
    for (int i = 0; i < 50; ++i) {
        double v = bh::idleInterval(true, false);
        EXPECT_GE(v, 6000);
        EXPECT_LE(v, 10000);
        EXPECT_EQ(std::fmod(v, 1000), 0) << "whole seconds";
    }
}

}  // namespace
