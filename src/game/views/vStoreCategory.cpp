/*
 * Offers the player one store promotion in a popup and remembers a refusal.
 * checkForStoreProductAlerts() makes sure the store data is loaded, lets pickAlert() choose the
 * running promotion that ends soonest, and opens an OK/Cancel popup for the product behind it. OK
 * buys at the price from productPrice(), or leads to the store when the player cannot pay. Cancel
 * writes the promotion's end time into the user's "alertRecord", which pickAlert() reads the next
 * time.
 */
#include "game/views/vStoreCategory.h"

#include <ctime>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/comps/dbmanager.h"
#include "game/comps/storeBuy.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/frontPopups.h"
#include "game/util/timestamp.h"
#include "game/views/vStoreFront.h"
#include "platform/core/engine.h"

namespace game::views::vStoreCategory {

using data::db::DBTypes;
using platform::tbl;
using platform::Value;

// Midnight on 1 January 2000 in local time: tm_year counts from 1900, and the negative tm_isdst
// lets mktime work out daylight saving. It serves as the recorded time of promotions that have no
// record yet.
double floorTimeStamp() {
    std::tm t{};
    t.tm_year = 100;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// Returns the promotion with the earliest end, or an empty promo and end 0 when none fits. With
// now = 100, A running 50 to 200 and B running 80 to 150, B wins. Once B is refused its record is
// 150, 150 < 150 fails, and A is chosen. A promotion given a later end passes again.
Alert pickAlert(const std::vector<comps::ItemPtr>& storeItems, const Value& alertRecord, double now, double floor,
                const std::function<bool(const std::string&)>& owned) {
    Alert best;
    best.end = std::numeric_limits<double>::infinity();
    auto db = comps::dbmanager::instance();
    if (auto a = APP(); a && a->items) db = a->items;
    for (const auto& item : storeItems) {
        if (!item || !item->isType(DBTypes::PROMO)) continue;
        const Value rec = alertRecord.isTable() ? alertRecord[item->id] : Value();
        const double recorded = rec.isNumber() ? rec.toNumber() : floor;
        const std::string targetId = item->def["nonPromoID"].toString("");
        auto target = targetId.empty() ? nullptr : db->getById(targetId, "store");
        // The lookup needs the "store" section loaded, so the caller loads it first. A promotion
        // whose product is not found is passed over.
        if (!target) continue;
        // Ownership rules out houses alone; other products can be offered again. Without an owned
        // callback this test is skipped.
        if (target->isType(DBTypes::HOUSE) && owned && owned(targetId)) continue;
        if (item->isType(DBTypes::PACKS)) continue;
        if (item->def["endDate"].isNil()) continue;
        const double end = util::makeTimeStamp(item->def["endDate"]);
        const double start = util::makeTimeStamp(item->def["startDate"]);
        if (!(recorded < end && start <= now && now < end)) continue;
        // The strict comparison keeps the earlier item of the list when two end together.
        if (end < best.end) {
            best.promo = item;
            best.target = target;
            best.end = end;
        }
    }
    if (!best.promo) best.end = 0;
    return best;
}

namespace {

// A sale counts strictly between its start and end and needs a numeric price. A product with
// charms 20 and a running sale price of 12 costs 12 charms. Outside a sale a numeric "charms" wins
// over "cost", and a missing cost becomes 0.
comps::storeBuy::Price productPrice(const comps::ItemBase& target, double now) {
    comps::storeBuy::Price p;
    const Value& def = target.def;
    const Value sale = def["sale"];
    if (sale.isTable() && sale["price"].isNumber()) {
        const double s = util::makeTimeStamp(sale["startDate"]), e = util::makeTimeStamp(sale["endDate"]);
        if (s < now && now < e) {
            p.amount = sale["price"].toNumber();
            p.charms = !sale["charms"].isNil() || def["charms"].isNumber();
            return p;
        }
    }
    p.charms = def["charms"].isNumber();
    p.amount = p.charms ? def["charms"].toNumber() : def["cost"].toNumber(0);
    return p;
}

}  // namespace

void checkForStoreProductAlerts() {
    auto a = APP();
    auto db = a && a->items ? a->items : comps::dbmanager::instance();
    auto user = data::models::sessionUser();
    if (!db || !user) return;
    // Remembers who loaded the section, so the unload at the end does not take it from another
    // user of the database.
    const bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    const double now = platform::engine().clock.wallSeconds();
    auto items = user->getInv(platform::arr({"store"}), false, data::models::sessionStore());
    Alert alert = pickAlert(items, user->data["alertRecord"], now, floorTimeStamp(),
                            [&](const std::string& id) { return user->isItemUnlocked(id); });
    if (alert.promo) {
        const std::string promoId = alert.promo->id;
        const double end = alert.end;
        comps::ItemPtr target = alert.target;
        util::frontPopups::Message m;
        m.kind = "OkCancel";
        m.title = "itm_" + target->id;
        m.body = "itmd_" + target->id;
        // The captured pointer keeps the product alive after the unload below. The captured time
        // is that of the popup's opening, so a sale that was running then still sets the price.
        m.onOk = [target, now] {
            auto price = productPrice(*target, now);
            auto o = comps::storeBuy::buyProduct(*target, price);
            if (o.result == comps::storeBuy::Result::TooPoor)
                if (auto a = APP())
                    a->gotoView("views.vMrZaruStore",
                                tbl({{"category", price.charms ? vStoreFront::CATEGORY_CHARMS : vStoreFront::CATEGORY_COINS}}));
        };
        m.onCancel = [promoId, end] {
            auto u = data::models::sessionUser();
            if (!u || !u->data.isTable()) return;
            Value rec = u->data["alertRecord"];
            // The first refusal finds no record table and creates it.
            if (!rec.isTable()) {
                rec = tbl({});
                u->data.set("alertRecord", rec);
            }
            rec.set(promoId, end);
            // Marks the user as changed after the new record is in place.
            u->dirty = true;
        };
        util::frontPopups::open(m);
        data::models::appSession().set("productAlertDisplayed", true);
    }
    if (loadedHere) db->unload("store");
}

}  // namespace game::views::vStoreCategory
