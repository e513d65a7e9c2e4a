// The neighbouring services the creatures and trees use: moon phases, the fly-out, the tree's
// tutorial rule.

#include <gtest/gtest.h>

#include "game/creatures/creatures_fixture.h"
#include "game/data/moonPhases.h"
#include "game/util/timestamp.h"
#include "game/vfx/flyOutAnimation.h"

using namespace platform;
namespace mp = data::moonPhases;
using Services = creaturetest::CreatureFixture;

TEST_F(Services, MoonPhases) {
    mp::reset();
    const double full = util::makeTimeStamp(Value("2026-01-03T19:00:00"));
    const double hours = mp::windowSeconds();
    EXPECT_EQ(mp::getCurrentMoonPhase(full), "full");
    EXPECT_EQ(mp::getCurrentMoonPhase(full - 1), "first");
    EXPECT_EQ(mp::getCurrentMoonPhase(0), "first") << "before the first row";
    auto w = mp::getFullMoonStart(full + 60);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first, full);
    EXPECT_EQ(w->second, full + hours);
    EXPECT_FALSE(mp::getFullMoonStart(full + hours)) << "the window is half-open";
    EXPECT_FALSE(mp::getFullMoonStart(full - 1));
    auto next = mp::getNextFullMoonStart(full);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, util::makeTimeStamp(Value("2026-02-01T19:00:00")));
    EXPECT_FALSE(mp::getNextFullMoonStart(util::makeTimeStamp(Value("2030-01-01T00:00:00"))));
    mp::reset();
}

TEST_F(Services, FlyOutAndItsEarlyRemoval) {
    auto g = display::newGroup();
    auto a = display::newRect(g, 100, 400, 20, 20);
    auto b = display::newRect(g, 100, 400, 20, 20);
    for (auto& o : {a, b}) {
        vfx::flyOutAnimation::Options f;
        f.displayObject = o;
        f.xDelta = 0;
        f.yTarget = 500;
        f.scaleTarget = 0.75;
        f.removeSelf = true;
        vfx::flyOutAnimation::Play(f);
    }
    b->removeSelf();  // gone before its fly-out: nothing of it runs
    step(21);         // 700 ms at 30 frames a second: the drop has ended
    EXPECT_NEAR(a->y(), 500, 1);
    EXPECT_NEAR(a->xScale(), 0.75, 0.01);
    EXPECT_FALSE(a->isRemoved());
    step(45);
    EXPECT_TRUE(a->isRemoved());
}

