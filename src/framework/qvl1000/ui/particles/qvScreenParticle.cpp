/*
 * Works out four limits once at init and, after each base step, kills the particle when its offset
 * position reaches one that applies.
 */
#include "framework/qvl1000/ui/particles/qvScreenParticle.h"

#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace qvl1000 {

using platform::Value;

void qvScreenParticle::init(const Value& options) {
    qvParticleBase::init(options);
    left = 0;
    right = AS().width;
    up = 0;
    down = AS().height;
    opt::number(options, "left", left);
    opt::number(options, "right", right);
    opt::number(options, "up", up);
    opt::number(options, "down", down);
    opt::boolean(options, "ignoreTop", ignoreTop);
    Value po = options.get("parentOffset");
    if (po.isTable()) parentOffset = Offset{po.get("x").toNumber(), po.get("y").toNumber()};
    // The pads widen limits given as options too: left 50 becomes -50. A right of 320 becomes 420,
    // so with no offset a particle at x = 419 lives and one at 420 dies.
    left -= hpad;
    right += hpad;
    up -= vpad;
    down += vpad;
}

void qvScreenParticle::update() {
    qvParticleBase::update();
    updateScreen();
}

void qvScreenParticle::updateScreen() {
    const double ox = parentOffset ? parentOffset->x : 0;
    const double oy = parentOffset ? parentOffset->y : 0;
    const double sx = x + ox;
    const double dy = ui->y() + oy;
    if (sx <= left || sx >= right || dy >= down || (!ignoreTop && y + oy <= up)) die();
}

}  // namespace qvl1000
