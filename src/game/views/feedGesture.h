#pragma once
// What the kitchen's and the playroom's feeding gestures share: one drag event handed on by its
// touch phase, and whether the circling goes on.

#include <functional>

#include "platform/value/value.h"

namespace comps {
class zaririactor;
}

namespace game::views::feedGesture {

// The shelf's drag event `ev` by its phase: "moved" to moved; "ended" (or the drag's own end mark)
// to dropped(ev, false); "cancelled" to dropped(ev, true); other phases to nothing.
void dispatch(const platform::Value& dragEvent, const std::function<void(const platform::Value& ev)>& moved,
              const std::function<void(const platform::Value& ev, bool cancelled)>& dropped);
// The circles count only while the egg can eat, or while it is dizzy from the circles of this
// very gesture (circcur > 0).
bool mayCircle(const comps::zaririactor& actor, int circcur);

}  // namespace game::views::feedGesture
