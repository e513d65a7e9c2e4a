/*
 * Ties a microgame to the scene that hosts it: init takes the host from the options, and setHost
 * fills the weak handle, egg and actor together. activityReset goes through host(), which also
 * rejects a scene that reports itself gone, and sends its event only if the scene did restart its
 * wait. teardown calls the host while the handle is still set and only then lets go of it.
 */
#include "game/microgames/microBase.h"

#include "game/microgames/host.h"

#include "game/context.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/util/time/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace microgames {

using platform::tbl;
using platform::Value;

double gameTime() { return util::clock::gameMs(); }

double systemTime() { return platform::engine().timers.now(); }

double tuning(const char* key, double fallback) { return data::models::tuning(key, fallback); }

void microBase::init(const Value& options) {
    qvl1000::qvClassBase::init(options);
    setHost(std::dynamic_pointer_cast<Host>(options["host"].object()));
    debug = options["debug"].truthy();
    if (auto r = options["room"].object()) room = r;
    else if (auto h = std::dynamic_pointer_cast<platform::Object>(host_.lock())) room = h;
}

void microBase::setHost(const std::shared_ptr<Host>& host) {
    if (!host) {
        host_.reset();
        egg.reset();
        actor.reset();
        return;
    }
    host_ = host;
    egg = host->mgEgg();
    actor = host->mgActor();
}

std::shared_ptr<Host> microBase::host() const {
    auto h = host_.lock();
    return h && !h->mgHostGone() ? h : nullptr;
}

void microBase::activityReset() const {
    auto h = host();
    if (!h || !h->mgRestartIdleWait(gameTime())) return;
    platform::runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
}

void microBase::teardown() {
    // Locks host_ directly instead of calling host(), so a scene that already reports itself gone
    // still gets mgClear.
    if (auto h = host_.lock()) h->mgClear();
    setHost(nullptr);
    qvl1000::qvClassBase::teardown();
}

}  // namespace microgames
