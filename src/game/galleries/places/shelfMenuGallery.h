#pragma once
// The developer gallery's "Shelf menu" page: the settings shelf in the nursery (for a player whose
// tutorial is done) and the mailbox's filter shelf over the gallery, so a headless script reaches
// both from start (tools/scripts/shelf_menu.json).

namespace game::views::shelfMenuGallery {

void addGalleryRows();

}  // namespace game::views::shelfMenuGallery
