#pragma once
// The developer gallery's "Adoption" page: the three code entry popups, the renaming popup on an
// egg of the house (with and without the charms it costs), the friend-invitation scene with two
// sample friends, and the offer of basket 3 for charms, so a headless script reaches each from start.

namespace game::views::adoptionGallery {

void addGalleryRows();

}  // namespace game::views::adoptionGallery
