/*
 * Scrolls a list inside a fixed window by touch, fling and direct calls, and checks its position,
 * its limits and who receives the touch. The fixture keeps the view and a recorder for its
 * listener; a test sends touches, steps frames where time matters, and compares the content
 * position. A touch belongs to the child under it until it has moved past a threshold; then the
 * view takes the focus, cancels the child and starts to drag. Steps between touches matter,
 * because the speed at the lift decides whether the list flings.
 */
#include "platform/widgets/scrollview.h"

#include <cmath>

#include "platform/widgets/button.h"
#include "widget_fixture.h"

using namespace platform;
using namespace widgettest;
using platform::display::TouchPhase;

namespace {

// A 300 x 200 window at (100, 100)..(400, 300) onto a 1000-high list.
struct ScrollTest : WidgetTest {
    Recorder scroll;
    widgets::ScrollViewPtr view;
    // Entries in extra replace the defaults. Bounce is off unless a test asks for it, so positions
    // stay within the limits.
    void make(Value extra = Value()) {
        Value o = tbl({{"left", 100}, {"top", 100}, {"width", 300}, {"height", 200}, {"scrollHeight", 1000},
                       {"horizontalScrollDisabled", true}, {"isBounceEnabled", false}, {"listener", scroll.fn()}});
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
        view = widgets::ScrollView::create(o);
        ASSERT_TRUE(view);
    }
    // 0 shows the top of the list, and the value falls as the content moves up: with the defaults
    // the far end is 200 - 1000 = -800.
    double pos() const { return view->getContentPosition().y; }
    // A button of the list at content point (x, y) of the list.
    widgets::ButtonPtr button(double x, double y, Recorder& release, Recorder& events) {
        auto b = widgets::Button::create(tbl({{"x", x}, {"y", y}, {"width", 120}, {"height", 40}, {"label", "Row"},
                                              {"onRelease", release.fn()}, {"onEvent", events.fn()}}));
        // From here x and y count from the list's origin, which lies at (100, 100) on the screen
        // while the list is unscrolled.
        view->insert(b);
        return b;
    }
};

TEST_F(ScrollTest, ContentFollowsTheFingerOncePastTheThreshold) {
    make();
    touch(TouchPhase::Began, 250, 250);
    frames();
    // 8 units from the start, still under the threshold; the next move, at 20 units, is past it.
    touch(TouchPhase::Moved, 250, 242);
    EXPECT_EQ(pos(), 0) << "within the threshold nothing moves";
    EXPECT_FALSE(view->isDragging());
    frames();
    touch(TouchPhase::Moved, 250, 230);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(pos(), 0) << "the drag is anchored where it started to drag: no jump";
    frames();
    touch(TouchPhase::Moved, 250, 130);
    // Counted from 230, where the drag began, and not from the touch at 250: 130 - 230 = -100.
    EXPECT_DOUBLE_EQ(pos(), -100);
    EXPECT_DOUBLE_EQ(view->view()->localToContent(0, 0).y, 100 - 100);
    frames();
    touch(TouchPhase::Moved, 260, 130);
    EXPECT_DOUBLE_EQ(view->getContentPosition().x, 0) << "horizontal scrolling is locked";
    frames(3);
    touch(TouchPhase::Ended, 260, 130);
    EXPECT_FALSE(view->isMoving()) << "a finger that rested before lifting does not fling";
    EXPECT_EQ(display::input().focus(1), nullptr);
    EXPECT_EQ(scroll.phases(), (std::vector<std::string>{"began", "moved", "moved", "moved", "moved", "ended"}));
}

TEST_F(ScrollTest, EndsHoldWithoutBounce) {
    make(tbl({{"topPadding", 20}, {"bottomPadding", 30}}));
    // Padding widens the range at both ends: the top rests at 20 instead of 0, and the bottom at
    // -830 instead of -800.
    Bounds L = view->limits();
    EXPECT_DOUBLE_EQ(L.yMax, 20);
    EXPECT_DOUBLE_EQ(L.yMin, 200 - 1000 - 30);
    EXPECT_DOUBLE_EQ(pos(), 20);
    drag(250, 120, 250, 290, 5);
    EXPECT_DOUBLE_EQ(pos(), 20);
    ASSERT_FALSE(scroll.events.empty());
    int limits = 0;
    for (auto& e : scroll.events)
        if (e["limitReached"].truthy()) {
            ++limits;
            EXPECT_EQ(e["direction"].str(), "down");
        }
    // The drag goes on pushing against the end over several moves, but the limit is reported once.
    EXPECT_EQ(limits, 1);
    view->scrollTo("bottom", tbl({{"time", 0}}));
    EXPECT_DOUBLE_EQ(pos(), L.yMin);
    // The same push at the other end, with enough frames afterwards to show that no fling or
    // settling moves the list.
    drag(250, 290, 250, 110, 5);
    frames(60);
    EXPECT_DOUBLE_EQ(pos(), L.yMin);
}

TEST_F(ScrollTest, FlingDeceleratesAndStops) {
    make();
    drag(250, 290, 250, 110, 6);  // 30 units a frame
    ASSERT_TRUE(view->isMoving());
    double v0 = view->velocity().y;
    // Velocity is in units per millisecond: 30 units in a frame of 1000 / 30 ms give -0.9,
    // negative because the content moves up.
    EXPECT_NEAR(v0, -30.0 / (1000.0 / 30), 1e-9);
    // The huge first value lets the first step pass the comparison; later steps are measured
    // against the one before.
    double last = pos(), lastStep = 1e9;
    int n = 0;
    // The bound on n keeps a fling that does not stop from hanging the test; the check after the
    // loop then fails instead.
    while (view->isMoving() && n < 1000) {
        frames();
        double step = last - pos();
        EXPECT_GT(step, 0);
        EXPECT_LT(step, lastStep) << "each frame a little slower";
        lastStep = step;
        last = pos();
        ++n;
    }
    EXPECT_LT(n, 1000);
    EXPECT_LT(pos(), -180 - 200) << "the fling carried the list well past the finger";
    EXPECT_GE(pos(), view->limits().yMin);
}

TEST_F(ScrollTest, FlingStopsAtTheEndAndReportsIt) {
    make({tbl({{"scrollHeight", 400}})});
    // The limit is 200 - 400 = -200, and three steps of 60 units leave enough speed to reach it.
    drag(250, 290, 250, 110, 3);
    for (int i = 0; i < 100 && view->isMoving(); ++i) frames();
    EXPECT_DOUBLE_EQ(pos(), -200);
    bool reported = false;
    for (auto& e : scroll.events) reported |= e["limitReached"].truthy() && e["direction"].str() == "up";
    EXPECT_TRUE(reported);
}

TEST_F(ScrollTest, BounceLetsTheDragOvershootAndSettlesBack) {
    make(tbl({{"isBounceEnabled", true}}));
    touch(TouchPhase::Began, 250, 120);
    touch(TouchPhase::Moved, 250, 140);
    touch(TouchPhase::Moved, 250, 240);
    // The drag is anchored at 140, so the finger has gone 100 further and the list follows by 50.
    EXPECT_DOUBLE_EQ(pos(), 50) << "past the top at half the finger's pace";
    frames(3);
    touch(TouchPhase::Ended, 250, 240);
    frames(30);
    EXPECT_DOUBLE_EQ(pos(), 0);
}

TEST_F(ScrollTest, TouchStopsAFling) {
    make();
    drag(250, 290, 250, 110, 6);
    frames(2);
    ASSERT_TRUE(view->isMoving());
    touch(TouchPhase::Began, 250, 200);
    // Read after the touch has begun, so the comparison shows that the list stands still from that
    // moment on.
    double held = pos();
    frames(5);
    EXPECT_FALSE(view->isMoving());
    EXPECT_DOUBLE_EQ(pos(), held);
    touch(TouchPhase::Ended, 250, 200);
}

TEST_F(ScrollTest, TakesOverAButtonsTouchOnceItMovesPastTheThreshold) {
    make();
    Recorder release, events;
    auto b = button(150, 50, release, events);  // on the screen at (250, 150)
    touch(TouchPhase::Began, 250, 150);
    ASSERT_TRUE(b->isHeld());
    frames();
    touch(TouchPhase::Moved, 250, 144);
    EXPECT_TRUE(b->isHeld()) << "a small wobble stays the button's";
    frames();
    touch(TouchPhase::Moved, 250, 120);
    EXPECT_FALSE(b->isHeld());
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(display::input().focus(1), view);
    frames();
    touch(TouchPhase::Moved, 250, 60);
    // The list moves only from the takeover at 120: 60 - 120 = -60.
    EXPECT_DOUBLE_EQ(pos(), -60);
    frames(3);
    touch(TouchPhase::Ended, 250, 60);
    EXPECT_EQ(release.count(), 0u);
    // The move that crosses the threshold still reaches the button, and the cancel follows it.
    EXPECT_EQ(events.phases(), (std::vector<std::string>{"began", "moved", "moved", "cancelled"}));
    // The listener's began comes with the takeover, not with the finger's first contact, which was
    // the button's.
    EXPECT_EQ(scroll.phases(), (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(display::input().focus(1), nullptr);
}

// The tap dead zone is a distance on both axes: a row's touch slid past it is no tap, even along
// the axis the list does not scroll (a mailbox row slid sideways).
TEST_F(ScrollTest, ASlidePastTheDeadZoneEitherWayIsNoTap) {
    struct Case {
        const char* what;
        double dx, dy;
        size_t releases;
    };
    // 6 and 6 make a distance of about 8.5, inside the dead zone. The last two cases pass it along
    // a single axis each.
    const Case cases[] = {
        {"within the dead zone", 6, 6, 1},
        {"sideways, along the locked axis", 40, 2, 0},
        {"far sideways", 400, 0, 0},
        {"down the list", 0, 40, 0},
    };
    for (const auto& c : cases) {
        make();
        Recorder release, events;
        auto b = button(150, 50, release, events);
        touch(TouchPhase::Began, 250, 150);
        touch(TouchPhase::Moved, 250 + c.dx, 150 + c.dy);
        // The finger comes back onto the button before it lifts, so only the earlier slide can
        // spoil the tap: having left the dead zone once is enough.
        touch(TouchPhase::Moved, 255, 150);
        touch(TouchPhase::Ended, 255, 150);
        EXPECT_EQ(release.count(), c.releases) << c.what;
        EXPECT_EQ(view->getContentPosition().x, 0) << c.what << ": horizontal scrolling stays locked";
        // The old view must go before the next round builds another in the same place.
        view->removeSelf();
        b = nullptr;
    }
}

TEST_F(ScrollTest, CancelsAChildThatTookTheTouchWithoutFocus) {
    make();
    Recorder child;
    auto r = display::newRect(nullptr, 150, 50, 100, 40);
    view->insert(r);
    r->addEventListener("touch", [&](const Value& e) -> Value {
        child.events.push_back(e);
        return true;
    });
    // Five steps of 10 units with the finger left down: the first stays within the threshold, the
    // second passes it and brings the cancel.
    drag(250, 150, 250, 100, 5, false);
    EXPECT_EQ(child.phases(), (std::vector<std::string>{"began", "moved", "moved", "cancelled"}));
    EXPECT_EQ(child.events.back()["target"].object(), r) << "the child hears of its own touch";
    EXPECT_LT(pos(), 0);
    touch(TouchPhase::Ended, 250, 100);
    // After its cancel the child hears no more of this touch, not even the lift.
    EXPECT_EQ(child.count(), 4u);
}

TEST_F(ScrollTest, LeavesTouchesThatSomethingInFrontTook) {
    make();
    Recorder front;
    auto cover = display::newRect(nullptr, 480, 320, 960, 640);  // a modal's touch blocker
    // Invisible but hit-testable, so it takes touches without being drawn; made after the view, it
    // lies in front of it.
    cover->setVisible(false);
    cover->setHitTestable(true);
    cover->addEventListener("touch", [&](const Value& e) -> Value {
        front.events.push_back(e);
        return true;
    });
    drag(250, 290, 250, 110, 6);
    EXPECT_EQ(pos(), 0);
    // One began, six moves and one ended: the cover gets the entire touch and the view none of it.
    EXPECT_EQ(front.count(), 8u);
    EXPECT_TRUE(scroll.events.empty());
}

TEST_F(ScrollTest, ListenerSeesTouchesOnChildrenThatPassThem) {
    make();
    Recorder tag;
    auto r = display::newRect(nullptr, 150, 50, 100, 40);
    view->insert(r);
    r->addEventListener("touch", [&](const Value& e) -> Value {
        tag.events.push_back(e);
        // An empty result means the touch was not taken, so it goes on to the view, which then
        // holds the focus and receives the lift alone.
        return Value();  // noted, passed on
    });
    tap(250, 150);
    EXPECT_EQ(tag.phases(), (std::vector<std::string>{"began"})) << "the view holds the touch from its start";
    EXPECT_EQ(scroll.phases(), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(scroll.events[0]["target"].object(), view);
    EXPECT_DOUBLE_EQ(scroll.events[1]["yStart"].toNumber(), 150);
}

TEST_F(ScrollTest, ScrollToPositionOverTimeAndWithinLimits) {
    make();
    int done = 0;
    view->scrollToPosition(tbl({{"y", -300}, {"time", 400}, {"onComplete", fn([&](const Args&) -> Value {
                                                                   ++done;
                                                                   return Value();
                                                               })}}));
    frames();
    EXPECT_LT(pos(), 0);
    EXPECT_GT(pos(), -300);
    // 15 more frames of about 33 ms bring the total to some 530 ms, past the 400 ms of the scroll,
    // so the callback has run exactly once.
    frames(15);
    EXPECT_DOUBLE_EQ(pos(), -300);
    EXPECT_EQ(done, 1);
    // With time 0 the jump is immediate. Targets beyond the ends are clamped, -5000 to -800 and 70
    // to 0.
    view->scrollToPosition(0, -5000, 0);
    EXPECT_DOUBLE_EQ(pos(), -800);
    view->scrollToPosition(0, 70, 0);
    EXPECT_DOUBLE_EQ(pos(), 0);
    view->scrollTo("bottom", tbl({{"time", 200}}));
    frames(10);
    EXPECT_DOUBLE_EQ(pos(), -800);
}

TEST_F(ScrollTest, ScrollHeightSetLaterOrFromTheContent) {
    make(tbl({{"scrollHeight", 0}}));
    EXPECT_DOUBLE_EQ(view->limits().yMin, 0) << "empty list: nothing to scroll";
    auto r = display::newRect(nullptr, 0, 0, 50, 500);
    // With its anchor at the top left the rect covers 0..500 of the list, so the measured height
    // is 500 and the limit 200 - 500 = -300.
    r->setAnchor(0, 0);
    view->insert(r);
    EXPECT_DOUBLE_EQ(view->scrollHeight(), 500);
    EXPECT_DOUBLE_EQ(view->limits().yMin, -300);
    // A height set by hand takes the place of the measured one: 200 - 900 = -700.
    view->setScrollHeight(900);
    EXPECT_DOUBLE_EQ(view->limits().yMin, -700);
    EXPECT_TRUE(view->scrollBar()->isVisible());
}

TEST_F(ScrollTest, ChildrenAreClippedToTheWindowForTouches) {
    make();
    Recorder release, events;
    button(150, 300, release, events);  // below the window's bottom edge at rest
    // List y 300 is 400 on the screen, 100 below the window's edge at 300, so the tap must not
    // reach the button. Scrolled by -200 it sits at 200, inside the window.
    tap(250, 400);
    EXPECT_EQ(release.count(), 0u);
    view->scrollToPosition(0, -200, 0);
    tap(250, 200);
    EXPECT_EQ(release.count(), 1u);
}

TEST_F(ScrollTest, RemovedWhileDraggingLetsGoCleanly) {
    make();
    drag(250, 290, 250, 200, 4, false);
    ASSERT_TRUE(view->isDragging());
    view->removeSelf();
    // Removal in the middle of a drag must give the focus back, or the rest of the touch would go
    // to a view that has left the display.
    EXPECT_EQ(display::input().focus(1), nullptr);
    touch(TouchPhase::Moved, 250, 150);
    touch(TouchPhase::Ended, 250, 150);
    frames(5);
    drag(250, 290, 250, 110, 6);
    // Reaching this line is the result: the later touches and frames ran with the removed view
    // still held by the fixture.
    SUCCEED();
}

}  // namespace
