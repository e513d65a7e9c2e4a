#pragma once
// The creature table (`critterData`): what the saved models read of it. A data module
// "data.critters.critterData" (assets/data/critters/critterData.json), so downloaded overrides apply.
//
// HOMELAND_MAIL_ITEMS: personality -> list of reward lists ({item, quantity, src}); a creature's
// letter from its homeland carries a copy of one of its personality's lists. Lists and rewards of
// the wrong shape are left out when the table loads (a log line each).
//
// Creature objects (handed to the user model's addCritter) are maps with `critter` true and the
// creature's record under `data`.

#include <string_view>

#include "platform/value/value.h"

namespace data::critters {

constexpr const char* kModule = "data.critters.critterData";

// The whole map (shared; only read). Empty when the table is missing.
const platform::Value& HOMELAND_MAIL_ITEMS();
// The reward lists of a personality; an empty list for one the table lacks.
platform::Value mailItems(std::string_view personality);

// A creature object: a map with `critter` true and a record under `data`.
bool isCritter(const platform::Value& object);
// The creature record of a creature object; nil for anything else.
platform::Value critterRecord(const platform::Value& object);
// A creature object around a record.
platform::Value makeCritter(const platform::Value& record);

// Forgets the loaded table.
void reset();

}  // namespace data::critters
