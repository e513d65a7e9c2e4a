#include "game/comps/stores/storeDelivery.h"

#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"

namespace comps::storeDelivery {

using platform::tbl;
using platform::Value;

size_t deliverWaitingPackages() {
    auto user = data::models::sessionUser();
    if (!user || user->numPackagesForDelivery() == 0) return 0;
    if (auto o = data::models::owner(); o && o->isVisiting()) return 0;
    // The first-run tutorial empties the inventory in the nursery: deliveries wait for its end.
    if (user->sess("tutAll") != Value("done")) return 0;
    auto house = user->getHouseData();
    // Copied first: the queue is emptied before anything else can read it.
    const Value queue = user->getPackagesForDelivery();
    std::vector<Value> packages;
    for (size_t i = 1; i <= queue.length(); ++i) packages.push_back(queue[static_cast<int>(i)]);
    user->clearPackagesForDelivery();
    auto held = [&](const std::string& id) {
        const Value e = user->getItem(id, true);
        return e.isTable() ? e[3].toNumber(0) : 0.0;
    };
    size_t given = 0;
    for (const Value& p : packages) {
        if (!p.isTable() || !p["itemID"].isString()) continue;
        const std::string id = p["itemID"].str();
        const double before = held(id);
        bool delivered = false;
        if (p["isStoreItem"].truthy()) {
            user->giveItems(tbl({{"item", id}, {"quantity", p["count"]}, {"src", p["db"]}}));
            delivered = user->isItemUnlocked(id) || held(id) > before;
        } else {
            const Value change = tbl({{"id", id}, {"src", p["db"]}, {"count", p["count"]}});
            if (house) house->adjustItem(change);
            else user->adjustItem(change);
            delivered = held(id) > before;
        }
        if (delivered) {
            ++given;
            continue;
        }
        // Paid for and not given (its item is missing from the tables now): it waits for a later
        // opening rather than being lost.
        Log::warn("storeDelivery: \"{}\" could not be given; it stays waiting", id);
        user->packageItemForDelivery(p);
    }
    Log::info("storeDelivery: {} package(s) delivered", given);
    user->dirty = true;
    user->save(true);
    return given;
}

}  // namespace comps::storeDelivery
