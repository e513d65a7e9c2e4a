#pragma once
// Rectangle hit tests for touches.

#include "platform/display/object.h"

namespace util::collisions {

// The point (in the object's parent space) lies in the object's rectangle centred on its
// position, grown by margin on every side; edges included.
bool pointRect(double x, double y, const platform::DisplayObject& object, double margin = 0);
// The screen point lies in the object's content bounds; edges included.
bool screenRect(double x, double y, const platform::DisplayObject& object);

}  // namespace util::collisions
