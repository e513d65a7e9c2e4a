#pragma once
// The hatch scene's own particles: the rising sky sparkles (they re-enter at the bottom, so each
// layer keeps its count), the shell pieces (spinning, falling, gone once off screen) and the coins
// that fly from the bonus panel to the banner.

#include <functional>
#include <memory>
#include <string>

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

// A coin of a flight: thrown up, falling; after its start delay it flies to the target at its
// speed and reports "arrived"; a coin whose flight is cancelled falls to the ground and reports
// "settle"; a coin removed before either reports "destroy". Each report comes once.
class FlyCoin : public qvl1000::qv2DParticle {
public:
    static std::shared_ptr<FlyCoin> create(const platform::Value& options = {}) { return make<FlyCoin>(options); }
    const char* typeName() const override { return "FlyCoin"; }
    double carries = 0;
    bool flies = true;
    double targetX = 0, targetY = 0, startDelay = 0, speed = 1000, ground = 0, born = -1, age = 0;
    std::function<void(FlyCoin&, const std::string&)> report;
    void init(const platform::Value& options) override;
    void update() override;
    void tell(const std::string& what);

protected:
    void teardown() override;

private:
    bool told_ = false;
};

}  // namespace hatch
