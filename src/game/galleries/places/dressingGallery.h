#pragma once
// The developer gallery's "Dressing" page: the care scene opened in the wardrobe for the house's
// first egg, wearing a pumpkin hat, with a party hat, bat wings and a sticker owned, so headless
// scripts reach dressing and edit mode from start.

namespace game::views::dressingGallery {

constexpr const char* kPage = "Dressing";
void addGalleryRows();

}  // namespace game::views::dressingGallery
