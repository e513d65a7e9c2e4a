/*
 * Loads item tables from their data modules, lays a downloaded override over them and answers
 * lookups by id or by type bits. load fetches the module, has prepare work on it once, and then
 * wraps it in a new dbTable whose fields point into that module. checkOverride filters the
 * download before the merge, so a bad field falls back to the shipped value instead of reaching
 * the game. The memory of prepared modules is shared by the whole process, and resetPrepared
 * empties it.
 */
#include "game/data/db/dbTable.h"

#include <cmath>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/ItemBase.h"
#include "game/data/db/DBTypes.h"
#include "game/util/require.h"
#include "game/util/time/timestamp.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

namespace data::db {

using platform::Table;
using platform::Value;

namespace {

// Modules prepared in this run, by path; a module loaded afresh is a new table and is prepared again.
std::map<std::string, std::weak_ptr<Table>>& prepared() {
    // The pointers are weak, so this map does not keep a module alive. Once a module is gone its
    // entry locks to null, which differs from the freshly loaded table and leads load to prepare
    // that one.
    static std::map<std::string, std::weak_ptr<Table>> p;
    return p;
}

// Record fields that are amounts: finite and not negative, or the record cannot be right.
constexpr const char* kAmounts[] = {"cost",    "charms",     "salePrice", "charmrestock", "stock",
                                    "restock", "uses",       "durability", "coins",       "ticketCount",
                                    "growth",  "previewScale", "scale",   "picscale",     "weight"};

bool amount(const Value& v) {
    if (!v.isNumber()) return false;
    double d = v.toNumber();
    return std::isfinite(d) && d >= 0;
}

// Builds on amount, so a negative number is not whole here either: 4 passes, while -4, 2.5 and a
// text do not.
bool whole(const Value& v) { return amount(v) && std::floor(v.toNumber()) == v.toNumber(); }

// One downloaded record, cleaned; nil when it must be left out.
Value checkRecord(const std::string& table, const std::string& id, const Value& rec, const Value& shipped) {
    if (!rec.isTable()) {
        Log::warn("DBMANAGER: override of \"{}\": record \"{}\" is no map; left out", table, id);
        return {};
    }
    // The checks work on a copy of the record, so dropping a field does not take it out of the
    // downloaded one.
    Value out(Table::make());
    rec.table()->forEach([&](const Value& k, const Value& v) {
        out.set(k, v);
        return true;
    });
    const bool isNew = !shipped.isTable();
    // Dropping sets the field to nil in the copy. The merge then finds nothing to lay over the
    // shipped value, and a new record simply lacks the field.
    auto drop = [&](const char* field, const char* why) {
        Log::warn("DBMANAGER: override of \"{}\": {} of \"{}\" {}; {}", table, field, id, why,
                  isNew ? "field left out" : "the shipped value stays");
        out.set(field, Value());
    };
    // A record is filed under its key, so an `id` that says something else is dropped and the key
    // stands.
    if (!out["id"].isNil() && out["id"] != Value(id)) drop("id", "differs from its key");
    if (!out["type"].isNil() && !DBTypes::validType(out["type"])) drop("type", "is no whole number of type bits");
    for (const char* f : kAmounts)
        if (!out[f].isNil() && !amount(out[f])) drop(f, "is no amount of 0 or more");
    if (!out["index"].isNil() && !whole(out["index"])) drop("index", "is no whole number");
    if (!out["sale"].isNil()) {
        if (!out["sale"].isTable()) {
            drop("sale", "is no map");
        } else {
            for (const char* f : {"price", "salePrice"}) {
                Value s = out["sale"];
                if (!s[f].isNil() && !amount(s[f])) {
                    Log::warn("DBMANAGER: override of \"{}\": sale.{} of \"{}\" is no amount of 0 or more; dropped",
                              table, f, id);
                    s.set(f, Value());
                }
            }
        }
    }
    // This runs after the field checks, so a bad `type` has already become nil and a new record
    // with one is left out here. A record that is already shipped may come without a type, because
    // the shipped type stays. A new one without type bits could not be found by walkType, whose
    // test would see 0.
    if (isNew) {
        if (!DBTypes::validType(out["type"])) {
            Log::warn("DBMANAGER: override of \"{}\": new record \"{}\" has no usable type; left out", table, id);
            return {};
        }
        out.set("id", id);
    }
    return out;
}

// A downloaded cost table (the store's named prices): a currency ("priceTypeBasket"n) is "coins" or
// "charms", every other setting an amount of 0 or more; anything else keeps the shipped value. Nil
// when it is no map.
Value checkCostTable(const Value& cost, const std::string& table) {
    if (!cost.isTable()) {
        Log::warn("DBMANAGER: override of \"{}\": cost is no map; left out", table);
        return {};
    }
    Value out(Table::make());
    cost.table()->forEach([&](const Value& k, const Value& v) {
        const std::string name = k.toString();
        // rfind with start 0 is a prefix test. "priceTypeBasket2" = "charms" passes and
        // "priceTypeBasket2" = 50 does not, while under a name without the prefix 50 passes and
        // "charms" does not.
        const bool currency = name.rfind("priceTypeBasket", 0) == 0;
        const bool ok = currency ? (v == Value("coins") || v == Value("charms")) : amount(v);
        if (!k.isString() || !ok) {
            Log::warn("DBMANAGER: override of \"{}\": cost {} is no {}; the shipped value stays", table, name,
                      currency ? "currency" : "amount of 0 or more");
            return;
        }
        out.set(k, v);
    });
    return out;
}

// The module's preparation: lookup, override, time stamps (see the header).
void prepare(const std::string& shortName, const Value& module) {
    Value data = module["data"];
    // Builds a new map on each call instead of adding to the old one, so an index that a record no
    // longer has does not linger. Records whose `index` is missing, negative or fractional get no
    // entry.
    auto buildLookup = [&] {
        if (shortName != "clothes") return;
        Value lookup(Table::make());
        data.table()->forEach([&](const Value& id, const Value& def) {
            Value index = def.isTable() ? def["index"] : Value();
            if (!whole(index)) return;
            Value taken = lookup.get(index);
            if (!taken.isNil())
                Log::debug("ERROR: Item {} has index value {}, that conflicts with item {}", id, index, taken);
            lookup.set(index, id);
        });
        module.set("lookup", lookup);
    };
    // This first build gives the clothes table its lookup even when no override exists or the
    // override is too old to be merged.
    buildLookup();

    const std::string overlay = dbTable::overlayName(shortName);
    if (auto over = util::findOverrideData(overlay)) {
        // A missing version counts as 0 on both sides, and a tie keeps the shipped table: 5 over 4
        // is merged, 4 over 4 is not, and neither is an override without a version.
        double have = module["version"].toNumber(0), got = (*over)["version"].toNumber(0);
        if (got > have) {
            Value clean = dbTable::checkOverride(*over, data, shortName);
            util::_applyData(module, clean);
            Log::info("DBMANAGER: \"{}\" laid over item table \"{}\" (version {})", overlay, shortName, got);
            buildLookup();  // downloaded clothes bring their index
        }
    }

    // The stamps come after the merge, so that dates added or changed by the override are
    // converted as well.
    data.table()->forEach([&](const Value&, const Value& def) {
        if (!def.isTable()) return;
        if (!def["startDate"].isNil()) def.set("startDateOS", util::makeTimeStamp(def["startDate"]));
        if (!def["endDate"].isNil()) def.set("endDateOS", util::makeTimeStamp(def["endDate"]));
    });
}

}  // namespace

std::string dbTable::modulePath(const std::string& shortName) { return "data.db.db_" + shortName; }
std::string dbTable::overlayName(const std::string& shortName) { return "data.db_" + shortName; }

void dbTable::resetPrepared() { prepared().clear(); }

// Returns a new map holding what passed, or nil when the override itself is no map. The loop deals
// with the table's settings, and the records follow after it because each one is checked against
// its shipped counterpart.
Value dbTable::checkOverride(const Value& over, const Value& shipped, const std::string& table) {
    if (!over.isTable()) return {};
    Value out(Table::make());
    over.table()->forEach([&](const Value& k, const Value& v) {
        if (k == Value("data")) return;
        if (k == Value("meta")) {
            if (!v.isTable()) {
                Log::warn("DBMANAGER: override of \"{}\": meta is no map; left out", table);
                return;
            }
            Value meta(Table::make());
            // `meta` is copied before its types may be dropped, so the downloaded map keeps its
            // own content.
            v.table()->forEach([&](const Value& mk, const Value& mv) { meta.set(mk, mv); });
            if (!meta["types"].isNil() && !DBTypes::validType(meta["types"])) {
                Log::warn("DBMANAGER: override of \"{}\": meta.types is no whole number of type bits; dropped", table);
                meta.set("types", Value());
            }
            out.set(k, meta);
            return;
        }
        if (k == Value("lookup")) return;  // rebuilt from the records
        if (k == Value("cost")) {
            Value c = checkCostTable(v, table);
            if (!c.isNil()) out.set(k, c);
            return;
        }
        out.set(k, v);
    });
    Value data = over["data"];
    if (data.isNil()) return out;
    if (!data.isTable()) {
        Log::warn("DBMANAGER: override of \"{}\": data is no map; left out", table);
        return out;
    }
    Value records(Table::make());
    data.table()->forEach([&](const Value& k, const Value& rec) {
        // Item ids are texts and walkType passes over other keys, so a record under a number or an
        // empty key is left out here.
        if (!k.isString() || k.str().empty()) {
            Log::warn("DBMANAGER: override of \"{}\": a record without a text id is left out", table);
            return;
        }
        // The shipped record decides which rules apply: nil marks the record as new, and it must
        // then bring a usable type.
        Value clean = checkRecord(table, k.str(), rec, shipped.get(k));
        if (!clean.isNil()) records.set(k, clean);
    });
    out.set("data", records);
    return out;
}

std::shared_ptr<dbTable> dbTable::load(const std::string& shortName) {
    std::string err;
    const std::string path = modulePath(shortName);
    // Asking first gives a missing module its own log line, apart from that of a module that is
    // found but cannot be used.
    if (!isModuleAvailable(shortName)) {
        Log::error("Database module {} not found!", path);
        return nullptr;
    }
    Value module = platform::modules().require(path, &err);
    if (!module.isTable() || !module["data"].isTable()) {
        Log::error("DBMANAGER: item table \"{}\" cannot be loaded: {}", shortName,
                   err.empty() ? std::string("no data map") : err);
        return nullptr;
    }
    auto& seen = prepared()[path];
    // The comparison is by table identity, not by name. The same module asked for again skips the
    // preparation, while a reloaded one goes through it.
    if (seen.lock() != module.table()) {
        seen = module.table();
        prepare(shortName, module);
    }
    // Each call returns a new dbTable, but all of them for one path share the module while it
    // stays loaded, so a change to a record through one is seen by the others.
    return create(platform::tbl({{"name", shortName}, {"module", module}}));
}

bool dbTable::isModuleAvailable(const std::string& shortName) {
    const std::string path = modulePath(shortName);
    // A module already in memory counts as available without a look at the disk; otherwise its
    // data file must exist among the resources.
    if (!platform::modules().loaded(path).isNil()) return true;
    std::string file = platform::pathFor(platform::Modules::dataFileName(path), platform::Folder::Resources);
    return !file.empty() && platform::fileExists(file);
}

int dbTable::checkClothingTables() {
    Log::info("Checking stat tables and lookups");
    // The table checked is "clothing", for which prepare builds no lookup, so the map compared
    // here is the one the module brings itself. The result is also 0 when the table cannot be
    // loaded or has no lookup.
    auto clothing = load("clothing");
    int errors = 0;
    if (clothing && clothing->lookup.isTable()) {
        clothing->lookup.table()->forEach([&](const Value& pos, const Value& id) {
            Value def = clothing->data.get(id);
            if (!def.isTable() || def["index"] != pos) {
                Log::debug("Clothing DB index for {} doesn't match index {} in lookup table", id, pos);
                ++errors;
            }
        });
    }
    Log::info("Errors found in clothes database: {}", errors);
    return errors;
}

void dbTable::init(const Value& options) {
    qvClassBase::init(options);
    // There are three ways in. `file` goes through load, which comes back here with `module` set;
    // `module` takes the maps out of a loaded module; otherwise the maps are passed one by one.
    if (options["file"].isString()) {
        std::string file = options["file"].str();
        // "db_food" and "food" both lead to the short name "food".
        std::string shortName = file.rfind("db_", 0) == 0 ? file.substr(3) : file;
        if (auto t = load(shortName)) {
            name = t->name;
            module = t->module;
            data = t->data;
            meta = t->meta;
            lookup = t->lookup;
        } else {
            // After a failed load the object still knows its name but has no data, so size gives 0
            // and getByType gives false.
            name = shortName;
        }
        return;
    }
    name = options["name"].toString();
    module = options["module"];
    if (module.isTable()) {
        data = module["data"];
        meta = module["meta"];
        lookup = module["lookup"];
        return;
    }
    data = options["data"].isTable() ? options["data"] : Value(Table::make());
    meta = options["meta"];
    lookup = options["lookup"];
}

Value dbTable::get(const std::string& id) const {
    Value def = data.get(Value(id));
    return def.isTable() ? def : Value();
}

std::shared_ptr<comps::ItemBase> dbTable::getById(const std::string& id) const {
    Value def = get(id);
    if (def.isNil()) return nullptr;
    return comps::ItemBase::create(platform::tbl({{"id", id}, {"def", def}, {"src", name}}));
}

namespace {

// Shared walk behind both getByType overloads, which differ in what `take` appends. The table's
// own `meta.types` is tested before any record is visited, so a table that cannot match costs one
// comparison.
template <class F>
bool walkType(const dbTable& t, uint32_t mask, F&& take) {
    if (!t.data.isTable()) return false;
    if (!DBTypes::validType(t.meta["types"])) {
        Log::error("Invalid database type");
        return false;
    }
    // With the mask 513 (food and hat) and `meta.types` 1 the tables share bit 1 and the walk goes
    // on. A record of type 1 is then taken and one of type 2 is not. True therefore means that the
    // table was searched, not that something was found.
    if ((DBTypes::of(t.meta["types"]) & mask) == 0) return false;
    t.data.table()->forEach([&](const Value& k, const Value& def) {
        if (!k.isString() || !def.isTable()) return;
        if (DBTypes::of(def["type"]) & mask) take(k, def);
    });
    return true;
}

}  // namespace

bool dbTable::getByType(uint32_t mask, std::vector<Value>& out) const {
    return walkType(*this, mask, [&](const Value&, const Value& def) { out.push_back(def); });
}

bool dbTable::getByType(uint32_t mask, std::vector<std::shared_ptr<comps::ItemBase>>& out) const {
    return walkType(*this, mask, [&](const Value& k, const Value& def) {
        out.push_back(comps::ItemBase::create(platform::tbl({{"id", k}, {"def", def}, {"src", name}})));
    });
}

size_t dbTable::size() const { return data.isTable() ? data.table()->size() : 0; }

void dbTable::unload() {
    data = Value();
    meta = Value();
    lookup = Value();
    module = Value();
}

void dbTable::teardown() {
    // The definitions stay with the module (other holders may read them); this table lets go.
    unload();
}

}  // namespace data::db
