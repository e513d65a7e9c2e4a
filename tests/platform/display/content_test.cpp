/*
 * Checks how a 960 x 640 content area is fitted to screens of other sizes, and the orientation
 * event sent at the start. Each case sets a screen size on the shared content object and reads
 * back scale, margins, image suffix and the conversion of points in both directions.
 */
#include <string>

#include "fixture.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"

using namespace platform;
using namespace displaytest;

using ContentScaling = DisplayTest;

TEST_F(ContentScaling, LetterboxedLandscapeContent) {
    // The scale is the smaller of w / 960 and h / 640. For 1920 x 1080 that is min(2, 1.6875) =
    // 1.6875, so the screen is 1920 / 1.6875 = 1137.8 content units wide and its left edge lies at
    // 960 - 1137.8 = -177.8. The pixel sizes are those of the upright device, so width and height
    // are swapped.
    struct Case {
        double w, h;
        double scale, actualW, actualH, originX, originY;
        const char* suffix;
        double pixelW, pixelH;
    } cases[] = {
        {960, 640, 1, 960, 640, 0, 0, "", 640, 960},
        {1920, 1280, 2, 960, 640, 0, 0, "@2x", 1280, 1920},
        // Wider than 3:2: margins at the sides, all of it left of the content (aligned right).
        {1920, 1080, 1.6875, 1920 / 1.6875, 640, 960 - 1920 / 1.6875, 0, "@2x", 1080, 1920},
        // Taller: margins above and below, split evenly (centred).
        {1024, 768, 1024.0 / 960, 960, 720, 0, -40, "", 768, 1024},
        {2048, 1536, 2048.0 / 960, 960, 720, 0, -40, "@2x", 1536, 2048},
        {1440, 960, 1.5, 960, 640, 0, 0, "", 960, 1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto& ct = display::content();
        ct.setScreenSize(c.w, c.h);
        EXPECT_EQ(ct.contentWidth(), 960);
        EXPECT_EQ(ct.contentHeight(), 640);
        EXPECT_EQ(ct.contentCenterX(), 480);
        EXPECT_EQ(ct.contentCenterY(), 320);
        EXPECT_NEAR(ct.scaleFactor(), c.scale, 1e-9);
        EXPECT_NEAR(ct.contentScaleX(), 1 / c.scale, 1e-9);
        EXPECT_NEAR(ct.actualContentWidth(), c.actualW, 1e-9);
        EXPECT_NEAR(ct.actualContentHeight(), c.actualH, 1e-9);
        EXPECT_NEAR(ct.screenOriginX(), c.originX, 1e-9);
        EXPECT_NEAR(ct.screenOriginY(), c.originY, 1e-9);
        EXPECT_EQ(ct.viewableContentHeight(), 640);
        EXPECT_EQ(ct.imageSuffix(), c.suffix);
        EXPECT_EQ(ct.pixelWidth(), c.pixelW);
        EXPECT_EQ(ct.pixelHeight(), c.pixelH);
        // The screen's corners in content coordinates, and back.
        Point tl = ct.screenToContent(0, 0);
        EXPECT_NEAR(tl.x, c.originX, 1e-9);
        EXPECT_NEAR(tl.y, c.originY, 1e-9);
        Point br = ct.screenToContent(c.w, c.h);
        EXPECT_NEAR(br.x, c.originX + c.actualW, 1e-9);
        Point px = ct.contentToScreen(480, 320);
        Point back = ct.screenToContent(px.x, px.y);
        EXPECT_NEAR(back.x, 480, 1e-9);
        EXPECT_NEAR(back.y, 320, 1e-9);
    }
}

TEST_F(ContentScaling, StartOrientationEvent) {
    Value got;
    runtime().addEventListener("orientation", [&](const Value& e) {
        got = e;
        return Value();
    });
    display::content().sendStartOrientation();
    // Read straight after the call, so the event has to be delivered before sendStartOrientation
    // returns.
    EXPECT_EQ(got["type"].str(), "landscapeRight");
    EXPECT_EQ(got["name"].str(), "orientation");
}

TEST_F(ContentScaling, BadScreenSizesAreIgnored) {
    display::content().setScreenSize(1920, 1280);
    // Neither bad size may replace the one before: the scale stays 1920 / 960 = 2.
    display::content().setScreenSize(0, 100);
    display::content().setScreenSize(-5, 100);
    EXPECT_EQ(display::content().scaleFactor(), 2);
}
