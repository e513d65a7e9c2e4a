#pragma once
// The item database (APP.items): item tables loaded on demand by short name, lookups of item
// definitions by id, and listings by type joined with the player's inventory and the store's stock.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/comps/ItemBase.h"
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

    // The short names of the item tables, in the order listings walk them.
    static const std::vector<std::string>& tableNames();
    static bool knownTable(const std::string& name);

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
    // Destroys and forgets the named table; unloadAll for every table.
    void unload(const std::string& name);
    void unloadAll();

    // The item of an id in a loaded table; nullptr (logged at info) when the table is not loaded
    // or does not define the id.
    ItemPtr getById(const std::string& id, const std::string& table) const;

    struct Lookup {
        std::string loaded;  // the table loaded for this lookup ("" when none had to be)
        std::string table;   // the table that defines the id ("" when none does)
        platform::Value def; // the definition, nil when no table defines the id
    };
    // Finds an id's definition in the named table (loading it when needed), or in every table when
    // none is named (loaded ones first). Tables loaded only to look and not holding the id are
    // unloaded again; the one that held it is reported in `loaded` so the caller can unload it.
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
