#include "game/data/db/dbTable.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::db {

using platform::Value;

std::string dbTable::modulePath(const std::string& shortName) { return "data.db.db_" + shortName; }

std::shared_ptr<dbTable> dbTable::load(const std::string& shortName) {
    std::string err;
    Value module = platform::modules().require(modulePath(shortName), &err);
    if (!module.isTable() || !module["data"].isTable()) {
        Log::error("DBMANAGER: item table \"{}\" cannot be loaded: {}", shortName,
                   err.empty() ? std::string("no data map") : err);
        return nullptr;
    }
    return create(platform::tbl({{"name", shortName}, {"data", module["data"]}}));
}

void dbTable::init(const Value& options) {
    qvClassBase::init(options);
    name = options["name"].toString();
    data = options["data"].isTable() ? options["data"] : Value(platform::Table::make());
}

Value dbTable::get(const std::string& id) const {
    Value def = data.get(Value(id));
    return def.isTable() ? def : Value();
}

void dbTable::teardown() {
    // The definitions stay with the module (other holders may read them); this table lets go.
    data = Value();
}

}  // namespace data::db
