#pragma once
// The developer gallery's "Backyard" rows: the backyard as the player has it, and the backyard
// with two yards of creatures. The second fills the player's first two yards with creatures of
// several kinds (only when they hold none yet), saves, and opens the backyard, so a headless
// script reaches a stocked backyard from start.

namespace game::views::backyardGallery {

void addGalleryRows();
// Gives the current user a second yard and creatures in both (nothing when a creature exists).
void stockTwoYards();

}  // namespace game::views::backyardGallery
