#pragma once
// Developer gallery page "Lake and profile": the rainbow lake with a gift waiting, taken today
// with and without the charm for another, the avatar chooser and the profile plaque of a named
// player, the plaque of a player without an online name, and the hub of a named player (where
// tools/scripts/world_lake.json starts).

namespace game::views::lakeGallery {

constexpr const char* kPage = "Lake and profile";
void addGalleryRows();

}  // namespace game::views::lakeGallery
