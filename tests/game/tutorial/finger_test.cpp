// The pointing finger on the running game's clock: its motions, its queue and its end.
#include "tutorial_fixture.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/hud/finger.h"

namespace testtutorial {
namespace {

using Finger = TutorialFixture;
using comps::finger;

// autod is off by default here, unlike in create, so the finger outlives its motions and the test
// must destroy it.
std::shared_ptr<finger> make(bool autod = false) {
    return finger::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(platform::display::stage()))}, {"autod", autod}}));
}

TEST_F(Finger, WithoutAutodItGoesWithItsFirstMotionAndLaterRecordsNeverRun) {
    auto f = finger::create(tbl());
    ASSERT_TRUE(f->hand);
    EXPECT_DOUBLE_EQ(f->hand->rotation(), -45);
    EXPECT_TRUE(f->autod);
    f->queueAction(tbl({{"action", "fadein"}, {"time", 100}}));
    f->queueAction(tbl({{"action", "fadeout"}, {"time", 100}}));
    // Queued records wait for a frame before they start. The 300 ms then outlast the 100 ms fade,
    // whose end destroys the finger and empties the queue.
    frame();
    EXPECT_TRUE(f->isCurrentAction("fadein"));
    run(300);
    EXPECT_TRUE(f->destroyed());
    EXPECT_EQ(f->queue.size(), 0u) << "the fade-out never runs";
}

TEST_F(Finger, ACircleStepsOnTheGameClockForItsLapsThenStops) {
    struct Case {
        int loop;
        int laps;
    } cases[] = {{0, 1}, {2, 3}};
    // loop counts the extra laps: 0 gives one lap and 2 gives three. For loop 2 the checks fall at
    // 2600 and 2850 ms, either side of the end at 2700.
    for (const auto& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop));
        auto f = make();
        f->circle(tbl({{"time", 900}, {"loop", c.loop}, {"radius", 100}, {"sx", 400}, {"sy", 300}}));
        EXPECT_EQ(f->track.size(), 90u);
        // 900 ms over 90 points makes a step every 10 ms.
        EXPECT_DOUBLE_EQ(f->delay, 10);
        run(900.0 * c.laps - 100);
        EXPECT_TRUE(f->isCurrentAction("circle")) << "still turning";
        run(250);
        EXPECT_TRUE(f->isCurrentAction("none"));
        // The last point of a lap is the start angle: (sx + radius, sy).
        EXPECT_NEAR(f->hand->x(), 500, 1e-6);
        EXPECT_NEAR(f->hand->y(), 300, 1e-6);
        f->destroy();
    }
}

TEST_F(Finger, AnEndlessCircleGoesOnUntilStoppedThenTheNextRecordStarts) {
    auto f = make();
    f->queueAction(tbl({{"action", "circle"}, {"time", 2000}, {"loop", -1}}));
    f->queueAction(tbl({{"action", "fadeout"}, {"time", 100}}));
    frame();
    EXPECT_TRUE(f->isCurrentAction("circle"));
    // 9 s is four and a half laps of 2 s. The stop below ends the motion but leaves the queue
    // alone, so the fade-out can start at the next frame.
    run(9000);
    EXPECT_TRUE(f->isCurrentAction("circle"));
    f->stop();
    EXPECT_TRUE(f->isCurrentAction("none"));
    frame();
    EXPECT_TRUE(f->isCurrentAction("fadeout"));
    f->destroy();
}

TEST_F(Finger, APingpongTripsOutAndBackForItsLoopAfterItsDelay) {
    auto f = make();
    f->hand->setPosition(100, 100);
    // Here loop 1 means one trip, not one extra as in circle, and the 600 ms cover both ways. The
    // checks fall at 2900, 3300 and 3800 ms: before the 3000 ms delay is over, halfway through the
    // trip, and after its end at 3600.
    f->pingpong(tbl({{"dx", 50}, {"dy", 0}, {"offset", true}, {"time", 600}, {"loop", 1}, {"delay", 3000}}));
    run(2900);
    EXPECT_NEAR(f->hand->x(), 100, 1e-6) << "at its start until the delay is over";
    run(400);
    EXPECT_GT(f->hand->x(), 100) << "out";
    EXPECT_TRUE(f->isCurrentAction("pingpong"));
    run(500);
    EXPECT_TRUE(f->isCurrentAction("none")) << "one trip";
    EXPECT_NEAR(f->hand->x(), 100, 1e-6) << "and back";
    // Endless: still bobbing after many trips.
    f->pingpong(tbl({{"dx", 50}, {"offset", true}, {"time", 200}, {"loop", -1}}));
    run(3000);
    EXPECT_TRUE(f->isCurrentAction("pingpong"));
    f->destroy();
}

TEST_F(Finger, TheCallbackRunsAMillisecondAfterTheStopNeverInsideIt) {
    auto f = make();
    int calls = 0;
    f->rotate(tbl({{"sangle", 10}, {"dangle", 30}, {"time", 0}, {"hold", 0},
                   {"fn", platform::fn([&](const platform::Args&) -> Value {
                        ++calls;
                        return {};
                    })}}));
    // The hand takes sangle inside the call, before a frame passes.
    EXPECT_DOUBLE_EQ(f->hand->rotation(), 10);
    f->stop();
    EXPECT_EQ(calls, 0) << "not inside stop";
    frame(2);
    EXPECT_EQ(calls, 1);
    frame(5);
    EXPECT_EQ(calls, 1) << "once";
    f->destroy();
}

TEST_F(Finger, FlipsQueueRulesAndTheCirclePoint) {
    auto f = make();
    const double sx = f->hand->xScale();
    f->fadein(tbl({{"flipped", true}, {"time", 10}}));
    f->fadeout(tbl({{"flipped", true}, {"time", 10}}));
    EXPECT_DOUBLE_EQ(f->hand->xScale(), sx) << "two flips leave the hand as it was";
    f->stop();
    f->queueAction(tbl({{"time", 10}}));
    EXPECT_TRUE(f->queue.empty()) << "a record without action is not queued";
    // Unlike a record with no action, one with an unknown action does enter the queue, and it uses
    // up a frame's turn when it is taken out.
    f->queueAction(tbl({{"action", "wiggle"}}));
    f->queueAction(tbl({{"action", "fadein"}, {"time", 10}}));
    frame();
    EXPECT_TRUE(f->isCurrentAction("none")) << "the unknown one starts nothing";
    frame();
    EXPECT_TRUE(f->isCurrentAction("fadein")) << "the next one, a frame later";
    // Without options the point lies 4 degrees along a circle of radius 250 round the content
    // centre. 4 degrees is also one step of a lap of 90 points.
    const auto p = finger::getCircleAt();
    const auto& as = AS();
    const double a = 4 * 3.14159265358979323846 / 180;
    EXPECT_NEAR(p.x, as.content.centerX + 250 * std::cos(a), 1e-9);
    EXPECT_NEAR(p.y, as.content.centerY + 250 * std::sin(a), 1e-9);
    f->destroy();
    // The second call checks that destroying a finger twice is allowed.
    f->destroy();
}

}  // namespace
}  // namespace testtutorial
