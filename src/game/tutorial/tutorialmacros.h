#pragma once
// Three compound verbs of the tutorial rules, made of the basic ones at delays (so the running
// rule owns every timer and tween they make): `showMrZaru` brings the shop-keeper and his speech
// bubble on screen (entering, or moving sides, only when he must), `hideMrZaru` takes them away,
// and `showRaVudezMailTruck` plays his delivery visit in the neighbourhood.

#include "platform/display/geometry.h"
#include "platform/value/value.h"

namespace tutorial::tutorialmacros {

// Adds the three verbs to the verb table (called by the verb table when it is built).
void apply(platform::Value verbs);

// Where the shop-keeper stands and where his bubble goes for the options (exposed for tests).
struct Placement {
    double zaruX = 0, zaruY = 0, bubbleX = 0, bubbleY = 0, width = 0;
    bool left = false;
};
Placement placement(const platform::Value& options);

// Whether two boxes share some area (touching edges do not).
bool meet(const platform::Bounds& a, const platform::Bounds& b);

}  // namespace tutorial::tutorialmacros
