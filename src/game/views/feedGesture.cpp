/*
 * Routes a drag event to the caller's moved or dropped handler and decides whether circling still
 * counts.
 */
#include "game/views/feedGesture.h"

#include "game/comps/zaririactor.h"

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
    // For an egg that cannot eat but is dizzy, circcur 0 gives false and circcur 3 gives true.
    return actor.canEat() || (circcur != 0 && actor.isDizzy());
}

}  // namespace game::views::feedGesture
