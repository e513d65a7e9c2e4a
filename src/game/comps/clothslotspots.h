#pragma once
// The cloth slot spots (`clothslotspots`): where on the egg each clothing slot sits, as offsets
// {fx, fy} from the point the egg actor places worn items at. A data module "data.clothslotspots"
// (assets/data/clothslotspots.json: {version, spots = {slot = {fx, fy}}}), so downloads may move a
// spot.

#include <string_view>

#include "platform/value/value.h"

namespace comps::clothslotspots {

constexpr const char* kModule = "data.clothslotspots";

// The spot of a slot, {fx, fy}; nil for a slot without one (or when the table cannot be loaded).
// Spots whose offsets are not numbers are left out when the table loads.
platform::Value getMSlot(std::string_view slot);
// Forgets the loaded table (the next call loads it again).
void reset();

}  // namespace comps::clothslotspots
