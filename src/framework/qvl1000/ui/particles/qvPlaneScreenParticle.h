#pragma once
// qvPlaneScreenParticle: a plane particle (ground required, size 0, a plane-step hook) with the
// screen test of qvScreenParticle. Each update: the base step, the plane step, the screen test.

#include "framework/qvl1000/ui/particles/qvScreenParticle.h"

namespace qvl1000 {

class qvPlaneScreenParticle : public qvScreenParticle {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvPlaneScreenParticle";

    static std::shared_ptr<qvPlaneScreenParticle> create(const platform::Value& options = {}) {
        return make<qvPlaneScreenParticle>(options);
    }
    const char* typeName() const override { return "qvPlaneScreenParticle"; }

    double size = 0;
    platform::Value ground;

    // Options: those of qvScreenParticle, and ground (required, as for qvPlaneParticle).
    void init(const platform::Value& options) override;
    void update() override;
    virtual void updatePlane() {}
};

}  // namespace qvl1000
