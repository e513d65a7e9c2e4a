#pragma once
// The developer gallery's "Microgames" page: each row gives the player what a care microgame needs
// and opens the house's first egg in its room (Feeding: tangelos in the kitchen; Cleaning: sock
// sticks in the bathroom; Medicine: a sick egg and its cure; Poke: the playroom).

namespace game::views::microgameGallery {
constexpr const char* kPage = "Microgames";
void addGalleryRows();
}  // namespace game::views::microgameGallery
