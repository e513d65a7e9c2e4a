/*
 * Drives push buttons with simulated touches and checks what their callbacks, their look and the
 * touch focus do in response. The fixture builds a button whose press, release and event callbacks
 * write into three recorders; the touch tests send phases at content positions and then read the
 * recorders and the button's state. The recorders gather from the start of a test, so counts add
 * up over successive taps. Further tests check how the option table decides a button's pictures,
 * label, size and place.
 */
#include "platform/widgets/button.h"

#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "widget_fixture.h"

using namespace platform;
using namespace widgettest;
using platform::display::TouchPhase;

namespace {

// Calls to make share the three recorders, so two buttons built in one test report into the same
// counts.
struct ButtonTest : WidgetTest {
    Recorder press, release, events;
    // The defaults centre the button on (200, 200), so it covers x 150..250 and y 175..225: a
    // touch at (245, 220) is on it, one at (400, 200) is not.
    widgets::ButtonPtr make(Value extra = Value()) {
        Value o = tbl({{"x", 200}, {"y", 200}, {"width", 100}, {"height", 50}, {"label", "Play"},
                       {"onPress", press.fn()}, {"onRelease", release.fn()}, {"onEvent", events.fn()}});
        // Copied last, so an entry in extra replaces the default of the same key. A test that
        // passes its own onRelease therefore leaves the release recorder at 0.
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
        return widgets::Button::create(o);
    }
};

struct Step {
    TouchPhase phase;
    double x, y;
};

// One touch from start to end: action tells whether onRelease is due, and phases lists what
// onEvent must see, in order and without gaps.
struct PathCase {
    const char* name;
    std::vector<Step> steps;
    bool action;
    std::vector<std::string> phases;
};

class ButtonPaths : public ButtonTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ButtonPaths, ActionOnlyWhenTheTouchEndsOnTheButton) {
    const PathCase& c = GetParam();
    auto b = make();
    for (const auto& s : c.steps) touch(s.phase, s.x, s.y);
    // The listed paths start on the button, so the press is counted once whatever follows; only
    // the release depends on how and where the touch ends.
    EXPECT_EQ(press.count(), 1u);
    EXPECT_EQ(release.count(), c.action ? 1u : 0u);
    EXPECT_EQ(events.phases(), c.phases);
    // However the touch ended, the button must be at rest again, ready for the next one.
    EXPECT_FALSE(b->isHeld());
    EXPECT_EQ(b->getState(), "default");
    EXPECT_EQ(display::input().focus(1), nullptr) << "the touch focus is given back";
    for (const auto& e : events.events) EXPECT_EQ(e["target"].object(), b);
}

// Moves and lifts at (400, 200), 150 units past the right edge, still reach onEvent because the
// button holds the touch focus. The last argument turns the case names into test names, for which
// gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, ButtonPaths,
    ::testing::Values(
        PathCase{"tap", {{TouchPhase::Began, 200, 200}, {TouchPhase::Ended, 200, 200}}, true, {"began", "ended"}},
        PathCase{"wiggle_inside",
                 {{TouchPhase::Began, 160, 190}, {TouchPhase::Moved, 240, 210}, {TouchPhase::Ended, 245, 220}},
                 true,
                 {"began", "moved", "ended"}},
        PathCase{"slides_off_and_lifts_outside",
                 {{TouchPhase::Began, 200, 200}, {TouchPhase::Moved, 400, 200}, {TouchPhase::Ended, 400, 200}},
                 false,
                 {"began", "moved", "ended"}},
        PathCase{"slides_off_and_back",
                 {{TouchPhase::Began, 200, 200},
                  {TouchPhase::Moved, 400, 200},
                  {TouchPhase::Moved, 210, 205},
                  {TouchPhase::Ended, 210, 205}},
                 true,
                 {"began", "moved", "moved", "ended"}},
        PathCase{"cancelled", {{TouchPhase::Began, 200, 200}, {TouchPhase::Cancelled, 200, 200}}, false,
                 {"began", "cancelled"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The look and the hold are separate: sliding off brings back the default look but keeps the
// button held, which is why sliding back lights it again and the lift still counts as a release.
TEST_F(ButtonTest, LookFollowsTheFingerOnAndOff) {
    auto b = make();
    ASSERT_TRUE(b->overView());
    touch(TouchPhase::Began, 200, 200);
    EXPECT_EQ(b->getState(), "over");
    EXPECT_TRUE(b->overView()->isVisible());
    EXPECT_FALSE(b->defaultView()->isVisible());
    touch(TouchPhase::Moved, 500, 500);
    EXPECT_EQ(b->getState(), "default");
    EXPECT_TRUE(b->defaultView()->isVisible());
    EXPECT_TRUE(b->isHeld()) << "still held: the focus brings the finger's moves";
    touch(TouchPhase::Moved, 200, 200);
    EXPECT_EQ(b->getState(), "over");
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(release.count(), 1u);
}

TEST_F(ButtonTest, ForceCancelLetsGoWithoutTheActionInAnyState) {
    auto b = make();
    touch(TouchPhase::Began, 200, 200);
    // Built by hand and given straight to the button instead of going through the input; the id 1
    // matches the finger that is down.
    Value fc = tbl({{"name", "touch"}, {"phase", "forcecancelled"}, {"x", 200}, {"y", 200}, {"id", 1}});
    EXPECT_TRUE(b->touch(fc).truthy());
    EXPECT_FALSE(b->isHeld());
    EXPECT_EQ(display::input().focus(1), nullptr);
    touch(TouchPhase::Ended, 200, 200);  // the rest of that touch is nobody's now
    b->touch(fc);                        // idle: still reported
    EXPECT_EQ(release.count(), 0u);
    EXPECT_EQ(events.phases(), (std::vector<std::string>{"began", "forcecancelled", "forcecancelled"}));
}

TEST_F(ButtonTest, DisabledButtonLetsTouchesThroughAndDisablingReleasesAHeldOne) {
    Recorder below;
    // The rect spans 50..350 both ways and is made before the button, so it lies beneath and
    // records what the button lets through.
    auto under = display::newRect(nullptr, 200, 200, 300, 300);
    under->addEventListener("touch", [&](const Value& e) -> Value {
        below.events.push_back(e);
        return true;
    });
    auto b = make();
    touch(TouchPhase::Began, 200, 200);
    b->setEnabled(false);
    EXPECT_FALSE(b->isHeld());
    EXPECT_EQ(display::input().focus(1), nullptr);
    touch(TouchPhase::Ended, 200, 200);  // the finger stays the button's: nothing beneath hears its end
    EXPECT_EQ(release.count(), 0u);
    // With the button disabled the whole tap falls to the rect: press keeps the 1 from the earlier
    // touch, and the rect's two entries come from this tap alone.
    tap(200, 200);
    EXPECT_EQ(press.count(), 1u);
    EXPECT_EQ(below.phases(), (std::vector<std::string>{"began", "ended"}));
    b->setEnabled(true);
    tap(200, 200);
    EXPECT_EQ(release.count(), 1u);
}

TEST_F(ButtonTest, SecondFingerDoesNotStealAHeldButton) {
    display::input().setMultitouch(true);
    auto b = make();
    touch(TouchPhase::Began, 200, 200, 1);
    touch(TouchPhase::Began, 210, 200, 2);
    // Finger 2 lifts on the button, which would count as a release if the hold were not tied to
    // the finger that began it.
    touch(TouchPhase::Ended, 210, 200, 2);
    EXPECT_TRUE(b->isHeld());
    EXPECT_EQ(release.count(), 0u);
    touch(TouchPhase::Ended, 200, 200, 1);
    EXPECT_EQ(release.count(), 1u);
    EXPECT_EQ(press.count(), 1u);
}

TEST_F(ButtonTest, ReleaseCallbackMayRemoveTheButton) {
    // Declared ahead of make because the callback captures it by reference and reads it only at
    // release, after the assignment. It also keeps the object alive once it has left the display,
    // so isRemoved can still be asked.
    widgets::ButtonPtr b;
    b = make(tbl({{"onRelease", fn([&](const Args&) -> Value {
                       b->removeSelf();
                       return Value();
                   })}}));
    tap(200, 200);
    EXPECT_TRUE(b->isRemoved());
    // The lift is reported as ended even though the button is removed in the course of it.
    EXPECT_EQ(events.phases(), (std::vector<std::string>{"began", "ended"}));
    tap(200, 200);
    EXPECT_EQ(press.count(), 1u);
}

TEST_F(ButtonTest, SheetFramesAndLabelColours) {
    auto sheet = ImageSheet::create("art/missing_buttons.png", "resource",
                                    tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 80}, {"height", 40}}),
                                                         tbl({{"x", 80}, {"y", 0}, {"width", 80}, {"height", 40}})})}}));
    ASSERT_TRUE(sheet);
    // No width or height is given, so the size comes from the frame, 80 units wide here, and (100,
    // 100) is the button's centre.
    auto b = widgets::Button::create(tbl({{"x", 100},
                                          {"y", 100},
                                          {"sheet", sheet},
                                          {"defaultFrame", 1},
                                          {"overFrame", 2},
                                          {"label", "OK"},
                                          {"labelColor", tbl({{"default", arr({1, 0, 0})}, {"over", arr({0, 0, 1, 0.5})}})},
                                          {"emboss", true}}));
    ASSERT_TRUE(b);
    auto def = std::dynamic_pointer_cast<ImageObject>(b->defaultView());
    auto over = std::dynamic_pointer_cast<ImageObject>(b->overView());
    ASSERT_TRUE(def && over);
    EXPECT_EQ(def->frameIndex(), 1);
    EXPECT_EQ(over->frameIndex(), 2);
    EXPECT_DOUBLE_EQ(def->width(), 80);
    EXPECT_EQ(b->label()->type(), DisplayType::EmbossedText);
    // A colour of three components gets the alpha 1; the over colour brings its own 0.5.
    EXPECT_EQ(b->label()->fill().color, (Color{1, 0, 0, 1}));
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(b->label()->fill().color, (Color{0, 0, 1, 0.5}));
    EXPECT_TRUE(over->isVisible());
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(b->label()->fill().color, (Color{1, 0, 0, 1}));
}

// A label with a room of its own: a longer word (another language's) is drawn smaller to fit it,
// a shorter one at its size, also when the label changes later.
TEST_F(ButtonTest, ALabelKeepsToItsRoom) {
    auto b = make(tbl({{"label", "Acheter maintenant"}, {"fontSize", 30}, {"labelXOffset", 22}, {"labelWidth", 86}}));
    ASSERT_TRUE(b && b->label());
    // width() leaves the scale out, so the drawn width is the product of both. A text 172 wide
    // would need the scale 0.5 to fit the room of 86.
    auto drawn = [&] { return b->label()->width() * b->label()->xScale(); };
    EXPECT_GT(b->label()->width(), 86);
    EXPECT_NEAR(drawn(), 86, 0.01);
    // Both axes share one scale, so the letters keep their proportions.
    EXPECT_DOUBLE_EQ(b->label()->xScale(), b->label()->yScale());
    // The scale is worked out anew for the new text: a short word returns to 1 and is not
    // stretched to fill the room.
    b->setLabel("Go");
    EXPECT_DOUBLE_EQ(b->label()->xScale(), 1);
    b->setLabel("Kaufen und mitnehmen");
    EXPECT_NEAR(drawn(), 86, 0.01);
    auto free = make(tbl({{"label", "Acheter maintenant"}, {"fontSize", 30}}));
    EXPECT_DOUBLE_EQ(free->label()->xScale(), 1) << "without a room the label keeps its size";
}

TEST_F(ButtonTest, ImageFilesAtTheirOwnSizeAndAtAGivenOne) {
    // The pictures must exist before the buttons are created, in the folder that baseDir names, or
    // the default view would count as missing.
    ASSERT_TRUE(render::writePng(pathFor("btn_ok.png", Folder::Temporary), render::Pixels::make(90, 30)));
    ASSERT_TRUE(render::writePng(pathFor("btn_ok_over.png", Folder::Temporary), render::Pixels::make(90, 30)));
    auto natural = widgets::Button::create(tbl({{"x", 100}, {"y", 100}, {"defaultFile", "btn_ok.png"},
                                                {"overFile", "btn_ok_over.png"}, {"baseDir", "temporary"}}));
    auto def = std::dynamic_pointer_cast<ImageObject>(natural->defaultView());
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->isMissing());
    EXPECT_DOUBLE_EQ(def->width(), 90);
    EXPECT_DOUBLE_EQ(natural->overView()->width(), 90);
    touch(TouchPhase::Began, 100, 100);
    EXPECT_TRUE(natural->overView()->isVisible());
    touch(TouchPhase::Ended, 100, 100);
    // Without an over picture the default one darkens while pressed.
    auto sized = widgets::Button::create(tbl({{"x", 400}, {"y", 100}, {"width", 180}, {"height", 60},
                                              {"defaultFile", "btn_ok.png"}, {"baseDir", "temporary"}}));
    EXPECT_DOUBLE_EQ(sized->defaultView()->width(), 180);
    EXPECT_FALSE(sized->overView());
    touch(TouchPhase::Began, 400, 100);
    EXPECT_LT(sized->defaultView()->fill().color.r, 1);
    touch(TouchPhase::Ended, 400, 100);
    // One picture serves both states here, so the darkening has to be undone when the finger
    // lifts.
    EXPECT_DOUBLE_EQ(sized->defaultView()->fill().color.r, 1);
}

TEST_F(ButtonTest, PlacementByLeftTopAndIntoParent) {
    auto g = display::newGroup(nullptr);
    g->setPosition(50, 50);
    // left and top win over the x and y that make supplies. They name the corner, while the
    // position is the centre: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    auto b = make(tbl({{"left", 10}, {"top", 20}, {"parent", g}}));
    EXPECT_EQ(b->parent(), g);
    EXPECT_DOUBLE_EQ(b->x(), 60);
    EXPECT_DOUBLE_EQ(b->y(), 45);
    // Content coordinates add the group's offset to the corner: 50 + 10 = 60 and 50 + 20 = 70.
    Bounds cb = b->defaultView()->contentBounds();
    EXPECT_DOUBLE_EQ(cb.xMin, 60);
    EXPECT_DOUBLE_EQ(cb.yMin, 70);
}

TEST_F(ButtonTest, DrawnButtonKeepsItsLookWhateverTheDisplayDefaults) {
    // With 0 as the default anchor a new object extends right and down from its position. The
    // button's parts must not pick that up: the corner stays at 200 - 50 = 150 and 200 - 25 = 175,
    // and the label stays centred.
    display::setDefault("anchorX", 0);
    display::setDefault("anchorY", 0);
    auto b = make();
    Bounds cb = b->defaultView()->contentBounds();
    EXPECT_DOUBLE_EQ(cb.xMin, 150);
    EXPECT_DOUBLE_EQ(cb.yMin, 175);
    Bounds lb = b->label()->contentBounds();
    EXPECT_NEAR((lb.xMin + lb.xMax) / 2, 200, 0.01);
    EXPECT_NEAR((lb.yMin + lb.yMax) / 2, 200, 0.01);
}

}  // namespace
