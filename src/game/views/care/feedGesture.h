#pragma once
// What the kitchen's and the playroom's feeding gestures share: one drag event handed on by its
// touch phase, whether the circling goes on, and the counting of the circles themselves.

#include <functional>
#include <optional>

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

// The room's record of the circling: the angles (degrees, 0 to 360 round the ring's centre) where
// it started, of the last move and of the last forward move, the degrees turned and before the
// last forward move, and the whole rounds.
struct Ring {
    std::optional<double>& startr, &lastr, &lasttr, &curdeg, &oldcurd;
    int& rounds;
};
// One move of the finger to angle a. Clockwise moves count, also across 360; `wrapped` runs when
// a round is completed and `circled` when the turn passes a whole circle. False, leaving the last
// angle as it was, when the finger went back more than 15 degrees: the room resets the gesture.
bool turn(Ring ring, double a, const std::function<void()>& circled, const std::function<void()>& wrapped = nullptr);

}  // namespace game::views::feedGesture
