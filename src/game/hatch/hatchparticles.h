#pragma once
// The hatch scene's own particles: the rising sky sparkles (they re-enter at the bottom, so each
// layer keeps its count) and the shell pieces (spinning, falling, gone once off screen). Its coins
// are the spinning coins of fx/partspincoin.

#include <memory>

#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "game/hatch/hatchscenedata.h"

namespace hatch {

// A sky sparkle: rises at its layer's speed and comes back in at the bottom.
class RisingSparkle : public qvl1000::qv2DParticle {
public:
    static std::shared_ptr<RisingSparkle> create(const platform::Value& options = {}) { return make<RisingSparkle>(options); }
    const char* typeName() const override { return "RisingSparkle"; }
    int frame = 1;
    double scale = 1;
    void update() override;
};
std::shared_ptr<RisingSparkle> makeRisingSparkle(const data::RisingSystem& system);
// Options: x, y, rot (degrees per second), gravity.
std::shared_ptr<qvl1000::qv2DParticle> makeShellPiece(const platform::Value& options);

}  // namespace hatch
