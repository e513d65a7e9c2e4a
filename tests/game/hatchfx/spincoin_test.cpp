// The spinning coin: flights, scale, the floor and the ground, the faked turn, and what its host
// hears in which order.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/fx/partspincoin.h"

using platform::tbl;
using platform::Value;

namespace {

struct SpinCoinTest : ptest::ParticleTest {
    std::vector<std::string> heard;
    std::shared_ptr<fx::partspincoin> coin(Value options) {
        auto c = fx::partspincoin::create(options);
        c->report = [this](fx::partspincoin&, const std::string& kind) { heard.push_back(kind); };
        return c;
    }
    // n frames of dt seconds each.
    static void run(const std::shared_ptr<fx::partspincoin>& c, int n) {
        for (int i = 0; i < n && !c->dead; ++i) c->update();
    }
};

TEST_F(SpinCoinTest, AFlightGoesStraightAtConstantSpeedAndEndsInArrivedThenDestroy) {
    setDt(0.05);
    auto layer = qvl1000::qv2DLayer::create();
    // Far below and right of the screen: a flying coin never dies for leaving it.
    auto c = coin(tbl({{"x", 100}, {"y", 100}, {"gravity", 0},
                       {"pargs", tbl({{"notouch", true}, {"flytarget", tbl({{"x", 5100}, {"y", 3100}})}, {"flystart", 0},
                                      {"flytime", 500}, {"noscaleduringfollow", true}})}}));
    layer->add(c);
    layer->update();  // the wait runs out: the flight starts and takes its first 50 ms
    ASSERT_TRUE(c->flying());
    for (int i = 0; i < 4; ++i) layer->update();  // 250 of 500 ms
    EXPECT_NEAR(c->x, 100 + 5000 * 0.5, 1e-6);
    EXPECT_NEAR(c->y, 100 + 3000 * 0.5, 1e-6);
    EXPECT_FALSE(c->dead);
    for (int i = 0; i < 6 && !c->dead; ++i) layer->update();  // the other 250 ms (and a rounding step)
    EXPECT_EQ(heard, (std::vector<std::string>{"arrived"}));
    EXPECT_TRUE(c->dead);
    EXPECT_DOUBLE_EQ(c->x, 5100);
    layer->update();  // the layer takes it out
    EXPECT_EQ(heard, (std::vector<std::string>{"arrived", "destroy"}));
    layer->destroy();
}

TEST_F(SpinCoinTest, AFlightOfNoTimeArrivesOnTheNextStepAndScalesDownOnTheWayUnlessKept) {
    setDt(1 / 30.0);
    auto c = coin(tbl({{"x", 10}, {"y", 10}, {"gravity", 0}, {"pargs", tbl({{"notouch", true}})}}));
    c->flytotarget(platform::Point{300, 200}, 0);
    c->update();
    EXPECT_EQ(heard, (std::vector<std::string>{"arrived"}));
    EXPECT_DOUBLE_EQ(c->x, 300);
    EXPECT_DOUBLE_EQ(c->y, 200);

    auto shrinking = coin(tbl({{"x", 10}, {"y", 10}, {"gravity", 0}, {"pargs", tbl({{"notouch", true}})}}));
    shrinking->flytotarget(platform::Point{300, 200}, 1000);
    run(shrinking, 15);  // half way
    EXPECT_NEAR(shrinking->scale, 0.5, 1e-6);
    c->destroy();
    shrinking->destroy();
}

TEST_F(SpinCoinTest, TheWaitBeforeAFlightCountsRealFrameTimeAndTheSpeedSetsTheFlightTime) {
    setDt(0.1);
    // timek 2.5 speeds the motion up, not the wait: 300 ms are three frames.
    auto c = coin(tbl({{"x", 480}, {"y", 300}, {"gravity", 0}, {"timek", 2.5},
                       {"pargs", tbl({{"notouch", true}, {"flystart", 300}, {"flyvelocity", 1000},
                                      {"flytarget", tbl({{"x", 2480}, {"y", 300}})}})}}));
    run(c, 2);
    EXPECT_FALSE(c->flying());
    run(c, 1);
    ASSERT_TRUE(c->flying());
    EXPECT_NEAR(*c->timetotarget, 2.0, 1e-9);  // 2000 points at 1000 a second
    c->destroy();
}

TEST_F(SpinCoinTest, TheScaleGrowsToOneAndStopsThere) {
    setDt(0.1);
    struct Case {
        double scale, velocity, afterOne, afterTen;
    };
    // Growth clamps at 1 and ends for good; a start above 1 comes down to 1 at the first step.
    for (const Case& k : {Case{0.5, 1, 0.6, 1}, Case{5, 50, 1, 1}, Case{0.2, 0, 0.2, 0.2}}) {
        auto c = coin(tbl({{"x", 480}, {"y", 100}, {"gravity", 0},
                           {"pargs", tbl({{"notouch", true}, {"scale", k.scale}, {"scaleVelocity", k.velocity}})}}));
        run(c, 1);
        EXPECT_NEAR(c->scale, k.afterOne, 1e-9) << k.scale;
        run(c, 9);
        EXPECT_NEAR(c->scale, k.afterTen, 1e-9) << k.scale;
        if (k.afterTen == 1) {
            EXPECT_FALSE(c->scaleVelocity.has_value());
        }
        c->destroy();
    }
}

TEST_F(SpinCoinTest, ACoinFallsBouncesSettlesOnTheFloorAndSlidesToAStop) {
    setDt(1 / 30.0);
    auto c = coin(tbl({{"x", 100}, {"y", 300}, {"vx", 200}, {"gravity", 1200},
                       {"pargs", tbl({{"notouch", true}, {"maxy", 600}, {"dampy", 0.5}, {"grounddampening", 0.4}})}}));
    run(c, 300);
    ASSERT_TRUE(c->onground);
    EXPECT_EQ(heard, (std::vector<std::string>{"settle"}));
    EXPECT_NEAR(c->y + c->halfh, 600, 1e-6);  // resting on the floor, not below it
    EXPECT_EQ(c->vx, 0);
    EXPECT_FALSE(c->dead);  // it stays until its host kills it

    // On the ground sideways speed keeps 40 % a second.
    auto slide = coin(tbl({{"x", 480}, {"y", 300}, {"gravity", 0}, {"pargs", tbl({{"notouch", true}})}}));
    slide->onSettle();
    slide->vx = 100;
    run(slide, 30);
    EXPECT_NEAR(slide->vx, 40, 0.5);
    c->destroy();
    slide->destroy();
}

TEST_F(SpinCoinTest, TheFakedTurnIsNeverMirroredNorThinnerThanAPointAndItsSidesAlternate) {
    setDt(1 / 60.0);
    auto c = coin(tbl({{"x", 480}, {"y", 300}, {"gravity", 0},
                       {"pargs", tbl({{"notouch", true}, {"useFakeSpin", true}, {"spinspeed", 9}})}}));
    auto img = std::dynamic_pointer_cast<platform::ImageObject>(c->image);
    ASSERT_TRUE(img);
    std::vector<int> sides;
    for (int i = 0; i < 120; ++i) {
        c->update();
        EXPECT_GT(img->xScale(), 0);
        EXPECT_GE(img->xScale() * c->coinwidth, 1 - 1e-9);
        EXPECT_DOUBLE_EQ(img->fill().color.b, 1);
        EXPECT_DOUBLE_EQ(img->fill().color.r, c->side == 1 ? 1 : 0.9);
        if (sides.empty() || sides.back() != c->side) sides.push_back(c->side);
    }
    EXPECT_GE(sides.size(), 4u);  // 9 rad/s over 2 s: five half turns
    c->destroy();
}

TEST_F(SpinCoinTest, ACoinRemovedFirstReportsOnlyDestroyAndATouchSettlesIt) {
    setDt(1 / 30.0);
    auto c = coin(tbl({{"x", 480}, {"y", 300}, {"pargs", tbl({{"notouch", true}})}}));
    c->update();
    c->destroy();
    EXPECT_EQ(heard, (std::vector<std::string>{"destroy"}));

    heard.clear();
    auto t = coin(tbl({{"x", 480}, {"y", 300}}));
    t->group()->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 480}, {"y", 300}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"touch", "settle"}));
    EXPECT_TRUE(t->onground);
    EXPECT_EQ(t->vy, 0);
    t->destroy();
}

}  // namespace
