// The pinch under the desktop runner's mouse: Ctrl adds a second finger mirrored around the
// centre of the screen, as a phone simulator does.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/app/desktop.h"
#include "platform/display/content.h"
#include "platform/render/scene.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/qvl1100/gestures/pinchGestureOld.h"

namespace {

using platform::tbl;
using platform::Value;

SDL_Event pointer(Uint32 type, double x, double y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x * 1.5);
        e.motion.y = static_cast<int>(y * 1.5);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x * 1.5);
        e.button.y = static_cast<int>(y * 1.5);
    }
    return e;
}

SDL_Event ctrl(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_LCTRL;
    return e;
}

class DesktopPinchTest : public touchfx::TouchWorld {};

TEST_F(DesktopPinchTest, CtrlAndTheMousePinch) {
    platform::display::content().setScreenSize(1440, 960);
    platform::app::DesktopInput mouse;
    mouse.setFrame(platform::render::screenFrame(0, 1440, 960));
    std::vector<Value> reports;
    auto g = qvl1100::pinchGestureOld::create(tbl({{"fn", platform::fn([&](const platform::Args& a) {
                                                        reports.push_back(a[0]);
                                                        return Value();
                                                    })}}));
    g->disable();
    g->enable();  // as the wardrobe does when an item is selected: multitouch on

    mouse.handle(pointer(SDL_MOUSEBUTTONDOWN, 580, 320));
    mouse.handle(ctrl(true));  // the second finger lands at (380, 320)
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].get("state").str(), "pinchstart");
    EXPECT_DOUBLE_EQ(reports[0].get("d").toNumber(), 200);
    mouse.handle(pointer(SDL_MOUSEMOTION, 630, 320));  // both move: 300 apart
    EXPECT_EQ(reports.back().get("state").str(), "pinch");
    EXPECT_NEAR(reports.back().get("percent").toNumber(), 2.25, 1e-9);
    mouse.handle(pointer(SDL_MOUSEBUTTONUP, 630, 320));
    EXPECT_EQ(reports.back().get("state").str(), "pinchdone");
    mouse.handle(ctrl(false));
    EXPECT_EQ(reports.size(), 4u);
}

}  // namespace
