#pragma once
// An OpenGL ES 2 context without any display: EGL on Mesa's surfaceless platform (llvmpipe when
// there is no GPU), with a tiny pbuffer where the driver needs one. Drawing goes to render
// targets (framebuffer objects). EGL stays inside the .cpp.

#include <memory>
#include <string>

namespace platform::render {

class HeadlessContext {
public:
    // nullptr and the reason in error when EGL or GLES 2 is unavailable.
    static std::unique_ptr<HeadlessContext> create(std::string* error = nullptr);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool makeCurrent();
    std::string rendererName() const;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"

private:
    HeadlessContext();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
