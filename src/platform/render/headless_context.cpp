/*
 * Makes an OpenGL ES 2 context without a window, through EGL. create() goes through display, API,
 * config, context and surface in that order, since each step needs the ones before, and leaves the
 * context current on the calling thread. What has been made so far is recorded in Impl, so a
 * failure at any step lets the destructor release just that much.
 */
#include "platform/render/headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

namespace platform::render {

// The EGL_NO_ values mark what doesn't exist yet; the destructor goes by them.
struct HeadlessContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

HeadlessContext::HeadlessContext() : impl_(std::make_unique<Impl>()) {}

HeadlessContext::~HeadlessContext() {
    if (impl_->display == EGL_NO_DISPLAY) return;
    // Unbinds first, because EGL puts off destroying a context or surface while it is current.
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (impl_->surface != EGL_NO_SURFACE) eglDestroySurface(impl_->display, impl_->surface);
    if (impl_->context != EGL_NO_CONTEXT) eglDestroyContext(impl_->display, impl_->context);
    // The display is left initialised: EGL displays are per process and other contexts may use it.
}

namespace {

// Matches whole words in the space-separated list, so a name that is merely the start of a longer
// one doesn't count. A null list, as from a failed query, has no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// eglGetError reports on the latest EGL call of this thread, so call this before any other EGL
// function.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<HeadlessContext> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<HeadlessContext> ctx(new HeadlessContext());
    Impl& im = *ctx->impl_;

    // Asked without a display, this gives the client extensions, or null where EGL doesn't support
    // the query.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The extension is checked too, since eglGetProcAddress may return a pointer for a function
    // that isn't supported.
    if (getPlatformDisplay && hasExtension(clientExt, "EGL_MESA_platform_surfaceless"))
        im.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (im.display == EGL_NO_DISPLAY) im.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (im.display == EGL_NO_DISPLAY) return fail("no EGL display (is Mesa's libegl-mesa0 installed?)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(im.display, &major, &minor)) {
        // Makes the destructor skip its EGL calls on a display that was not initialised.
        im.display = EGL_NO_DISPLAY;
        return fail(eglErrorText("eglInitialize"));
    }
    // eglCreateContext makes a context for the API bound on this thread, so this must precede it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("eglBindAPI(GLES)"));

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_STENCIL_SIZE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, hence the count test.
    const bool haveConfig = eglChooseConfig(im.display, configAttribs, &config, 1, &count) && count > 0;
    const char* displayExt = eglQueryString(im.display, EGL_EXTENSIONS);
    if (!haveConfig && !hasExtension(displayExt, "EGL_KHR_no_config_context"))
        return fail("no EGL config for an RGBA8 pbuffer with OpenGL ES 2");

    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    im.context = eglCreateContext(im.display, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (im.context == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext(GLES 2)"));

    // A 1 x 1 pbuffer is enough to make the context current. Without a config, or if this fails,
    // the surface stays EGL_NO_SURFACE, which is accepted below only with the surfaceless
    // extension.
    if (haveConfig) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        im.surface = eglCreatePbufferSurface(im.display, config, pbufferAttribs);
    }
    if (im.surface == EGL_NO_SURFACE && !hasExtension(displayExt, "EGL_KHR_surfaceless_context"))
        return fail(eglErrorText("eglCreatePbufferSurface"));
    if (!ctx->makeCurrent()) return fail(eglErrorText("eglMakeCurrent"));
    if (!glGetString(GL_VERSION)) return fail("the GLES context gives no GL_VERSION");
    return ctx;
}

// Acts on the calling thread and replaces whatever context was current there.
bool HeadlessContext::makeCurrent() {
    return eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context) == EGL_TRUE;
}

// Needs a current context; a null answer becomes an empty string.
std::string HeadlessContext::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

}  // namespace platform::render
