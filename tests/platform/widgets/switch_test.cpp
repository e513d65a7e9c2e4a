/*
 * Drives checkbox and on/off switches with injected touches and checks their state, their knob
 * position and the events they send. The fixture builds a switch at (300, 300) whose callbacks
 * feed four recorders, so a test touches that point and then compares counts. Two parameterized
 * suites cover how a touch may end on a checkbox and how far a knob may be dragged. A knob's slide
 * needs engine frames, so those tests step frames before they expect it at rest. The last test
 * builds a switch from sheet frames and checks its measurements.
 */
#include "platform/widgets/switch.h"

#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "widget_fixture.h"

using namespace platform;
using namespace widgettest;
using platform::display::TouchPhase;

namespace {

struct SwitchTest : WidgetTest {
    // Each callback holds the address of its recorder, so the recorders live in the fixture, where
    // they last as long as the test body.
    Recorder press, release, events, changes;
    widgets::SwitchPtr make(const char* style, bool initial = false) {
        auto s = widgets::Switch::create(tbl({{"x", 300}, {"y", 300}, {"style", style}, {"initialSwitchState", initial},
                                              {"onPress", press.fn()}, {"onRelease", release.fn()},
                                              {"onEvent", events.fn()}}));
        // State changes come through a listener rather than a creation option, and get a recorder
        // of their own so that they can be counted apart from presses and releases.
        s->addEventListener("statechange", [this](const Value& e) -> Value {
            changes.events.push_back(e);
            return Value();
        });
        return s;
    }
    // Ten frames are enough for the knob's slide to end; the exact comparisons of handleX() rely
    // on it.
    static void settle() { frames(10); }
};

// One way for a touch to end: where the finger is, with which phase, and whether the checkbox
// should turn over for it.
struct CheckboxCase {
    const char* name;
    bool endInside;
    TouchPhase endPhase;
    bool flips;
};

class CheckboxTouches : public SwitchTest, public ::testing::WithParamInterface<CheckboxCase> {};

TEST_P(CheckboxTouches, TurnsOverOnlyWhenTheTouchEndsOnIt) {
    const auto& c = GetParam();
    auto s = make("checkbox");
    touch(TouchPhase::Began, 300, 300);
    EXPECT_TRUE(s->isHeld());
    // The checkbox is centred at x 300, so 305 is still on it and 500 is well off it.
    double ex = c.endInside ? 305 : 500;
    touch(TouchPhase::Moved, ex, 300);
    touch(c.endPhase, ex, 300);
    EXPECT_EQ(s->isOn(), c.flips);
    EXPECT_EQ(changes.count(), c.flips ? 1u : 0u);
    // onRelease follows the turn: a touch lifted outside or cancelled gives none. onEvent still
    // hears all three phases in every case, the last one included.
    EXPECT_EQ(release.count(), c.flips ? 1u : 0u);
    EXPECT_EQ(press.count(), 1u);
    EXPECT_EQ(events.count(), 3u);
    EXPECT_FALSE(s->isHeld());
    if (c.flips) {
        EXPECT_TRUE(changes.events[0]["isOn"].toBool());
        // The release event already carries the new state, not the one from before the touch.
        EXPECT_TRUE(release.events[0]["isOn"].toBool());
        EXPECT_EQ(changes.events[0]["target"].object(), s);
    }
}

// The last argument names each test after its case, so the names must be unique and usable in a
// test name: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CheckboxTouches,
                         ::testing::Values(CheckboxCase{"tap", true, TouchPhase::Ended, true},
                                           CheckboxCase{"lifted_outside", false, TouchPhase::Ended, false},
                                           CheckboxCase{"cancelled", true, TouchPhase::Cancelled, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, CheckboxShowsItsStateAndSetStateIsSilent) {
    auto s = make("checkbox");
    EXPECT_FALSE(s->onView()->isVisible());
    tap(300, 300);
    EXPECT_TRUE(s->onView()->isVisible());
    tap(300, 300);
    EXPECT_FALSE(s->isOn());
    // The two taps above made two changes; this call makes the third turn and must leave the count
    // at 2.
    s->setState(tbl({{"isOn", true}}));
    EXPECT_TRUE(s->isOn());
    EXPECT_TRUE(s->onView()->isVisible());
    EXPECT_EQ(changes.count(), 2u) << "only the player's turns are state changes";
}

// The game's switch shows the new state at the press and turns it back at the release, leaving
// the control's own turn to settle it: the net effect must be one turn.
TEST_F(SwitchTest, WrapperThatPreviewsTheTurnEndsWithOneTurn) {
    // Declared before it is created because the callback captures it by reference and calls it
    // during the taps, when it is set.
    widgets::SwitchPtr s;
    s = widgets::Switch::create(tbl({{"x", 300}, {"y", 300}, {"onEvent", fn([&](const Args& a) -> Value {
                                        std::string ph = a[0]["phase"].str();
                                        // For the first tap: began sets it on, ended sets it back
                                        // off, and the switch's own turn leaves it on. The second
                                        // tap runs the same steps from on and ends off.
                                        if (ph == "began" || ph == "ended") s->setState(!s->isOn());
                                        return Value();
                                    })}}));
    tap(300, 300);
    EXPECT_TRUE(s->isOn());
    tap(300, 300);
    EXPECT_FALSE(s->isOn());
}

TEST_F(SwitchTest, DisabledSwitchIgnoresTouches) {
    auto s = make("checkbox");
    s->setEnabled(false);
    tap(300, 300);
    EXPECT_FALSE(s->isOn());
    // Not even the began phase reaches the callbacks while the switch is disabled.
    EXPECT_EQ(events.count(), 0u);
}

TEST_F(SwitchTest, OnOffTapSlidesTheKnobOver) {
    auto s = make("onOff");
    // With a travel of 0 both ends would be the same place and the position checks below would
    // prove nothing.
    ASSERT_GT(s->travel(), 0);
    // handleX() is measured from the switch's centre: -travel() is off, +travel() is on.
    EXPECT_DOUBLE_EQ(s->handleX(), -s->travel());
    tap(300, 300);
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(changes.count(), 1u);
    // No frame has run since the tap, so the state is already on while the knob is still short of
    // its end.
    EXPECT_LT(s->handleX(), s->travel()) << "the knob slides, it does not jump";
    settle();
    EXPECT_DOUBLE_EQ(s->handleX(), s->travel());
}

// A drag along x: the state it starts from, how far the finger goes (negative is to the left), and
// the state expected once the knob rests.
struct DragCase {
    const char* name;
    bool initial;
    double dx;  // drag distance from the knob
    bool final;
};

class OnOffDrags : public SwitchTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(OnOffDrags, KnobTakesTheSideItWasDraggedTo) {
    const auto& c = GetParam();
    auto s = make("onOff", c.initial);
    // Takes hold of the knob where it is, left of the centre when off and right of it when on.
    double kx = 300 + s->handleX();
    touch(TouchPhase::Began, kx, 300);
    // Four equal moves: a drag of 60 passes 15, 30, 45 and 60 from the knob's start.
    for (int i = 1; i <= 4; ++i) touch(TouchPhase::Moved, kx + c.dx * i / 4, 300);
    // Asked only of drags of more than 12 towards the other side. The case that pulls an off knob
    // 40 to the left skips it.
    if ((c.dx > 12 && !c.initial) || (c.dx < -12 && c.initial)) {
        EXPECT_NE(s->handleX(), c.initial ? s->travel() : -s->travel()) << "the knob follows the finger";
    }
    touch(TouchPhase::Ended, kx + c.dx, 300);
    settle();
    EXPECT_EQ(s->isOn(), c.final);
    // A drag too short to cross, such as 20, has to bring the knob back to the end it left.
    EXPECT_DOUBLE_EQ(s->handleX(), c.final ? s->travel() : -s->travel());
    // Ending on the starting side is no state change, yet the release is still reported once,
    // unlike a checkbox that did not turn.
    EXPECT_EQ(changes.count(), c.initial != c.final ? 1u : 0u);
    EXPECT_EQ(release.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnOffDrags,
                         ::testing::Values(DragCase{"off_dragged_across", false, 60, true},
                                           DragCase{"off_dragged_a_little", false, 20, false},
                                           DragCase{"on_dragged_across", true, -60, false},
                                           DragCase{"off_dragged_the_wrong_way", false, -40, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, OnOffFromSheetFramesSlidesItsBackgroundWithTheKnob) {
    // The mask has to be on disk before the switch is created, in the temporary folder that
    // baseDir names below. It is 92 by 40, the overlay's size.
    ASSERT_TRUE(render::writePng(pathFor("switch_mask.png", Folder::Temporary), render::Pixels::make(92, 40)));
    // Frames count from 1 in the options below: the 160 wide background, two 40 by 40 handles and
    // the 92 wide overlay.
    auto sheet = ImageSheet::create("art/missing_switch.png", "resource",
                                    tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 160}, {"height", 40}}),
                                                         tbl({{"x", 0}, {"y", 40}, {"width", 40}, {"height", 40}}),
                                                         tbl({{"x", 40}, {"y", 40}, {"width", 40}, {"height", 40}}),
                                                         tbl({{"x", 0}, {"y", 80}, {"width", 92}, {"height", 40}})})}}));
    auto s = widgets::Switch::create(tbl({{"x", 100}, {"y", 100}, {"style", "onOff"}, {"sheet", sheet},
                                          {"onOffBackgroundFrame", 1}, {"onOffBackgroundWidth", 160},
                                          {"onOffBackgroundHeight", 40}, {"onOffHandleDefaultFrame", 2},
                                          {"onOffHandleOverFrame", 3}, {"onOffOverlayFrame", 4},
                                          {"onOffOverlayWidth", 92}, {"onOffOverlayHeight", 40},
                                          {"onOffMask", "switch_mask.png"}, {"baseDir", "temporary"}}));
    ASSERT_TRUE(s);
    // Half the overlay less half the handle: 46 - 20 = 26. The background's 160 plays no part.
    EXPECT_DOUBLE_EQ(s->travel(), 92.0 / 2 - 20);
    s->setState(true);
    // Set by code, the knob is at its end at once, with no frames stepped, where a tap makes it
    // slide.
    EXPECT_DOUBLE_EQ(s->handleX(), s->travel());
    // The mask belongs to the container and the background is a child inside it, so the
    // background's x can shift by 26 within the masked group.
    auto track = std::dynamic_pointer_cast<Container>(s->child(1));
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->mask());
    EXPECT_DOUBLE_EQ(track->child(1)->x(), s->travel()) << "the background moves with the knob";
}

}  // namespace
