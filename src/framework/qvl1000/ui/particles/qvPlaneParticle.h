#pragma once
// qvPlaneParticle: a particle that moves over a ground of the caller's (the option `ground`,
// required: without one the application stops with "Plane particles need a ground reference!").
// Its plane step is a hook that does nothing until a subclass gives it work.

#include "framework/qvl1000/ui/particles/qvParticleBase.h"

namespace qvl1000 {

class qvPlaneParticle : public qvParticleBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvPlaneParticle";
    static constexpr const char* kNoGround = "Plane particles need a ground reference!";

    static std::shared_ptr<qvPlaneParticle> create(const platform::Value& options = {}) {
        return make<qvPlaneParticle>(options);
    }
    const char* typeName() const override { return "qvPlaneParticle"; }

    double size = 0;
    platform::Value ground;

    // Options (besides the base's): ground (required).
    void init(const platform::Value& options) override;
    // The base step, then the plane step.
    void update() override;
    virtual void updatePlane() {}

    // Takes the required ground from the options, or reports its absence through the
    // application's fatal error. False when it is missing.
    static bool takeGround(const platform::Value& options, platform::Value& ground);
};

}  // namespace qvl1000
