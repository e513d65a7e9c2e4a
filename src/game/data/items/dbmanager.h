#pragma once
// The item database (APP.items): item tables loaded on demand by short name, lookups of item
// definitions by id, and listings by type joined with the player's inventory and the store's stock.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/db/dbTable.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace comps {

class dbmanager : public qvl1000::qvClassBase {
public:
    static std::shared_ptr<dbmanager> create(const platform::Value& options = {}) {
        return make<dbmanager>(options);
    }
    const char* typeName() const override { return "dbmanager"; }

    // The short names of the item tables, in the order listings walk them. "crafting" and
    // "furnishings" are known names without a module: loading them logs and loads nothing.
    static const std::vector<std::string>& tableNames();
    static bool knownTable(const std::string& name);
    // The table an id's first two characters point to: "fd" food, "cl" hygene, "ac", "ey", "hr",
    // "ht", "on", "st" clothes, "bk" books, anything else (ids of store products too) medicine.
    static std::string loadItemDatabaseForItem(const std::string& id);

    // The process-wide database; made on first use. setInstance replaces it (nullptr: a fresh one
    // next time).
    static std::shared_ptr<dbmanager> instance();
    static void setInstance(std::shared_ptr<dbmanager> db);

    // Loaded tables by short name.
    std::map<std::string, std::shared_ptr<data::db::dbTable>> tables;

    bool isLoaded(const std::string& name) const;
    // Loads the named tables (a name or a list of names as a Value, or a vector); with replace every
    // table is unloaded first. Unknown names are ignored, loaded tables are kept as they are.
    void load(const platform::Value& names, bool replace = false);
    void load(const std::vector<std::string>& names, bool replace = false);
    // Destroys and forgets the named table (every table for ""); unloadAll for every table.
    void unload(const std::string& name);
    void unloadAll();
    // Records of a loaded table; 0 when it is not loaded.
    size_t numItemsInDatabase(const std::string& name) const;

    // The item of an id, as a new item object with no records bound: in the named table (logged at
    // info when it is not loaded), or in any loaded table for "". nullptr when not found.
    ItemPtr getById(const std::string& id, const std::string& table = "") const;
    // The same as the raw definition; nil when not found.
    platform::Value getRecord(const std::string& id, const std::string& table = "") const;
    // For each entry (a list whose first element is an item id), in order, the item of that id;
    // ids not found add nothing.
    std::vector<ItemPtr> getItems(const platform::Value& entries, const std::string& table = "") const;
    // Every definition (or item object) of every loaded table whose type shares a bit with mask.
    std::vector<platform::Value> getRecordsByType(uint32_t mask) const;
    std::vector<ItemPtr> getByType(uint32_t mask) const;
    // The lower-case names of the bits of mask in bit order; as text each name is followed by ", ".
    static std::vector<std::string> getTypeNames(uint32_t mask);
    static std::string getTypeNamesText(uint32_t mask);

    struct Lookup {
        std::string loaded;  // the table loaded for this lookup ("" when none had to be)
        std::string table;   // the table that defines the id ("" when none does)
        platform::Value def; // the definition, nil when no table defines the id
    };
    // Finds an id's definition, loading tables as needed: the loaded tables first, then the table of
    // its prefix, "medicine", the named table, "tutorial", then every other table (a named table
    // restricts every look to itself). A table loaded only to look and not holding the id is
    // unloaded again; a table loaded before the call is never unloaded. `loaded` names the table
    // this call loaded and left loaded (the one that held the id), "" when none; the caller unloads
    // it when it needed the item only for the moment. An id no table defines logs "Unable to load
    // item" and leaves nothing loaded.
    Lookup loadDatabaseForId(const std::string& id, const std::string& table = "");

    // Items of every loaded table whose type shares a bit with the named types, each joined with
    // its inventory entry (inv: list of {id, ...}) and stock entry (stock: list of {id, ...});
    // either list may be nil.
    std::vector<ItemPtr> getByNames(const platform::Value& typeNames, const platform::Value& inv = {},
                                    const platform::Value& stock = {}) const;

protected:
    void teardown() override { unloadAll(); }
};

}  // namespace comps
