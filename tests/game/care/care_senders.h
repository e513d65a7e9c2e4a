#pragma once
// Care events as the rooms raise them when the player serves the egg, for tests of a listener's own
// rules where walking the real room would make each case a journey: the same fields and kinds as
// the room's own payload.

#include <memory>
#include <string>

#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace testcare {

// The item object the shelf hands a room (never its id): the database's item, its table loaded
// (and left loaded, as the room leaves it) when it was not.
inline platform::Value shelfItem(const std::string& id) {
    auto db = comps::dbmanager::instance();
    const auto found = db->loadDatabaseForId(id);
    auto item = found.table.empty() ? nullptr : db->getById(id, found.table);
    return item ? platform::Value(std::static_pointer_cast<platform::Object>(item)) : platform::Value();
}

// A meal eaten, as the kitchen's drop on the mouth (and the playroom's feeding) announces it.
inline void fed(const std::shared_ptr<data::models::modelEgg>& egg, const std::string& food) {
    platform::runtime().dispatchEvent(
        platform::tbl({{"name", "evtEggFeedingSuccess"}, {"item", shelfItem(food)}, {"egg", platform::Value(egg)}}));
}

// A book read to its end, as the reading microgame announces it.
inline void readThrough(const std::shared_ptr<data::models::modelEgg>& egg, const std::string& book) {
    platform::runtime().dispatchEvent(
        platform::tbl({{"name", "evtEggReadingSuccess"}, {"item", shelfItem(book)}, {"egg", platform::Value(egg)}}));
}

}  // namespace testcare
