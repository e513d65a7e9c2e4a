/*
 * Keeps the loaded item tables by name and answers lookups by id or type from them, as bare
 * definitions or as new item objects. The const queries look only at what is loaded; load and
 * loadDatabaseForId bring tables in. Searches over several tables follow the order of tableNames,
 * not the order of loading, so the same set of tables gives the same answer. One shared instance
 * is made on first use unless setInstance put one there before.
 */
#include "game/data/items/dbmanager.h"

#include <algorithm>
#include <unordered_map>

#include "framework/Lumarind/lmLog.h"
#include "game/data/db/DBTypes.h"

namespace comps {

using data::db::dbTable;
using platform::Value;

namespace {

std::shared_ptr<dbmanager>& slot() {
    static std::shared_ptr<dbmanager> db;
    return db;
}

// id -> entry of a list of entries whose first position is the id; the first entry of an id wins,
// or the last with `last`.
std::unordered_map<std::string, Value> byId(const Value& list, bool last = false) {
    std::unordered_map<std::string, Value> out;
    if (!list.isTable()) return out;
    list.table()->forEach([&](const Value&, const Value& e) {
        if (!e.isTable() || !e[1].isString()) return;
        if (last) out[e[1].str()] = e;
        else out.emplace(e[1].str(), e);
    });
    return out;
}

// Names without a module: known to the database, never loaded.
bool hasModule(const std::string& name) { return name != "crafting" && name != "furnishings"; }

}  // namespace

// The order is a priority: when two loaded tables hold the same id, a lookup without a table name
// returns the one listed first here.
const std::vector<std::string>& dbmanager::tableNames() {
    static const std::vector<std::string> names = {"food",     "books",    "sleep",       "toys",   "hygene",
                                                   "medicine", "clothes",  "tutorial",    "crafting",
                                                   "furnishings", "merchandise", "spells", "store"};
    return names;
}

bool dbmanager::knownTable(const std::string& name) {
    const auto& n = tableNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// Only maps the prefix to a table name; nothing is loaded. "ht12" gives "clothes", while an
// unknown prefix, an empty id or one of a single character gives "medicine".
std::string dbmanager::loadItemDatabaseForItem(const std::string& id) {
    const std::string p = id.substr(0, 2);
    if (p == "fd") return "food";
    if (p == "cl") return "hygene";
    if (p == "ac" || p == "ey" || p == "hr" || p == "ht" || p == "on" || p == "st") return "clothes";
    if (p == "bk") return "books";
    return "medicine";
}

std::shared_ptr<dbmanager> dbmanager::instance() {
    if (!slot()) slot() = create();
    return slot();
}

// After a null pointer the next instance() makes a new manager.
void dbmanager::setInstance(std::shared_ptr<dbmanager> db) { slot() = std::move(db); }

bool dbmanager::isLoaded(const std::string& name) const { return tables.count(name) != 0; }

// Takes one name or a table of names. Any other value gives an empty list, which with replace
// still unloads everything.
void dbmanager::load(const Value& names, bool replace) {
    std::vector<std::string> list;
    if (names.isString()) list.push_back(names.str());
    else if (names.isTable())
        names.table()->forEach([&](const Value&, const Value& v) {
            if (v.isString()) list.push_back(v.str());
        });
    load(list, replace);
}

void dbmanager::load(const std::vector<std::string>& names, bool replace) {
    // Unloading first means that tables named in the list are loaded afresh too, instead of being
    // skipped as loaded.
    if (replace) unloadAll();
    for (const auto& n : names) {
        if (!knownTable(n) || isLoaded(n)) continue;
        if (!hasModule(n)) {
            Log::error("Database module {} not found!", data::db::dbTable::modulePath(n));
            continue;
        }
        // A failed load stores nothing, so isLoaded stays false and a later call tries again.
        if (auto t = dbTable::load(n)) tables[n] = std::move(t);
    }
}

void dbmanager::unload(const std::string& name) {
    if (name.empty()) {
        unloadAll();
        return;
    }
    auto it = tables.find(name);
    if (it == tables.end()) return;
    // Taken out of the map before destroy, so a lookup made while destroy runs no longer finds the
    // table.
    auto t = std::move(it->second);
    tables.erase(it);
    t->destroy();
}

void dbmanager::unloadAll() {
    auto all = std::move(tables);
    // A map that was moved from is in an unspecified state; clear makes it empty before the first
    // destroy.
    tables.clear();
    for (auto& [n, t] : all) t->destroy();
}

size_t dbmanager::numItemsInDatabase(const std::string& name) const {
    auto it = tables.find(name);
    return it == tables.end() ? 0 : it->second->size();
}

namespace {

// A look in a named table that is not loaded; `wrap` as the caller asked (item object or record).
void notLoaded(const std::string& id, const std::string& table, bool wrap) {
    const char* stars = "************";
    Log::info("{}", stars);
    Log::info("{}", stars);
    Log::info("dbmanager:getById({},{},{}): not enough data loaded to finish query!", id, table, wrap);
    Log::info("{}", stars);
    Log::info("{}", stars);
}

}  // namespace

// With a table name only that table answers: an id it lacks gives nil even if another loaded table
// has it. Without one, tables that are not loaded are passed over silently.
Value dbmanager::getRecord(const std::string& id, const std::string& table) const {
    if (!table.empty()) {
        auto it = tables.find(table);
        if (it == tables.end()) {
            notLoaded(id, table, false);
            return {};
        }
        return it->second->get(id);
    }
    for (const auto& n : tableNames()) {
        auto it = tables.find(n);
        if (it == tables.end()) continue;
        Value def = it->second->get(id);
        if (!def.isNil()) return def;
    }
    return {};
}

ItemPtr dbmanager::getById(const std::string& id, const std::string& table) const {
    if (!table.empty()) {
        auto it = tables.find(table);
        if (it == tables.end()) {
            notLoaded(id, table, true);
            return nullptr;
        }
        Value def = it->second->get(id);
        // The object carries the definition and the table's name as src; no inventory or stock
        // entry is joined here.
        return def.isNil() ? nullptr : ItemBase::create(platform::tbl({{"id", id}, {"def", def}, {"src", table}}));
    }
    for (const auto& n : tableNames()) {
        auto it = tables.find(n);
        if (it == tables.end()) continue;
        if (auto item = it->second->getById(id)) return item;
    }
    return nullptr;
}

// Entries without a text id and ids not found are skipped, so the result can be shorter than the
// list and positions need not match. Only the id of an entry is used; the entry itself is not
// joined.
std::vector<ItemPtr> dbmanager::getItems(const Value& entries, const std::string& table) const {
    std::vector<ItemPtr> out;
    if (!entries.isTable()) return out;
    size_t n = entries.length();
    for (size_t i = 1; i <= n; ++i) {
        Value e = entries[static_cast<int>(i)];
        Value id = e.isTable() ? e[1] : Value();
        if (!id.isString()) continue;
        if (auto item = getById(id.str(), table)) out.push_back(std::move(item));
    }
    return out;
}

// Each table appends its matches, so the result is grouped by table in the order of tableNames.
std::vector<Value> dbmanager::getRecordsByType(uint32_t mask) const {
    std::vector<Value> out;
    for (const auto& n : tableNames())
        if (auto it = tables.find(n); it != tables.end()) it->second->getByType(mask, out);
    return out;
}

std::vector<ItemPtr> dbmanager::getByType(uint32_t mask) const {
    std::vector<ItemPtr> out;
    for (const auto& n : tableNames())
        if (auto it = tables.find(n); it != tables.end()) it->second->getByType(mask, out);
    return out;
}

std::vector<std::string> dbmanager::getTypeNames(uint32_t mask) {
    std::vector<std::string> out;
    for (const auto& [bit, name] : data::db::DBTypes::VALUENAMES())
        if (mask & bit) out.push_back(name);
    return out;
}

// Every name is followed by a comma and a space, the last one too; a mask without named bits gives
// "".
std::string dbmanager::getTypeNamesText(uint32_t mask) {
    std::string out;
    for (const auto& n : getTypeNames(mask)) out += n + ", ";
    return out;
}

// Looks through the loaded tables first and then loads candidates one at a time until one has the
// id. loaded is set only when this call brought the table in, which tells the caller that there is
// one more to unload. An unknown table name returns the empty result without a log line.
dbmanager::Lookup dbmanager::loadDatabaseForId(const std::string& id, const std::string& table) {
    Lookup out;
    if (!table.empty() && !knownTable(table)) return out;
    // Fills out only on a hit, so a failed try leaves nothing behind in the result.
    auto found = [&](const std::string& n) {
        auto it = tables.find(n);
        if (it == tables.end()) return false;
        Value def = it->second->get(id);
        if (def.isNil()) return false;
        out.table = n;
        out.def = def;
        return true;
    };
    // 1. What is loaded already.
    if (!table.empty()) {
        if (found(table)) return out;
    } else {
        for (const auto& n : tableNames())
            if (found(n)) return out;
    }
    // 2-5. The candidates in turn; with a named table only it can answer, so only it is tried.
    std::vector<std::string> order;
    if (!table.empty()) {
        order.push_back(table);
    } else {
        // The prefix rule, where store products ("PZ") have their own table.
        order = {id.rfind("PZ", 0) == 0 ? std::string("store") : loadItemDatabaseForItem(id), "medicine", "tutorial"};
        // Items whose id does not name their table (spells, sleep drinks, store products) are
        // still found: the remaining tables follow.
        for (const auto& n : tableNames()) order.push_back(n);
    }
    std::vector<std::string> tried;
    for (const auto& n : order) {
        if (std::find(tried.begin(), tried.end(), n) != tried.end() || !hasModule(n)) continue;
        tried.push_back(n);
        if (isLoaded(n)) continue;  // looked at in step 1
        load(std::vector<std::string>{n});
        if (found(n)) {
            out.loaded = n;
            return out;
        }
        // A candidate without the id is dropped before the next is loaded, so at most one table
        // more stays behind. If the load failed there is nothing in the map and this does nothing.
        unload(n);
    }
    Log::error("Unable to load item {}", id);
    return out;
}

// Collects the loaded items of the named types, then joins each with its inventory and stock entry
// by id. Items without an entry keep data or storeData nil. For an id listed twice the first
// inventory entry but the last stock entry counts.
std::vector<ItemPtr> dbmanager::getByNames(const Value& typeNames, const Value& inv, const Value& stock) const {
    std::vector<ItemPtr> out;
    uint32_t mask = data::db::DBTypes::mask(typeNames);
    if (mask == 0) return out;
    auto invById = byId(inv);
    auto stockById = byId(stock, true);
    for (const auto& n : tableNames()) {
        auto it = tables.find(n);
        if (it == tables.end()) continue;
        it->second->getByType(mask, out);
    }
    for (const auto& item : out) {
        // setData may roll surplus uses into the count, so this query can change the inventory
        // entries handed in.
        if (auto e = invById.find(item->id); e != invById.end()) item->setData(e->second);
        if (auto e = stockById.find(item->id); e != stockById.end()) item->setStoreData(e->second);
    }
    return out;
}

}  // namespace comps
