/*
 * Answers what an item is, how many the player holds and how many the store has left, from three
 * tables: a definition set by init(), an inventory entry from setData() and a stock entry from
 * setStoreData(). init() belongs first, since setData() reads the definition's uses. Stock changes
 * go out through the store model, and the entry is read back afterwards so that stock() sees the
 * new level.
 */
#include "game/comps/ItemBase.h"

#include <cmath>
#include <limits>

#include "game/data/db/DBTypes.h"
#include "game/data/models/modelStore.h"

namespace comps {

using platform::Value;

namespace {

// A whole positive number of a definition field, or 0.
double positive(const Value& v) {
    if (!v.isNumber()) return 0;
    double d = v.toNumber();
    return std::isfinite(d) && d > 0 ? d : 0;
}

}  // namespace

void ItemBase::init(const Value& options) {
    qvClassBase::init(options);
    id = options["id"].toString();
    src = options["src"].toString();
    def = options["def"].isTable() ? options["def"] : Value(platform::Table::make());
}

uint32_t ItemBase::type() const { return data::db::DBTypes::of(def["type"]); }

bool ItemBase::isType(uint32_t bits) const { return (type() & bits) != 0; }

bool ItemBase::owns() const { return data.isTable() && data[3].toNumber() > 0; }

void ItemBase::setData(const Value& entry) {
    data = entry.isTable() ? entry : Value();
    if (!data.isTable()) return;
    const auto& t = data.table();
    double defUses = positive(def["uses"]);
    Value uses = t->get(4);
    if (defUses > 1) {
        double u = uses.toNumber();
        // With 3 uses per unit, 7 uses give ceil(4 / 3) = 2 rounds: 1 use stays and the count
        // grows by 2. Exactly 6 gives 1 round and leaves 3, so rolling over never leaves a unit
        // with 0 uses.
        if (uses.isNumber() && std::isfinite(u) && u > defUses) {
            // Whole rounds at once: a damaged record with huge uses must not spin here.
            double rounds = std::ceil((u - defUses) / defUses);
            t->set(4, Value(u - rounds * defUses));
            t->set(3, Value(t->get(3).toNumber() + rounds));
        }
    } else {
        t->set(4, Value(defUses > 0 ? defUses : 1.0));
    }
}

void ItemBase::setStoreData(const Value& entry) { storeData = entry.isTable() ? entry : Value(); }

bool ItemBase::limitedStock() const { return positive(def["stock"]) > 0; }

double ItemBase::stock() const {
    // A number in the stock entry wins even when the definition sets no limit.
    if (storeData.isTable() && storeData[3].isNumber()) return storeData[3].toNumber();
    if (!limitedStock()) return std::numeric_limits<double>::infinity();
    return positive(def["stock"]);
}

// The stock field carries a change for adjustStock() and a level for updateStock().
Value ItemBase::stockOptions(double stock) const {
    Value o = platform::tbl({{"id", id}, {"stock", stock}});
    if (!src.empty()) o.set("src", src);
    if (limitedStock()) o.set("maxstock", positive(def["stock"]));
    if (positive(def["restock"]) > 0) o.set("restockDuration", positive(def["restock"]));
    return o;
}

std::pair<Value, bool> ItemBase::adjustStock(data::models::modelStore& store, double change) {
    auto result = store.adjustItem(stockOptions(change));
    setStoreData(store.getItem(id, true));
    return result;
}

std::pair<Value, bool> ItemBase::updateStock(data::models::modelStore& store, double level) {
    auto result = store.updateItem(stockOptions(level));
    setStoreData(store.getItem(id, true));
    return result;
}

}  // namespace comps
