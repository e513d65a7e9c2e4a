// The image splash: its image, the missing-image log line and the move on after its delay.
#include "game/views/front/imgSplash.h"

#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

using platform::tbl;

namespace {

TEST(ImgSplash, ShowsItsImageAndMovesOnOnceAfterItsDelay) {
    LogCapture log;
    platform::engine().reset();
    platform::display::reset();
    // The image's x is compared with this centre below, so the sizes are read again once the
    // display is reset.
    AS().refresh();
    auto v = game::views::imgSplash::create(tbl({{"img", "art/particles/shine.png"}, {"imgscale", 2}, {"delay", 500}}));
    ASSERT_TRUE(v->image);
    EXPECT_DOUBLE_EQ(v->image->xScale(), 2);
    EXPECT_DOUBLE_EQ(v->image->x(), AS().content.centerX);
    // The same log serves both splashes, so this must come before the missing image is tried.
    EXPECT_FALSE(log.has("WOAH! No img"));
    v->onStart();
    v->setState("ON");
    // Copied now, because the update that moves on empties endtime.
    double end = *v->endtime;
    v->update();
    EXPECT_TRUE(v->endtime.has_value()) << "before its time";
    // Twenty frames must cover the 500 ms delay, at least 25 ms each; the clock check confirms it
    // before the next update.
    platform::engine().stepFrames(20);
    EXPECT_GE(platform::engine().clock.platformMs(), end);
    v->update();
    EXPECT_FALSE(v->endtime.has_value()) << "moved on, once";
    v->destroy();
    // With no delay given, the default of 2500 applies.
    auto missing = game::views::imgSplash::create(tbl({{"img", "art/nothing/here.png"}}));
    EXPECT_TRUE(log.has("WOAH! No img: art/nothing/here.png"));
    EXPECT_DOUBLE_EQ(missing->delay, 2500);
    missing->destroy();
    platform::display::reset();
    platform::engine().reset();
}

}  // namespace
