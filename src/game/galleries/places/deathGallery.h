#pragma once
// The developer gallery's "Death" page: a dead egg in the nursery's front basket (a tap on it
// opens the death screen), and two lost eggs in the graveyard with the backyard's fountain on.
// Each row saves the state it makes, so a headless script reaches both scenes from start.

#include <memory>
#include <string>

namespace data::models {
class modelEgg;
}

namespace game::views::deathGallery {

void addGalleryRows();
// A dead egg of that name in the first free owned basket (the tutorials done); null when no
// basket is free.
std::shared_ptr<data::models::modelEgg> makeDeadEgg(const std::string& name);
// Two eggs lost and left to the graveyard (only when the graveyard is empty).
void fillGraveyard();

}  // namespace game::views::deathGallery
