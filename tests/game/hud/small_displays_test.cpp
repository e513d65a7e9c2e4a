// Countdowns, the daily charm and the meter fan: wall-clock seconds, one charm for three taps,
// and a gauge that refuses a body table it cannot divide by.
#include "hud_fixture.h"

#include "game/comps/hud/countdownTimer.h"
#include "game/comps/hud/dailyCharm.h"
#include "game/comps/meters/meterFan.h"

using namespace testhud;

namespace {

struct SmallDisplays : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        platform::engine().clock.setWallSeconds(1800000000);
    }
    static void wallAdvance(double s) {
        auto& c = platform::engine().clock;
        c.setWallSeconds(c.wallSeconds() + s);
    }
};

TEST(CountdownText, SplitsAndFormats) {
    struct Case {
        double left;
        const char* one;  // format 1
        const char* two;  // format 2
    };
    for (const Case& c : {Case{90, "01:30", "01m 30s"}, Case{2 * 3600 + 5 * 60, "02:05", "02h 05m"},
                          Case{3600 + 5 * 60 + 7, "01:05", "01h 05m"}, Case{4 * 60 + 9, "04:09", "04m 09s"},
                          Case{30 * 3600, "30:00", "30h 00m"}, Case{-5, "00:00", "00m 00s"}, Case{0.6, "00:00", "00m 00s"}}) {
        SCOPED_TRACE(c.left);
        auto t = comps::TimeLeft::of(c.left);
        EXPECT_EQ(comps::countdownText(t, "%02d:%02d", "%02d:%02d"), c.one);
        EXPECT_EQ(comps::countdownText(t, "%02dh %02dm", "%02dm %02ds"), c.two);
    }
}

TEST_F(SmallDisplays, ATimerCountsDownOncePerSecondAndEndsOnce) {
    int fired = 0;
    const double now = platform::engine().clock.wallSeconds();
    auto t = comps::countdownTimer::create(tbl({{"parent", obj(host)},
                                                {"endTime", now + 90},
                                                {"callBack", platform::fn([&](const platform::Args&) -> Value {
                                                     ++fired;
                                                     return {};
                                                 })}}));
    EXPECT_EQ(t->text->text(), "01:30");
    t->update();  // the first update refreshes
    wallAdvance(0.5);
    t->update();
    EXPECT_EQ(t->text->text(), "01:30");
    wallAdvance(0.6);
    for (int i = 0; i < 5; ++i) t->update();
    EXPECT_EQ(t->text->text(), "01:28");
    wallAdvance(200);
    t->update();
    EXPECT_EQ(t->text->text(), "00:00");
    wallAdvance(5);
    t->update();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t->text->text(), "00:00");
    // A duration counts down from the creation.
    auto d = comps::countdownTimer::create(tbl({{"parent", obj(host)}, {"hours", 2}, {"minutes", 5}}));
    EXPECT_EQ(d->text->text(), "02:05");
    wallAdvance(6 * 60);
    d->update();
    EXPECT_EQ(d->text->text(), "01:59");
}

TEST_F(SmallDisplays, AClockReachesItsTargetAndCallsOnce) {
    int fired = 0;
    auto c = comps::countdownClock::create(tbl({{"parent", obj(host)},
                                                {"timerformat", 2},
                                                {"time", 3900},
                                                {"callBack", platform::fn([&](const platform::Args&) -> Value {
                                                     ++fired;
                                                     return {};
                                                 })}}));
    EXPECT_EQ(c->text_string, "01h 05m");
    EXPECT_FALSE(c->done());
    wallAdvance(3900 - 249);
    c->update();
    EXPECT_EQ(c->text_string, "04m 09s");
    wallAdvance(300);
    c->update();
    c->update();
    EXPECT_TRUE(c->done());
    EXPECT_EQ(fired, 1);
    c->destroy();
}

// Fault mended: the tap window of the daily charm is in seconds and is compared with seconds.
TEST_F(SmallDisplays, ThreeTapsGiveExactlyOneCharmSaved) {
    setCharms(4);
    app->manager->saveAll(true);
    auto d = comps::dailyCharm::create(tbl({{"parent", obj(host)}}));
    d->group->setPosition(480, 320);
    press(d->group);  // the icon takes taps
    EXPECT_EQ(d->touchCount, 1);
    run(200);
    wallAdvance(1);
    d->onTap();
    EXPECT_EQ(d->touchCount, 2);
    d->onTap();  // during the shake: ignored
    EXPECT_EQ(d->touchCount, 2);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 4);
    run(400);
    wallAdvance(1);
    d->onTap();
    EXPECT_DOUBLE_EQ(user()->getCharms(), 5);
    run(900);
    for (int i = 0; i < 3; ++i) d->onTap();  // after the third tap: nothing more
    EXPECT_DOUBLE_EQ(user()->getCharms(), 5);
    restartFromDisk();
    EXPECT_DOUBLE_EQ(user()->getCharms(), 5);
}

TEST_F(SmallDisplays, APauseLongerThanTheWindowStartsTheCountAgain) {
    setCharms(0);
    const double window = data::models::tuning("DAILY_CHARM_TAP_THRESHOLD_TIME", 0);
    ASSERT_GT(window, 0);
    auto d = comps::dailyCharm::create(tbl({{"parent", obj(host)}}));
    d->onTap();
    run(400);
    d->onTap();
    run(400);
    wallAdvance(window + 1);  // seconds: with the window taken as milliseconds this would not reset
    d->onTap();
    run(400);
    EXPECT_EQ(d->touchCount, 1);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 0);
}

TEST(MeterFanRays, GreenOverTheBandRedAtTheEnds) {
    // Band from 0.25 to 0.75.
    const double u = 0.75, d = 0.25;
    EXPECT_EQ(comps::meterFan::rayColor(0, u, d), (std::array<double, 3>{255, 0, 0}));   // full
    EXPECT_EQ(comps::meterFan::rayColor(36, u, d), (std::array<double, 3>{255, 0, 0}));  // empty
    EXPECT_EQ(comps::meterFan::rayColor(18, u, d), (std::array<double, 3>{0, 200, 0}));
    // Just outside the band: nearly yellow.
    EXPECT_GT(comps::meterFan::rayColor(8, u, d)[1], 200);
    EXPECT_GT(comps::meterFan::rayColor(28, u, d)[1], 200);
    // A band reaching the full end (u = 1) or the empty end (d = 0) never divides by zero.
    for (int i = 0; i <= 36; ++i) {
        auto a = comps::meterFan::rayColor(i, 1, 0.5), b = comps::meterFan::rayColor(i, 0.5, 0);
        EXPECT_TRUE(std::isfinite(a[1]) && std::isfinite(b[1]));
    }
    EXPECT_DOUBLE_EQ(comps::meterFan::pointerRotation(100, 100), -90);
    EXPECT_DOUBLE_EQ(comps::meterFan::pointerRotation(0, 100), 90);
    EXPECT_DOUBLE_EQ(comps::meterFan::pointerRotation(50, 100), 0);
}

TEST_F(SmallDisplays, TheFanFollowsTheEggAndRefusesAnUnusableBody) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    auto fan = comps::meterFan::create(tbl({{"parent", obj(host)}, {"type", "mood"}}));
    ASSERT_TRUE(fan->setEgg(egg, "mood"));
    const double max = egg->bodydata["mood"]["max"].toNumber();
    egg->data.set("mood", max);
    fan->update();
    EXPECT_DOUBLE_EQ(fan->pointer->rotation(), -90);
    fan->pointer->setRotation(12);  // untouched while the value stays
    fan->update();
    EXPECT_DOUBLE_EQ(fan->pointer->rotation(), 12);
    egg->data.set("mood", 0);
    fan->update();
    EXPECT_DOUBLE_EQ(fan->pointer->rotation(), 90);
    EXPECT_EQ(fan->rays->numChildren(), comps::meterFan::kRays);
    // Downloaded tuning with a max of 0 (or no steps) is refused: no rays, no division.
    Value broken = Value(egg->bodydata.table()->deepCopy());
    broken["mood"].set("max", 0);
    egg->bodydata = broken;
    EXPECT_FALSE(fan->setEgg(egg, "mood"));
    EXPECT_TRUE(log.has("has no usable max and steps"));
    EXPECT_FALSE(fan->rays);
    fan->update();
    EXPECT_DOUBLE_EQ(fan->pointer->rotation(), 90);
    broken["mood"].set("max", 100);
    broken["mood"].set("steps", Value());
    EXPECT_FALSE(fan->setEgg(egg, "mood"));
    fan->destroy();
}

}  // namespace
