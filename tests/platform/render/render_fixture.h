#pragma once
// A headless GLES 2 context for the renderer's tests, shared by the whole executable, and a
// fresh renderer per test. There is no skipping: CI has Mesa, so a context that will not start is
// a failure with EGL's reason.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/render/headless_context.h"
#include "platform/render/renderer.h"

namespace rt {

using namespace platform::render;

inline HeadlessContext* sharedContext(std::string* error) {
    static std::string why;
    // Never destroyed: tearing GL down while the process exits races Mesa's own exit handlers.
    static HeadlessContext* ctx = HeadlessContext::create(&why).release();
    if (error) *error = why;
    return ctx;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        HeadlessContext* ctx = sharedContext(&error);
        ASSERT_NE(ctx, nullptr) << "EGL/GLES 2 context failed: " << error;
        ASSERT_TRUE(ctx->makeCurrent());
        renderer = Renderer::create(&error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override { renderer.reset(); }

    // Draws the list into a fresh w x h target whose content units are its pixels.
    Pixels draw(const DrawList& list, int w = 64, int h = 64, Color clear = {0, 0, 0, 1}) {
        TargetId t = renderer->createTarget(w, h);
        EXPECT_NE(t, 0u);
        Frame f = frameFor(t, w, h, clear);
        renderer->render(list, f);
        Pixels p = renderer->capture(f);
        renderer->destroyTarget(t);
        return p;
    }

    static Frame frameFor(TargetId t, int w, int h, Color clear = {0, 0, 0, 1}) {
        Frame f;
        f.target = t;
        f.width = w;
        f.height = h;
        f.contentWidth = w;
        f.contentHeight = h;
        f.letterbox = false;
        f.clearColor = clear;
        return f;
    }

    static DrawItem solid(double x, double y, double w, double h, Color c) {
        return makeSprite(0, Affine{}, x, y, w, h, {}, c);
    }

    std::unique_ptr<Renderer> renderer;
};

// Pixel checks within a tolerance (0..255 per channel), so results hold across driver versions.
inline ::testing::AssertionResult near(const Pixels& p, int x, int y, Color want, int tolerance = 6) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is outside " << p.width << "x" << p.height;
    const uint8_t* px = p.at(x, y);
    const float w[4] = {want.r, want.g, want.b, want.a};
    for (int c = 0; c < 4; ++c) {
        const int expect = static_cast<int>(std::lround(w[c] * 255));
        if (std::abs(px[c] - expect) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << "," << y << ") is (" << int(px[0]) << "," << int(px[1]) << "," << int(px[2])
                   << "," << int(px[3]) << "), want (" << std::lround(w[0] * 255) << "," << std::lround(w[1] * 255)
                   << "," << std::lround(w[2] * 255) << "," << std::lround(w[3] * 255) << ") +-" << tolerance;
    }
    return ::testing::AssertionSuccess();
}

inline Pixels checker(int w, int h, std::initializer_list<Color> colors, int cell = 1) {
    Pixels p = Pixels::make(w, h);
    std::vector<Color> cs(colors);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color& c = cs[static_cast<size_t>(((y / cell) * ((w + cell - 1) / cell) + x / cell)) % cs.size()];
            uint8_t* d = p.at(x, y);
            d[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            d[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            d[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            d[3] = static_cast<uint8_t>(std::lround(c.a * 255));
        }
    return p;
}

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

}  // namespace rt
