#pragma once
// The kitchen's side of the egg's records (the room itself comes with the care scene): the food
// tracker forgets meals long enough ago, so an egg that was sick of a food takes it again.

#include <functional>

namespace data::models {
class modelEgg;
}

namespace views::vKitchen {

// A food eaten 1 to 9 times is forgotten 43200 s after its last meal, one eaten 10 times or
// more after 86400 s (by the wall clock). Returns the number of entries forgotten.
int clearFoodTracker(data::models::modelEgg& egg);

}  // namespace views::vKitchen

namespace views::careScene {

// The care scene uploads a shared egg whose multiplayerSave flag is set and clears the flag.
// The upload itself belongs to the online services; without an uploader nothing is cleared.
// True when an upload was handed over.
bool uploadSharedEgg(data::models::modelEgg& egg, const std::function<bool(data::models::modelEgg&)>& upload);

}  // namespace views::careScene
