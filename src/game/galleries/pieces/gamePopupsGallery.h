#pragma once
// The developer gallery's "Game popups" page: the item information popup in its buying states,
// the store purchase confirmation in its callers' forms, the risky request over the care scene and
// the report card frame, each with a fixture, so a headless script reaches every one from start
// (tools/scripts/game_popups.json).

namespace game::views::gamePopupsGallery {

constexpr const char* kPage = "Game popups";
void addGalleryRows();

}  // namespace game::views::gamePopupsGallery
