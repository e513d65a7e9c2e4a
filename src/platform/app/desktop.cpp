/*
 * Runs the game in an SDL window in real time, and chooses between that and the headless runner.
 * The run function tests for a display, runDesktop sets up the engine and display and opens a
 * Desktop, and then tick repeats: pump events, wait for the frame's time, step the engine, draw.
 * DesktopInput turns mouse and keys into touches, tilts and key events, using the frame that
 * updateFrame last gave it. At the end the screenshot and tree are written before the engine
 * exits, and failed saves are collected after it.
 */
#include "platform/app/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/app/headless.h"
#include "platform/app/progress.h"
#include "platform/app/signals.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/dump.h"
#include "platform/display/touch.h"
#include "platform/native/accelerometer.h"
#include "platform/native/keyboard.h"
#include "platform/render/capture.h"
#include "platform/render/scene.h"
#include "platform/render/window.h"

namespace platform::app {

namespace {

// The whole process's processor time: the software renderer draws on threads of its own.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Key names the game reads, by SDL key; empty for keys it has no name for.
std::string keyName(SDL_Keycode sym) {
    // SDL numbers letters and digits in sequence like ASCII, so the offset from the first one
    // gives the character. Shift does not change the key symbol, so letters come out in lower
    // case.
    if (sym >= SDLK_a && sym <= SDLK_z) return std::string(1, static_cast<char>('a' + (sym - SDLK_a)));
    if (sym >= SDLK_0 && sym <= SDLK_9) return std::string(1, static_cast<char>('0' + (sym - SDLK_0)));
    // Function keys open the developer views (f8: the unit-test runner).
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        std::string name = "f";  // appended, not "f" + ...: GCC 12 warns falsely (-Wrestrict) on that
        name += std::to_string(1 + (sym - SDLK_F1));
        return name;
    }
    switch (sym) {
        case SDLK_ESCAPE: return "back";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_SPACE: return "space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "enter";
        case SDLK_TAB: return "tab";
        case SDLK_BACKSPACE: return "deleteBack";
        default: return {};
    }
}

}  // namespace

bool desktopAvailable(std::string* why) {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("SDL_VIDEODRIVER")) {
        if (why) *why = "neither $DISPLAY nor $WAYLAND_DISPLAY is set";
        return false;
    }
    // With only $DISPLAY set, X11 it is: SDL would otherwise try Wayland (and complain) and then an
    // off-screen driver.
    if (!envSet("SDL_VIDEODRIVER") && !envSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    auto quitSdl = [] {
        // The last SDL user gone: SDL's own connections (D-Bus) close too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    };
    // Starts video just to see whether it works and which driver SDL picks; it is shut down again
    // below, so the caller's window starts from a clean state.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        if (why)
            *why = std::string("no display server answers") +
                   (display && *display ? std::string(" at DISPLAY=") + display : std::string()) + " (" + SDL_GetError() +
                   ")";
        quitSdl();
        return false;
    }
    // Without a server behind $DISPLAY, SDL may still start on an off-screen driver: a window
    // nobody sees, running until killed. Only a driver that was asked for counts then.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!envSet("SDL_VIDEODRIVER") && driver != "x11" && driver != "wayland") {
        quitSdl();
        const char* display = std::getenv("DISPLAY");
        if (why)
            *why = std::string("no display server answers at ") +
                   (display && *display ? std::string("DISPLAY=") + display : std::string("$WAYLAND_DISPLAY"));
        return false;
    }
    return true;
}

// ---- Input ----

void DesktopInput::setFrame(const render::Frame& frame, double windowUnitsPerPixel) {
    frame_ = frame;
    // Both mapping functions divide by this, so zero or less is replaced by 1.
    unitsPerPixel_ = windowUnitsPerPixel > 0 ? windowUnitsPerPixel : 1;
}

// Goes from window units to pixels, then to content units. With 0.5 window units per pixel, a
// viewport at x 100, scale 2 and contentX 0, a click at 150 is pixel 300 and content x (300 - 100)
// / 2 = 100. Points outside the viewport are not clamped, so a drag may leave the screen.
Point DesktopInput::toContent(double windowX, double windowY) const {
    const render::Viewport vp = render::viewportOf(frame_);
    const double px = windowX / unitsPerPixel_, py = windowY / unitsPerPixel_;
    return {frame_.contentX + (px - vp.x) / vp.scaleX, frame_.contentY + (py - vp.y) / vp.scaleY};
}

// Tells whether a point lies in the viewport rather than in the bars around it. The right and
// bottom edges are outside, so a viewport 640 wide at 0 takes pixels 0 up to, but not including,
// 640.
bool DesktopInput::onScreen(double windowX, double windowY) const {
    const render::Viewport vp = render::viewportOf(frame_);
    const double px = windowX / unitsPerPixel_, py = windowY / unitsPerPixel_;
    return px >= vp.x && px < vp.x + vp.width && py >= vp.y && py < vp.y + vp.height;
}

int DesktopInput::fingers() const { return mouseDown_ ? (second_ ? 2 : 1) : 0; }

// Only forgets the state: no touch is ended and no tilt is sent to the accelerometer.
void DesktopInput::reset() {
    mouseDown_ = second_ = ctrl_ = false;
    tiltLeft_ = tiltRight_ = tiltUp_ = tiltDown_ = 0;
    tiltX_ = tiltY_ = 0;
}

// Reflects a point through the centre of the content, so moving the mouse outwards spreads the two
// fingers and makes a pinch. In a 320 x 480 content area at 0,0, the point (100, 100) has its
// mirror at (220, 380).
Point DesktopInput::mirror(const Point& p) const {
    const double cx = frame_.contentX + frame_.contentWidth / 2, cy = frame_.contentY + frame_.contentHeight / 2;
    return {2 * cx - p.x, 2 * cy - p.y};
}

void DesktopInput::touch(int phase, const Point& p, int64_t id) {
    display::input().touch(static_cast<display::TouchPhase>(phase), p.x, p.y, id);
}

void DesktopInput::setSecondFinger(bool on) {
    // Without the mouse down there is no first finger to mirror. Ctrl is then only remembered in
    // ctrl_, and the next button press adds the second finger. The equality test swallows key
    // repeats, so Began is not sent twice.
    if (on == second_ || !mouseDown_) return;
    second_ = on;
    touch(static_cast<int>(on ? display::TouchPhase::Began : display::TouchPhase::Ended), mirror(last_), 2);
}

void DesktopInput::applyTilt() {
    // Each arrow counts as 0 or 1, so opposite arrows held together cancel out.
    tiltX_ = (tiltRight_ - tiltLeft_) * tiltAmount;
    tiltY_ = (tiltUp_ - tiltDown_) * tiltAmount;
    // z fills the vector up to length 1, as gravity would on a still device: x 0.6 and y 0 give z
    // -0.8. The max keeps sqrt from a negative number when x and y alone exceed that length.
    const double z = -std::sqrt(std::max(0.0, 1 - tiltX_ * tiltX_ - tiltY_ * tiltY_));
    native::accelerometer().tilt(tiltX_, tiltY_, z);
}

bool DesktopInput::key(int32_t sym, uint16_t mod, bool down, bool repeat) {
    const bool ctrlKey = sym == SDLK_LCTRL || sym == SDLK_RCTRL;
    if (ctrlKey) {
        ctrl_ = down;
        setSecondFinger(down);
        return true;
    }
    // Auto-repeat is dropped here, so the game gets one "down" for each press. Ctrl was handled
    // above, where repeats do no harm.
    if (repeat) return false;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    int* tilt = sym == SDLK_LEFT ? &tiltLeft_ : sym == SDLK_RIGHT ? &tiltRight_ : sym == SDLK_UP ? &tiltUp_
              : sym == SDLK_DOWN ? &tiltDown_ : nullptr;
    // An arrow pressed with Shift tilts until it is let go, whatever Shift does meanwhile.
    if (tilt && ((down && shift) || (!down && *tilt))) {
        *tilt = down ? 1 : 0;
        applyTilt();
        return true;
    }
    if (sym == SDLK_SPACE && shift) {
        if (down) native::accelerometer().shake();
        return true;
    }
    const std::string name = keyName(sym);
    if (name.empty()) return false;
    display::input().key(name, down ? "down" : "up");
    return true;
}

bool DesktopInput::handle(const SDL_Event& e) {
    // A focused text field or an open alert takes its keys and the typed text first.
    if (native::handleSdlEvent(e)) return true;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // A second press while the finger is down is ignored, so touch 1 begins only once
            // before it ends.
            if (e.button.button != SDL_BUTTON_LEFT || mouseDown_) return false;
            // Only a press has to start inside the picture; moves and the release are followed
            // outside it, so that every touch begun can end.
            if (!onScreen(e.button.x, e.button.y)) return false;
            mouseDown_ = true;
            last_ = toContent(e.button.x, e.button.y);
            touch(static_cast<int>(display::TouchPhase::Began), last_, 1);
            // Cleared first because setSecondFinger does nothing when the state already matches.
            // It also needs mouseDown_ and last_, which is why it comes after the first finger's
            // Began.
            second_ = false;
            if (ctrl_) setSecondFinger(true);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (!mouseDown_) return false;
            last_ = toContent(e.motion.x, e.motion.y);
            touch(static_cast<int>(display::TouchPhase::Moved), last_, 1);
            if (second_) touch(static_cast<int>(display::TouchPhase::Moved), mirror(last_), 2);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
            last_ = toContent(e.button.x, e.button.y);
            // Both fingers end at the release point before the flags are cleared. Ctrl may still
            // be held, and then the next press starts with two fingers again.
            touch(static_cast<int>(display::TouchPhase::Ended), last_, 1);
            if (second_) touch(static_cast<int>(display::TouchPhase::Ended), mirror(last_), 2);
            mouseDown_ = second_ = false;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return key(e.key.keysym.sym, e.key.keysym.mod, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        case SDL_TEXTINPUT: {
            auto& f = testing::onTextInput();
            return f && f(e.text.text);
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                // The finger is lifted somewhere the game cannot see.
                touch(static_cast<int>(display::TouchPhase::Cancelled), last_, 1);
                if (second_) touch(static_cast<int>(display::TouchPhase::Cancelled), mirror(last_), 2);
                mouseDown_ = second_ = false;
                return true;
            }
            return false;
        default: return false;
    }
}

// ---- The window runner ----

struct Desktop::Impl {
    // The renderer depends on the window's drawing context, so it has to go before the window.
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    render::Frame frame;
    bool minimized = false;
};

Desktop::Desktop() : impl_(std::make_unique<Impl>()) {}

Desktop::~Desktop() {
    // The shared graphics object holds a plain pointer to the renderer and a callback with a plain
    // pointer to the window, so it must let go first. The context is then made current for the
    // renderer to release what it owns. The window is null when opening it failed.
    render::graphics().detach();
    if (impl_->window) impl_->window->makeCurrent();
    impl_->renderer.reset();
    impl_->window.reset();
}

std::unique_ptr<Desktop> Desktop::open(const DesktopOptions& options, std::string* why) {
    // From here a failed step can simply return: the destructor copes with a window or renderer
    // that was never made.
    std::unique_ptr<Desktop> d(new Desktop());
    render::WindowOptions wo;
    wo.title = options.title;
    wo.width = options.width;
    wo.height = options.height;
    wo.hidden = options.hidden;
    wo.vsync = options.vsync;
    wo.contentWidth = display::content().contentWidth();
    wo.contentHeight = display::content().contentHeight();
    std::string err;
    d->impl_->window = render::Window::open(wo, &err);
    if (!d->impl_->window) {
        if (why) *why = err;
        return nullptr;
    }
    d->impl_->renderer = render::Renderer::create(&err);
    if (!d->impl_->renderer) {
        if (why) *why = err;
        return nullptr;
    }
    // Display paths are whole paths already (or relative to here).
    d->impl_->renderer->setResourceDir(".");
    render::Window* w = d->impl_->window.get();
    // The callback keeps w without owning it; that holds because the destructor detaches before it
    // frees the window.
    render::graphics().attach(d->impl_->renderer.get(), [w] { return w->makeCurrent(); });
    int dw = 0, dh = 0;
    w->drawableSize(dw, dh);
    display::content().setScreenSize(dw, dh);
    native::useSdlTextInput();
    d->updateFrame();
    log(LOG_INFO, "window " + std::to_string(dw) + " x " + std::to_string(dh) + " on " + w->videoDriver() + ", " +
                      d->impl_->renderer->rendererName());
    return d;
}

render::Window& Desktop::window() { return *impl_->window; }
const render::Frame& Desktop::frame() const { return impl_->frame; }
render::Renderer& Desktop::renderer() { return *impl_->renderer; }

void Desktop::updateFrame() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    impl_->window->drawableSize(dw, dh);
    impl_->window->windowSize(ww, wh);
    // A window can report a drawable size of 0, and the frame needs at least one pixel each way.
    impl_->frame = render::screenFrame(0, std::max(1, dw), std::max(1, dh));
    // Mouse positions come in window units, drawing is in pixels. On a high-density screen an
    // 800-unit window with 1600 pixels gives 0.5, and a click at 400 then maps to pixel 800.
    input_.setFrame(impl_->frame, dw > 0 && ww > 0 ? static_cast<double>(ww) / dw : 1);
    impl_->renderer->setContentScale(render::viewportOf(impl_->frame).scaleX);
}

// Returns true only if a new picture was shown; force draws even when the scene has not changed.
bool Desktop::drawNow(bool force) {
    if (!impl_->window->makeCurrent()) return false;
    render::SceneDrawer* scene = render::graphics().scene();
    if (!scene) return false;
    // The background colour may have changed since the last frame.
    updateFrame();
    // A screen where nothing changed keeps what the window shows: no drawing, no swap.
    if (!scene->drawScreen(*display::stage(), impl_->frame, force)) return false;
    impl_->window->present();
    return true;
}

void Desktop::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        if (!closed_) {
            // Set before the callbacks, so that a further quit or close event does not run them
            // again. SDL may send both events when the last window closes.
            closed_ = true;
            // Has to run before the engine exits, while the game's last screen is still there to
            // be captured.
            if (beforeExit) beforeExit();
            engine().exit();  // the game saves on exit
        }
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                // The flag pairs each suspend with exactly one resume, even if the window system
                // repeats an event.
                if (!impl_->minimized) {
                    impl_->minimized = true;
                    engine().suspend();
                }
                return;
            case SDL_WINDOWEVENT_RESTORED:
                if (impl_->minimized) {
                    impl_->minimized = false;
                    engine().resume();
                    // A negative time makes tick start a new schedule from now, instead of
                    // counting from before the pause.
                    nextFrameMs_ = -1;
                }
                return;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
                updateFrame();
                if (!impl_->minimized) drawNow(true);  // the window's picture was damaged
                return;
            default: break;
        }
    }
    input_.handle(e);
}

// Returns false when the run should end. A true result does not mean a frame was run: the call may
// only have waited, and framesRun grows only with a real step.
bool Desktop::tick() {
    if (closed_) return false;
    impl_->window->pumpEvents([this](const render::WindowEvent& we) {
        if (we.raw) handleEvent(*we.raw);
    });
    // Tested again because the events just pumped may have closed the window.
    if (closed_ || !engine().running()) return false;
    if (impl_->minimized) {
        SDL_Delay(20);  // nothing to draw; keep listening for the restore
        return true;
    }
    const double now = engine().clock.platformMs();
    const double frameMs = engine().frames.frameMs();
    if (nextFrameMs_ < 0) nextFrameMs_ = now;
    if (now < nextFrameMs_) {
        // Sleeps at most 10 ms at a time, so events are still read while waiting. With 33 ms to
        // go, tick returns after 10 and the caller's loop comes back. The lower bound of 1 keeps a
        // fraction of a millisecond from becoming a delay of 0 and a busy loop.
        SDL_Delay(static_cast<Uint32>(std::clamp(nextFrameMs_ - now, 1.0, 10.0)));
        return true;
    }
    const double cpu0 = processCpuMs();
    engine().stepFrame();
    noteProgress(++frames_, 0);
    // Adding to the planned time, not to now, keeps the pace when a frame is slightly late. With
    // 33 ms frames, a frame due at 990 and run at 1000 puts the next at 1023. One due at 900 would
    // give 933, already past, so the next line moves it to 1033.
    nextFrameMs_ += frameMs;
    if (nextFrameMs_ < now) nextFrameMs_ = now + frameMs;  // fell behind: no burst of frames
    const bool drew = drawNow();
    const render::FrameStats& st = impl_->renderer->stats();
    // The cost covers the engine step and the drawing, but not the waiting or the event handling
    // above.
    render::frameCost().add(processCpuMs() - cpu0, drew, st.items, st.covered);
    return engine().running();
}

// Returns the exit code, or -1 when the window could not be opened, which lets the caller fall
// back to another runner. Each early return removes the "display" poller that attachToEngine
// brought in.
int runDesktop(const CommandLine& cl, const std::function<void()>& startGame, const DesktopOptions& options) {
    engine().reset();
    display::reset();
    clearWriteResults();
    engine().clock.setVirtual(false);
    display::attachToEngine();
    if (!cl.startTime.empty()) engine().clock.setWallSeconds(cl.startSeconds);
    // Output paths are checked before the window opens, so a mistyped path fails at once and not
    // after a long run.
    for (const std::string* out : {&cl.screenshot, &cl.dumpTree}) {
        std::string why;
        if (!out->empty() && !checkOutputPath(*out, &why)) {
            std::fprintf(stderr, "hatchwell: %s\n", why.c_str());
            engine().removePoller("display");
            return 2;
        }
    }
    std::string why;
    std::unique_ptr<Desktop> d = Desktop::open(options, &why);
    if (!d) {
        std::fprintf(stderr, "hatchwell: cannot open the window: %s\n", why.c_str());
        engine().removePoller("display");
        return -1;
    }
    openProgress();
    // Closes the progress output on every way out of the function from here on, exceptions
    // included.
    struct CloseProgress {
        ~CloseProgress() { closeProgress(); }
    } closeAtEnd;
    engine().start();
    display::content().sendStartOrientation();
    if (startGame) startGame();
    // The screenshot and the tree show the screen as the run ends: before the application exits,
    // which closing the window does at once.
    int outputs = -1;
    auto writeOutputs = [&] {
        if (outputs >= 0) return;
        outputs = 0;
        if (!cl.screenshot.empty()) {
            std::string e;
            if (!render::writeScreenshot(cl.screenshot, &e)) {
                std::fprintf(stderr, "hatchwell: screenshot: %s\n", e.c_str());
                outputs = 1;
            }
        }
        if (!cl.dumpTree.empty()) {
            std::string e;
            if (!writeFile(cl.dumpTree, display::treeJson() + "\n", &e)) {
                std::fprintf(stderr, "hatchwell: cannot write the tree to %s: %s\n", cl.dumpTree.c_str(), e.c_str());
                outputs = 1;
            }
        }
    };
    d->beforeExit = writeOutputs;
    const double startMs = engine().clock.platformMs();
    for (;;) {
        // Limits are tested before the tick, so --frames 0 runs no frame. The count is of engine
        // steps, not of passes through this loop.
        if (cl.frames >= 0 && d->framesRun() >= cl.frames) break;
        if (cl.seconds >= 0 && engine().clock.platformMs() - startMs >= cl.seconds * 1000) break;
        if (stopRequested()) {
            // As closing the window: the game saves on exit.
            log(LOG_INFO, std::string("stopping on ") + (stopSignal() == SIGINT ? "SIGINT" : "SIGTERM") + "; saving");
            break;
        }
        if (!d->tick()) break;
    }
    const double ran = (engine().clock.platformMs() - startMs) / 1000;
    log(LOG_DEBUG, std::to_string(d->framesRun()) + " frames in " + std::to_string(ran) + " s");
    int code = engine().failed() ? 1 : 0;
    // Shown only when no run length was given: the box waits for a click, which would hang a timed
    // run that nobody watches.
    if (engine().failed() && cl.frames < 0 && cl.seconds < 0) {
        // A player started the window: say why it closes where they look.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Hatchwell", engine().failure().c_str(), nullptr) != 0)
            log(LOG_WARN, std::string("no alert: ") + SDL_GetError());
    }
    writeOutputs();
    d->beforeExit = nullptr;
    // The first failure decides the exit code: an engine failure, then an output that could not be
    // written, then a failed save.
    if (outputs && code == 0) code = outputs;
    engine().exit();
    // Asked only after the engine's exit, so that the saves made during it are counted.
    if (int failed = reportFailedSaves(); failed && code == 0) code = failed;
    // Destroyed by hand, because the check below must find the window's use of SDL already ended.
    d.reset();
    engine().removePoller("display");
    // The last SDL user gone: SDL's own connections (D-Bus) close too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return code;
}

int run(const CommandLine& cl, const std::function<void()>& startGame) {
    if (!cl.headless) {
        std::string why;
        // A script always runs headless, even when a display is there.
        if (!cl.script.empty()) {
            why = "scripts run on the virtual clock";
        } else if (desktopAvailable(&why)) {
            const int code = runDesktop(cl, startGame);
            // Any code from 0 up is the result of a run that took place, failed or not, and must
            // not be repeated headless. Only -1 goes on to the fallback.
            if (code >= 0) return code;
            why = "the window did not open";
        }
        std::fprintf(stderr, "hatchwell: no window (%s); running headless\n", why.c_str());
    }
    return runHeadless(cl, startGame);
}

}  // namespace platform::app
