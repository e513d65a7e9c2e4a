#pragma once
// qv2DParticle: the particle of the game's flat effects. It falls at the application's gravity
// and dies once it has left the visible screen by more than a margin: beyond the left, right or
// bottom edge; never above the top unless ignoreTop is false.
//
// Options (besides the base's): gravity (else gy, else the application's gravity, else 500);
// left, right, up, down (the visible screen's edges in content coordinates by default), hpad and
// vpad (10 each; the edges are widened by them), ignoreLeft, ignoreRight, ignoreDown, ignoreTop
// (true), parentOffset {x, y}.

#include <optional>

#include "framework/qvl1000/ui/particles/qvParticleBase.h"

namespace qvl1000 {

class qv2DParticle : public qvParticleBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qv2DParticle";
    static constexpr double kDefaultGravity = 500;

    static std::shared_ptr<qv2DParticle> create(const platform::Value& options = {}) {
        return make<qv2DParticle>(options);
    }
    const char* typeName() const override { return "qv2DParticle"; }

    bool is2d = true;
    double hpad = 10, vpad = 10;
    double left = 0, right = 0, up = 0, down = 0;  // widened by the pads at init
    bool ignoreTop = true, ignoreLeft = false, ignoreRight = false, ignoreDown = false;
    struct Offset {
        double x = 0, y = 0;
    };
    std::optional<Offset> parentOffset;

    void init(const platform::Value& options) override;
    // The base step, then the screen test.
    void update() override;
    // Dies at the first edge test that holds (each skipped when its ignore flag is set):
    //   left  x <= left        (x + ox <= left with parentOffset)
    //   right x >= right       (x - ox >= right)
    //   down  display y >= down (display y - oy >= down)
    //   top   display y <= up   (display y + oy <= up)
    void updateScreen();

protected:
    // The particle's gravity: gy of the 2D kinds.
    static double gravityOption(const platform::Value& options, const char* axis, double sign, double fallback);
};

}  // namespace qvl1000
