#pragma once
// The developer gallery's row of the space flyer (on the "Minigame art" page): the house's first
// egg in the playroom, then the game's room, its how-to page already seen.

namespace game::views::flyerGallery {
void addGalleryRows();
}  // namespace game::views::flyerGallery
