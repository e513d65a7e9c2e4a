// The SDL window, run through SDL's offscreen driver where there is no display, so the
// default-framebuffer path (bottom-left origin, letterbox, present) is checked in CI too.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/window.h"
#include "render_fixture.h"

using namespace rt;

namespace {

std::unique_ptr<Window> openTestWindow(int w, int h, std::string* error) {
    // Mesa's driver is unloaded with the last EGL display and leaves a few allocations behind,
    // which the leak checker would blame on this test: the shared display keeps it loaded.
    sharedContext(nullptr);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.minWidth = o.minHeight = 1;
    o.hidden = true;
    o.vsync = false;
    return Window::open(o, error);
}

}  // namespace

TEST(Window, OpensDrawsLetterboxedAndPresents) {
    std::string error;
    std::unique_ptr<Window> window = openTestWindow(400, 200, &error);
    ASSERT_NE(window, nullptr) << error;
    std::unique_ptr<Renderer> r = Renderer::create(&error);
    ASSERT_NE(r, nullptr) << error;

    int w = 0, h = 0;
    window->drawableSize(w, h);
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 200);
    // 960 x 640 content in 400 x 200: scale 0.3125, 300 wide, bars of 50 each side.
    EXPECT_DOUBLE_EQ(window->contentScale(), 0.3125);
    Frame f = window->frame();
    f.clearColor = kBlue;
    const DrawList list = {makeSprite(0, Affine{}, 0, 0, 960, 640, {}, kRed),
                           makeSprite(0, Affine{}, 0, 0, 96, 64, {}, kGreen)};
    r->render(list, f);
    const Pixels p = r->readPixels(f, 0, 0, w, h);
    EXPECT_TRUE(near(p, 10, 100, kBlack));
    EXPECT_TRUE(near(p, 390, 100, kBlack));
    EXPECT_TRUE(near(p, 55, 5, kGreen)) << "the content's top-left is at the top-left";
    EXPECT_TRUE(near(p, 55, 195, kRed));
    EXPECT_TRUE(near(p, 200, 100, kRed));
    const Pixels shot = r->capture(f);
    EXPECT_EQ(shot.width, 300);
    EXPECT_EQ(shot.height, 200);
    EXPECT_TRUE(near(shot, 5, 5, kGreen));

    // Clipping on the window's framebuffer counts rows from the top as well.
    DrawItem clipped = makeSprite(0, Affine{}, 0, 0, 960, 640, {}, kWhite);
    clipped.clipTo({0, 0, 960, 320});
    r->render({clipped}, f);
    const Pixels c = r->readPixels(f, 0, 0, w, h);
    EXPECT_TRUE(near(c, 200, 50, kWhite));
    EXPECT_TRUE(near(c, 200, 150, kBlue));

    window->present();
    int events = 0;
    EXPECT_TRUE(window->pumpEvents([&](const WindowEvent&) { events++; }));
    EXPECT_FALSE(window->closeRequested());
    r.reset();
}
