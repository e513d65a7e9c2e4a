/*
 * Picks at most one running promotion and offers its target in a purchase popup. The check gathers
 * the session user's store items, and pickAlert filters them against the clock and the user's
 * dismissals. Declining writes the window's end under the promotion's id, which a later run reads
 * back to keep that window quiet.
 */
#include "game/views/stores/vStoreCategory.h"
#include "game/popups/storepurchase.h"

#include <ctime>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/time/timestamp.h"
#include "game/views/stores/vStoreFront.h"
#include "platform/core/engine.h"

namespace game::views::vStoreCategory {

using data::db::DBTypes;
using platform::tbl;
using platform::Value;

double floorTimeStamp() {
    std::tm t{};
    t.tm_year = 100;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// Windows are half-open: with start 100 and end 200, a promotion runs at 100 and at 199 but no
// longer at 200. Without a promotion to offer, promo is null and end is 0.
Alert pickAlert(const std::vector<comps::ItemPtr>& storeItems, const Value& alertRecord, double now, double floor,
                const std::function<bool(const std::string&)>& owned) {
    Alert best;
    // Infinity lets the first candidate win the comparison below, whatever its end.
    best.end = std::numeric_limits<double>::infinity();
    auto db = comps::dbmanager::instance();
    if (auto a = game::context(); a && a->items) db = a->items;
    for (const auto& item : storeItems) {
        if (!item || !item->isType(DBTypes::PROMO)) continue;
        const Value rec = alertRecord.isTable() ? alertRecord[item->id] : Value();
        const double recorded = rec.isNumber() ? rec.toNumber() : floor;
        const std::string targetId = item->def["nonPromoID"].toString("");
        auto target = targetId.empty() ? nullptr : db->getById(targetId, "store");
        if (!target) continue;
        // A house already owned is not offered again; with an empty `owned` this test is skipped.
        if (target->isType(DBTypes::HOUSE) && owned && owned(targetId)) continue;
        if (item->isType(DBTypes::PACKS)) continue;
        if (item->def["endDate"].isNil()) continue;
        const double end = util::makeTimeStamp(item->def["endDate"]);
        const double start = util::makeTimeStamp(item->def["startDate"]);
        // A dismissal stores the window's end, so recorded 200 against end 200 fails, while a
        // rerun of the same promotion ending at 300 passes again.
        if (!(recorded < end && start <= now && now < end)) continue;
        // Strictly earlier, so of two promotions with the same end the first in the list stays.
        if (end < best.end) {
            best.promo = item;
            best.target = target;
            best.end = end;
        }
    }
    if (!best.promo) best.end = 0;
    return best;
}

void checkForStoreProductAlerts() {
    auto a = game::context();
    auto db = a && a->items ? a->items : comps::dbmanager::instance();
    auto user = data::models::sessionUser();
    if (!db || !user) return;
    const bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    const double now = platform::engine().clock.wallSeconds();
    auto items = user->getInv(platform::arr({"store"}), false, data::models::sessionStore());
    Alert alert = pickAlert(items, user->data["alertRecord"], now, floorTimeStamp(),
                            [&](const std::string& id) { return user->isItemUnlocked(id); });
    if (alert.promo) {
        // The id and end are copied into the handler, which runs after this function's locals are
        // gone.
        const std::string promoId = alert.promo->id;
        const double end = alert.end;
        comps::ItemPtr target = alert.target;
        // The promotion's purchase confirmation; declining (cancel or a tap outside) records it.
        auto decline = platform::fn([promoId, end](const platform::Args&) -> Value {
            // The user is fetched anew, since the session may have changed while the popup was
            // open.
            auto u = data::models::sessionUser();
            if (!u || !u->data.isTable()) return {};
            Value rec = u->data["alertRecord"];
            if (!rec.isTable()) {
                rec = tbl({});
                u->data.set("alertRecord", rec);
            }
            rec.set(promoId, end);
            u->dirty = true;
            return {};
        });
        popups::storepurchase::create(tbl({{"iap", tbl({{"id", target->id}})},
                                           {"buttons", tbl({{"cancel", tbl({{"onRelease", decline}})}})}}));
        data::models::appSession().set("productAlertDisplayed", true);
    }
    if (loadedHere) db->unload("store");
}

}  // namespace game::views::vStoreCategory
