#pragma once
// One item table: the definitions of one family of items ("food", "store" ...), keyed by item id.
// Tables are data modules "data.db.db_<name>" (assets/data/db/db_<name>.json) of the form
// {name, version, data = {id = definition, ...}}, loaded through the module loader so downloaded
// overrides apply.

#include <memory>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::db {

class dbTable : public qvl1000::qvClassBase {
public:
    static std::shared_ptr<dbTable> create(const platform::Value& options = {}) {
        return make<dbTable>(options);
    }
    const char* typeName() const override { return "dbTable"; }

    // The module path of a table's short name: "food" -> "data.db.db_food".
    static std::string modulePath(const std::string& shortName);
    // Loads the table of a short name; nullptr (logged) when the module is missing or is not a
    // table with a `data` map.
    static std::shared_ptr<dbTable> load(const std::string& shortName);

    std::string name;       // the short name
    platform::Value data;   // item id -> definition

    // The definition of an id; nil when the table does not define it.
    platform::Value get(const std::string& id) const;

    // options: name, data.
    void init(const platform::Value& options) override;

protected:
    void teardown() override;
};

}  // namespace data::db
