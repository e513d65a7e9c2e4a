#pragma once
// What an object shows on screen: the content boxes of its shown pictures, a hidden or faded part
// (alpha at most minAlpha) taking no room.
#include "platform/display/group.h"

namespace platform::display {

inline void addShownBounds(const DisplayObject& o, Bounds& box, double minAlpha = 0.01) {
    if (!o.isVisible() || o.alpha() <= minAlpha) return;
    if (!o.isGroup()) {
        box.add(o.contentBounds());
        return;
    }
    for (const auto& c : static_cast<const Group&>(o).children()) addShownBounds(*c, box, minAlpha);
}

inline Bounds shownBounds(const DisplayObject& o, double minAlpha = 0.01) {
    Bounds box;
    addShownBounds(o, box, minAlpha);
    return box;
}

}  // namespace platform::display
