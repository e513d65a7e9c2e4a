#pragma once
// One item table: the definitions of one family of items ("food", "store" ...), keyed by item id.
//
// Tables are data modules "data.db.db_<name>" (assets/data/db/db_<name>.json) of the form
// {name, version, meta = {types}, data = {id = definition, ...}} (the clothes table also has
// `lookup`, index -> id; the store table its cost table `cost`). The first time a module is loaded
// it is prepared once, in place, so every holder sees the same records:
//   1. the clothes `lookup` is built from the records' `index` (a later record wins a clash);
//   2. the downloaded override "data.db_<name>" (data/db_<name>.pzd or .json, documents first) is
//      checked and merged in when its `version` is higher than the table's: records are added or
//      single fields replaced, nothing is removed;
//   3. records with `startDate` / `endDate` get `startDateOS` / `endDateOS` (seconds).
// Downloaded records are data from outside: a record that is no map is left out, a field whose value
// cannot be right (a `type` that is no whole number, a negative or non-finite price, stock, uses,
// durability) keeps the shipped value, a new record without a usable type is left out; in the
// store's cost table a price that is no amount and a currency other than "coins" or "charms" keep
// the shipped value; each with a log line.

#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace comps {
class ItemBase;
}

namespace data::db {

class dbTable : public qvl1000::qvClassBase {
public:
    static std::shared_ptr<dbTable> create(const platform::Value& options = {}) {
        return make<dbTable>(options);
    }
    const char* typeName() const override { return "dbTable"; }

    // The module path of a table's short name: "food" -> "data.db.db_food".
    static std::string modulePath(const std::string& shortName);
    // The name its downloaded override goes by: "food" -> "data.db_food".
    static std::string overlayName(const std::string& shortName);
    // Loads (and on first load prepares) the table of a short name; nullptr (logged) when the module
    // is missing or is not a table with a `data` map.
    static std::shared_ptr<dbTable> load(const std::string& shortName);
    // Whether the module of a short name is loaded or can be found.
    static bool isModuleAvailable(const std::string& shortName);

    // The override's `data` records cleaned against the shipped ones (see above); the result is what
    // may be merged. `table` names the table in log lines.
    static platform::Value checkOverride(const platform::Value& override, const platform::Value& shipped,
                                         const std::string& table);
    // Compares the clothing check table's `lookup` (position -> id) with the records' `index`; logs
    // each mismatch and returns their number.
    static int checkClothingTables();

    std::string name;       // the short name
    platform::Value data;   // item id -> definition (the module's own map)
    platform::Value meta;   // {types}; nil when the module has none
    platform::Value lookup; // clothes: index -> id
    platform::Value module; // the whole module (the store's `cost` lives there)

    // The definition of an id; nil when the table does not define it.
    platform::Value get(const std::string& id) const;
    // A new item object of an id with no records bound; nullptr when the table does not define it.
    std::shared_ptr<comps::ItemBase> getById(const std::string& id) const;
    // Appends every definition whose type shares a bit with the mask. False, and nothing appended,
    // when the table has no data or the mask shares no bit with `meta.types`; a table without
    // `meta.types` logs "Invalid database type".
    bool getByType(uint32_t mask, std::vector<platform::Value>& out) const;
    bool getByType(uint32_t mask, std::vector<std::shared_ptr<comps::ItemBase>>& out) const;
    size_t size() const;

    // Forgets data, meta and lookup.
    void unload();

    // options: name, data, meta, lookup; or file (a module name such as "db_food"), which loads it.
    void init(const platform::Value& options) override;

    // Tests: forget which modules were prepared (a module loaded again is prepared again).
    static void resetPrepared();

protected:
    void teardown() override;
};

}  // namespace data::db
