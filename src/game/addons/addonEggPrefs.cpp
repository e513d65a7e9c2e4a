#include "game/addons/addonEggPrefs.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

namespace addons {

using data::models::modelEgg;
using platform::tbl;
using platform::Value;

std::shared_ptr<addonEggPrefs> addonEggPrefs::apply(const std::shared_ptr<data::models::modelOwner>& manager) {
    auto service = create();
    service->manager_ = manager;
    if (manager) {
        if (manager->eggPrefs && manager->eggPrefs != service) manager->eggPrefs->destroy();
        manager->eggPrefs = service;
    }
    return service;
}

void addonEggPrefs::updateCheckRequests() {
    auto m = manager_.lock();
    if (!m || paused || m->isVisiting()) return;
    double now = modelEgg::now();
    auto eggs = m->eggs;  // expiring may change the map
    for (auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable()) continue;
        Value expiry = egg->data.path("request.expiry");
        if (egg->getActiveRequest().isTable() && expiry.isNumber() && expiry.toNumber() != 0 && expiry.toNumber() < now)
            expirePreference(egg, now, false);
    }
}

void addonEggPrefs::expirePreference(const std::shared_ptr<modelEgg>& egg, double, bool dismissed) {
    if (!egg || !egg->data.isTable()) return;
    if (auto it = timers.find(egg->_id); it != timers.end()) {
        platform::engine().timers.cancel(it->second);
        timers.erase(it);
    }
    Value request = egg->data["request"];
    platform::runtime().dispatchEvent(tbl({{"name", kExpiredEvent},
                                           {"egg", Value(egg)},
                                           {"eggid", egg->_id},
                                           {"dismissed", dismissed},
                                           {"request", request}}));
    Log::debug("EGGPREFS: {} request \"{}\" of egg {} (expiry {})", dismissed ? "dismissed" : "expired",
               request["name"], egg->_id, request["expiry"]);
    if (auto m = manager_.lock()) {
        auto user = m->sessionUser();
        m->AT("eggrequest", tbl({{"result", dismissed ? "declined" : "expired"},
                                 {"item", request["name"]},
                                 {"kind", request["kind"]},
                                 {"coins", user ? user->data["coins"] : Value(0)},
                                 {"charms", user ? user->data["charms"] : Value(0)},
                                 {"numEggs", user ? static_cast<double>(user->data["eggs"].length()) : 0.0},
                                 {"eggType", egg->getEggtype()}}));
    }
    egg->resetEggRequest();
}

void addonEggPrefs::createPreferencesTimers() {
    cancelPreferencesTimers();
    auto m = manager_.lock();
    if (!m) return;
    double now = modelEgg::now();
    for (auto& entry : m->eggs) {
        const std::string id = entry.first;
        const auto& egg = entry.second;
        if (!egg || !egg->getActiveRequest().isTable()) continue;
        double expiry = egg->data.path("request.expiry").toNumber(0);
        if (!std::isfinite(expiry) || expiry == 0) continue;
        std::weak_ptr<modelEgg> weakEgg = egg;
        std::weak_ptr<addonEggPrefs> weakSelf = std::static_pointer_cast<addonEggPrefs>(shared_from_this());
        timers[id] = platform::engine().timers.performWithDelay(std::max(0.0, expiry - now) * 1000, [weakEgg, weakSelf, id](const Value&) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->timers.erase(id);
            if (auto e = weakEgg.lock()) self->expirePreference(e, modelEgg::now(), false);
        });
    }
}

void addonEggPrefs::cancelPreferencesTimers() {
    for (auto& [id, t] : timers) platform::engine().timers.cancel(t);
    timers.clear();
}

}  // namespace addons
