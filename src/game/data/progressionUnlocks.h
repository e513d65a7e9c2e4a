#pragma once
// The progression unlocks (`progressionUnlocks`): unlock name -> {count = eggs to hatch, rewards =
// {{item = product id}...}}, module "data.progressionUnlocks" (assets/data/progressionUnlocks.json).
// Unlocks are data here; the achievement tracker keeps their progress.

#include "platform/value/value.h"

namespace data::progressionUnlocks {

constexpr const char* kModule = "data.progressionUnlocks";

// The unlock map; an empty table when the data is missing (logged).
const platform::Value& unlocks();
void reset();

}  // namespace data::progressionUnlocks
