#pragma once
// What a tap at a point of the screen reaches first: the frontmost visible object under it that
// listens for touches or taps, or a modal layer (an invisible catcher that passes touches on is
// no control).
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace testinput {

inline platform::DisplayObjectPtr frontControl(double x, double y) {
    for (const auto& o : platform::display::hitTest(platform::display::stage(), x, y))
        if (platform::display::input().isModal(*o) || (o->isVisible() && (o->hasEventListener("touch") || o->hasEventListener("tap"))))
            return o;
    return nullptr;
}

inline bool holds(const platform::DisplayObject& group, const platform::DisplayObject* o) {
    for (; o; o = o->parentRaw())
        if (o == &group) return true;
    return false;
}

inline platform::Point centreOf(const platform::DisplayObject& o) {
    const auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace testinput
