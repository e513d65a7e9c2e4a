/*
 * Presses toggle and two-state buttons with simulated touches at (200, 200) and checks the
 * pictures, the events and the fatal errors for missing options. The first fixture builds buttons
 * through a helper that fills in position and pictures and starts listening, so the button's
 * events end up in heard. The second builds only a sprite, and its tests move the clock by hand to
 * see when the down sequence returns to up. Touches change state at their began phase, so several
 * tests never send an end.
 */
#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "button_fixture.h"
#include "framework/qvl1000/ui/buttons/qvTwoImageButton.h"
#include "framework/qvl1000/ui/buttons/qvTwoStateButton.h"

using namespace platform;
using namespace buttontest;
using qvl1000::qvTwoImageButton;
using qvl1000::qvTwoStateButton;

namespace {

class TwoImageTest : public ButtonTest {
protected:
    // The position is overwritten so that the touches at (200, 200) hit, while a picture is filled
    // in only where the caller gave none.
    std::shared_ptr<qvTwoImageButton> make(Value options = tbl()) {
        options.set("x", 200);
        options.set("y", 200);
        if (options.get("imgoff").isNil()) options.set("imgoff", "ui/off.png");
        if (options.get("imgon").isNil()) options.set("imgon", "ui/on.png");
        auto b = qvTwoImageButton::create(options);
        listen(b);
        return b;
    }
};

TEST_F(TwoImageTest, TouchTogglesAndShowsTheMatchingPicture) {
    auto b = make();
    ASSERT_TRUE(b->ioff && b->ion);
    EXPECT_EQ(b->ioff->index(), 1);  // off first
    EXPECT_TRUE(b->ioff->isVisible());
    EXPECT_FALSE(b->ion->isVisible());

    EXPECT_TRUE(touch(TouchPhase::Began, 200, 200));
    EXPECT_TRUE(b->selected);
    EXPECT_FALSE(b->ioff->isVisible());
    EXPECT_TRUE(b->ion->isVisible());
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_TRUE(underPhases.empty());  // the finger is the button's from its began: its end reaches nothing behind

    // The toggle happens on began alone: two begans and one ended give exactly two events, true
    // and then false.
    touch(TouchPhase::Began, 200, 200);
    EXPECT_FALSE(b->selected);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].selected, Value(true));
    EXPECT_EQ(heard[1].selected, Value(false));
    for (const auto& h : heard) EXPECT_EQ(h.target, std::static_pointer_cast<Object>(b)) << "the button, not its group";
}

TEST_F(TwoImageTest, WithoutTouchDeselectOnlyCodeDeselects) {
    auto b = make(tbl({{"selected", true}, {"touchDeselect", false}}));
    EXPECT_TRUE(b->ion->isVisible());
    EXPECT_TRUE(touch(TouchPhase::Began, 200, 200));  // still consumed
    EXPECT_TRUE(b->selected);
    EXPECT_TRUE(heard.empty());

    b->deselect();
    EXPECT_FALSE(b->selected);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].selected, Value(false));

    // disableEvent silences the event but not the change: the picture switches while heard stays
    // at one entry.
    b->select(tbl({{"disableEvent", true}}));
    EXPECT_TRUE(b->selected);
    EXPECT_TRUE(b->ion->isVisible());
    EXPECT_EQ(heard.size(), 1u);

    b->select();  // already selected: nothing
    EXPECT_EQ(heard.size(), 1u);
    // toggle() from code deselects even though touchDeselect is false, since that option only
    // holds back touches.
    b->toggle();
    EXPECT_FALSE(b->selected);
}

TEST_F(TwoImageTest, ReadyDisplayObjectsAreUsedAsTheyAre) {
    auto off = display::newRect(nullptr, 0, 0, 40, 40);
    auto on = display::newCircle(nullptr, 0, 0, 20);
    auto b = make(tbl({{"imgoff", Value(off)}, {"imgon", Value(on)}}));
    EXPECT_EQ(b->ioff, off);
    EXPECT_EQ(b->ion, on);
    EXPECT_EQ(off->parent(), b->group());
    EXPECT_EQ(on->parent(), b->group());
}

TEST_F(TwoImageTest, MissingPicturesAreFatal) {
    struct Case {
        const char* what;
        Value options;
        const char* message;
    } cases[] = {
        {"no off", tbl({{"imgon", "on.png"}}), "No off image passed to qvTwoImageButton!"},
        {"no on", tbl({{"imgoff", "off.png"}}), "No on image passed to qvTwoImageButton!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting per case keeps the failure of one case from being taken for that of the next.
        engine().reset();
        LogCapture log;
        // Calls create directly, because make() would supply the very picture the case leaves out.
        auto b = qvTwoImageButton::create(c.options);
        EXPECT_TRUE(engine().failed());
        EXPECT_EQ(engine().failure(), c.message);
        EXPECT_TRUE(log.has(c.message));
    }
}

// ---- Two-state ----

class TwoStateTest : public ButtonTest {
protected:
    // Two sequences of one frame each, so the sequence name alone tells whether the button shows
    // as pressed.
    SpriteObjectPtr sprite() {
        auto sheet = display::newImageSheet("ui/twostate.png", tbl({{"width", 32}, {"height", 32}, {"numFrames", 2}}));
        return display::newSprite(nullptr, sheet,
                                  arr({tbl({{"name", "up"}, {"frames", arr({1})}}),
                                       tbl({{"name", "down"}, {"frames", arr({2})}})}));
    }
};

TEST_F(TwoStateTest, PressPlaysDownAndReturnsUpAfterTheLastPress) {
    auto s = sprite();
    ASSERT_TRUE(s);
    auto b = qvTwoStateButton::create(tbl({{"x", 200}, {"y", 200}, {"sprite", Value(s)}}));
    listen(b);
    EXPECT_EQ(s->parent(), b->group());
    EXPECT_EQ(s->sequence(), "up");

    EXPECT_TRUE(touch(TouchPhase::Began, 200, 200));
    EXPECT_EQ(s->sequence(), "down");
    touch(TouchPhase::Ended, 200, 200);
    // The first press at 0 ms would return at 50 ms. The second at 30 ms moves that to 80 ms, so
    // the sprite is still down at 79 ms and up one millisecond later.
    advance(30);
    touch(TouchPhase::Began, 200, 200);  // again at 30 ms
    touch(TouchPhase::Ended, 200, 200);
    advance(49);
    EXPECT_EQ(s->sequence(), "down");  // the first press's return was called off
    advance(1);
    EXPECT_EQ(s->sequence(), "up");  // 50 ms after the second
    EXPECT_EQ(count("click"), 2);
    EXPECT_EQ(count("clickend"), 0);
    EXPECT_EQ(heard[0].x, 200);
    EXPECT_EQ(heard[0].target, std::static_pointer_cast<Object>(b)) << "the button, not its group";
}

TEST_F(TwoStateTest, UpDelayAndDestroy) {
    auto s = sprite();
    // The updelay of 10 ms replaces the 50 ms seen above, so advancing by 20 ms passes the moment
    // of the return.
    auto b = qvTwoStateButton::create(tbl({{"x", 200}, {"y", 200}, {"sprite", Value(s)}, {"updelay", 10}}));
    touch(TouchPhase::Began, 200, 200);
    b->destroy();  // the pending return goes with it
    advance(20);
    EXPECT_TRUE(s->isRemoved());
    EXPECT_EQ(engine().timers.activeCount(), 0u);
}

TEST_F(TwoStateTest, MissingSpriteIsFatal) {
    LogCapture log;
    // create still hands back an object after the failure, and onClick has to cope with its
    // missing sprite.
    auto b = qvTwoStateButton::create(tbl());
    EXPECT_TRUE(engine().failed());
    EXPECT_EQ(engine().failure(), "No sprite passed to qvTwoStateButton!");
    // A touch on what was made does not crash.
    b->onClick(tbl({{"phase", "began"}}));
}

}  // namespace
