// The game's buttons: how a touch ends, the lockout, the input focus and the rest scale.
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "game/widgets/switch.h"
#include "platform/core/runtime.h"
#include "toolkit_fixture.h"

using platform::tbl;
using platform::display::TouchPhase;
using platform::Value;
namespace focus = utils::InputFocusManager;

namespace {

// One button of either maker at (100, 100), 80 x 40, counting its releases and the game's event.
struct Pressable {
    // A function and not a stored string, so each call reads the button's state at that moment,
    // whichever maker built it.
    std::function<std::string()> state;
    platform::DisplayObjectPtr object;
    // Holds the maker's result for as long as the test needs it. For MakeButton, object is just
    // the group the button was put on.
    std::shared_ptr<void> keep;
};

// Counts two separate results of a press: the button's own onRelease callback and the game-wide
// event, which comes through a listener on the runtime. make() builds the same button through
// either maker, so one test body can check both.
struct ButtonTest : ToolkitFixture {
    int releases = 0, pressedEvents = 0;
    platform::ListenerId listener = 0;
    void SetUp() override {
        ToolkitFixture::SetUp();
        listener = platform::runtime().addEventListener(widgets::Button::EVT_PRESSED, [this](const Value&) -> Value {
            ++pressedEvents;
            return {};
        });
    }
    void TearDown() override {
        // The runtime outlives the test and the listener captures this, so leaving it registered
        // would have a later press write into a destroyed fixture.
        platform::runtime().removeEventListener(listener);
        ToolkitFixture::TearDown();
    }
    Value onRelease() {
        return Value(platform::NativeFunction([this](const platform::Args&) {
            ++releases;
            return Value();
        }));
    }
    // False builds the widget from options alone; true turns an existing group into a button. Both
    // end up at the same place and size, so the same touches hit them.
    Pressable make(bool made) {
        Pressable p;
        if (!made) {
            auto b = widgets::Button::create(tbl({{"x", 100},
                                                  {"y", 100},
                                                  {"width", 80},
                                                  {"height", 40},
                                                  {"shape", "rect"},
                                                  {"sound", "none"},
                                                  {"onRelease", onRelease()}}));
            p.object = b;
            p.state = [b] { return b->state; };
            p.keep = b;
            return p;
        }
        auto g = platform::display::newGroup();
        auto face = platform::display::newRect(g, 0, 0, 80, 40);
        g->setPosition(100, 100);
        auto b = widgets::MakeButton(g, tbl({{"sound", "none"}, {"onRelease", onRelease()}}));
        p.object = g;
        p.state = [b] { return b->state; };
        p.keep = b;
        return p;
    }
    static void touch(TouchPhase phase, double x, double y) { platform::display::input().touch(phase, x, y, 1); }
};

// One way for a press to end: the last touch's phase and point, and whether the button should then
// act.
struct Ending {
    const char* what;
    TouchPhase phase;
    double x, y;
    bool acts;
};

TEST_F(ButtonTest, HowATouchEndsDecidesWhetherTheButtonActs) {
    const Ending endings[] = {
        {"lifted on the button", TouchPhase::Ended, 100, 100, true},
        {"lifted off the button", TouchPhase::Ended, 400, 400, true},
        {"cancelled by the system", TouchPhase::Cancelled, 100, 100, false},
    };
    for (bool made : {false, true}) {
        for (const auto& e : endings) {
            SCOPED_TRACE(std::string(made ? "MakeButton, " : "new, ") + e.what);
            // Both counters start again for each case, since they belong to the fixture and not to
            // the button.
            releases = pressedEvents = 0;
            auto b = make(made);
            touch(TouchPhase::Began, 100, 100);
            EXPECT_EQ(b.state(), "over");
            EXPECT_EQ(focus::getFocus(), b.object) << "the one input focus while held";
            advance(40);
            EXPECT_LT(b.object->xScale(), 1) << "pressed in";
            touch(e.phase, e.x, e.y);
            EXPECT_EQ(b.state(), "idle");
            EXPECT_FALSE(focus::getFocus());
            EXPECT_EQ(releases, e.acts ? 1 : 0);
            EXPECT_EQ(pressedEvents, e.acts ? 1 : 0);
            // Long enough both for the release tween to finish and for the lockout to run out
            // before the second press.
            advance(500);
            EXPECT_DOUBLE_EQ(b.object->xScale(), 1) << "back at the rest scale";
            // A cancelled press leaves no lockout; an action locks for BUTTON_DELAY_TIME.
            touch(TouchPhase::Began, 100, 100);
            touch(TouchPhase::Ended, 100, 100);
            // Two releases if the first press acted, and one if it was cancelled.
            EXPECT_EQ(releases, e.acts ? 2 : 1);
            // The next button goes to the same spot, so this one is removed and the focus given up
            // before it is made.
            b.object->removeSelf();
            focus::reset();
            advance(400);
        }
    }
}

TEST_F(ButtonTest, ALockedButtonIgnoresPressesUntilTheDelayHasPassed) {
    auto b = make(false);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    ASSERT_EQ(releases, 1);
    advance(100);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(releases, 1) << "within BUTTON_DELAY_TIME";
    // With the 100 ms above, 400 ms have now passed since the press that acted.
    advance(300);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(releases, 2);
}

TEST(StockTweens, TheReleaseCurveSpringsPastAndEndsExactlyAtOne) {
    namespace tr = util::transitions;
    // Progress p from 0 to 1 and the curve's value v there. The samples climb to nearly 2, dip
    // below 1 and settle; those outside the range show that p is clamped, as 1.5 gives 1 and -1
    // gives 0.
    struct Sample {
        double p, v;
    };
    for (auto s : {Sample{0, 0}, Sample{0.1, 1.7663}, Sample{0.1658, 1.9967}, Sample{0.2, 1.9523}, Sample{0.3, 1.5302},
                   Sample{0.5, 0.8125}, Sample{0.8, 1.0317}, Sample{1, 1}, Sample{1.5, 1}, Sample{-1, 0}})
        EXPECT_NEAR(tr::overshoot(s.p), s.v, 5e-5) << "p = " << s.p;
    // Exact on purpose: a remainder here would leave a button slightly off its rest scale after
    // the tween.
    EXPECT_EQ(tr::overshoot(1), 1.0);
}

struct StockTweenTest : ToolkitFixture {};

TEST_F(StockTweenTest, ReleaseAndPopEndExactlyAtRest) {
    namespace tr = util::transitions;
    auto o = platform::display::newRect(nullptr, 50, 60, 20, 20);
    // The tweens take the rest scale from these fields. A value other than 1 shows whether they
    // are really read.
    o->userData().set("xScaleDefault", 0.7);
    o->userData().set("yScaleDefault", 0.7);
    // Nine tenths of the rest scale, as for an object that is pressed in.
    o->setScale(0.63, 0.63);
    tr::buttonRelease(o);
    // A sixth of 400 ms, close to p = 0.1658, where the curve sampled above is near its peak.
    advance(400.0 / 6);
    EXPECT_GT(o->xScale(), 0.7) << "past the rest scale early on";
    advance(400);
    EXPECT_EQ(o->xScale(), 0.7);
    EXPECT_EQ(o->yScale(), 0.7);

    bool done = false;
    tr::itemPurchased(o, [&](const platform::DisplayObjectPtr&) { done = true; }, tbl({{"tranScaleGroup", true}}));
    advance(200);
    EXPECT_GT(o->xScale(), 0.7);
    advance(300);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->xScale(), 0.7);
    // The purchase tween must leave the position as it found it, not just the scale.
    EXPECT_EQ(o->x(), 50);
    EXPECT_EQ(o->y(), 60);

    // This group has no recorded rest scale, so the tweens have to fall back to 1.
    auto g = platform::display::newGroup();
    tr::buttonPress(g);
    advance(100);
    tr::buttonCancel(g);
    advance(200);
    EXPECT_EQ(g->xScale(), 1) << "no rest scale recorded: back to 1";
}

}  // namespace

namespace {

TEST_F(ButtonTest, ACheckBoxShowsItsNewStateFromThePressAndTurnsOnce) {
    int released = 0;
    auto sw = widgets::Switch::create(tbl({{"x", 300}, {"y", 300}, {"width", 40}, {"height", 40},
                                           {"onRelease", Value(platform::NativeFunction([&](const platform::Args&) {
                                                ++released;
                                                return Value();
                                            }))}}));
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isOn());
    touch(TouchPhase::Began, 300, 300);
    EXPECT_TRUE(sw->isOn()) << "from the moment of the press";
    EXPECT_EQ(focus::getFocus(), sw);
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(released, 1);
    // A switch sends the same game event as a button.
    EXPECT_EQ(pressedEvents, 1);
    EXPECT_FALSE(focus::getFocus());

    // Disabled while on, so a press that still got through would show up as off.
    sw->setEnabled(false);
    touch(TouchPhase::Began, 300, 300);
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_TRUE(sw->isOn()) << "a game-disabled switch keeps its state";
    EXPECT_EQ(released, 1);
}

// The disabled picture covers the place of the on and off pictures, and stays the only one shown
// while disabled, whatever the state becomes.
TEST_F(ButtonTest, ADisabledSwitchShowsItsDisabledPictureInPlaceOfTheOthers) {
    // Three frames of 20 x 20 side by side, which fit in the 64 x 64 sheet declared below.
    auto frame = [](double x) { return tbl({{"x", x}, {"y", 0}, {"width", 20}, {"height", 20}}); };
    auto sheet = platform::display::newImageSheet(
        "art/missing.png", tbl({{"frames", platform::arr({frame(0), frame(20), frame(40)})}, {"sheetContentWidth", 64}, {"sheetContentHeight", 64}}));
    ASSERT_TRUE(sheet);
    // Frame numbers count from 1 in the order of the list above.
    auto sw = widgets::Switch::create(tbl({{"x", 300}, {"y", 300}, {"width", 40}, {"height", 40}, {"sheet", Value(sheet)},
                                           {"frameOff", 1}, {"frameOn", 2}, {"frameDisabled", 3}}));
    ASSERT_TRUE(sw && sw->disabledImage && sw->onView() && sw->offView());
    EXPECT_FALSE(sw->disabledImage->isVisible());
    // Measured while the off picture is the one shown, as the place the disabled picture has to
    // cover.
    const auto place = sw->offView()->contentBounds();
    sw->setEnabled(false);
    EXPECT_TRUE(sw->disabledImage->isVisible());
    EXPECT_FALSE(sw->onView()->isVisible() || sw->offView()->isVisible());
    const auto at = sw->disabledImage->contentBounds();
    EXPECT_DOUBLE_EQ(at.xMin, place.xMin);
    EXPECT_DOUBLE_EQ(at.yMin, place.yMin);
    EXPECT_DOUBLE_EQ(at.width(), place.width());
    // The new state is taken while disabled but not shown. It appears once the switch is enabled
    // again, when the on picture is the visible one.
    sw->setState(tbl({{"isOn", true}}));
    EXPECT_TRUE(sw->disabledImage->isVisible());
    EXPECT_FALSE(sw->onView()->isVisible() || sw->offView()->isVisible());
    sw->setEnabled(true);
    EXPECT_FALSE(sw->disabledImage->isVisible());
    EXPECT_TRUE(sw->onView()->isVisible());
    EXPECT_FALSE(sw->offView()->isVisible());
}

}  // namespace


namespace {

// Stands in for a view's pinch zoom and remembers whether it is on. disable() returns the state
// from before the call, so a caller can tell whether there is something to switch back on.
struct CountingPinch : widgets::PinchSwitch {
    bool on = true;
    int offs = 0, ons = 0;
    bool disable() override {
        bool was = on;
        on = false;
        ++offs;
        return was;
    }
    void enable() override {
        on = true;
        ++ons;
    }
};

// Both bases are needed: the application holds its current view as a view, and a button finds the
// pinch switch through the gesture interface.
struct PinchView : qvl1000::qvViewBase, widgets::GestureView {
    CountingPinch zoom;
    widgets::PinchSwitch* pinchZoom() override { return &zoom; }
};

TEST_F(ButtonTest, PinchIsOffWhileAButtonIsHeld) {
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    // The global is set only if there is none yet, so an application that is already registered is
    // not replaced.
    if (!qvl1100::APP()) qvl1000::setGlobal("APP", Value(app));
    auto view = std::make_shared<PinchView>();
    // The button is not told about the view. It can find the pinch switch only through the
    // application's current view.
    app->currentView = view;
    for (bool made : {false, true}) {
        SCOPED_TRACE(made ? "MakeButton" : "new");
        auto b = make(made);
        touch(TouchPhase::Began, 100, 100);
        EXPECT_FALSE(view->zoom.on) << "switched off while held";
        touch(TouchPhase::Moved, 110, 100);
        // A move during the hold must not bring the pinch back; the release does that.
        EXPECT_FALSE(view->zoom.on);
        touch(TouchPhase::Ended, 110, 100);
        EXPECT_TRUE(view->zoom.on) << "back on at the release";
        b.object->removeSelf();
        advance(400);
    }
    // The view is let go before the application that points to it is destroyed.
    app->currentView.reset();
    app->destroy();
}

}  // namespace

namespace {

TEST(ButtonData, PressSoundsAndColourScales) {
    struct SoundCase {
        Value options;
        const char* sound;
    };
    // The sound follows from the picture's file name, a sound given in the options wins over it,
    // and "uibeep" is the fallback.
    const SoundCase sounds[] = {
        {tbl(), "uibeep"},
        {tbl({{"defaultFile", "art/global_assets/buttons/btn_coin.png"}}), "purchase_confirmation_coins"},
        {tbl({{"defaultFile", "art/global_assets/buttons/btn_coin.png"}, {"sound", "none"}}), "none"},
        {tbl({{"defaultFile", "btn_coin.png"}}), "uibeep"},  // no folder: no base name
    };
    for (const auto& c : sounds) EXPECT_EQ(widgets::pressSound(c.options), c.sound) << c.options.describe();

    struct ColourCase {
        Value in;
        std::vector<double> out;
    };
    // One component decides for the whole colour: with a 2 in it all three are divided by 255,
    // while 1.9 leaves them as they are. So {1, 1, 2} is nearly black, not white.
    const ColourCase colours[] = {
        {platform::arr({255, 128, 0}), {1, 128.0 / 255, 0}},
        {platform::arr({1, 1, 2}), {1.0 / 255, 1.0 / 255, 2.0 / 255}},
        {platform::arr({1, 1, 1.9}), {1, 1, 1.9}},
        {platform::arr({0, 0, 0, 0.5}), {0, 0, 0, 0.5}},
    };
    for (const auto& c : colours) {
        // Changes the table in place. c is const, but it holds a reference to the table, so the
        // new numbers can be read back through it.
        widgets::normaliseColor(c.in);
        // The expected values count from 0 and the colour table from 1.
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_DOUBLE_EQ(c.in[static_cast<int>(i + 1)].toNumber(), c.out[i]);
    }
}

TEST_F(ButtonTest, DeadzonesOfTheLightMakers) {
    // MakeButton: a drag of the deadzone along one axis lets go.
    auto g = platform::display::newGroup();
    platform::display::newRect(g, 0, 0, 80, 40);
    g->setPosition(100, 100);
    auto made = widgets::MakeButton(g, tbl({{"sound", "none"}, {"deadzone", 20}, {"onRelease", onRelease()}}));
    touch(TouchPhase::Began, 100, 100);
    // Exactly the deadzone is enough to let go here, whereas the simple button below still acts at
    // 20.
    touch(TouchPhase::Moved, 120, 100);
    // The press has already ended with the move, so lifting the finger must not release it again.
    touch(TouchPhase::Ended, 120, 100);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(made->state, "idle");
    g->removeSelf();

    // MakeSimpleButton: 20 points keep it armed, 21 disarm it.
    for (auto [drag, acts] : {std::pair{20.0, true}, {21.0, false}}) {
        releases = 0;
        auto face = platform::display::newRect(nullptr, 300, 300, 80, 40);
        auto simple = widgets::MakeSimpleButton(face, tbl({{"sound", "none"}, {"deadzone", 20}, {"onRelease", onRelease()}}));
        touch(TouchPhase::Began, 300, 300);
        touch(TouchPhase::Moved, 300 + drag, 300);
        touch(TouchPhase::Ended, 300 + drag, 300);
        EXPECT_EQ(releases, acts ? 1 : 0) << "drag " << drag;
        // The next round puts its button on the same spot, so this one has to go first.
        face->removeSelf();
    }
}

TEST_F(ButtonTest, TriggerForceCancelAndRapidPress) {
    int cancels = 0;
    auto b = widgets::Button::create(tbl({{"x", 100}, {"y", 100}, {"width", 80}, {"height", 40}, {"shape", "rect"},
                                          {"sound", "none"}, {"rapidPress", true}, {"onRelease", onRelease()},
                                          {"onCancel", Value(platform::NativeFunction([&](const platform::Args&) {
                                               ++cancels;
                                               return Value();
                                           }))}}));
    // Works as a press without a finger. The release follows a little later, so a caller must not
    // count on it having run when trigger() returns.
    b->trigger();
    EXPECT_EQ(releases, 0) << "not at once";
    advance(40);
    EXPECT_EQ(releases, 1);
    // Straight after the triggered release: a button with the usual lockout would ignore this
    // press.
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(releases, 2) << "rapidPress: no lockout";

    // Passed straight to the button, because this phase is a plain string in the event table and
    // does not come from the simulated input.
    b->touch(tbl({{"name", "touch"}, {"phase", "forcecancelled"}, {"x", 100}, {"y", 100}}));
    EXPECT_EQ(cancels, 1) << "even when idle";
    touch(TouchPhase::Began, 100, 100);
    b->touch(tbl({{"name", "touch"}, {"phase", "forcecancelled"}, {"x", 100}, {"y", 100}}));
    // The finger is still lifted after the forced cancel, and the button must take this as the end
    // of nothing: no release and no second cancel.
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(releases, 2) << "a force-cancelled press never releases";
    EXPECT_FALSE(focus::getFocus());
}

}  // namespace
