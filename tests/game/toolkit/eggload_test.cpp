// The loading overlay: fades, the fast form, delayed ends, and the scrim that swallows touches.
#include "game/comps/eggload.h"
#include "toolkit_fixture.h"

namespace {

// Places a touch counter beneath the overlay, so tests can tell by the count whether a tap got
// through. The overlay is created after the rectangle and lies above it.
struct EggloadTest : ToolkitFixture {
    std::shared_ptr<comps::eggload> overlay;
    int under = 0;
    void SetUp() override {
        ToolkitFixture::SetUp();
        auto below = platform::display::newRect(nullptr, 480, 320, 960, 640);
        below->addEventListener("touch", [this](const platform::Value&) -> platform::Value {
            // Counts every phase that arrives, so one tap that gets through adds 2.
            ++under;
            return true;
        });
        overlay = comps::eggload::create();
    }
    void TearDown() override {
        overlay->destroy();
        overlay.reset();
        ToolkitFixture::TearDown();
    }
    // Fades and rotation move per update() call, so no clock time is needed here; only delayed
    // ends need advance().
    void frames(int n) {
        for (int i = 0; i < n; ++i) overlay->update();
    }
    void tap() {
        platform::display::input().touch(platform::display::TouchPhase::Began, 200, 200, 3);
        platform::display::input().touch(platform::display::TouchPhase::Ended, 200, 200, 3);
    }
};

TEST_F(EggloadTest, FadesInSwallowsTouchesAndFadesOut) {
    auto g = overlay->group();
    EXPECT_FALSE(g->isVisible()) << "starts invisible";
    tap();
    EXPECT_EQ(under, 2) << "began and ended reach what is below";
    bool in = false, out = false;
    overlay->startLoading(false, "Loading...", [&] { in = true; });
    EXPECT_TRUE(overlay->getLoading());
    EXPECT_EQ(overlay->text->text(), "Loading...");
    // 12 steps of 0.08 reach 0.96; the 13th would be 1.04 and stops at 1. In those 13 frames the
    // image turns 39 degrees, 3 per frame.
    frames(12);
    EXPECT_FALSE(in);
    frames(1);
    EXPECT_TRUE(in) << "called back at full alpha (0.08 a frame)";
    EXPECT_EQ(g->alpha(), 1);
    EXPECT_DOUBLE_EQ(overlay->image->rotation(), 39);
    tap();
    EXPECT_EQ(under, 2) << "the scrim swallows touches";
    EXPECT_LT(overlay->text->x(), overlay->image->x() - overlay->image->width() / 2) << "the text is left of the image";
    EXPECT_NEAR(overlay->image->x() + overlay->image->width() / 2, 950, 1e-9) << "10 points in from the right";

    overlay->endLoading(0, [&] { out = true; });
    EXPECT_FALSE(overlay->getLoading());
    // Fading out is quicker than fading in: it completes on the seventh frame, not the thirteenth.
    frames(6);
    EXPECT_FALSE(out);
    frames(1);
    EXPECT_TRUE(out);
    EXPECT_FALSE(g->isVisible());
    tap();
    EXPECT_EQ(under, 4);
}

TEST_F(EggloadTest, LongTextIsShrunkToSixHundredPoints) {
    overlay->setText(std::string(200, 'W'));
    EXPECT_LE(overlay->text->contentWidth(), 600 + 1e-6);
}

// No frames run in this test: both callbacks must fire inside the calls. The end must also make
// the hidden parts visible again, or a later normal start would show without them.
TEST_F(EggloadTest, FastFormShowsOnlyTheCatcherAndRestoresItsParts) {
    bool started = false, ended = false;
    overlay->startLoading(true, "ignored", [&] { started = true; });
    EXPECT_TRUE(started) << "at once";
    auto g = overlay->group();
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->alpha(), 1);
    EXPECT_FALSE(overlay->scrim->isVisible());
    EXPECT_FALSE(overlay->image->isVisible());
    tap();
    EXPECT_EQ(under, 0) << "the hidden scrim still catches touches";
    overlay->endLoading(0, [&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(overlay->scrim->isVisible());
    EXPECT_TRUE(overlay->image->isVisible());
    EXPECT_TRUE(overlay->text->isVisible());
}

// The first end is due at 500 ms. The second call at 300 ms moves it to 800, so nothing has
// happened at 600 and the fade runs after 900.
TEST_F(EggloadTest, ADelayedEndReplacesAPendingOne) {
    overlay->startLoading(false, "x");
    frames(13);
    int outs = 0;
    overlay->endLoading(500, [&] { ++outs; });
    advance(300);
    // Adds 10 instead of 1 so the total names the caller: 1 for the first callback, 10 for the
    // second, 11 for both.
    overlay->endLoading(500, [&] { outs += 10; });
    advance(300);
    // More frames than a fade-out takes, so an end that had begun too early would show.
    frames(10);
    EXPECT_EQ(outs, 0) << "the first delay was cancelled";
    EXPECT_TRUE(overlay->group()->isVisible());
    advance(300);
    frames(10);
    EXPECT_EQ(outs, 10);
    EXPECT_FALSE(overlay->group()->isVisible());
}

}  // namespace
