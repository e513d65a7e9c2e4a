#pragma once
// The developer gallery's "Stores" page: the wallet with its store buttons, the shop-keeper's
// store with sample floors, the item info panel, the store item panel, reward icons, and the
// wardrobe shelf with the worn-item edit box.

namespace game::views::storeGallery {

constexpr const char* kPage = "Stores";
void addGalleryRows();
// Lays sample floors (food, clothes, hygiene, merchandise) over the shop-keeper's floor table in
// memory, as a downloaded floor table would, and switches the web shop on.
void useSampleFloors();

}  // namespace game::views::storeGallery
