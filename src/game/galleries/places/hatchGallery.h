#pragma once
// The developer gallery's page "Hatch": the care scene with the sample egg's last stage full (its
// meter shows the hatch button), with or without bonuses and unlocks.

namespace game::views::hatchGallery {

constexpr const char* kPage = "Hatch";
void addGalleryRows();

}  // namespace game::views::hatchGallery
