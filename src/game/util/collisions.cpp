/*
 * Compares a point with an object's rectangle in two spaces: pointRect measures distances from the
 * object's position, screenRect asks its content bounds.
 */
#include "game/util/collisions.h"

#include <cmath>

namespace util::collisions {

bool pointRect(double x, double y, const platform::DisplayObject& object, double margin) {
    // A 100-wide object with margin 10 accepts points up to 60 from its x.
    double hw = object.contentWidth() / 2 + margin;
    double hh = object.contentHeight() / 2 + margin;
    return std::fabs(x - object.x()) <= hw && std::fabs(y - object.y()) <= hh;
}

bool screenRect(double x, double y, const platform::DisplayObject& object) {
    return object.contentBounds().contains(x, y);
}

}  // namespace util::collisions
