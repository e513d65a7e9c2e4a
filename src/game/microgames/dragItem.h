#pragma once
// What the drag microgames share: the dragged cell of a drag event as the actor's hit tests take
// it, and the particle description of an item with its count drawn.

#include <optional>

#include "game/comps/shelf/invitem.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/value/value.h"

namespace microgames {

// The dragged cell (the drag event's `item`), or null.
comps::InventoryItemPtr draggedCell(const platform::Value& dragEvent);
comps::zaririactor::DragItem hitItem(const comps::InventoryItemPtr& cell);
// The cell's position in content coordinates.
platform::Point cellContentPosition(const comps::InventoryItemPtr& cell);

// A deep copy of the definition's `partdat` with its count drawn from countmin to countmax and
// placed at (x, y); nullopt when the item has none or the drawn count is 0 or less. A count range
// that is no pair of whole numbers from 0 to kMaxParticleCount, lowest first, is replaced by the
// hygiene bubbles' 0 to 1 with a log line.
constexpr int kMaxParticleCount = 50;
std::optional<platform::Value> drawParticles(const platform::Value& def, double x, double y);

// The record of an item as the game ships it (assets/data/db/db_<table>.json), before downloads;
// nil when the shipped table has no such item.
platform::Value shippedRecord(const std::string& table, const std::string& id);

}  // namespace microgames
