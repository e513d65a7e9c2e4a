#pragma once
// qv3DParticle: a particle over a ground plane, for coins and icons that fly out and land: y is
// the depth on the plane and z the height above it (the ground at z 0), drawn at y - z. It falls
// at the application's gravity, bounces, and once it touches the ground twice in a row it
// settles (onSettle) and fades out.
//
// Ground step (after every base step): when z < 0, z = 0 and the group goes to y; a particle
// whose previous height lay within 0.05 of the ground settles (vz = 0, onSettle), else it
// bounces with vz = -(vz x (1 - friction) x bounce); either way vx and vy lose the friction's
// share. Then lastz = z. With the defaults a bounce keeps 0.36 of the impact speed.

#include "framework/qvl1000/ui/particles/qvParticleBase.h"

namespace qvl1000 {

class qv3DParticle : public qvParticleBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qv3DParticle";
    static constexpr double kDefaultGravity = -100;

    static std::shared_ptr<qv3DParticle> create(const platform::Value& options = {}) {
        return make<qv3DParticle>(options);
    }
    const char* typeName() const override { return "qv3DParticle"; }

    qv3DParticle();

    bool is3d = true;
    double size = -1;   // half the group's content height once measured; below 0: not yet
    double sizew = 0;   // half its content width
    double dieAlphaRate = -0.05;
    double lastz = 100000;

    // Options (besides the base's): gravity (else gz, else minus the application's gravity, else
    // -100).
    void init(const platform::Value& options) override;
    // setSize while size < 0, the base step, then the ground step.
    void update() override;
    void setSize();
    void update3D();
    // Default: fade out at dieAlphaRate, resting on the ground.
    virtual void onSettle();
};

}  // namespace qvl1000
