#pragma once
// The desktop window: SDL2 with an OpenGL ES 2 context, resizable, landscape 1440 x 960 by default,
// the game's content letterboxed into it. Input mapping is not done here: events are handed to a
// callback as they come (decoded for window changes, raw for everything else), and the runner
// turns them into touches and keys. SDL stays inside the .cpp; the raw event is SDL's own union,
// which callers that map input include SDL for.

#include <functional>
#include <memory>
#include <string>

#include "platform/render/renderer.h"

union SDL_Event;

namespace platform::render {

struct WindowOptions {
    std::string title = "Hatchwell";
    int width = 1440, height = 960;
    int minWidth = 480, minHeight = 320;
    bool resizable = true;
    bool hidden = false;  // for tests: nothing shown
    bool vsync = true;
    double contentWidth = 960, contentHeight = 640;
};

struct WindowEvent {
    enum class Kind { Quit, Resized, Minimized, Restored, FocusLost, FocusGained, Exposed, Other };
    Kind kind = Kind::Other;
    int width = 0, height = 0;  // drawable pixels, for Resized
    const SDL_Event* raw = nullptr;
};

class Window {
public:
    // Opens the window and makes its GL context current; nullptr and the reason when SDL, the
    // display or GLES 2 is unavailable. With no display, SDL's "offscreen" driver can be chosen
    // (SDL_VIDEODRIVER=offscreen) and everything works without showing anything.
    static std::unique_ptr<Window> open(const WindowOptions& options = {}, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool makeCurrent();
    void present();

    // Handles every pending event, passing each to fn (when set). False once the window was asked
    // to close.
    bool pumpEvents(const std::function<void(const WindowEvent&)>& fn = {});
    bool closeRequested() const;

    void drawableSize(int& width, int& height) const;  // pixels
    void windowSize(int& width, int& height) const;    // window units (differs on high-DPI screens)
    bool minimized() const;
    // The frame that draws the content letterboxed into the whole window.
    Frame frame() const;
    // Device pixels per content unit at the current size (for "@2x" images and glyph sizes).
    double contentScale() const;
    std::string videoDriver() const;
    void setTitle(const std::string& title);

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
