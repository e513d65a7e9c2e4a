#pragma once
// The clothing slots of the egg (`clothslotspots`): slots 1 to 9, each with where its items sit on
// the body ({fx, fy} from the body's top centre), its display layer `p` ("cloth", else the body
// layer), the order class `o` of the saved outfit, and the flags preview, nolim (any number worn
// at once) and free (placed where dropped). Slot 8 holds the eyes, 9 the mouth; DEFAULT (7) takes
// items that name no slot or an unknown one. A data module "data.clothslotspots"
// (assets/data/clothslotspots.json: {version, DEFAULT, slots = {"1" = {...}, ...}}).

#include "platform/value/value.h"

namespace comps::clothslotspots {

constexpr const char* kModule = "data.clothslotspots";
constexpr int DEFAULT = 7;

// The record of a slot argument: nothing -> DEFAULT; a list -> its first entry's record; a number
// -> its record. Anything without a record -> DEFAULT's. Always a record (an empty one when even
// the table cannot be loaded).
platform::Value getMSlot(const platform::Value& slots = {});
// The slot number getMSlot resolves to.
int slotNumber(const platform::Value& slots = {});
// Forgets the loaded table (the next call loads it again).
void reset();

}  // namespace comps::clothslotspots
