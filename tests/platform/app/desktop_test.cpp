// The desktop runner: input mapping from SDL events (no window needed), and the window itself on
// SDL's offscreen driver where there is no display.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/desktop.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/native/accelerometer.h"
#include "platform/render/capture.h"
#include "platform/render/scene.h"
#include "platform/render/window.h"
#include "support/real_time.h"

using namespace platform;

namespace {

// Motion and button events use different members of SDL's event union, so the position has to go
// into the one that matches the type. Any type but motion becomes a left button event.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL reports a held key as further key-down events with repeat set, which is what the last
// argument imitates.
SDL_Event keyEvent(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Events are handed straight to DesktopInput::handle(), and the tests read what comes out at the
// far end: touches and keys as the runtime's listeners receive them, and tilt as accelerometer
// readings.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine, the display and the accelerometer are shared by the whole process, so they
        // are cleared before each test as well as after it.
        engine().reset();
        display::reset();
        native::accelerometer().reset();
        display::content().setScreenSize(1440, 960);  // 1.5 pixels per content unit
        display::input().setMultitouch(true);
        // The frame tells the input where the screen lies in the window. Here it fills it, so a
        // pixel position divided by 1.5 is the content position: 150 gives 100.
        input.setFrame(render::screenFrame(0, 1440, 960));
        // Each touch is kept as "phase id x,y", for example "began 1 100,100", so one comparison
        // covers order, finger and position.
        runtime().addEventListener("touch", [this](const Value& e) {
            touches.push_back(e["phase"].str() + " " + e["id"].toString() + " " + e["x"].toString() + "," +
                              e["y"].toString());
            return Value();
        });
        runtime().addEventListener("key", [this](const Value& e) {
            keys.push_back(e["keyName"].str() + " " + e["phase"].str());
            return Value();
        });
        native::accelerometer().addListener([this](const native::AccelerometerEvent& e) { readings.push_back(e); });
    }
    void TearDown() override {
        // The typed text test installs a lambda that refers to its own local string, so the hook
        // must not outlive that test.
        platform::testing::onTextInput() = nullptr;
        native::accelerometer().reset();
        display::reset();
        engine().reset();
    }
    // One accelerometer event as the frame's poller would give it.
    native::AccelerometerEvent reading() {
        // Time moves on with every call and now is kept in the fixture, so an update never repeats
        // an earlier time.
        now += 1000;
        native::accelerometer().update(now);
        EXPECT_FALSE(readings.empty());
        // back() on an empty vector is undefined, so a missing event gives a default reading after
        // the failed check.
        return readings.empty() ? native::AccelerometerEvent{} : readings.back();
    }

    app::DesktopInput input;
    std::vector<std::string> touches, keys;
    std::vector<native::AccelerometerEvent> readings;
    double now = 0;
};

}  // namespace

TEST_F(DesktopInputTest, TheMouseIsTouchOneInContentCoordinates) {
    EXPECT_TRUE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 150, 150)));
    // handle() returns false for an event it makes nothing of, and the refused press leaves no
    // entry in touches.
    EXPECT_FALSE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 999, 999))) << "no second press while one is down";
    EXPECT_TRUE(input.handle(mouse(SDL_MOUSEMOTION, 300, 150)));
    EXPECT_TRUE(input.handle(mouse(SDL_MOUSEBUTTONUP, 300, 450)));
    EXPECT_FALSE(input.handle(mouse(SDL_MOUSEMOTION, 30, 30))) << "moving with no button is nothing";
    EXPECT_EQ(touches, (std::vector<std::string>{"began 1 100,100", "moved 1 200,100",
                                                 "ended 1 200,300"}));
}

TEST_F(DesktopInputTest, ALetterboxedWindowMapsPastItsBars) {
    // The screen keeps its size; the window is wider: 80 pixel bars either side.
    input.setFrame(render::screenFrame(0, 1600, 960));
    EXPECT_FALSE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 40, 100))) << "a press on a bar";
    // The bar is taken off first: (230 - 80) / 1.5 is 100 across, and 150 / 1.5 is 100 down.
    EXPECT_TRUE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 230, 150)));
    // A high-density window: two drawable pixels per window unit.
    input.handle(mouse(SDL_MOUSEBUTTONUP, 230, 150));
    // The second argument is window units per drawable pixel. A press at 75 is pixel 150, which is
    // content 100 again.
    input.setFrame(render::screenFrame(0, 1440, 960), 0.5);
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 75, 75));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 1 100,100", "ended 1 100,100", "began 1 100,100"}));
}

TEST_F(DesktopInputTest, CtrlAddsASecondFingerMirroredAroundTheCentre) {
    input.handle(keyEvent(SDLK_LCTRL, true));
    // The second finger is the first one mirrored: 2 * 480 - 100 is 860 and 2 * 320 - 100 is 540.
    // Moving to (200, 200) takes it to (760, 440).
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 150, 150));  // content (100, 100); the centre is (480, 320)
    EXPECT_EQ(input.fingers(), 2);
    input.handle(mouse(SDL_MOUSEMOTION, 300, 300));
    // Only finger 2 ends, at its last position, while the mouse button keeps finger 1 down.
    input.handle(keyEvent(SDLK_LCTRL, false));  // the second finger lifts
    EXPECT_EQ(input.fingers(), 1);
    // Either Ctrl key works. Pressed in the middle of a drag, it starts finger 2 at the mirror of
    // where the mouse is now.
    input.handle(keyEvent(SDLK_RCTRL, true));  // and comes down again
    // One release ends both fingers, the first before the second, even though Ctrl is still held.
    input.handle(mouse(SDL_MOUSEBUTTONUP, 300, 300));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 1 100,100", "began 2 860,540", "moved 1 200,200",
                                                 "moved 2 760,440", "ended 2 760,440", "began 2 760,440",
                                                 "ended 1 200,200", "ended 2 760,440"}));
    EXPECT_TRUE(keys.empty()) << "Ctrl is not a key of the game";
}

TEST_F(DesktopInputTest, KeysArePassedByTheGamesNames) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_LEFT, SDLK_w, SDLK_z, SDLK_7, SDLK_SPACE, SDLK_RETURN, SDLK_BACKSPACE, SDLK_F8}) {
        EXPECT_TRUE(input.handle(keyEvent(k, true)));
        // The refused repeat adds nothing, so the list below has exactly one down and one up for
        // each key.
        EXPECT_FALSE(input.handle(keyEvent(k, true, KMOD_NONE, true))) << "repeats are not new presses";
        EXPECT_TRUE(input.handle(keyEvent(k, false)));
    }
    // A key the game has no name for is refused and doesn't appear in the list.
    EXPECT_FALSE(input.handle(keyEvent(SDLK_CAPSLOCK, true)));
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "left down", "left up", "w down", "w up",
                                              "z down", "z up", "7 down", "7 up", "space down", "space up",
                                              "enter down", "enter up", "deleteBack down", "deleteBack up", "f8 down",
                                              "f8 up"}));
}

TEST_F(DesktopInputTest, ShiftArrowsTiltAndShiftSpaceShakes) {
    native::accelerometer().update(now);  // the first update only starts the timing
    // Shift turns the arrow into a tilt of 0.7 along one axis, negative for left and positive for
    // up.
    input.handle(keyEvent(SDLK_LEFT, true, KMOD_LSHIFT));
    native::AccelerometerEvent e = reading();
    EXPECT_DOUBLE_EQ(e.xGravity, -0.7);
    EXPECT_DOUBLE_EQ(e.yGravity, 0);
    // z makes up the rest of a gravity of length 1: with x at -0.7 that is -sqrt(1 - 0.49), about
    // -0.714. With no tilt it is -1.
    EXPECT_NEAR(e.zGravity, -std::sqrt(1 - 0.49), 1e-12);
    input.handle(keyEvent(SDLK_UP, true, KMOD_LSHIFT));
    EXPECT_DOUBLE_EQ(reading().yGravity, 0.7);
    // Shift let go first: the arrows still end their tilt.
    input.handle(keyEvent(SDLK_LEFT, false));
    input.handle(keyEvent(SDLK_UP, false));
    e = reading();
    EXPECT_DOUBLE_EQ(e.xGravity, 0);
    EXPECT_DOUBLE_EQ(e.zGravity, -1);
    EXPECT_FALSE(e.isShake);
    input.handle(keyEvent(SDLK_SPACE, true, KMOD_RSHIFT));
    input.handle(keyEvent(SDLK_SPACE, false, KMOD_RSHIFT));
    // The key was pressed and let go before this reading, so the shake has to be held until the
    // next update picks it up.
    EXPECT_TRUE(reading().isShake);
    EXPECT_TRUE(keys.empty()) << "tilting and shaking send no keys";
}

TEST_F(DesktopInputTest, TypedTextGoesToTheFocusedField) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL carries typed text as UTF-8 in a fixed array inside the event. snprintf keeps within its
    // size and ends the string.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Zari ü");
    EXPECT_FALSE(input.handle(e)) << "no field";
    std::string typed;
    // The hook stands in for a focused field. Returning true says the text was taken, and handle()
    // then returns true as well.
    platform::testing::onTextInput() = [&](const std::string& t) {
        typed += t;
        return true;
    };
    EXPECT_TRUE(input.handle(e));
    EXPECT_EQ(typed, "Zari ü");
}

TEST_F(DesktopInputTest, LosingFocusCancelsTheTouch) {
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 150, 150));
    EXPECT_TRUE(input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
    // The finger is gone without a button release, and its touch is reported as cancelled at the
    // last position, not as ended.
    EXPECT_EQ(input.fingers(), 0);
    EXPECT_EQ(touches.back(), "cancelled 1 100,100");
}

TEST(DesktopAvailability, NoDisplayMeansNoWindow) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // The values are copied into strings because the pointer getenv returns may not survive the
    // unsetenv calls. A variable that wasn't set isn't saved, so it stays unset afterwards.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    for (const char* n : names) unsetenv(n);
    std::string why;
    EXPECT_FALSE(app::desktopAvailable(&why));
    EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
    // Later tests in this process read the same environment, so it is put back before the test
    // ends.
    for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}

// ---- The window ----

namespace {

// Opens a real but hidden 480 by 320 window for each test, half the size of the 960 by 640
// content, and records the application's system events in order.
class DesktopWindow : public ::testing::Test {
protected:
    testsupport::RealTime realTime{"the desktop runner paces its frames by the real clock"};
    void SetUp() override {
        // Keeps Mesa loaded for the process (it leaves allocations behind when unloaded).
        std::string err;
        ASSERT_NE(render::graphics().renderer(&err), nullptr) << err;
        // The final 0 leaves a driver that is already chosen in the environment as it is.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine().reset();
        display::reset();
        // Frames are due by real time here, so a virtual clock that nobody advances would never
        // bring one.
        engine().clock.setVirtual(false);
        display::attachToEngine();
        app::DesktopOptions o;
        o.width = 480;
        o.height = 320;
        o.hidden = true;
        // Without waiting for the display's refresh, tick() is paced by the runner's own timing.
        o.vsync = false;
        desktop = app::Desktop::open(o, &err);
        ASSERT_NE(desktop, nullptr) << err;
        // Listening has to begin before start(), or applicationStart would be missed.
        runtime().addEventListener("system", [this](const Value& e) {
            system.push_back(e["type"].str());
            return Value();
        });
        engine().start();
    }
    void TearDown() override {
        // The window goes first, while the display and engine it works with are still as the test
        // left them.
        desktop.reset();
        display::reset();
        engine().reset();
    }
    std::unique_ptr<app::Desktop> desktop;
    std::vector<std::string> system;
};

}  // namespace

TEST_F(DesktopWindow, DrawsTheStageAndCapturesThroughTheWindowsRenderer) {
    EXPECT_TRUE(render::graphics().attached());
    EXPECT_DOUBLE_EQ(display::content().screenPixelWidth(), 480);
    EXPECT_DOUBLE_EQ(display::content().scaleFactor(), 0.5);
    // The square is centred on (100, 100) and covers content 50 to 150, which is 25 to 75 in the
    // window. Pixel (50, 50) is its middle.
    display::newRect(nullptr, 100, 100, 100, 100)->setFillColor(1, 0, 0);
    // Frames run on the real clock as ticks come.
    for (int i = 0; i < 2000 && desktop->framesRun() < 3; ++i) ASSERT_TRUE(desktop->tick());
    // A tick may come before a frame is due, so ticks and frames are counted apart, and the loop
    // gives up after 2000 ticks.
    EXPECT_GE(desktop->framesRun(), 3);
    EXPECT_GE(engine().frames.frameCount(), 3);

    render::Pixels p;
    std::string err;
    ASSERT_TRUE(render::captureScreenPixels(p, &err)) << err;
    EXPECT_EQ(p.width, 480);
    EXPECT_EQ(p.height, 320);
    const uint8_t* c = p.at(50, 50);
    EXPECT_GT(c[0], 240);
    EXPECT_LT(c[1], 16);
    // The window's own framebuffer holds the same picture (read before it is shown).
    const render::Frame f = render::screenFrame(0, 480, 320);
    // The stage is drawn again so that the pixels read next come from a known picture.
    render::graphics().scene()->draw(*display::stage(), f);
    const render::Pixels shown = desktop->renderer().readPixels(f, 0, 0, 480, 320);
    EXPECT_GT(shown.at(50, 50)[0], 240);
    // Window pixel (200, 200) is content (400, 400), outside the square, so it shows the black
    // background.
    EXPECT_LT(shown.at(200, 200)[0], 16);
}

TEST_F(DesktopWindow, AResizedWindowLetterboxesTheSameScreen) {
    // Covers the whole content area in green, so whatever stays black in the window must be a bar.
    display::newRect(nullptr, 480, 320, 960, 640)->setFillColor(0, 1, 0);
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    // The 480 wide screen is centred in 640, leaving bars of 80 on both sides. The samples below
    // at 40 and 600 fall in the bars, and 320 is the middle.
    SDL_SetWindowSize(w, 640, 320);
    // The event is handed over directly, so the new frame is in place before the next lines read
    // it.
    desktop->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    const render::Frame& f = desktop->frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 320);
    EXPECT_DOUBLE_EQ(display::content().screenPixelWidth(), 480) << "the game's screen keeps its size";
    render::graphics().scene()->draw(*display::stage(), f);
    const render::Pixels p = desktop->renderer().readPixels(f, 0, 0, 640, 320);
    EXPECT_LT(p.at(40, 160)[1], 16) << "a black bar";
    EXPECT_LT(p.at(600, 160)[1], 16);
    EXPECT_GT(p.at(320, 160)[1], 240);
    // A click lands where the picture shows it.
    const Point c = desktop->input().toContent(80 + 240, 160);
    EXPECT_DOUBLE_EQ(c.x, 480);
    EXPECT_DOUBLE_EQ(c.y, 320);
}

TEST_F(DesktopWindow, MinimisingSuspendsRestoringResumesClosingExits) {
    desktop->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(engine().suspended());
    EXPECT_TRUE(desktop->tick()) << "still open while minimised";
    desktop->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(engine().suspended());
    // Closing arrives through the event queue like any other event.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 only when the event was really queued; a filtered one gives 0.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // The tick that takes the quit event from the queue returns false, which is how a run loop
    // learns to stop.
    EXPECT_FALSE(desktop->tick());
    EXPECT_TRUE(desktop->closed());
    EXPECT_TRUE(engine().exited());
    EXPECT_EQ(system, (std::vector<std::string>{"applicationStart", "applicationSuspend", "applicationResume",
                                                "applicationExit"}));
}

TEST_F(DesktopWindow, MouseEventsFromTheQueueBecomeTouches) {
    auto r = display::newRect(nullptr, 100, 100, 100, 100);
    std::vector<std::string> phases;
    r->addEventListener("touch", [&](const Value& e) {
        phases.push_back(e["phase"].str());
        return Value(true);
    });
    // Both events are queued before the single tick below, so that one tick has to empty the queue
    // and keep the order.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e = mouse(type, 50, 50);  // window units: content (100, 100) at half scale
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    desktop->tick();
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
}
