/*
 * Listens for one runtime event, logs its first arrival and then stops listening.
 */
#include "game/tutorial/CharmTreeHarvest.h"

#include "framework/Lumarind/lmLog.h"

namespace tutorial {

std::shared_ptr<CharmTreeHarvest> CharmTreeHarvest::create() {
    auto r = std::make_shared<CharmTreeHarvest>();
    // The listener holds the rule weakly, so it does not keep the rule alive.
    std::weak_ptr<CharmTreeHarvest> weak = r;
    r->listener_ = platform::runtime().addEventListener(kEvent, [weak](const platform::Value&) {
        if (auto self = weak.lock()) self->onCharm();
        return platform::Value();
    });
    return r;
}

CharmTreeHarvest::~CharmTreeHarvest() {
    if (listener_) platform::runtime().removeEventListener(listener_);
}

void CharmTreeHarvest::onCharm() {
    if (fired_) return;
    fired_ = true;
    Log::info("tutorial: the first charm from a harvest tree");
    platform::runtime().removeEventListener(listener_);
    // 0 marks the listener as gone, so the destructor does not remove it a second time.
    listener_ = 0;
}

}  // namespace tutorial
