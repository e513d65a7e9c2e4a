#pragma once
// The developer gallery's "Game popups 2" page: the online world's doctor (three eggs: a healthy
// one, a sick one, a sleeping one; and with too few coins), the newspaper with a friends' feed and
// nine philanthropists, and the hub's stand-in with its doctor and newsstand, so a headless script
// reaches each from start (tools/scripts/game_popups2.json).

namespace game::views::gamePopups2Gallery {

constexpr const char* kPage = "Game popups 2";
void addGalleryRows();

}  // namespace game::views::gamePopups2Gallery
