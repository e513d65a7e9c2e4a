/*
 * Carries out purchases for the session user in one fixed order: check the request, check the
 * balance, grant, find out what was granted, charge, then save and report. The four buy functions
 * differ mainly in how they grant and how they measure the result. Each refusal returns before
 * charge(), with the Outcome telling the reason; a request that fails the first check keeps the
 * default Result::Invalid. finish() has to come last, because it saves the user and reports the
 * balances left after the charge.
 */
#include "game/data/store/storeBuy.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"

namespace comps::storeBuy {

using platform::tbl;
using platform::Value;

namespace {

// Missing, NaN and infinite numbers all become 0, so later comparisons need no special case.
double num(const Value& v) {
    double n = v.toNumber(0);
    return std::isfinite(n) ? n : 0;
}

// Amounts of 0 or less are ignored, so this can only take money. The sign is turned here; callers
// pass the price as a positive number.
void charge(data::models::modelUser& user, bool charms, double amount) {
    if (amount <= 0) return;
    if (charms) user.adjustCharms(tbl({{"charms", -amount}}));
    else user.adjustCoins(tbl({{"coins", -amount}}));
}

// announce false: nothing was charged (a free pack), so no purchase is reported.
void finish(data::models::modelUser& user, const std::string& id, const Outcome& o, bool announce = true) {
    user.dirty = true;
    user.save(true);
    if (!announce) return;
    // Eggs and balances are read at this point, so the event carries the state after the purchase.
    const double eggs = static_cast<double>(user.numEggs());
    data::models::analytics("purchase", tbl({{"item", id},
                                             {"cost", o.charged},
                                             {"quantity", o.granted},
                                             {"playerCharms", user.getCharms()},
                                             {"playerCoins", user.getCoins()},
                                             {"numEggsInHouse", eggs}}));
}

// A total of 0 passes without a look at the balance, so free goods can be had with an empty purse.
bool affordable(bool charms, double total) { return total <= 0 || balance(charms) >= total; }

}  // namespace

const char* resultName(Result r) {
    switch (r) {
        case Result::Bought: return "bought";
        case Result::TooPoor: return "tooPoor";
        case Result::NotGranted: return "notGranted";
        case Result::Invalid: return "invalid";
    }
    // Reached only by a value outside the enum, such as a cast number.
    return "invalid";
}

Price priceOf(const ItemBase& item, const Value& params) {
    Price p;
    const Value& def = item.def;
    p.priceless = def["priceless"].truthy();
    // The currency depends on the regular `charms` value alone, and a sale changes only the
    // amount: charms 20 with salePrice 15 costs 15 charms. With charms at 0 and cost 300 the price
    // is 300 coins. A salePrice of 0 is ignored and does not make the item free.
    p.charms = num(def["charms"]) > 0;
    p.amount = p.charms ? num(def["charms"]) : num(def["cost"]);
    if (params["saleNow"].truthy() && num(def["salePrice"]) > 0) p.amount = num(def["salePrice"]);
    return p;
}

double balance(bool charms) {
    auto user = data::models::sessionUser();
    // Without a session user the balance is 0, so anything with a price counts as too dear.
    if (!user) return 0;
    return charms ? user->getCharms() : user->getCoins();
}

Outcome buyItem(ItemBase& item, double quantity, const Price& price, bool holdPurchases) {
    Outcome o;
    o.charms = price.charms;
    auto user = data::models::sessionUser();
    quantity = std::floor(quantity);
    // Part units are dropped first, so 2.7 buys 2 and 0.5 is refused. The negated comparisons also
    // catch NaN, for which a plain `quantity < 1` would be false.
    if (!user || item.id.empty() || price.priceless || !(quantity >= 1) || !(price.amount >= 0) ||
        !std::isfinite(price.amount))
        return o;
    // The balance must cover the whole quantity, even if fewer units turn out to be granted and
    // charged below.
    if (!affordable(price.charms, price.amount * quantity)) {
        o.result = Result::TooPoor;
        return o;
    }
    if (holdPurchases) {
        const size_t before = user->numPackagesForDelivery();
        user->packageItemForDelivery(tbl({{"itemID", item.id}, {"db", item.src}, {"count", quantity}, {"isStoreItem", false}}));
        // One package carries the whole count, so a longer delivery list means that all units were
        // granted.
        o.granted = user->numPackagesForDelivery() > before ? quantity : 0;
    } else {
        const double before = item.getCount();
        item.adjustCount(quantity);
        // Measured from the count itself, as the item may take fewer units than asked. If 10 are
        // bought at 5 each and the count goes from 95 to 99, granted is 4 and charged is 20. The
        // lower bound of 0 keeps a falling count from becoming a negative charge.
        o.granted = std::max(0.0, item.getCount() - before);
    }
    if (o.granted <= 0) {
        Log::warn("storeBuy: \"{}\" could not be given; nothing was charged", item.id);
        o.result = Result::NotGranted;
        return o;
    }
    // Stock goes down by the units granted, not by those asked for, and also when they are only
    // packaged.
    if (item.limitedStock()) item.adjustStock(-o.granted);
    o.charged = price.amount * o.granted;
    charge(*user, price.charms, o.charged);
    o.result = Result::Bought;
    finish(*user, item.id, o);
    return o;
}

Outcome buyProduct(ItemBase& product, const Price& price) {
    Outcome o;
    o.charms = price.charms;
    auto user = data::models::sessionUser();
    if (!user || product.id.empty() || price.priceless || !(price.amount >= 0) || !std::isfinite(price.amount)) return o;
    if (!affordable(price.charms, price.amount)) {
        o.result = Result::TooPoor;
        return o;
    }
    const bool had = user->isItemUnlocked(product.id);
    const Value entry = user->getItem(product.id, true);
    // Kept as a plain number before giveItems() runs, so a change to the user's record cannot
    // alter the value compared later.
    const double countBefore = entry.isTable() ? num(entry[3]) : 0;
    user->giveItems(tbl({{"item", product.id}, {"quantity", 1}, {"src", product.src.empty() ? std::string("store") : product.src}}));
    const Value after = user->getItem(product.id, true);
    const double countAfter = after.isTable() ? num(after[3]) : 0;
    // Two signs of success are needed: a first purchase shows as a new unlock, while a product
    // already unlocked can only show as a higher count. With neither, nothing is charged.
    o.granted = ((!had && user->isItemUnlocked(product.id)) || countAfter > countBefore) ? 1 : 0;
    if (o.granted <= 0) {
        Log::warn("storeBuy: product \"{}\" could not be given; nothing was charged", product.id);
        o.result = Result::NotGranted;
        return o;
    }
    o.charged = price.amount;
    charge(*user, price.charms, price.amount);
    o.result = Result::Bought;
    finish(*user, product.id, o);
    return o;
}

Outcome buyPack(ItemBase& pack, bool holdPurchases) {
    Outcome o;
    auto user = data::models::sessionUser();
    if (!user || pack.id.empty() || !pack.isType(data::db::DBTypes::PACKS)) {
        Log::error("Only store pack is supported from the iteminfo popup");
        return o;
    }
    const Value& def = pack.def;
    // Here the mere presence of `charms` picks the currency, even at 0, whereas priceOf() asks for
    // a value above 0. With neither key the price is 0 and the pack is free.
    const bool hasCharms = !def["charms"].isNil(), hasCost = !def["cost"].isNil();
    o.charms = hasCharms;
    const double price = hasCharms ? num(def["charms"]) : hasCost ? num(def["cost"]) : 0;
    if (price < 0) return o;
    if (!affordable(o.charms, price)) {
        o.result = Result::TooPoor;
        return o;
    }
    const std::string src = pack.src.empty() ? std::string("store") : pack.src;
    if (holdPurchases) {
        const size_t before = user->numPackagesForDelivery();
        auto db = dbmanager::instance();
        // The record lookup runs only for packs marked `ispackitem`, and the database pointer is
        // tested before it is used.
        const bool storeItem = def["ispackitem"].truthy() && db && !db->getRecord(pack.id, "store").isNil();
        user->packageItemForDelivery(tbl({{"itemID", pack.id}, {"db", src}, {"count", 1}, {"isStoreItem", storeItem}}));
        o.granted = user->numPackagesForDelivery() > before ? 1 : 0;
    } else {
        user->giveItems(tbl({{"item", pack.id}, {"quantity", 1}, {"src", src}}));
        o.granted = user->isItemUnlocked(pack.id) ? 1 : 0;
    }
    if (o.granted <= 0) {
        Log::warn("storeBuy: pack \"{}\" could not be given; nothing was charged", pack.id);
        o.result = Result::NotGranted;
        return o;
    }
    o.charged = price;
    charge(*user, o.charms, price);
    o.result = Result::Bought;
    // A free pack is saved like any other but sends no purchase event.
    finish(*user, pack.id, o, price > 0);
    return o;
}

Outcome buyService(const std::string& word, const Price& price, const std::function<bool()>& grant) {
    Outcome o;
    o.charms = price.charms;
    auto user = data::models::sessionUser();
    // An empty `grant` is refused here, since calling an empty std::function throws.
    if (!user || word.empty() || price.priceless || !(price.amount >= 0) || !std::isfinite(price.amount) || !grant) return o;
    if (!affordable(price.charms, price.amount)) {
        o.result = Result::TooPoor;
        return o;
    }
    // Runs at most once, and only after the balance check. It must return false when it did
    // nothing, because true leads straight to the charge, and it must not take the price itself.
    if (!grant()) {
        Log::warn("storeBuy: \"{}\" could not be done; nothing was charged", word);
        o.result = Result::NotGranted;
        return o;
    }
    o.granted = 1;
    o.charged = price.amount;
    charge(*user, price.charms, price.amount);
    o.result = Result::Bought;
    finish(*user, word, o);
    return o;
}

}  // namespace comps::storeBuy
