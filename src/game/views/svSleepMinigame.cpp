#include "game/views/svSleepMinigame.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/CareMeter.h"
#include "game/data/models/modelEgg.h"
#include "game/views/sleepmgReturn.h"

namespace game::views {

using platform::tbl;
using platform::Value;

void svSleepMinigame::init(const Value& options) {
    Value o = options.isTable() ? options : tbl({});
    // Set before the base init, which receives these options.
    o.set("roomKey", "sleepmg");
    svStandIn::init(o);
    auto h = host.lock();
    // Without a host or egg no meter is made, hence the null checks in update and teardown.
    if (!h || !h->egg) return;
    auto& as = AS();
    // The large meter (size 8) beside the panel: the energy the egg sleeps back.
    meter = comps::CareMeter::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
                                          {"x", as.screen.right - 120},
                                          {"y", as.content.centerY + 200},
                                          {"stat", "energy"},
                                          {"egg", Value(h->egg)},
                                          {"mode", 8}}));
}

void svSleepMinigame::update() {
    svStandIn::update();
    // Tested after the base update, in case that ended the view.
    if (meter && !destroyed()) meter->update();
}

void svSleepMinigame::quit() {
    auto h = host.lock();
    if (!h || h->destroyed() || destroyed()) return;
    // The blocker must be in place before the room change starts, as the playroom fades in behind
    // it.
    sleepmgReturn::leaveBlocker(*h);
    h->gotoRoom("playroom");
}

void svSleepMinigame::teardown() {
    if (meter) meter->destroy();
    meter.reset();
    svStandIn::teardown();
}

}  // namespace game::views
