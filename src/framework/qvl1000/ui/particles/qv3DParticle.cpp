/*
 * Adds a ground at height 0 to the base particle: update runs the base step, then update3D catches
 * a z below 0 and bounces or settles the particle. lastz carries the height from one update to the
 * next.
 */
#include "framework/qvl1000/ui/particles/qv3DParticle.h"

#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;

qv3DParticle::qv3DParticle() {
    bounce = 0.4;
    friction = 0.1;
}

void qv3DParticle::init(const Value& options) {
    qvParticleBase::init(options);
    double g = 0;
    // Runs after the base has read gz, so gravity wins when both are given. The application's
    // value is negated because z grows upwards.
    if (opt::number(options, "gravity", g)) gz = g;
    else if (opt::number(options, "gz", g)) gz = g;
    else if (auto app = appGravity()) gz = -*app;
    else gz = kDefaultGravity;
}

void qv3DParticle::setSize() {
    size = ui->contentHeight() / 2;
    sizew = ui->contentWidth() / 2;
}

void qv3DParticle::update() {
    if (size < 0) setSize();
    qvParticleBase::update();
    update3D();
}

void qv3DParticle::update3D() {
    if (z < 0) {
        z = 0;
        ui->setY(y);
        // A landing leaves lastz at 0, so dropping below the ground again on the next update
        // settles the particle. The initial 100000 keeps the first update from settling it.
        if (lastz > -0.05 && lastz < 0.05) {
            vz = 0;
            onSettle();
        } else {
            vz = -(vz * (1 - friction) * bounce);
        }
        vx *= 1 - friction;
        vy *= 1 - friction;
    }
    lastz = z;
}

void qv3DParticle::onSettle() {
    alphaRate = dieAlphaRate;
    onground = true;
}

}  // namespace qvl1000
