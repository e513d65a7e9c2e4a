// The controls under the desktop runner's mouse: SDL mouse events through the runner's input
// mapping (no window needed), several motion events a frame as a real mouse sends them, on the
// application's 30 frames a second.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/desktop.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/render/scene.h"
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::qvCoverFlow;

SDL_Event mouseEvent(Uint32 type, double x, double y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(std::lround(x));
        e.motion.y = static_cast<int>(std::lround(y));
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::lround(x));
        e.button.y = static_cast<int>(std::lround(y));
    }
    return e;
}

class DesktopMouseTest : public touchfx::TouchWorld {
protected:
    void SetUp() override {
        touchfx::TouchWorld::SetUp();
        platform::display::content().setScreenSize(1440, 960);  // the window: 1.5 pixels a point
        mouse.setFrame(platform::render::screenFrame(0, 1440, 960));
        app = startApp();
    }
    // A drag of the mouse from one content point to another over `frames` frames, four motion
    // events a frame; released at the end when `release`.
    void drag(double x0, double y0, double x1, double y1, int frames, bool release = true) {
        mouse.handle(mouseEvent(SDL_MOUSEBUTTONDOWN, x0 * 1.5, y0 * 1.5));
        const int perFrame = 4;
        for (int f = 1; f <= frames; ++f) {
            for (int m = 1; m <= perFrame; ++m) {
                double t = (f - 1 + static_cast<double>(m) / perFrame) / frames;
                mouse.handle(mouseEvent(SDL_MOUSEMOTION, (x0 + (x1 - x0) * t) * 1.5, (y0 + (y1 - y0) * t) * 1.5));
            }
            headless->stepFrames(1);
        }
        if (release) mouse.handle(mouseEvent(SDL_MOUSEBUTTONUP, x1 * 1.5, y1 * 1.5));
    }
    std::shared_ptr<qvCoverFlow> coverFlow(int items) {
        auto cf = qvCoverFlow::create(tbl({{"width", 800.0}, {"height", 400.0}, {"snapon", 100.0}}));
        for (int i = 0; i < items; ++i) cf->addItem(Value(platform::display::newRect(nullptr, 0, 300, 60, 60)));
        cf->ui->addEventListener(qvCoverFlow::SNAPPED_EVENT, [this](const Value& e) {
            snapped.push_back(static_cast<int>(e.get("idx").toInt()));
            return Value();
        });
        app->addUpdater(cf);
        cf->loadingComplete();
        headless->stepFrames(30);
        return cf;
    }
    static bool atRest(const qvCoverFlow& cf) {
        return std::fabs(cf.nx - cf.restFor(cf.sidx)) < 0.5 && std::fabs(cf.vx) < 1;
    }

    platform::app::DesktopInput mouse;
    std::shared_ptr<qvl1100::qvApplicationBase> app;
    std::vector<int> snapped;
};

TEST_F(DesktopMouseTest, ASlowDragOfTheCoverFlowSnapsToTheNearestItem) {
    auto cf = coverFlow(8);
    snapped.clear();
    drag(600, 200, 470, 200, 30);  // 130 points in a second: 1.56 items along
    headless->stepFrames(60);
    EXPECT_EQ(cf->sidx, 3);  // little momentum: the nearest item where the finger let go
    EXPECT_TRUE(atRest(*cf));
    EXPECT_EQ(snapped, std::vector<int>({2, 3}));
}

TEST_F(DesktopMouseTest, AFlickOfTheCoverFlowGlidesOnAndSnaps) {
    auto cf = coverFlow(16);
    // Pulled past the first item it stops 10 points beyond and springs back.
    drag(200, 200, 750, 200, 5, false);
    EXPECT_DOUBLE_EQ(cf->nx, cf->snapcenter + 10);
    mouse.handle(mouseEvent(SDL_MOUSEBUTTONUP, 750 * 1.5, 200 * 1.5));
    headless->stepFrames(60);
    EXPECT_EQ(cf->sidx, 1);
    EXPECT_TRUE(atRest(*cf));

    drag(800, 200, 500, 200, 4);  // a flick: 300 points in 133 ms
    int atRelease = cf->sidx;
    headless->stepFrames(90);
    EXPECT_GT(cf->sidx, atRelease);  // carried on past where the finger let go
    EXPECT_TRUE(atRest(*cf));
    drag(800, 200, 200, 200, 4);  // a hard one: 600 points
    atRelease = cf->sidx;
    headless->stepFrames(90);
    EXPECT_GE(cf->sidx, atRelease + 2);
    EXPECT_TRUE(atRest(*cf));
}

TEST_F(DesktopMouseTest, TheScrollerFollowsTheMouseAndGlides) {
    auto s = qvl1000::qvSimpleScroller::create(tbl({{"width", 400.0}, {"height", 500.0}}));
    platform::display::newRect(s->sui, 200, 1000, 400, 2000);
    app->addUpdater(s);
    drag(200, 450, 200, 250, 10, false);
    EXPECT_DOUBLE_EQ(s->sui->y(), -200);  // past the dead zone, the content keeps to the finger
    mouse.handle(mouseEvent(SDL_MOUSEBUTTONUP, 200 * 1.5, 250 * 1.5));
    double released = s->sui->y();
    headless->stepFrames(90);
    EXPECT_LT(s->sui->y(), released - 20);  // glides on
    EXPECT_LE(std::fabs(s->vy), 0.01);
    EXPECT_GE(s->sui->y(), s->bottomLimit());
}

}  // namespace
