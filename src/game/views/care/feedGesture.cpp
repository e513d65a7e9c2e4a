/*
 * Sorts a drag by its phase and counts clockwise circles from the finger's angle. The counting
 * keeps no state of its own: turn() writes through the references in Ring straight into the room's
 * fields, so the room must hold them from one move to the next.
 */
#include "game/views/care/feedGesture.h"

#include <algorithm>
#include <cmath>

#include "game/comps/actor/zaririactor.h"

namespace game::views::feedGesture {

void dispatch(const platform::Value& event, const std::function<void(const platform::Value&)>& moved,
              const std::function<void(const platform::Value&, bool)>& dropped) {
    const platform::Value ev = event["ev"];
    const std::string phase = ev["phase"].toString();
    if (phase == "moved") moved(ev);
    else if (phase == "ended" || event["ended"].truthy()) dropped(ev, false);
    else if (phase == "cancelled") dropped(ev, true);
}

bool mayCircle(const comps::zaririactor& actor, int circcur) {
    return actor.canEat() || (circcur != 0 && actor.isDizzy());
}

bool turn(Ring r, double a, const std::function<void()>& circled, const std::function<void()>& wrapped) {
    // After a reset the first move only records its angle: delta is 0 and no turn starts yet.
    if (!r.lastr) r.lastr = a;
    if (!r.lasttr) r.lasttr = a;
    const double delta = a - *r.lastr;
    if (!r.startr && delta > 0) {
        r.startr = a;
        r.rounds = 0;
    }
    if (delta != 0 && r.startr) {
        const bool wrap = *r.lasttr > 300 && a < 60;
        if (delta > 0 || wrap) {
            if (wrap) {
                ++r.rounds;
                if (wrapped) wrapped();
            }
            r.oldcurd = r.curdeg.value_or(0);
            r.curdeg = std::max(0.0, a - *r.startr + 360 * r.rounds);
            r.lasttr = a;
        } else if (a < *r.lasttr - 15) {
            return false;
        }
        // With a start at 100, angle 350 gives 250 degrees; 50 wraps and gives 50 - 100 + 360 =
        // 310; 110 then gives 370. As 310 is above 300 and 370 mod 360 is 10, a circle is done.
        if (r.oldcurd && r.curdeg && std::fmod(*r.oldcurd, 360) > 300 && std::fmod(*r.curdeg, 360) < 60) circled();
    }
    r.lastr = a;
    return true;
}

}  // namespace game::views::feedGesture
