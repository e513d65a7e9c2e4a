/*
 * Turns loosely typed store data into checked C++ values: the yard limit, the shop floors and the
 * prices. The yard limit is read once and kept until reset(), while floors and costs are asked of
 * the module loader or the item table at each call. A value of the wrong kind becomes a default,
 * an empty optional or a skipped floor.
 */
#include "game/data/store/storedata.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/db/dbTable.h"
#include "game/util/time/timestamp.h"
#include "platform/core/modules.h"

namespace data::storedata {

using platform::Value;

namespace {

// Function-local, so it exists at first use whatever order the program's statics are set up in.
// Empty means not read yet.
std::optional<int>& maxYards() {
    static std::optional<int> v;
    return v;
}

// Nil, texts, negatives, NaN and infinity fail this test; 0 passes, so a price of 0 is valid.
bool amount(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= 0; }

}  // namespace

int maxBackyardExpansions() {
    auto& v = maxYards();
    if (v) return *v;
    std::string err;
    Value sd = platform::modules().require(kModule, &err);
    Value n = sd["MAX_BACKYARD_EXPANSIONS"];
    // The whole-number test and the limit of 1000 come before the cast, so 12.5 or 1e12 takes the
    // default instead of being cut or overflowing an int.
    if (amount(n) && n.toNumber() == std::floor(n.toNumber()) && n.toNumber() <= 1000) {
        v = static_cast<int>(n.toNumber());
    } else {
        Log::error("storedata: MAX_BACKYARD_EXPANSIONS of \"{}\" is no whole number of 0 or more ({}); using {}",
                   kModule, err.empty() ? std::string("bad value") : err, kDefaultMaxBackyardExpansions);
        // The default is cached too, so a bad module is logged once and not on each call.
        v = kDefaultMaxBackyardExpansions;
    }
    return *v;
}

// With a limit of 12, a holder of 12 yards has bought 11 and is offered another; a holder of 13 is
// not.
bool offersYard(int yards) { return yards - 1 < maxBackyardExpansions(); }

std::vector<Floor> floors(const std::string& module) {
    std::vector<Floor> out;
    std::string err;
    Value m = platform::modules().require(module, &err);
    Value list = m["floors"];
    if (!list.isTable()) {
        Log::error("storedata: no floors in \"{}\": {}", module, err.empty() ? std::string("no floor list") : err);
        return out;
    }
    list.table()->forEach([&](const Value& key, const Value& f) {
        Floor floor;
        bool ok = f.isTable() && f["tab"].isString() && !f["tab"].str().empty() && f["db"].isTable();
        if (ok) {
            // One bad name rejects the whole floor, not just that name. An empty list passes.
            f["db"].table()->forEach([&](const Value&, const Value& name) {
                if (name.isString() && !name.str().empty()) floor.db.push_back(name.str());
                else ok = false;
            });
        }
        // A missing floorpos leaves the optional empty. A present one must be finite, since a NaN
        // would break the ordering the sort below needs.
        Value pos = ok ? f["floorpos"] : Value();
        if (!pos.isNil() && !(pos.isNumber() && std::isfinite(pos.toNumber()))) ok = false;
        if (!ok) {
            Log::warn("storedata: floor {} of \"{}\" left out: it needs a tab, a list of table names and a numeric floorpos",
                      key.toString(), module);
            return;
        }
        if (pos.isNumber()) floor.floorpos = pos.toNumber();
        floor.tab = f["tab"].str();
        out.push_back(std::move(floor));
    });
    // Positions 2, none and 1 come out as 1, 2, none.
    std::stable_sort(out.begin(), out.end(), [](const Floor& a, const Floor& b) {
        if (a.floorpos.has_value() != b.floorpos.has_value()) return a.floorpos.has_value();
        if (a.floorpos && *a.floorpos != *b.floorpos) return *a.floorpos < *b.floorpos;
        return a.tab < b.tab;
    });
    return out;
}

std::vector<std::string> floorTables(const std::vector<Floor>& floors) {
    std::vector<std::string> out;
    for (const auto& f : floors)
        for (const auto& t : f.db)
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

Value costTable() {
    auto store = db::dbTable::load("store");
    if (!store) return {};
    Value c = store->module["cost"];
    return c.isTable() ? c : Value();
}

std::optional<double> cost(const std::string& name) {
    Value v = costTable()[name];
    if (!amount(v)) return std::nullopt;
    return v.toNumber();
}

std::optional<Price> basketPrice(int n) {
    auto price = cost("priceBasket" + std::to_string(n));
    if (!price) return std::nullopt;
    Price p;
    p.amount = *price;
    Value kind = costTable()["priceTypeBasket" + std::to_string(n)];
    if (kind == Value("charms")) p.currency = "charms";
    return p;
}

HousePrice housePrice(const Value& product, double now) {
    HousePrice out;
    Value sale = product["sale"];
    out.charms = amount(product["charms"]) ? product["charms"].toNumber() : 0;
    if (!sale.isTable()) return out;
    // This price applies outside the window as well, and it is the full price the discount is
    // measured from.
    if (amount(sale["price"])) out.charms = sale["price"].toNumber();
    double start = util::makeTimeStamp(sale["startDate"]);
    double end = util::makeTimeStamp(sale["endDate"]);
    if (amount(sale["salePrice"]) && now > start && now < end) {
        double full = out.charms;
        out.charms = sale["salePrice"].toNumber();
        // 30 down to 20 gives 33.33, so 34. The 1e-9 keeps rounding noise from lifting an exact 25
        // to 26. A full price of 0 skips the division.
        if (full > 0) out.discount = static_cast<int>(std::ceil(100 - out.charms / full * 100 - 1e-9));
    }
    return out;
}

void reset() { maxYards().reset(); }

}  // namespace data::storedata
