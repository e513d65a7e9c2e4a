// The momentum scroller: the axis lock, the release speed, the glide's decay, the rubber band and
// the settle back to a passed limit.

#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/comps/hud/momentumScroll.h"

namespace {

using platform::tbl;
using platform::Value;

// Each test builds a scroller over an empty group with make(), feeds it touch tables from ev() and
// steps it with enterFrame(), so finger travel and frame count are both under the test's control.
// The checks read the scroller's own fields and the position of the group it moves.
struct MomentumTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    platform::GroupPtr view;
    // Replaces the view member on each call, so a caller that loops removes the old view before it
    // asks for the next.
    std::shared_ptr<comps::momentumScroll> make(bool h, bool v) {
        view = platform::display::newGroup(app->getCurrentView()->group());
        return comps::momentumScroll::create(tbl({{"view", Value(view)}, {"horizontal", h}, {"vertical", v}, {"leftLimit", -1000},
                                                  {"rightLimit", 1000}, {"topLimit", -100000}, {"bottomLimit", 0}}));
    }
    static Value ev(const char* phase, double x, double y) { return tbl({{"phase", phase}, {"x", x}, {"y", y}}); }
};

TEST_F(MomentumTest, ADiagonalDragLocksToTheFirstAllowedAxis) {
    struct C {
        bool h, v;
        const char* axis;
    } cases[] = {{true, true, "horizontal"}, {false, true, "vertical"}, {true, false, "horizontal"}};
    for (auto& c : cases) {
        auto m = make(c.h, c.v);
        m->touch(ev("began", 100, 100));
        // The finger has gone 12 across and 15 down. With both axes allowed the lock is still
        // horizontal, so the order of the axes decides and not the longer distance.
        m->touch(ev("moved", 112, 115));
        EXPECT_EQ(m->_moveDirection, c.axis);
        m->touch(ev("ended", 112, 115));
        view->removeSelf();
    }
}

TEST_F(MomentumTest, TheReleaseSpeedComesFromTheLastThreeFramesAndDecays) {
    struct C {
        double perFrame, speed;
    } cases[] = {{-8, 0}, {-40, -100}, {-5, 0}};
    for (auto& c : cases) {
        auto m = make(false, true);
        // Starting at -500 keeps the bottom limit out of the way. The glide adds at most 100 * 0.9
        // / 0.1 = 900 more, far from the top limit of -100000.
        view->setY(-500);
        m->touch(ev("began", 0, 400));
        double y = 400;
        m->touch(ev("moved", 0, y -= 11));  // locks
        for (int i = 0; i < 3; ++i) {
            m->touch(ev("moved", 0, y += c.perFrame));
            m->enterFrame();
        }
        m->touch(ev("ended", 0, y));
        EXPECT_DOUBLE_EQ(m->_velocity, c.speed) << c.perFrame;
        if (c.speed != 0) {
            const double before = view->y();
            // The speed shrinks before it is applied: from -100 the first glide frame moves the
            // view by -90.
            m->enterFrame();
            EXPECT_DOUBLE_EQ(m->_velocity, c.speed * 0.9);
            EXPECT_DOUBLE_EQ(view->y(), before + c.speed * 0.9);
            // The cap of 200 frames makes a glide that fails to stop a failed check instead of an
            // endless loop.
            for (int i = 0; i < 200 && m->_updateRuntime; ++i) m->enterFrame();
            EXPECT_FALSE(m->_updateRuntime) << "the glide stops";
            EXPECT_EQ(m->_moveDirection, "") << "and the axis unlocks";
        }
        view->removeSelf();
    }
}

TEST_F(MomentumTest, BeyondALimitTheViewFollowsAtFourTenthsAndSettlesBack) {
    auto m = make(false, true);
    m->touch(ev("began", 0, 100));
    m->touch(ev("moved", 0, 111));  // locks; the first move event moves nothing
    m->touch(ev("moved", 0, 121));  // 10 down, past the bottom limit of 0
    EXPECT_DOUBLE_EQ(view->y(), 10);
    // The step before began with the view on the limit and counted in full. This one begins beyond
    // it, so 10 of finger gives 10 + 0.4 * 10 = 14.
    m->touch(ev("moved", 0, 131));
    EXPECT_DOUBLE_EQ(view->y(), 14) << "0.4 of the finger beyond the limit";
    m->enterFrame();
    m->touch(ev("ended", 0, 131));
    EXPECT_EQ(m->_velocity, 0);
    m->enterFrame();
    run(500);
    EXPECT_NEAR(view->y(), 0, 1e-6);
    // A release with no touch set up does nothing.
    EXPECT_FALSE(m->touch(ev("ended", 0, 0)).truthy());
    view->removeSelf();
}

}  // namespace
