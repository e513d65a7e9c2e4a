/*
 * Looks up a product in the store table and works out its price at a given moment. priceAt()
 * depends only on the record and the time passed in, while priceOf() supplies the wall clock.
 */
#include "game/data/store/storePrices.h"

#include <cmath>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace data::storePrices {

using platform::Value;

namespace {

// A date-time record of local time in seconds; false when it is not one.
bool localSeconds(const Value& rec, double& out) {
    if (!rec.isTable()) return false;
    platform::DateRecord d;
    int dst = -1;
    if (!platform::dateFromValue(rec, d, dst)) return false;
    return platform::localToSeconds(d, dst, out);
}

}  // namespace

comps::ItemPtr productItem(const std::string& id) {
    auto db = comps::dbmanager::instance();
    if (!db) return nullptr;
    // Remembers whether the table was already loaded, so that a table in use elsewhere is not
    // unloaded below.
    const bool had = db->isLoaded("store");
    if (!had) db->load(std::vector<std::string>{"store"});
    comps::ItemPtr item = db->getById(id, "store");
    if (!had) db->unload("store");
    return item;
}

Value product(const std::string& id) {
    auto item = productItem(id);
    return item ? item->def : Value();
}

std::optional<Price> priceAt(const Value& p, double now) {
    if (!p.isTable()) return std::nullopt;
    Price out;
    // A `charms` key selects charms even when its value is 0; `cost` is read only without it.
    out.charms = !p["charms"].isNil();
    out.amount = out.charms ? p["charms"].toNumber(0) : p["cost"].isNumber() ? p["cost"].toNumber() : 1000000;
    double start = 0, end = 0;
    // Both dates must be readable. The end is exclusive: with a window from 100 to 200, 100 is on
    // sale and 200 is not.
    if (p["salePrice"].isNumber() && localSeconds(p["saleStart"], start) && localSeconds(p["saleEnd"], end) && start <= now &&
        now < end)
        out.amount = p["salePrice"].toNumber();
    // Comes after the sale, so a negative salePrice is replaced too.
    if (!std::isfinite(out.amount) || out.amount < 0) out.amount = 1000000;
    return out;
}

std::optional<Price> priceOf(const Value& p) { return priceAt(p, platform::engine().clock.wallSeconds()); }

}  // namespace data::storePrices
