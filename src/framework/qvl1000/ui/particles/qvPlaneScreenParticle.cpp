/*
 * Runs a plane step between the base step and the screen test.
 */
#include "framework/qvl1000/ui/particles/qvPlaneScreenParticle.h"

#include "framework/qvl1000/ui/particles/qvPlaneParticle.h"

namespace qvl1000 {

using platform::Value;

void qvPlaneScreenParticle::init(const Value& options) {
    qvScreenParticle::init(options);
    qvPlaneParticle::takeGround(options, ground);
}

void qvPlaneScreenParticle::update() {
    // qvScreenParticle::update would already run the screen test before the plane step.
    qvParticleBase::update();
    updatePlane();
    updateScreen();
}

}  // namespace qvl1000
