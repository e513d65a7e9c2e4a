#pragma once
// The developer gallery's "Rooms" page: the house's first egg in the playroom (rock it to sleep
// with the lamp off), in the playroom with spells other players sent it (seven for this egg and
// one damaged record, which is dropped), in the bathroom and in the bedroom, and playing the
// pattern-memory game.

namespace game::views::roomsGallery {
constexpr const char* kPage = "Rooms";
void addGalleryRows();
}  // namespace game::views::roomsGallery
