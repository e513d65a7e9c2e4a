#pragma once
// The desktop runner: the game in a window, on the real clock, with a phone simulator's habits.
//
// The window is landscape, 1440 x 960 by default, and resizable. The game's screen keeps the size
// the window opened with (a phone's screen does not change), and is drawn letterboxed into
// whatever size the window has: black bars where the shapes differ.
//
// Input: the mouse is touch 1 (began, moved while held, ended), converted from window pixels to
// content coordinates. Holding Ctrl adds a second finger (touch 2) mirrored around the centre of
// the screen, for pinches. Escape is the "back" key; arrows ("left", "right", "up", "down"),
// letters ("a".."z"), digits, "space", "enter", "tab" and "deleteBack" are key events, down and up.
// Shift with an arrow tilts the accelerometer that way while held; Shift+Space shakes it. Typed
// text goes to the focused text field (platform::testing::onTextInput). Minimising suspends the
// application, restoring resumes it, closing the window exits it (the game saves on exit).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/cli.h"
#include "platform/display/geometry.h"
#include "platform/render/renderer.h"

union SDL_Event;

namespace platform::render {
class Window;
}

namespace platform::app {

// Whether a window can be opened here: $DISPLAY or $WAYLAND_DISPLAY is set and SDL's video
// starts on it (or SDL_VIDEODRIVER names a driver that starts). *why says what is missing.
bool desktopAvailable(std::string* why = nullptr);

struct DesktopOptions {
    std::string title = "Hatchwell";
    int width = 1440, height = 960;
    bool hidden = false;  // tests: nothing shown
    bool vsync = true;
};

// Turns desktop input into the game's. Pure mapping: it needs no window (tests feed it events).
class DesktopInput {
public:
    // The frame the screen is drawn with, in drawable pixels, and window units per drawable pixel
    // (mouse positions come in window units).
    void setFrame(const render::Frame& frame, double windowUnitsPerPixel = 1);
    // A window position (window units) in content coordinates.
    Point toContent(double windowX, double windowY) const;
    // Whether a window position falls on the screen picture (not the bars).
    bool onScreen(double windowX, double windowY) const;

    // Handles one event; true when it was input the game got.
    bool handle(const SDL_Event& event);

    // Touches down now (0, 1 or 2), and the tilt being held.
    int fingers() const;
    double tiltX() const { return tiltX_; }
    double tiltY() const { return tiltY_; }
    void reset();

    // How far Shift+arrows tilt, in g.
    double tiltAmount = 0.7;

private:
    void touch(int phase, const Point& p, int64_t id);
    Point mirror(const Point& p) const;
    void setSecondFinger(bool on);
    bool key(int32_t sym, uint16_t mod, bool down, bool repeat);
    void applyTilt();

    render::Frame frame_;
    double unitsPerPixel_ = 1;
    bool mouseDown_ = false;
    bool second_ = false;
    bool ctrl_ = false;
    Point last_;
    int tiltLeft_ = 0, tiltRight_ = 0, tiltUp_ = 0, tiltDown_ = 0;
    double tiltX_ = 0, tiltY_ = 0;
};

class Desktop {
public:
    // Opens the window, its renderer and attaches it to the captures. The game's screen takes the
    // window's drawable size. Null and *why when no window can be had.
    static std::unique_ptr<Desktop> open(const DesktopOptions& options = {}, std::string* why = nullptr);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Handles pending events and, when one is due on the real clock, runs a frame and draws it.
    // False once the window was closed or the application exited.
    bool tick();
    // Draws the stage now (without running a frame) and shows it; a stage that looks as it did
    // when last drawn is left as the window shows it, unless force.
    void drawNow(bool force = false);
    // Handles one event as tick would.
    void handleEvent(const SDL_Event& event);

    int64_t framesRun() const { return frames_; }
    bool closed() const { return closed_; }
    // The frame the window is drawn with now (its drawable size, the screen letterboxed in).
    const render::Frame& frame() const;
    render::Window& window();
    render::Renderer& renderer();
    DesktopInput& input() { return input_; }

    // Runs when the window is closed, before the application exits (its screen is still there).
    std::function<void()> beforeExit;

private:
    Desktop();
    void updateFrame();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DesktopInput input_;
    int64_t frames_ = 0;
    double nextFrameMs_ = -1;
    bool closed_ = false;
};

// A whole windowed run from the command line: the engine on the real clock, start, startGame,
// frames until the window closes (or --frames / --seconds of real time have run), then the
// screenshot and tree dump. Returns the exit code.
int runDesktop(const CommandLine& cl, const std::function<void()>& startGame = {},
               const DesktopOptions& options = {});

// The window where there is a display (and no --headless or --script, which need the virtual
// clock), the headless runner otherwise, saying why on stderr.
int run(const CommandLine& cl, const std::function<void()>& startGame = {});

}  // namespace platform::app
