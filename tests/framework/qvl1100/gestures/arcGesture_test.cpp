/*
 * Feeds touches to an arcGesture centred at (480, 320) and checks the angle, the angle change and
 * the ring limits that come back through its callback. The fixture stores the reports in arrival
 * order, so a test touches first and then reads the newest entry.
 */
#include "framework/qvl1100/gestures/arcGesture.h"

#include <gtest/gtest.h>

#include "framework/qvl1000/ui/controls/touch_fixture.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::arcGesture;

class ArcGestureTest : public touchfx::TouchWorld {
protected:
    std::shared_ptr<arcGesture> make(Value options = tbl({})) {
        options.set("x", 480.0);
        options.set("y", 320.0);
        options.set("fn", platform::fn([this](const platform::Args& a) {
                        reports.push_back(a[0]);
                        return Value();
                    }));
        return arcGesture::create(options);
    }
    std::vector<Value> reports;
};

TEST_F(ArcGestureTest, TheAngleGrowsClockwiseFromBelowTheCentre) {
    auto g = make();
    struct Case {
        // The points are about 150 from the centre, on the ring; the last is 106.07 right and
        // 106.07 down, halfway between 270 and a full turn.
        double x, y, r;
    } cases[] = {{480, 470, 0}, {330, 320, 90}, {480, 170, 180}, {630, 320, 270}, {586.07, 426.07, 315}};
    for (const Case& c : cases) {
        EXPECT_FALSE(touch(c.x, c.y, "began"));  // never consumed
        EXPECT_NEAR(reports.back().get("r").toNumber(), c.r, 0.01) << c.x << "," << c.y;
        EXPECT_TRUE(reports.back().get("began").toBool());
        touch(c.x, c.y, "ended");
    }
}

TEST_F(ArcGestureTest, ReportsTheChangeAndForgetsItOutsideTheRing) {
    auto g = make();
    touch(480, 470, "began");  // r 0; the previous angle starts at 0
    EXPECT_DOUBLE_EQ(reports.back().get("rd").toNumber(), 0);
    touch(330, 320, "moved");  // r 90
    // rd is the previous angle minus the new one, 0 - 90 = -90, so clockwise movement gives a
    // negative change.
    EXPECT_NEAR(reports.back().get("rd").toNumber(), -90, 1e-9);
    EXPECT_FALSE(reports.back().get("began").toBool());
    touch(470, 320, "moved");  // inside the hole: 10 from the centre
    EXPECT_TRUE(reports.back().get("ended").toBool());
    EXPECT_NEAR(reports.back().get("r").toNumber(), 90, 1e-9);
    EXPECT_DOUBLE_EQ(reports.back().get("rd").toNumber(), 0);
    touch(480, 170, "moved");  // back on the ring: the first report after a reset has rd 0
    EXPECT_NEAR(reports.back().get("r").toNumber(), 180, 1e-9);
    // Had the 90 from before the hole been kept, rd would be 90 - 180 = -90.
    EXPECT_DOUBLE_EQ(reports.back().get("rd").toNumber(), 0);
    touch(480, 170, "ended");
    EXPECT_TRUE(reports.back().get("ended").toBool());
    EXPECT_EQ(reports.back().get("p").str(), "ended");
}

TEST_F(ArcGestureTest, TheRingSpansRadiusPlusMinusHalfTheGirth) {
    auto g = make(tbl({{"radius", 100.0}, {"girth", 40.0}}));
    EXPECT_DOUBLE_EQ(g->inner, 80);
    EXPECT_DOUBLE_EQ(g->outer, 120);
    touch(480, 320 + 121, "began");
    EXPECT_TRUE(reports.back().get("ended").toBool());
    touch(480, 320 + 119, "moved");
    EXPECT_FALSE(reports.back().get("ended").truthy());
    // Called without arguments it does not keep the radius and girth given above: the ring becomes
    // 170 plus or minus 35.
    g->setCirclePath();
    EXPECT_DOUBLE_EQ(g->inner, 135);
    EXPECT_DOUBLE_EQ(g->outer, 205);
}

}  // namespace
