/*
 * Draws a ring that shrinks while an item is held. The first update after init or clear sets the
 * end time, later ones derive the progress p from it and redraw, and clear ends the hold.
 */
#include "game/comps/shelf/InvTapper.h"

#include <algorithm>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/tuning/balancing.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

double InvTapper::gameTime() {
    auto app = qvl1100::APP();
    return app ? app->gtime : 0;
}

void InvTapper::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    group()->name = name;
    Value b = data::balancing::B();
    holdtime = b["invSelectHoldTime"].toNumber(600);
    radius = b["invSelectHoldRadius"].toNumber(24);
}

void InvTapper::update() {
    if (destroyed()) return;
    qvl1100::qvSpriteBase::update();
    double now = gameTime();
    if (!stime) {
        // stime is the end of the hold, not its start.
        stime = now + holdtime;
        p = 0;
    } else {
        double remaining = *stime - now;
        // Exactly at the end counts as a whole hold left: done comes with the next update.
        double left = remaining == 0 ? 1 : holdtime > 0 ? remaining / holdtime : (remaining > 0 ? 1 : 0);
        // Updates after the end give a negative share, clamped to 0, so p stays at 1.
        left = std::clamp(left, 0.0, 1.0);
        p = 1 - left;
    }
    if (cui) cui->removeSelf();
    cui = display::newGroup(group());
    cui->name = "ring";
    // With a hold of 600, a radius of 24 and 150 remaining, p is 0.75 and r is 6.
    double r = (1 - p) * radius;
    auto outer = display::newCircle(cui, 0, 0, r);
    outer->setFillColor(1, 0.9, 0.1, 1);
    auto inner = display::newCircle(cui, 0, 0, r * 0.8);
    inner->setFillColor(0, 0, 0, 1);
}

void InvTapper::clear() {
    // An empty stime makes the next update begin a fresh hold.
    stime.reset();
    p = 0;
    if (cui) cui->removeSelf();
    cui = nullptr;
}

}  // namespace comps
