#pragma once
// Developer gallery rows on the page "Online 2" (the main page has no room for another page): the
// rainbow lake with a gift waiting, taken today with and without the charm for another, the avatar
// chooser and the profile plaque of a named player, the plaque of a player without an online
// name, and the hub of a named player (where tools/scripts/world_lake.json starts).

#include "game/galleries/places/onlineGallery.h"

namespace game::views::lakeGallery {

constexpr const char* kPage = onlineGallery::kPage2;
void addGalleryRows();

}  // namespace game::views::lakeGallery
