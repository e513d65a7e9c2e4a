#pragma once
// The scored minigames in display order, as the shelf's minigame tab lists them (first form: the
// list is data, assets/data/minigamedata.json; the minigames themselves come with their scenes).
// Each entry: {name (text key of the display name), room (the care scene's room key, the same key
// as the room table's and the egg request's: "eggbalance", ...), enabled (the tuning value named by
// `setting`, read when the list loads; the entry's own flag when the table has no such value),
// icon (button picture)}.

#include "platform/value/value.h"

namespace data::minigamedata {

constexpr const char* kDataTable = "data.minigamedata";

// The list (loaded once).
platform::Value list();
// The number of enabled entries.
int enabledCount();
// Replaces the list (tests); nil loads the shipped one again.
void setList(const platform::Value& entries);

}  // namespace data::minigamedata
