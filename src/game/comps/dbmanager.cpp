/*
 * Keeps a map of loaded item tables and answers lookups and listings from it. load fills the map
 * and skips what is already there, while unload and unloadAll destroy what they remove. getById
 * and getByNames read loaded tables and load nothing themselves; loadDatabaseForId may load tables
 * on its way and leaves at most one of them behind.
 */
#include "game/comps/dbmanager.h"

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

// id -> entry of a list of entries whose first position is the id (the first entry of an id wins).
std::unordered_map<std::string, Value> byId(const Value& list) {
    std::unordered_map<std::string, Value> out;
    if (!list.isTable()) return out;
    list.table()->forEach([&](const Value&, const Value& e) {
        // Positions in a Value list count from 1, so e[1] is the id. emplace does not overwrite,
        // which is what lets the first entry of an id win.
        if (e.isTable() && e[1].isString()) out.emplace(e[1].str(), e);
    });
    return out;
}

}  // namespace

const std::vector<std::string>& dbmanager::tableNames() {
    // The order matters beyond listings: among tables in the same load state, loadDatabaseForId
    // takes the definition from the earlier one.
    static const std::vector<std::string> names = {"food",     "books",   "sleep",    "toys",
                                                   "hygene",   "medicine", "clothes", "tutorial",
                                                   "merchandise", "spells", "store"};
    return names;
}

bool dbmanager::knownTable(const std::string& name) {
    const auto& n = tableNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

std::shared_ptr<dbmanager> dbmanager::instance() {
    if (!slot()) slot() = create();
    return slot();
}

void dbmanager::setInstance(std::shared_ptr<dbmanager> db) { slot() = std::move(db); }

bool dbmanager::isLoaded(const std::string& name) const { return tables.count(name) != 0; }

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
    if (replace) unloadAll();
    for (const auto& n : names) {
        if (!knownTable(n) || isLoaded(n)) continue;
        // A table that fails to load gets no map entry, so isLoaded stays false and a later load
        // tries it again.
        if (auto t = dbTable::load(n)) tables[n] = std::move(t);
    }
}

void dbmanager::unload(const std::string& name) {
    auto it = tables.find(name);
    if (it == tables.end()) return;
    // The table leaves the map before destroy runs, so nothing reached from destroy can find a
    // half-destroyed table here.
    auto t = std::move(it->second);
    tables.erase(it);
    t->destroy();
}

void dbmanager::unloadAll() {
    // Same order as in unload: the map is emptied first, then the tables are destroyed. The clear
    // is needed because a moved-from map has no specified content.
    auto all = std::move(tables);
    tables.clear();
    for (auto& [n, t] : all) t->destroy();
}

ItemPtr dbmanager::getById(const std::string& id, const std::string& table) const {
    auto it = tables.find(table);
    if (it == tables.end()) {
        Log::info("DBMANAGER: table \"{}\" is not loaded (looking for \"{}\")", table, id);
        return nullptr;
    }
    Value def = it->second->get(id);
    if (def.isNil()) return nullptr;
    // Each call builds a new item from the definition, without the inventory and stock entries
    // that getByNames joins.
    return ItemBase::create(platform::tbl({{"id", id}, {"def", def}, {"src", table}}));
}

dbmanager::Lookup dbmanager::loadDatabaseForId(const std::string& id, const std::string& table) {
    Lookup out;
    // Loaded tables come first so that a hit there costs no load. With just "toys" loaded and the
    // id in "books", the order starts toys, food, books: toys misses and stays, food is loaded and
    // unloaded again, and books is loaded, kept and reported in `loaded`.
    std::vector<std::string> order;
    if (!table.empty()) {
        if (!knownTable(table)) return out;
        order.push_back(table);
    } else {
        for (const auto& n : tableNames())
            if (isLoaded(n)) order.push_back(n);
        for (const auto& n : tableNames())
            if (!isLoaded(n)) order.push_back(n);
    }
    for (const auto& n : order) {
        bool wasLoaded = isLoaded(n);
        if (!wasLoaded) load(std::vector<std::string>{n});
        auto it = tables.find(n);
        // Reached when the load failed; the search goes on with the next table.
        if (it == tables.end()) continue;
        Value def = it->second->get(id);
        if (!def.isNil()) {
            out.table = n;
            out.def = def;
            if (!wasLoaded) out.loaded = n;
            return out;
        }
        if (!wasLoaded) unload(n);
    }
    return out;
}

std::vector<ItemPtr> dbmanager::getByNames(const Value& typeNames, const Value& inv, const Value& stock) const {
    std::vector<ItemPtr> out;
    uint32_t mask = data::db::DBTypes::mask(typeNames);
    // No named type gives a bit, so no definition could match and the joins are spared.
    if (mask == 0) return out;
    auto invById = byId(inv);
    auto stockById = byId(stock);
    for (const auto& n : tableNames()) {
        auto it = tables.find(n);
        if (it == tables.end() || !it->second->data.isTable()) continue;
        it->second->data.table()->forEach([&](const Value& k, const Value& def) {
            if (!k.isString() || !def.isTable()) return;
            if ((data::db::DBTypes::of(def["type"]) & mask) == 0) return;
            auto item = ItemBase::create(platform::tbl({{"id", k}, {"def", def}, {"src", n}}));
            // Items without an inventory or stock entry are still listed, just without that data.
            if (auto e = invById.find(k.str()); e != invById.end()) item->setData(e->second);
            if (auto e = stockById.find(k.str()); e != stockById.end()) item->setStoreData(e->second);
            out.push_back(std::move(item));
        });
    }
    return out;
}

}  // namespace comps
