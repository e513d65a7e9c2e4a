#pragma once
// The developer gallery's page "Yards": a full first yard with charms and creatures in their
// homeland (the yard purchase and its bring-back offer), a hatch that finds no room, a runaway egg
// hiding in the yard (the tap game), a creature to open the details card of, and the homeland
// pick panel. Each row writes what it needs into the current player's record (saved) first, so a
// headless script reaches the screen from start.

namespace game::views::yardsGallery {

constexpr const char* kPage = "Yards";
void addGalleryRows();

}  // namespace game::views::yardsGallery
