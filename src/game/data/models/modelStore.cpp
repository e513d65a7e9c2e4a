/*
 * Keeps the stock of store items that are below their maximum and brings them back to full when a
 * timed period ends. A stock change goes through updateItem, which edits, creates or drops the
 * entry and starts a period once the stock reaches 0. The period is a saved record plus a timer in
 * memory; the timer raises the restock event, and the store's own listener answers it with
 * restockItem. Records outlive the timers, so processRestockTimers can rebuild the timers from
 * them. Code that changes the saved lists sets dirty.
 */
#include "game/data/models/modelStore.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "platform/core/engine.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// A finite number, or nil.
Value finite(const Value& v) {
    return v.isNumber() && std::isfinite(v.toNumber()) ? v : Value();
}

// Removes the first element of a list that is that very table; false when it is not there.
bool removeIdentical(const Value& list, const Value& element) {
    if (!list.isTable()) return false;
    size_t n = list.length();
    for (size_t i = 1; i <= n; ++i)
        if (list.table()->get(static_cast<int64_t>(i)) == element) {
            // Returning right after the removal matters, because n and i no longer fit the
            // shortened list.
            list.table()->remove(i);
            return true;
        }
    return false;
}

}  // namespace

// Builds new tables on each call, so two stores never share an inv or restockItems list from here.
Value modelStore::classDefault() {
    return tbl({
        {"_id", ""},
        {"id", ""},
        {"created", 0},
        {"updated", 0},
        {"version", kVersion},
        {"noteid", 0},
        {"inv", arr()},
        {"restockItems", arr()},
    });
}

modelStore::modelStore() {
    name = "Store Model";
    modelname = "store";
    version = kVersion;
    default_ = classDefault();
}

void modelStore::init(const Value& options) {
    modelBase::init(options);
    Value id = options["_id"];
    if (id.isString() || id.isNumber()) data.set("_id", id.toString());
    // The listener holds the store weakly; a strong pointer would keep the store alive for as long
    // as the listener is registered.
    std::weak_ptr<modelStore> weak = std::static_pointer_cast<modelStore>(shared_from_this());
    listener_ = platform::runtime().addEventListener(kRestockEvent, [weak](const Value& e) -> Value {
        auto store = weak.lock();
        if (store && e["item_id"].isString()) store->restockItem(e["item_id"].str(), e["item_maxstock"]);
        return {};
    });
}

void modelStore::teardown() {
    if (listener_) platform::runtime().removeEventListener(listener_);
    listener_ = 0;
    // A store that is gone must not restock anything later.
    cancelRestockTimers();
    modelBase::teardown();
}

std::shared_ptr<comps::dbmanager> modelStore::itemDb() const {
    return items ? items : comps::dbmanager::instance();
}

// Replaces a missing or damaged list with an empty one inside the record. The result is the
// record's own table, so appending to it changes the saved data.
Value modelStore::list(const char* key) {
    if (!data.isTable()) return {};
    if (!data[key].isTable()) data.set(key, arr());
    return data[key];
}

void modelStore::onDataLoaded(const Value& record) {
    if (!record.isTable()) return;
    // A damaged file must not leave the lists unusable.
    if (!record["inv"].isTable()) record.set("inv", arr());
    if (!record["restockItems"].isTable()) record.set("restockItems", arr());
    Value stored = record["version"];
    // A different version is only logged and then overwritten; no field is converted here.
    if (stored != Value(kVersion)) Log::info("Upgrading user data from version {} to {}.", stored, kVersion);
    record.set("version", kVersion);
}

void modelStore::onSave() {
    if (!data.isTable()) return;
    double t = now();
    Value stored = data["updated"];
    // The saved time never moves backwards: with 500 stored and a clock at 400, 500 stays.
    if (stored.isNumber() && t < stored.toNumber()) return;  // the clock was set back
    data.set("updated", t);
}

// Only the stock entries go. Restock records and running timers stay, and the next
// processRestockTimers drops the records whose item has no entry.
void modelStore::clearInv() {
    if (!data.isTable()) return;
    Value inv = data["inv"];
    if (inv.isTable()) inv.table()->clear();
    else data.set("inv", arr());
    dirty = true;
}

Value modelStore::findEntry(const std::string& id) const {
    Value inv = data["inv"];
    if (!inv.isTable()) return {};
    Value found;
    Value key(id);
    inv.table()->forEach([&](const Value&, const Value& e) {
        if (e.isTable() && e[1] == key) {
            found = e;
            // Returning false ends the walk, so the first entry with this id wins.
            return false;
        }
        return true;
    });
    return found;
}

bool modelStore::hasItem(const std::string& id) const { return findEntry(id).isTable(); }

Value modelStore::getItem(const std::string& id, bool raw) const {
    Value entry = findEntry(id);
    if (!entry.isTable()) return {};
    // The raw entry is the live table: writing to it changes the saved stock without setting
    // dirty.
    if (raw) return entry;
    comps::ItemPtr item = itemDb()->getById(id, entry[2].isString() ? entry[2].str() : std::string());
    return item ? Value(item) : Value();
}

std::vector<comps::ItemPtr> modelStore::getInv(const Value& typeNames) const {
    return itemDb()->getByNames(typeNames, Value(), data["inv"]);
}

std::pair<Value, bool> modelStore::adjustItem(const Value& options) {
    // Works on a copy because stock and adjustInitialStock are overwritten below, and the caller's
    // table must stay as it was.
    Value o = options.isTable() ? Value(options.table()->shallowCopy()) : tbl();
    Value entry = findEntry(o["id"].toString());
    if (entry.isTable()) {
        // Turns the change into a level: an entry at 3 with a change of -1 is passed on as 2.
        // Without an entry the change is passed on as it is, and the flag tells updateItem to add
        // it to the full stock.
        o.set("stock", entry[3].toNumber(0) + finite(o["stock"]).toNumber(0));
        o.set("adjustInitialStock", false);
    } else {
        o.set("adjustInitialStock", true);
    }
    return updateItem(o);
}

std::pair<Value, bool> modelStore::updateItem(const Value& options) {
    if (!data.isTable()) return {Value(), false};
    Value o = options.isTable() ? options : tbl();
    Value idv = o["id"];
    if (!idv.isString() || idv.str().empty()) {
        Log::error("MODELSTORE: cannot update an item without an id");
        return {Value(), false};
    }
    const std::string id = idv.str();
    Value src = o["src"].isString() ? o["src"] : Value();
    Value stockOpt = finite(o["stock"]);
    Value maxstock = finite(o["maxstock"]);
    Value duration = o["restockDuration"];

    Value entry = findEntry(id);
    if (entry.isTable()) {
        if (!entry[2].truthy() && src.isString()) entry.set(2, src);
        if (!stockOpt.isNil()) entry.set(3, stockOpt);
        if (!o["extra"].isNil()) entry.set(4, o["extra"]);
        dirty = true;
        double stock = entry[3].toNumber(0);
        // An update without a finite maxstock, or with a negative one, counts as full stock and
        // drops the entry, so callers must pass maxstock to keep it.
        if (maxstock.isNil() || maxstock.toNumber() < 0 || stock >= maxstock.toNumber()) {
            removeIdentical(data["inv"], entry);  // full stock again
            return {Value(), false};
        }
        if (stock < 0) {
            stock = 0;
            entry.set(3, 0);
        }
        // An item that already has a record keeps it, so further updates at stock 0 do not prolong
        // the wait.
        if (stock == 0 && !duration.isNil()) startPeriod(id, maxstock, duration);
        return {entry, false};
    }

    auto db = itemDb();
    auto found = db->loadDatabaseForId(id, src.toString());
    // Only the definition in found.def is needed from here on, so whatever the lookup loaded is
    // released at once.
    if (!found.loaded.empty()) db->unload(found.loaded);
    Value made;
    if (found.def.isTable()) {
        double stock;
        if (o["adjustInitialStock"].toBool()) {
            Value full = finite(found.def["stock"]);
            // A definition without a stock counts as 1. With a full stock of 10, a change of -3
            // and a maxstock of 10, the level is 7 and an entry is made; with no stock given and a
            // change of -1 it is 0, which can also start a period.
            stock = (full.isNil() ? 1 : full.toNumber()) + stockOpt.toNumber(0);
        } else {
            // Without a level the item stands at its maximum.
            stock = stockOpt.isNil() ? maxstock.toNumber(0) : stockOpt.toNumber();
        }
        if (stock < 0) stock = 0;
        // An entry only while the stock is below its maximum: at full stock nothing is kept.
        if (!maxstock.isNil() && maxstock.toNumber() > 0 && stock < maxstock.toNumber()) {
            made = arr({Value(id), src.isString() ? src : Value(false), Value(stock)});
            if (!o["extra"].isNil()) made.set(4, o["extra"]);
            list("inv").table()->append(made);
            dirty = true;
            if (stock == 0 && !duration.isNil()) startPeriod(id, maxstock, duration);
        }
    } else {
        Log::error("MODELSTORE: cannot update non-existant item with index of \"{}\" (src: \"{}\")", id, o["src"]);
    }
    dirty = true;
    // The flag only says that the item had no entry before. It is true even when made is nil, at
    // full stock or for an unknown id.
    return {made, true};
}

void modelStore::startPeriod(const std::string& id, const Value& maxstock, const Value& duration) {
    Value d = finite(duration);
    // A duration of 0 is accepted and ends the period on a timer without delay.
    if (d.isNil() || d.toNumber() < 0) {
        Log::error("MODELSTORE: restock duration of \"{}\" is not a number of seconds: {}", id, duration);
        return;
    }
    createRestockTimer(id, maxstock, d.toNumber(), false);
}

void modelStore::restockItem(const std::string& id, const Value& maxstock) {
    // Taken before the update so that endPeriod gets exactly the record this restock belongs to.
    // The update itself sets stock equal to maxstock, which removes the entry.
    Value ending = findRecord(id);
    updateItem(tbl({{"id", id}, {"maxstock", maxstock}, {"stock", maxstock}}));
    // The period ends with the restock, at once: a period that starts right after it (the item sold
    // out again) must not be taken for this one.
    if (ending.isTable()) endPeriod(id, ending);
}

void modelStore::endPeriod(const std::string& id, const Value& record) {
    // Compares the record itself, not just the id. If a newer period has taken its place, only the
    // old record leaves the list and the newer timer keeps running.
    if (findRecord(id) == record) {
        removeRestockTimer(id);
    } else if (removeIdentical(data["restockItems"], record)) {
        dirty = true;
    }
}

Value modelStore::findRecord(const std::string& id) const {
    Value recs = data["restockItems"];
    if (!recs.isTable()) return {};
    Value key(id);
    // Searches from the end, so the record added last wins if an id occurs twice. The index is
    // unsigned, and stopping at 1 keeps it from wrapping below 0.
    for (size_t i = recs.length(); i >= 1; --i) {
        Value r = recs[static_cast<int>(i)];
        if (r.isTable() && r["item_id"] == key) return r;
    }
    return {};
}

void modelStore::createRestockTimer(const std::string& id, const Value& maxstock, double duration,
                                    bool replaceExisting) {
    Value recs = list("restockItems");
    if (!recs.isTable()) return;
    Value rec = tbl({{"item_id", id}, {"date", now()}, {"duration", duration}, {"item_maxstock", maxstock}});
    Value existing = findRecord(id);
    if (existing.isTable()) {
        if (replaceExisting) {
            size_t n = recs.length();
            for (size_t i = 1; i <= n; ++i)
                if (recs[static_cast<int>(i)] == existing) recs.set(static_cast<int>(i), rec);
        } else {
            // The old date and duration stay in force. A 60-second record from time 1000, asked
            // for again at 1030, is armed for the remaining 30 seconds, not for 60.
            rec = existing;
        }
    } else {
        recs.table()->append(rec);
    }
    dirty = true;
    addRestockTimer(rec);
}

void modelStore::addRestockTimer(const Value& record) {
    if (!record["item_id"].isString()) return;
    const std::string id = record["item_id"].str();
    Value maxstock = record["item_maxstock"];
    // Each item has at most one timer. Without the cancel, the earlier one would still fire after
    // its handle was overwritten.
    if (auto it = timers.find(id); it != timers.end()) {
        platform::engine().timers.cancel(it->second);
        timers.erase(it);
    }
    // Seconds become milliseconds: date 1000 plus duration 60 at time 1045 leaves 15, so 15000. An
    // overdue or unusable period gets 0.
    double delay = (record["date"].toNumber(0) + record["duration"].toNumber(0) - now()) * 1000;
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    std::weak_ptr<modelStore> weak = std::static_pointer_cast<modelStore>(shared_from_this());
    timers[id] = platform::engine().timers.performWithDelay(delay, [weak, id, maxstock, record](const Value& e) {
        auto store = weak.lock();
        if (!store) return;
        // Forgets the handle only if it is still this timer's, and does so before the event, whose
        // listeners may start a new period and store a new timer under the same id.
        if (auto it = store->timers.find(id); it != store->timers.end() && Value(it->second) == e["source"])
            store->timers.erase(it);
        platform::runtime().dispatchEvent(
            tbl({{"name", kRestockEvent}, {"item_id", id}, {"item_maxstock", maxstock}}));
        // The store's own listener has normally ended this period already, and then nothing
        // happens here. Passing the record keeps a period begun during the event untouched.
        store->endPeriod(id, record);
    });
}

bool modelStore::recordDone(const Value& record) const {
    double date = record["date"].isNumber() ? record["date"].toNumber() : NAN;
    double duration = record["duration"].isNumber() ? record["duration"].toNumber() : NAN;
    double t = now();
    // A missing date or duration is NaN, which fails each comparison, so the record counts as
    // over. With date 100 and duration 60 it runs from 100 up to but not including 160; at 99 it
    // is over too.
    return !(date <= t && t < date + duration);
}

bool modelStore::isRestockTimerFinished(const std::string& id) const {
    Value rec = findRecord(id);
    return !rec.isTable() || recordDone(rec);
}

double modelStore::getRestockTime(const std::string& id) const {
    Value rec = findRecord(id);
    if (!rec.isTable()) return 0;
    // Can be positive for a record that already counts as over: one dated 200 for 60 seconds gives
    // 110 at time 150. Use isRestockTimerFinished to decide whether the wait has ended.
    double left = rec["date"].toNumber(0) + rec["duration"].toNumber(0) - now();
    return std::isfinite(left) ? left : 0;
}

// Ends the wait without restocking: the stock entry keeps its level. Record and timer are handled
// separately, since a record has no timer after cancelRestockTimers.
void modelStore::removeRestockTimer(const std::string& id) {
    if (Value rec = findRecord(id); rec.isTable()) {
        removeIdentical(data["restockItems"], rec);
        dirty = true;
    }
    if (auto it = timers.find(id); it != timers.end()) {
        platform::engine().timers.cancel(it->second);
        timers.erase(it);
    }
}

void modelStore::processRestockTimers() {
    cancelRestockTimers();
    Value recs = list("restockItems");
    if (!recs.isTable()) return;
    // Last first, over a snapshot: the event's listeners may change the list.
    std::vector<Value> order;
    for (size_t i = recs.length(); i >= 1; --i) order.push_back(recs[static_cast<int>(i)]);
    for (const Value& rec : order) {
        Value idv = rec["item_id"];
        if (!rec.isTable() || !idv.isString() || !hasItem(idv.str())) {
            if (removeIdentical(recs, rec)) dirty = true;  // already at full stock
            continue;
        }
        if (!recordDone(rec)) {
            addRestockTimer(rec);
            continue;
        }
        // The listener's restockItem normally drops both the entry and the record. An older
        // duplicate record for the item then finds no entry and is dropped on its own turn.
        platform::runtime().dispatchEvent(
            tbl({{"name", kRestockEvent}, {"item_id", idv}, {"item_maxstock", rec["item_maxstock"]}}));
        if (removeIdentical(recs, rec)) dirty = true;
    }
}

void modelStore::cancelRestockTimers() {
    // The handles are moved out first, so the member map is already empty while they are
    // cancelled. The clear() is needed because a moved-from map has no guaranteed content. Records
    // are left alone for a later rebuild.
    auto all = std::move(timers);
    timers.clear();
    for (auto& [id, h] : all) platform::engine().timers.cancel(h);
}

}  // namespace data::models
