#pragma once
// The inventory shelf on the care scene, for the developer gallery's "Inventory shelf" row: the
// player is given a few foods and cleaning items, the shelf opens with the food, hygiene, sample
// and minigame tabs, and an item let go over the room stays there as a picture. The sample tab
// shows one icon of each look (sale, limited, featured, popular, new, low stock, sold out, not
// yet available, charm price, uses, count, meter); its items are made for this screen and not saved.

#include <memory>

#include "game/comps/shelf/inventory.h"

namespace game::views::shelfGallery {

constexpr const char* kGalleryRow = "Inventory shelf";

// The shelf shown now (null when none).
std::shared_ptr<comps::inventory> current();
// Builds the shelf in the current view's group.
std::shared_ptr<comps::inventory> show();
// The sample tab's items.
std::vector<comps::ItemPtr> sampleItems();
void addGalleryRow();

}  // namespace game::views::shelfGallery
