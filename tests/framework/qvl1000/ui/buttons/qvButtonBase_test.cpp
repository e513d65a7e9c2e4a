/*
 * Drives buttons with injected touches and a clock of one frame per millisecond, then compares the
 * events a listener recorded. A plain button clicks on the began, an end-click button on a release
 * over it, and a repeatable one on the began and then on timed ticks while it is held. make builds
 * a button with a face to hit and hooks up the recorder; touch and advance move a test on. A
 * repeating press takes the shared input focus, so several tests also check that the focus is free
 * again after a release, cancel or destroy.
 */
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"

#include <gtest/gtest.h>

#include "button_fixture.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/buttons/qvTwoImageButton.h"
#include "framework/qvl1000/ui/buttons/qvTwoStateButton.h"

using namespace platform;
using namespace buttontest;
using qvl1000::qvButtonBase;
namespace IFM = utils::InputFocusManager;

namespace {

// Inside the button: a 100 x 100 face centred on (200, 200). Outside: far from it.
constexpr double IN = 200, OUT = 700;

class ButtonBaseTest : public ButtonTest {
protected:
    // options is written to, so a table passed by the caller gains x and y. The face gives touches
    // something to hit, from 150 to 250 on both axes.
    std::shared_ptr<qvButtonBase> make(Value options = tbl()) {
        options.set("x", 200);
        options.set("y", 200);
        auto b = qvButtonBase::create(options);
        display::newRect(b->group(), 0, 0, 100, 100);
        listen(b);
        return b;
    }
};

TEST_F(ButtonBaseTest, PlainButtonClicksOnTouchDown) {
    auto b = make();
    // 210 and 190 differ and lie off the centre, so the checks below would show swapped or centred
    // coordinates.
    EXPECT_TRUE(touch(TouchPhase::Began, 210, 190));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "click");
    EXPECT_EQ(heard[0].x, 210);
    EXPECT_EQ(heard[0].y, 190);
    // -1 is the recorder's mark for an event without a count; the clickend does carry one, which
    // is 0.
    EXPECT_EQ(heard[0].repeated, -1);
    EXPECT_EQ(heard[1].name, "clickend");
    EXPECT_EQ(heard[1].repeated, 0);
    // The events go through the button's group and still name the button, as its sender set them.
    for (const auto& h : heard) EXPECT_EQ(h.target, std::static_pointer_cast<platform::Object>(b)) << h.name;
    EXPECT_TRUE(underPhases.empty());  // consumed

    touch(TouchPhase::Ended, 210, 190);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(underPhases.empty());  // the finger is the button's: its end never reaches what lies behind
}

// End-click: a sequence of touch steps and whether the button clicked at the end.
struct Step {
    TouchPhase phase;
    // The loop sends each step with y at 200, so x alone decides whether the finger is on the
    // button.
    double x;
    int64_t id = 1;
};

TEST_F(ButtonBaseTest, EndClickFiresOnlyForAReleaseOnTheButtonOfATouchThatBeganThere) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    } cases[] = {
        {"press and release on it", {{TouchPhase::Began, IN}, {TouchPhase::Ended, IN}}, 1},
        {"release off it", {{TouchPhase::Began, IN}, {TouchPhase::Moved, OUT}, {TouchPhase::Ended, OUT}}, 0},
        {"off and back on",
         {{TouchPhase::Began, IN}, {TouchPhase::Moved, OUT}, {TouchPhase::Moved, IN}, {TouchPhase::Ended, IN}},
         1},
        {"cancelled", {{TouchPhase::Began, IN}, {TouchPhase::Cancelled, IN}}, 0},
        {"began elsewhere", {{TouchPhase::Began, OUT}, {TouchPhase::Moved, IN}, {TouchPhase::Ended, IN}}, 0},
        // The same touch id again, after a release off the button: that release forgot the press.
        {"stale press",
         {{TouchPhase::Began, IN}, {TouchPhase::Ended, OUT}, {TouchPhase::Began, OUT}, {TouchPhase::Ended, IN}},
         0},
        {"after a cancel, the same id",
         {{TouchPhase::Began, IN}, {TouchPhase::Cancelled, IN}, {TouchPhase::Began, OUT}, {TouchPhase::Ended, IN}},
         0},
        {"after a click, an ended alone", {{TouchPhase::Began, IN}, {TouchPhase::Ended, IN}, {TouchPhase::Ended, IN}}, 1},
        {"other finger's release",
         {{TouchPhase::Began, IN, 1}, {TouchPhase::Began, OUT, 2}, {TouchPhase::Ended, IN, 2}, {TouchPhase::Ended, IN, 1}},
         1},
    };
    // Needed by the case with two fingers, where the second touch begins while the first is still
    // down.
    IFM::enableMultitouch(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        underPhases.clear();
        auto b = make(tbl({{"endclick", true}}));
        for (const auto& s : c.steps) touch(s.phase, s.x, 200, s.id);
        EXPECT_EQ(count("click"), c.clicks);
        EXPECT_EQ(count("clickend"), c.clicks);
        // Each sequence closes with an ended or a cancelled touch, so no button may be left
        // pressed, clicked or not.
        EXPECT_FALSE(b->pressed);
        // Gone before the next case, which puts its button on the same spot.
        b->destroy();
    }
}

TEST_F(ButtonBaseTest, EndClickLetsTheBeganPassAndConsumesTheClick) {
    auto b = make(tbl({{"endclick", true}}));
    // The true here comes from the rectangle beneath, whose listener consumes the began that the
    // button let through.
    EXPECT_TRUE(touch(TouchPhase::Began, IN, IN));
    EXPECT_EQ(underPhases, std::vector<std::string>{"began"});
    EXPECT_TRUE(heard.empty());
    // cid holds the id of the touch that pressed the button, here the fixture's default of 1, and
    // -1 when there is none.
    EXPECT_EQ(b->cid, 1);
    underPhases.clear();
    touch(TouchPhase::Ended, IN, IN);
    EXPECT_TRUE(underPhases.empty());
    EXPECT_EQ(count("click"), 1);
    EXPECT_EQ(b->cid, -1);
}

TEST_F(ButtonBaseTest, AControlThatTakesTheFocusMidPressTakesTheClickToo) {
    // A scroller beneath starts dragging: it takes the focus, and the release is its own.
    auto b = make(tbl({{"endclick", true}}));
    auto scroller = std::make_shared<Object>();
    touch(TouchPhase::Began, IN, IN);
    EXPECT_TRUE(b->pressed);
    // With the focus gone to another owner the button drops its press at once, so the release that
    // follows finds nothing to click.
    IFM::setFocus(under, std::nullopt, Value(scroller), "qvSimpleScroller");
    EXPECT_FALSE(b->pressed);
    touch(TouchPhase::Ended, IN, IN);
    IFM::clearFocus(Value(scroller), "qvSimpleScroller");
    touch(TouchPhase::Ended, IN, IN);  // a stray end of that id: nothing either
    EXPECT_EQ(count("click"), 0);
}

TEST_F(ButtonBaseTest, PressedFollowsTheFingerOnAndOffTheButton) {
    for (bool endclick : {false, true}) {
        SCOPED_TRACE(endclick ? "endclick" : "plain");
        auto b = make(tbl({{"endclick", endclick}}));
        EXPECT_FALSE(b->pressed);
        touch(TouchPhase::Began, IN, IN);
        EXPECT_TRUE(b->pressed);
        touch(TouchPhase::Moved, OUT, IN);
        EXPECT_FALSE(b->pressed);
        touch(TouchPhase::Moved, IN, IN);
        EXPECT_TRUE(b->pressed);
        touch(TouchPhase::Ended, OUT, IN);
        EXPECT_FALSE(b->pressed);
        b->destroy();
    }
}

TEST_F(ButtonBaseTest, ImageButtonDarkensWhilePressed) {
    auto b = qvl1000::qvImageButton::create(tbl({{"x", 200}, {"y", 200}, {"img", "ui/button.png"}}));
    ASSERT_TRUE(b->icon);
    b->icon->setFillColor(1, 0.5, 1);
    touch(TouchPhase::Began, 200, 200);
    EXPECT_LT(b->icon->fill().color.r, 1);
    // Green starts at 0.5 and not at 1, so a shade that replaced the colour instead of multiplying
    // it would show.
    EXPECT_DOUBLE_EQ(b->icon->fill().color.g, 0.5 * qvl1000::qvImageButton::kPressedShade);
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_TRUE(b->icon->fill().color == (Color{1, 0.5, 1, 1}));
    EXPECT_EQ(b->cid, -1);
    EXPECT_EQ(b->name, "ImageButton");
}

TEST_F(ButtonBaseTest, ImageButtonFlipsItsPicture) {
    auto plain = qvl1000::qvImageButton::create(tbl({{"image", "a.png"}}));
    auto flipped = qvl1000::qvImageButton::create(tbl({{"img", "a.png"}, {"flipped", true}}));
    EXPECT_EQ(plain->icon->xScale(), 1);
    // A scale of -1 mirrors the icon left to right and keeps its size.
    EXPECT_EQ(flipped->icon->xScale(), -1);
    EXPECT_EQ(plain->icon->parent(), plain->group());
}

// ---- Repeat ----

TEST_F(ButtonBaseTest, HeldRepeatButtonClicksAt0_250_350_450) {
    auto b = make(tbl({{"repeatable", true}}));
    EXPECT_TRUE(touch(TouchPhase::Began, 210, 200));
    EXPECT_TRUE(b->hasfocus);
    EXPECT_EQ(IFM::getFocusName(), "qvButtonBase");
    EXPECT_EQ(IFM::getFocus(), b->ui);
    // The first tick comes after 250 ms and the later ones 100 ms apart, so the next would fall at
    // 550, beyond this run.
    advance(500);
    std::vector<double> times;
    std::vector<int> counts;
    for (const auto& h : heard) {
        EXPECT_EQ(h.name, "click");
        EXPECT_EQ(h.x, 210);  // every repeat reuses the began position
        times.push_back(h.time);
        counts.push_back(h.repeated);
    }
    EXPECT_EQ(times, (std::vector<double>{0, 250, 350, 450}));
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3}));

    // Touches anywhere come to the button while it holds the focus; all are consumed.
    EXPECT_TRUE(touch(TouchPhase::Moved, OUT, OUT));
    // Unlike a plain button, one that holds the focus stays pressed when the finger leaves its
    // face.
    EXPECT_TRUE(b->pressed);
    EXPECT_TRUE(touch(TouchPhase::Ended, OUT, OUT));
    EXPECT_TRUE(underPhases.empty());
    ASSERT_EQ(heard.back().name, "clickend");
    // The count is of repeats, not of clicks: four clicks make 3.
    EXPECT_EQ(heard.back().repeated, 3);
    EXPECT_FALSE(b->hasfocus);
    EXPECT_TRUE(IFM::canGetFocus());
    EXPECT_FALSE(b->pressed);
    size_t n = heard.size();
    advance(1000);
    EXPECT_EQ(heard.size(), n);
}

TEST_F(ButtonBaseTest, RepeatTimingsComeFromTheOptions) {
    auto b = make(tbl({{"repeatable", true}, {"rdelay", 100}, {"rtick", 40}}));
    touch(TouchPhase::Began, IN, IN);
    // rdelay takes the place of the 250 ms and rtick of the 100: ticks at 100, 140 and 180. The
    // next would be at 220, past the 190 run here.
    advance(190);
    std::vector<double> times;
    for (const auto& h : heard) times.push_back(h.time);
    EXPECT_EQ(times, (std::vector<double>{0, 100, 140, 180}));
}

TEST_F(ButtonBaseTest, QuickReleaseFiresOneClickAndNoRepeats) {
    auto b = make(tbl({{"repeatable", true}}));
    touch(TouchPhase::Began, IN, IN);
    advance(100);
    touch(TouchPhase::Ended, IN, IN);
    advance(1000);
    // The release comes at 100 ms, before the first tick is due at 250, so there is one click and
    // its clickend.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].name, "clickend");
    EXPECT_EQ(heard[1].repeated, 0);
}

TEST_F(ButtonBaseTest, ANewPressIsNotHurriedByTheLastOnesPendingTick) {
    auto b = make(tbl({{"repeatable", true}}));
    touch(TouchPhase::Began, IN, IN);
    advance(200);
    touch(TouchPhase::Ended, IN, IN);
    touch(TouchPhase::Began, IN, IN);  // same touch id, at 200 ms
    heard.clear();
    // Runs to 600 ms. The first press had a tick due at 250, which must not fire for the second;
    // that one's own ticks are at 200 + 250 = 450 and then 550.
    advance(400);
    std::vector<double> times;
    for (const auto& h : heard) times.push_back(h.time);
    EXPECT_EQ(times, (std::vector<double>{450, 550}));
}

TEST_F(ButtonBaseTest, ABeganWithoutAnIdClicksOnceAndHoldsTheFocus) {
    auto b = make(tbl({{"repeatable", true}}));
    // click is called directly with a record that has no id. The button takes the focus but starts
    // no ticks, so the 1000 ms that follow bring no second click.
    EXPECT_EQ(b->click(tbl({{"phase", "began"}, {"x", 5}, {"y", 6}})), b.get());
    advance(1000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].repeated, 0);
    EXPECT_FALSE(IFM::canGetFocus());
    // The next finger anywhere reaches the button; its release ends the hold.
    touch(TouchPhase::Ended, OUT, OUT, 9);
    EXPECT_TRUE(IFM::canGetFocus());
    EXPECT_EQ(heard.back().name, "clickend");
}

TEST_F(ButtonBaseTest, DisablingMidRepeatEndsItAtTheNextTouch) {
    auto b = make(tbl({{"repeatable", true}}));
    touch(TouchPhase::Began, IN, IN);
    advance(260);
    b->disable();
    advance(200);  // ticks go on: 350, 450
    // Clicks at 0, 250, 350 and 450, with the clock now at 460: disabling alone does not stop the
    // ticks, the next touch does.
    EXPECT_EQ(count("click"), 4);
    EXPECT_TRUE(touch(TouchPhase::Moved, IN, IN));
    ASSERT_EQ(heard.back().name, "clickend");
    EXPECT_EQ(heard.back().repeated, 3);
    EXPECT_TRUE(IFM::canGetFocus());
    advance(500);
    EXPECT_EQ(count("click"), 4);
    EXPECT_EQ(b->repeated, 0);
}

// How a repeating press ends: a release and a cancel both give "clickend" with the count, enabled
// or disabled (a disabled button only when a repeat ran); the focus is free and the ticks stop.
TEST_F(ButtonBaseTest, EveryEndOfARepeatingPressGivesAClickEnd) {
    struct Case {
        const char* what;
        double heldMs;  // -1: no press before the last touch
        bool disable;
        TouchPhase last;
        int clickends;
        int repeated;
        bool reaches = true;  // the last touch reaches the button
    };
    const Case cases[] = {
        {"released after a repeat", 300, false, TouchPhase::Ended, 1, 1},
        {"cancelled after a repeat", 300, false, TouchPhase::Cancelled, 1, 1},
        {"cancelled before the first repeat", 100, false, TouchPhase::Cancelled, 1, 0},
        // a finger that began elsewhere is that object's: its release never reaches the button
        {"a release that began elsewhere", -1, false, TouchPhase::Ended, 0, 0, false},
        {"disabled, then a cancel", 260, true, TouchPhase::Cancelled, 1, 1},
        {"disabled, then a move", 260, true, TouchPhase::Moved, 1, 1},
        {"disabled before any repeat, then a cancel", 100, true, TouchPhase::Cancelled, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        auto b = make(tbl({{"repeatable", true}}));
        if (c.heldMs >= 0) {
            touch(TouchPhase::Began, IN, IN);
            // At 260 or 300 ms one tick has come, at 250, so the expected count is 1; at 100 ms
            // none has, so it is 0.
            advance(c.heldMs);
        }
        if (c.disable) b->disable();
        // Taken before the last touch, so a click made by the end itself would show as well as a
        // late tick.
        const int clicks = count("click");
        EXPECT_EQ(touch(c.last, IN, IN), c.reaches);
        EXPECT_EQ(count("clickend"), c.clickends);
        if (c.clickends) {
            EXPECT_EQ(heard.back().name, "clickend");
            EXPECT_EQ(heard.back().repeated, c.repeated);
        }
        EXPECT_TRUE(IFM::canGetFocus());
        EXPECT_FALSE(b->hasfocus);
        advance(1000);
        EXPECT_EQ(count("click"), clicks) << "no tick after the end";
        b->destroy();
    }
}

TEST_F(ButtonBaseTest, AnotherControlTakingTheFocusStopsTheRepeat) {
    auto b = make(tbl({{"repeatable", true}}));
    touch(TouchPhase::Began, IN, IN);
    advance(260);
    IFM::setFocus(under, std::nullopt, Value("pinch"), "pinchGesture");
    EXPECT_FALSE(b->hasfocus);
    advance(500);
    // The click on the began and the tick at 250. Losing the focus to another control silences the
    // button without a clickend.
    EXPECT_EQ(count("click"), 2);
    EXPECT_EQ(count("clickend"), 0);
    EXPECT_EQ(IFM::getFocusName(), "pinchGesture");  // the button left the other's focus alone
}

TEST_F(ButtonBaseTest, DestroyWhileHeldReleasesTheFocusAndStopsTicking) {
    auto b = make(tbl({{"repeatable", true}}));
    touch(TouchPhase::Began, IN, IN);
    b->destroy();
    b->destroy();
    EXPECT_TRUE(IFM::canGetFocus());
    advance(1000);
    EXPECT_EQ(count("click"), 1);
    EXPECT_TRUE(b->ui->isRemoved());
    // The held finger's end goes to nothing (its owner is gone); the next finger goes to what is beneath.
    touch(TouchPhase::Ended, IN, IN);
    EXPECT_TRUE(underPhases.empty());
    touch(TouchPhase::Began, IN, IN);
    EXPECT_EQ(underPhases, std::vector<std::string>{"began"});
}

TEST_F(ButtonBaseTest, AListenerMayDestroyTheButton) {
    auto b = make(tbl({{"repeatable", true}}));
    // The test's own pointer keeps the object alive while the event that destroys it is still
    // being sent. The press must then start no ticks and leave the focus free.
    b->ui->addEventListener("click", [&](const Value&) {
        b->destroy();
        return Value();
    });
    touch(TouchPhase::Began, IN, IN);
    advance(500);
    EXPECT_EQ(count("click"), 1);
    EXPECT_TRUE(IFM::canGetFocus());
}

// ---- The rest of the interface ----

TEST_F(ButtonBaseTest, ClickOnADisabledButtonDoesNothing) {
    auto b = make(tbl({{"enabled", false}}));
    EXPECT_FALSE(b->enabled);
    // Null stands for a click not taken; on an enabled button the call gives back the button
    // itself.
    EXPECT_EQ(b->click(tbl({{"phase", "began"}, {"id", 1}})), nullptr);
    EXPECT_TRUE(heard.empty());
    // A touch on it is swallowed.
    EXPECT_TRUE(touch(TouchPhase::Began, IN, IN));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(underPhases.empty());
}

TEST_F(ButtonBaseTest, ClickFuncHearsClicksUntilDestroy) {
    int calls = 0;
    auto b = make(tbl({{"clickFunc", fn([&](const Args&) {
                            ++calls;
                            return Value();
                        })}}));
    b->click(tbl({{"phase", "began"}}));
    EXPECT_EQ(calls, 1);
    // The display object is held apart so that an event can still be sent to it after destroy;
    // calls staying at 1 shows that clickFunc no longer listens.
    auto ui = b->ui;
    b->destroy();
    ui->dispatchEvent(tbl({{"name", "click"}}));
    EXPECT_EQ(calls, 1);
}

TEST_F(ButtonBaseTest, SetLocKeepsAnAbsentCoordinate) {
    auto b = make();
    // nullopt leaves that axis alone: x stays 200. The button's fields and its display object have
    // to agree afterwards.
    b->setLoc(std::nullopt, 40);
    EXPECT_EQ(b->x, 200);
    EXPECT_EQ(b->y, 40);
    EXPECT_EQ(b->ui->x(), 200);
    EXPECT_EQ(b->ui->y(), 40);
    b->hide();
    EXPECT_FALSE(b->ui->isVisible());
    b->show();
    EXPECT_TRUE(b->ui->isVisible());
    EXPECT_EQ(b->clear(Value("kept")).str(), "kept");
}

TEST_F(ButtonBaseTest, ClassesAreMadeByModulePath) {
    // The classes have to be registered before the registry can make them by path.
    qvl1000::registerButtonClasses();
    auto& reg = qvl1000::classes();
    EXPECT_TRUE(reg.createAs<qvButtonBase>(qvButtonBase::kModulePath));
    EXPECT_TRUE(reg.createAs<qvl1000::qvImageButton>(qvl1000::qvImageButton::kModulePath, tbl({{"img", "a.png"}})));
    EXPECT_TRUE(reg.has(qvl1000::qvTwoImageButton::kModulePath));
    EXPECT_TRUE(reg.has(qvl1000::qvTwoStateButton::kModulePath));
}

}  // namespace
