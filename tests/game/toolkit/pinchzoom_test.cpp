// The drag-scroll and pinch-zoom component driven by real touches through the display's input.
#include "game/uiservices/pinchZoom.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/runtime.h"
#include "toolkit_fixture.h"

using platform::tbl;
using platform::Value;
using platform::display::TouchPhase;
using util::pinchZoom;

namespace {

struct PinchZoomTest : ToolkitFixture {
    platform::GroupPtr host;
    platform::RectObjectPtr world, backdrop;
    std::shared_ptr<pinchZoom> pz;
    // The positions the object may not pass. getBounds reads them at each call, so a test can
    // change them after make.
    double largest = 100, smallest = -1000;
    std::vector<std::string> events, states;
    std::string veto;
    std::vector<platform::ListenerId> listeners;

    void SetUp() override {
        ToolkitFixture::SetUp();
        data::models::modelUser::B = tbl({{"SCROLL_DEADZONE", 20},
                                          {"SCROLL_RELEASE_SPEED", 1.5},
                                          {"SCROLL_RELEASE_DAMPING", 0.9},
                                          {"SCROLL_RELEASE_THRESHOLD", 3},
                                          {"SCROLL_RELEASE_MAX_SPEED", 40},
                                          {"ZOOM_SPEED_REDUCTION", 100},
                                          {"OVERSCROLL_LIMIT", 120},
                                          {"OVERSCROLL_DAMPING", 0.7},
                                          {"OVERSCROLL_REDUCTION", 0.5},
                                          {"OVERSCROLL_BOUNCEBACK_TIME", 300}});
        // The component keeps the settings it has read, so they are dropped after new ones are set
        // and again in TearDown, or tests would see each other's values.
        pinchZoom::forgetDefaults();
        AS().refresh();
        host = platform::display::newGroup(nullptr);
        world = platform::display::newRect(host, 0, 320, 2880, 640);
        backdrop = platform::display::newRect(host, 0, 320, 1000, 640);
        backdrop->toBack();
        for (const char* name : {"evtPinchStarted", "evtPinchFinished", "evtStartScroll"})
            listeners.push_back(platform::runtime().addEventListener(name, [this, name](const Value&) -> Value {
                events.push_back(name);
                return {};
            }));
    }
    void TearDown() override {
        // The listeners capture this, so they must be gone before the fixture is.
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        if (pz) pz->destroy();
        pz.reset();
        pinchZoom::forgetDefaults();
        ToolkitFixture::TearDown();
    }
    void make(bool overscroll = false, platform::DisplayObjectPtr object = nullptr) {
        pinchZoom::Options o;
        o.scrollObject = object ? object : world;
        o.host = host;
        o.getBounds = [this](pinchZoom&) { return std::pair{largest, smallest}; };
        o.overscroll = overscroll;
        o.childObject = backdrop;
        o.childPosition = [](double x) { return x / 2; };
        o.fn = [this](const Value& r) {
            states.push_back(r.get("state").str());
            return r.get("state").str() == veto;
        };
        // Replacing the pointer does not call destroy, so a test that makes several destroys the
        // earlier one first.
        pz = pinchZoom::create(std::move(o));
    }
    static bool touch(TouchPhase p, double x, double y = 300, int64_t id = 1) {
        return platform::display::input().touch(p, x, y, id);
    }
    static void frame() { platform::engine().stepFrame(); }
    // One finger from x0 in moves of step, a frame after each.
    void drag(double x0, double step, int moves, int64_t id = 1) {
        touch(TouchPhase::Began, x0, 300, id);
        for (int i = 1; i <= moves; ++i) {
            touch(TouchPhase::Moved, x0 + step * i, 300, id);
            frame();
        }
    }
};

TEST_F(PinchZoomTest, DeadZoneThenDragAndAVetoedMove) {
    make();
    double x0 = world->x();
    touch(TouchPhase::Began, 500);
    touch(TouchPhase::Moved, 515);
    EXPECT_EQ(world->x(), x0);
    EXPECT_TRUE(events.empty()) << "inside the dead zone";
    touch(TouchPhase::Moved, 525);
    EXPECT_EQ(world->x(), x0) << "the move that leaves the dead zone moves nothing";
    EXPECT_EQ(events, std::vector<std::string>{"evtStartScroll"});
    touch(TouchPhase::Moved, 545);
    EXPECT_DOUBLE_EQ(world->x(), x0 + 20);
    veto = "scroll";
    touch(TouchPhase::Moved, 560);
    EXPECT_DOUBLE_EQ(world->x(), x0 + 20) << "the view vetoed this move";
    veto.clear();
    // Positions are taken from where the drag began, 525, and not added up move by move: 570 - 525
    // = 45, so the vetoed 15 is made up as soon as a move is allowed.
    touch(TouchPhase::Moved, 570);
    EXPECT_DOUBLE_EQ(world->x(), x0 + 45);
    frame();
    EXPECT_DOUBLE_EQ(backdrop->x(), world->x() / 2) << "the child follows on the frame step";
}

TEST_F(PinchZoomTest, ReleaseMomentumIsTheMeanOfThreeSamplesCapped) {
    struct Case {
        double step, vx;
    } cases[] = {
        {10, 15},   // 10 a frame times 1.5
        {-10, -15},
        {2, 0},     // below the threshold: stops at once
        {50, 40},   // capped
        {-50, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Bounds far out of reach, so that only the speed rules act.
        largest = 1e6, smallest = -1e6;
        make();
        drag(480, c.step, 6);
        touch(TouchPhase::Ended, 480 + c.step * 6);
        // With step 10 the finger is out of the dead zone by the third move, and moves four to six
        // each shift the object by 10. Their mean 10 times 1.5 gives 15. Step 50 would give 75 and
        // is held at 40, in both directions.
        EXPECT_DOUBLE_EQ(pz->vx, c.vx);
        pz->destroy();
    }
    make();
    touch(TouchPhase::Began, 480);
    touch(TouchPhase::Ended, 480);
    // No frame ran, so there is no movement to average, and the speed has to come out as 0.
    EXPECT_EQ(pz->vx, 0) << "began and ended within one frame";
}

TEST_F(PinchZoomTest, WithoutOverscrollTheObjectStaysInsideItsBounds) {
    largest = 100, smallest = -1000;
    make();
    world->setX(0);
    // The first move is spent on the dead zone, the other seven would add 280 from 0, and the
    // object is held at 100.
    drag(300, 40, 8);
    EXPECT_DOUBLE_EQ(world->x(), 100);
    touch(TouchPhase::Ended, 620);
    // The bound stops the object but not its speed, so the frames that follow must clamp too.
    EXPECT_GT(pz->vx, 0);
    for (int i = 0; i < 60; ++i) {
        frame();
        ASSERT_LE(world->x(), 100);
    }
    // Crossed bounds hold the smallest.
    largest = -50, smallest = 50;
    pz->defaultBoundsCheck();
    EXPECT_DOUBLE_EQ(world->x(), 50);
}

TEST_F(PinchZoomTest, OverscrollIsReducedLimitedAndBouncesBack) {
    largest = 100, smallest = -1000;
    make(true);
    world->setX(90);
    drag(300, 30, 3);  // dead zone on the first move, then 30 (to 120), then 30 * 0.5 (to 135)
    EXPECT_DOUBLE_EQ(world->x(), 135);
    for (int i = 1; i <= 10; ++i) touch(TouchPhase::Moved, 390 + 100 * i);
    EXPECT_DOUBLE_EQ(world->x(), 100 + 120) << "never more than the limit times the scale";
    touch(TouchPhase::Ended, 1390);
    EXPECT_EQ(pz->vx, 0) << "released past a bound: no momentum";
    advance(600);
    EXPECT_DOUBLE_EQ(world->x(), 100) << "tweened back to the bound";
    EXPECT_DOUBLE_EQ(backdrop->x(), 50);
    // The bounce must leave the damping at the plain 0.9, not the 0.7 of OVERSCROLL_DAMPING, or
    // the next release would run out sooner.
    EXPECT_DOUBLE_EQ(pz->damping, 0.9);
}

TEST_F(PinchZoomTest, PinchScalesWithinItsLimitsAndIgnoresExtraFingers) {
    make();
    EXPECT_DOUBLE_EQ(pz->minScale, 0.5) << "960 / 2880 is below the floor";
    EXPECT_TRUE(utils::InputFocusManager::isMultitouchEnabled());
    touch(TouchPhase::Began, 400, 300, 1);
    // A refused finger is not recorded, so the later finger 3, 100 away, becomes the second one
    // and starts the pinch.
    EXPECT_FALSE(touch(TouchPhase::Began, 400 + 1000, 300, 2)) << "farther than minD from the first";
    EXPECT_EQ(pz->touches.size(), 1u);
    EXPECT_TRUE(touch(TouchPhase::Began, 500, 300, 3));
    EXPECT_EQ(events.back(), "evtPinchStarted");
    EXPECT_EQ(utils::InputFocusManager::getFocusName(), "pinchZoom");
    touch(TouchPhase::Began, 450, 200, 4);
    EXPECT_EQ(pz->touches.size(), 2u) << "a third finger is ignored";
    // Spread far apart: the scale stops at 1.
    for (int i = 1; i <= 10; ++i) touch(TouchPhase::Moved, 500 + 40 * i, 300, 3);
    EXPECT_DOUBLE_EQ(world->xScale(), 1);
    // Pinch together: never below minScale.
    for (int i = 1; i <= 40; ++i) touch(TouchPhase::Moved, 900 - 12 * i, 300, 3);
    EXPECT_DOUBLE_EQ(world->xScale(), 0.5);
    EXPECT_DOUBLE_EQ(backdrop->xScale(), 0.5);
    touch(TouchPhase::Ended, 420, 300, 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "evtPinchFinished"), 0) << "one finger still down";
    // Finger 1 went down at 400, so 415 and 410 both lie within the 20 of the dead zone and the
    // object stays.
    touch(TouchPhase::Moved, 415, 300, 1);
    double x = world->x();
    touch(TouchPhase::Moved, 410, 300, 1);
    EXPECT_DOUBLE_EQ(world->x(), x) << "the remaining finger must cross the dead zone again";
    touch(TouchPhase::Ended, 410, 300, 1);
    // The pinch counts as finished when the last finger lifts, and the input focus taken at its
    // start must be free again by then.
    EXPECT_EQ(events.back(), "evtPinchFinished");
    EXPECT_EQ(states.back(), "pinchdone");
    EXPECT_TRUE(utils::InputFocusManager::getFocusName().empty());
}

TEST_F(PinchZoomTest, ANarrowObjectZoomsStraightToItsMinimumAbove1) {
    auto narrow = platform::display::newRect(host, 480, 320, 600, 640);
    make(false, narrow);
    EXPECT_DOUBLE_EQ(pz->minScale, 960.0 / 600);
    touch(TouchPhase::Began, 400, 300, 1);
    touch(TouchPhase::Began, 500, 300, 2);
    touch(TouchPhase::Moved, 560, 300, 2);
    // The minimum 960 / 600 = 1.6 lies above the pinch limit of 1, so the minimum wins and the
    // first move lifts the scale from 1 to 1.6.
    EXPECT_DOUBLE_EQ(narrow->xScale(), 960.0 / 600);
}

TEST_F(PinchZoomTest, WithPinchOffTwoFingersDrag) {
    largest = 1e6, smallest = -1e6;
    make();
    pz->pinchEnabled = false;
    double x0 = world->x();
    touch(TouchPhase::Began, 400, 300, 1);
    EXPECT_FALSE(touch(TouchPhase::Began, 500, 300, 2));
    EXPECT_TRUE(events.empty());
    // With pinching off the second finger still scrolls: 500 to 530 crosses the dead zone, and the
    // next 10 move the object by 10.
    touch(TouchPhase::Moved, 530, 300, 2);  // leaves the dead zone
    touch(TouchPhase::Moved, 540, 300, 2);
    EXPECT_DOUBLE_EQ(world->x(), x0 + 10);
    EXPECT_DOUBLE_EQ(world->xScale(), 1);
}

TEST_F(PinchZoomTest, TransitionZoomStepsAndDiesWithTheComponent) {
    struct Case {
        double start, amount, end;
    } cases[] = {{0.55, 0.55, 1.1}, {1, 0.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        make();
        world->setScale(c.start, c.start);
        // The end scale 1.1 of the first case is above the 1 at which a pinch stops, so this zoom
        // is not held by that limit.
        pz->transitionZoom(c.amount, 480, 10, 100);
        advance(1000);
        // The scale is reached in steps, so it is compared with a small tolerance.
        EXPECT_NEAR(world->xScale(), c.end, 1e-9);
        pz->destroy();
    }
    make();
    world->setScale(1, 1);
    pz->transitionZoom(0.5, 480, 10, 100);
    // Destroyed before any time passes, so the steps are still to come and must find nothing to
    // act on.
    pz->destroy();
    advance(1000);
    EXPECT_DOUBLE_EQ(world->xScale(), 1) << "timers after destroy do nothing";
    EXPECT_FALSE(utils::InputFocusManager::isMultitouchEnabled());
}

TEST_F(PinchZoomTest, DisableAndEnableReportOnlyRealChanges) {
    make();
    // An empty result means nothing changed, so a caller can undo just what it did itself.
    EXPECT_EQ(pz->enable(), std::nullopt);
    EXPECT_EQ(pz->disable(), std::optional<bool>(true));
    EXPECT_FALSE(utils::InputFocusManager::isMultitouchEnabled());
    EXPECT_EQ(pz->disable(), std::nullopt) << "a caller that disabled nothing does not enable";
    double x0 = world->x();
    drag(300, 40, 4);
    // This drag leaves the dead zone on its first 40, so an enabled component would have moved the
    // object.
    EXPECT_EQ(world->x(), x0) << "disabled: touches are ignored";
    EXPECT_EQ(pz->enable(), std::optional<bool>(true));
    EXPECT_TRUE(utils::InputFocusManager::isMultitouchEnabled());
    // As a button's pinch switch: true only when it switched the gesture off.
    util::pinchZoomSwitch sw(pz);
    // The switch turns the optional result into a plain bool: the second disable changes nothing
    // and gives false.
    EXPECT_TRUE(sw.disable());
    EXPECT_FALSE(sw.disable());
    sw.enable();
    EXPECT_TRUE(pz->enabled);
}

}  // namespace
