/*
 * Opens one SDL window with an OpenGL ES 2 context and turns SDL's event queue into window events.
 * Opening goes step by step (hints, video subsystem, GL attributes, window, context), and the
 * order matters because later steps build on earlier ones. A failed step returns null and leaves
 * the destructor to release what had been made so far. From then on a caller pumps events, draws
 * with the frame given here and presents it. The close and minimised flags change while events are
 * pumped, so they are as fresh as the last pump.
 */
#include "platform/render/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <string_view>

#include "platform/render/log.h"

namespace platform::render {

namespace {

// Mesa unloads its DRI driver when the window's EGL display ends, before the process does; what
// the driver's own data still pointed at then looks leaked to the leak checker of the sanitizer
// builds. Kept loaded until exit (as it would be anyway, near enough), it does not.
void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // "_dri.so" has seven characters, so the size test keeps substr from starting before
            // the name: "swrast_dri.so" has 13 and is compared from index 6. RTLD_NOLOAD finds the
            // library that is already mapped and loads nothing new, RTLD_NODELETE pins it, and the
            // returned handle is dropped on purpose.
            if (name.size() > 7 && name.substr(name.size() - 7) == "_dri.so")
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        nullptr);
}

}  // namespace

// The null and false defaults record how far open() got; the destructor tests them to release a
// half-built window.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoInit = false;
    bool closeRequested = false;
    bool minimized = false;
    WindowOptions options;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    // Reverse order of creation: the context belongs to the window, and both need the video
    // subsystem still running.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
    // The reason, SDL_GetError() text included, is copied into a string before open() returns and
    // destroys w, whose clean-up calls SDL again.
    const auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<Window> w(new Window());
    Impl& im = *w->impl_;
    im.options = options;
    // GLES through EGL on X11 too, so the same GL library serves the window and headless runs.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Both hints have to be set before the window is created, when SDL picks its GL library.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
    im.videoInit = true;

    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would not affect this window. The sizes are minimums, not exact requests.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Zero or negative sizes are raised to 1.
    im.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(1, options.width), std::max(1, options.height), flags);
    if (!im.window) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(im.window, std::max(1, options.minWidth), std::max(1, options.minHeight));
    im.context = SDL_GL_CreateContext(im.window);
    if (!im.context) return fail(std::string("OpenGL ES 2 context: ") + SDL_GetError());
    if (!w->makeCurrent()) return fail(std::string("SDL_GL_MakeCurrent: ") + SDL_GetError());
    // Placed after context creation because the driver has to be loaded by then for the walk to
    // find it.
    keepGlDriversLoaded();
    // Missing vsync is logged but does not fail the open; a refusal to turn it off is ignored.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        logLine(std::string("no vsync: ") + SDL_GetError());
    return w;
}

bool Window::makeCurrent() { return SDL_GL_MakeCurrent(impl_->window, impl_->context) == 0; }

void Window::present() { SDL_GL_SwapWindow(impl_->window); }

// Drains the queue in one call. The raw pointer refers to the local event, which the next poll
// overwrites, so fn must copy whatever it wants to keep.
bool Window::pumpEvents(const std::function<void(const WindowEvent&)>& fn) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent we;
        we.raw = &e;
        // Quit can arrive as an application-wide event or as this window's close event below. SDL
        // may send both for one click, so fn should cope with seeing Quit twice.
        if (e.type == SDL_QUIT) {
            we.kind = WindowEvent::Kind::Quit;
            impl_->closeRequested = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(impl_->window)) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    we.kind = WindowEvent::Kind::Resized;
                    // Asked for afresh, since the event itself carries window units and a high-DPI
                    // drawable has more pixels.
                    drawableSize(we.width, we.height);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    we.kind = WindowEvent::Kind::Minimized;
                    impl_->minimized = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    we.kind = WindowEvent::Kind::Restored;
                    impl_->minimized = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: we.kind = WindowEvent::Kind::FocusLost; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: we.kind = WindowEvent::Kind::FocusGained; break;
                case SDL_WINDOWEVENT_EXPOSED: we.kind = WindowEvent::Kind::Exposed; break;
                case SDL_WINDOWEVENT_CLOSE:
                    we.kind = WindowEvent::Kind::Quit;
                    impl_->closeRequested = true;
                    break;
                default: break;
            }
        }
        // Called after the flags are updated, so closeRequested() and minimized() are already
        // current inside fn. Events of no recognised kind, such as keys, still get here as Other
        // with raw set.
        if (fn) fn(we);
    }
    // Nothing clears the flag, so once a close was asked for, later calls return false too.
    return !impl_->closeRequested;
}

bool Window::closeRequested() const { return impl_->closeRequested; }

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(impl_->window, &width, &height);
    // Falls back to window units when SDL reports no usable drawable size.
    if (width <= 0 || height <= 0) SDL_GetWindowSize(impl_->window, &width, &height);
}

void Window::windowSize(int& width, int& height) const { SDL_GetWindowSize(impl_->window, &width, &height); }

bool Window::minimized() const { return impl_->minimized; }

// Built anew on each call from the current drawable size, so a frame kept across a resize is out
// of date.
Frame Window::frame() const {
    Frame f;
    f.target = 0;
    drawableSize(f.width, f.height);
    f.contentWidth = impl_->options.contentWidth;
    f.contentHeight = impl_->options.contentHeight;
    f.letterbox = true;
    return f;
}

// With the default sizes, a 1440 x 960 drawable over 960 x 640 content gives 1.5.
double Window::contentScale() const { return viewportOf(frame()).scaleX; }

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

}  // namespace platform::render
