#pragma once
// The developer gallery's "Effects 3" page: the sparkle title, the reward banner counting with hits
// and its wipe, the sparkle wipe on the hatch backdrop, the heart burst and the candy burst with the
// dancing eggs' jump, each played over the gallery on a dark stage of its own (the stage's removal
// ends the effect), so a headless script reaches every one from start (tools/scripts/effects3.json).

namespace game::views::effectsGallery {

void addGalleryRows();

}  // namespace game::views::effectsGallery
