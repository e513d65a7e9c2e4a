#pragma once
// The developer gallery's "Microgames 2" page: Tickle (the house's first egg in the playroom),
// Combos (the same egg grown to stage 2, where the gesture combos begin) and Sick egg (a sick egg
// with fleas and stink in the bathroom).

namespace game::views::microgameGallery2 {
constexpr const char* kPage = "Microgames 2";
void addGalleryRows();
}  // namespace game::views::microgameGallery2
