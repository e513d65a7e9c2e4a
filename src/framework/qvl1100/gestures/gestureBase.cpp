/*
 * Shared helpers for the gestures: hostGroup picks where a touch rectangle goes, and getEDist
 * compares touch positions without taking a square root.
 */
#include "framework/qvl1100/gestures/gestureBase.h"

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1000/utils/qvMath.h"

namespace qvl1100 {

platform::GroupPtr gestureBase::hostGroup(const platform::Value& host) {
    if (auto sprite = host.as<qvl1000::qvSpriteCommon>())
        if (auto g = sprite->group()) return g;
    if (auto g = host.as<platform::Group>()) return g;
    return platform::display::stage();
}

double gestureBase::getEDist(double xa, double ya, double xb, double yb, double* angle) {
    double dx = xa - xb, dy = ya - yb;
    // With a = (0, 10) and b = (0, 0) the angle is 90; swapping the two points gives -90.
    if (angle) *angle = std::atan2(dy, dx) * qvl1000::qvMath::RAD2DEG;
    return dx * dx + dy * dy;
}

}  // namespace qvl1100
