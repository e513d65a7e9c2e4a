/*
 * Hands the session user's queued packages over in one pass: guards first, then copy, clear, give
 * and save. The early returns come before the queue is touched, so packages held back stay queued
 * for a later call.
 */
#include "game/comps/storeDelivery.h"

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
    // The queue counts from 1, so a length of 3 reads entries 1, 2 and 3.
    for (size_t i = 1; i <= queue.length(); ++i) packages.push_back(queue[static_cast<int>(i)]);
    user->clearPackagesForDelivery();
    for (const Value& p : packages) {
        if (!p.isTable() || !p["itemID"].isString()) continue;
        // Store products go to the user whatever the house; other items go to the house, or to the
        // user when there is no house data. giveItems takes item and quantity where adjustItem
        // takes id and count.
        if (p["isStoreItem"].truthy()) {
            user->giveItems(tbl({{"item", p["itemID"]}, {"quantity", p["count"]}, {"src", p["db"]}}));
        } else if (house) {
            house->adjustItem(tbl({{"id", p["itemID"]}, {"src", p["db"]}, {"count", p["count"]}}));
        } else {
            user->adjustItem(tbl({{"id", p["itemID"]}, {"src", p["db"]}, {"count", p["count"]}}));
        }
    }
    Log::info("storeDelivery: {} package(s) delivered", packages.size());
    user->dirty = true;
    user->save(true);
    return packages.size();
}

}  // namespace comps::storeDelivery
