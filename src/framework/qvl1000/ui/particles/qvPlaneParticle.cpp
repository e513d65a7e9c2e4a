/*
 * Fetches the ground once at init and runs the plane step after the base step on each update.
 */
#include "framework/qvl1000/ui/particles/qvPlaneParticle.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1000 {

using platform::Value;

bool qvPlaneParticle::takeGround(const Value& options, Value& ground) {
    Value g = options.get("ground");
    // A value that is not truthy counts as missing: the error is reported, false comes back and
    // the caller's `ground` stays as it was.
    if (g.truthy()) {
        ground = g;
        return true;
    }
    if (auto app = qvl1100::APP()) {
        app->error(Value(kNoGround));
    } else {
        Log::fatal(kNoGround);
        platform::engine().fail(kNoGround);
    }
    return false;
}

void qvPlaneParticle::init(const Value& options) {
    qvParticleBase::init(options);
    takeGround(options, ground);
}

void qvPlaneParticle::update() {
    qvParticleBase::update();
    updatePlane();
}

}  // namespace qvl1000
