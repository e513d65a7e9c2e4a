#pragma once
// qvScreenParticle: a particle that dies once it leaves the content area by more than a margin
// (100 points by default): x <= left, x >= right or display y >= down, and display y <= up only
// when ignoreTop is false. With parentOffset (ox, oy): x + ox against left and right, display
// y + oy against down, and the model's y + oy against up.
//
// Options (besides the base's): left, right, up, down (the content area by default), ignoreTop
// (true), parentOffset {x, y}; hpad and vpad stay 100.

#include <optional>

#include "framework/qvl1000/ui/particles/qvParticleBase.h"

namespace qvl1000 {

class qvScreenParticle : public qvParticleBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvScreenParticle";

    static std::shared_ptr<qvScreenParticle> create(const platform::Value& options = {}) {
        return make<qvScreenParticle>(options);
    }
    const char* typeName() const override { return "qvScreenParticle"; }

    double hpad = 100, vpad = 100;
    double left = 0, right = 0, up = 0, down = 0;  // widened by the pads at init
    bool ignoreTop = true;
    struct Offset {
        double x = 0, y = 0;
    };
    std::optional<Offset> parentOffset;

    void init(const platform::Value& options) override;
    // The base step, then the screen test.
    void update() override;
    void updateScreen();
};

}  // namespace qvl1000
