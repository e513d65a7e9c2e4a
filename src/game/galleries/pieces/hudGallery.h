#pragma once
// The developer gallery's page "HUD pieces": one row per piece of the HUD that no scene places
// yet (or that a scene places only in a state hard to reach), each shown on a panel over the
// gallery with sample data and a "Close" button.

namespace game::views::hudGallery {

constexpr const char* kPage = "HUD pieces";
void addGalleryRows();

}  // namespace game::views::hudGallery
