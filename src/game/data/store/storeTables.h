#pragma once
// The stores' fixed tables, shipped as data ("data.storeTables", assets/data/storeTables.json,
// with its downloaded override): REWARD_ICON_SHEET and REWARD_ICON_FRAMES of the reward icon,
// StoreConsts of the store front, WHALE_SALES of the secret shop and PACK_EGG_TITLES (egg product
// id to the text key of the egg type's name) of the pack contents.

#include <string>

#include "platform/value/value.h"

namespace data::storeTables {

constexpr const char* kModule = "data.storeTables";

// The named table; nil when the file lacks it.
platform::Value get(const std::string& name);
// Tests: read the file again on next use.
void reset();

}  // namespace data::storeTables
