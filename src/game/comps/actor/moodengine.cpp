#include "game/comps/actor/moodengine.h"

#include "game/util/time/faceclock.h"

namespace comps {

timedqueue& timedqueue::add(double time, const platform::Value& data) {
    q.push_back({time, data});
    return *this;
}

timedqueue& timedqueue::clear() {
    q.clear();
    active = {};
    next = 0;
    return *this;
}

void timedqueue::update() {
    const double now = faceclock::gameTime();
    if (next > 0) {
        if (!(next < now)) return;
        next = 0;
        platform::Value data = active.data;
        active = {};
        // The host may clear or refill the queue from inside its operation.
        if (apply_) apply_(data);
    }
    if (q.empty() || next > 0) return;
    active = q.front();
    q.pop_front();
    next = now + active.time;
    // A wait of 0 at game time 0 must still count as waiting.
    if (next <= 0) next = 1e-9;
}

void timedqueue::destroy() {
    apply_ = nullptr;
    clear();
}

}  // namespace comps
