/*
 * Implements the stepping, angle and random helpers; approachAngle turns the shortest way by
 * handing approach a target at most half a turn from a.
 */
#include "game/util/mathx.h"

#include <vector>

#include "game/util/random.h"

namespace util::mathx {

double approach(double v, double target, double step) {
    step = std::fabs(step);
    if (v < target) return clamp(v + step, v, target);
    if (v > target) return clamp(v - step, target, v);
    return target;
}

double normalizeAngle(double a) {
    if (!std::isfinite(a)) return a;
    // fmod keeps the sign of its input, hence the correction below: 3pi/2 becomes pi/2, then
    // -pi/2, while -pi gives 0, is lifted to 2pi and returns pi.
    double r = std::fmod(a + pi, 2 * pi);
    if (r <= 0) r += 2 * pi;
    return r - pi;
}

double approachAngle(double a, double target, double step) { return approach(a, a + angleDifference(target, a), step); }

double randRange(double a, double b) { return a + util::random() * (b - a); }

std::optional<double> choose(std::initializer_list<double> values) {
    if (values.size() == 0) return std::nullopt;
    std::vector<double> v(values);
    auto i = static_cast<size_t>(util::random(1, static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

}  // namespace util::mathx
