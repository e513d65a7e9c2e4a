/*
 * Adds gravity and a screen-edge test to the base particle. init settles the four edges once,
 * already widened by the margins, and each update moves the particle through the base before
 * testing the new position against them.
 */
#include "framework/qvl1000/ui/particles/qv2DParticle.h"

#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace qvl1000 {

using platform::Value;

// The first source found wins. A gravity given in the options is used as it stands; sign applies
// to the application's value alone, so 500 with sign -1 gives -500.
double qv2DParticle::gravityOption(const Value& options, const char* axis, double sign, double fallback) {
    double g = 0;
    if (opt::number(options, "gravity", g)) return g;
    if (opt::number(options, axis, g)) return g;
    if (auto app = appGravity()) return sign * *app;
    return fallback;
}

void qv2DParticle::init(const Value& options) {
    qvParticleBase::init(options);
    gy = gravityOption(options, "gy", 1, kDefaultGravity);
    // The visible screen, read as each particle is made, so a changed content area is followed.
    const auto& screen = AS().screen;
    left = screen.left;
    right = screen.left + screen.width;
    up = screen.top;
    down = screen.top + screen.height;
    opt::number(options, "left", left);
    opt::number(options, "right", right);
    opt::number(options, "up", up);
    opt::number(options, "down", down);
    opt::number(options, "vpad", vpad);
    opt::number(options, "hpad", hpad);
    opt::boolean(options, "ignoreTop", ignoreTop);
    opt::boolean(options, "ignoreLeft", ignoreLeft);
    opt::boolean(options, "ignoreRight", ignoreRight);
    opt::boolean(options, "ignoreDown", ignoreDown);
    Value po = options.get("parentOffset");
    if (po.isTable()) parentOffset = Offset{po.get("x").toNumber(), po.get("y").toNumber()};
    // Done after the options are read, so edges given by the caller are widened as well: left 0
    // with hpad 10 becomes -10.
    left -= hpad;
    right += hpad;
    up -= vpad;
    down += vpad;
}

void qv2DParticle::update() {
    qvParticleBase::update();
    updateScreen();
}

// The horizontal tests use the particle's own x, the vertical ones the y of its display object. A
// positive parentOffset pushes every edge outwards: with left -10 and an offset x of 50, the
// particle dies at x -60.
void qv2DParticle::updateScreen() {
    const double dy = ui->y();
    const double ox = parentOffset ? parentOffset->x : 0;
    const double oy = parentOffset ? parentOffset->y : 0;
    // The chain stops at the first edge that holds, so a particle past a corner calls die once
    // here.
    if (!ignoreLeft && x + ox <= left) die();
    else if (!ignoreRight && x - ox >= right) die();
    else if (!ignoreDown && dy - oy >= down) die();
    else if (!ignoreTop && dy + oy <= up) die();
}

}  // namespace qvl1000
