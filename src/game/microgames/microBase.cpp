#include "game/microgames/microBase.h"

#include "game/context.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/util/clock.h"
#include "game/views/vGame.h"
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
    setHost(options["host"].as<game::views::vGame>());
    debug = options["debug"].truthy();
    if (auto r = options["room"].object()) room = r;
    else if (auto h = host_.lock()) room = h;
}

void microBase::setHost(const std::shared_ptr<game::views::vGame>& host) {
    if (!host) {
        host_.reset();
        egg.reset();
        actor.reset();
        return;
    }
    host_ = host;
    egg = host->egg;
    actor = host->actor;
}

std::shared_ptr<game::views::vGame> microBase::host() const {
    auto h = host_.lock();
    return h && !h->destroyed() ? h : nullptr;
}

void microBase::activityReset() const {
    auto h = host();
    if (!h || h->inactiveTimer == 0) return;
    h->inactiveTimer = gameTime();
    platform::runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
}

void microBase::teardown() {
    if (auto h = host_.lock()) h->clearMG();
    setHost(nullptr);
    qvl1000::qvClassBase::teardown();
}

}  // namespace microgames
