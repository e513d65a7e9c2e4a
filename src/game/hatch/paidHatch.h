#pragma once
// A paid insta-hatch that a kill or an exit cut short (the egg still carries `instaHatchPaid`, the
// price taken) is finished at the next start past the tutorial: on the first scene the player
// reaches, the hatch plays at once. An egg whose hatch cannot be played (dead, gone, shared, no
// creature) gets its price back, its mark cleared and its hatch time as before the purchase, in the
// same write. The tutorial's own first hatch resumes in its "startHatch" step.

#include <memory>
#include <string>

namespace data::models {
class modelEgg;
}

namespace hatch::paidHatch {

// Listens for the scenes opened (evtViewOpened); once a run at most one hatch is begun at a time.
void install();

// What resume would do with the egg now: "hatch" (its hatch can be played), "refund" (it cannot),
// or "" (no paid mark).
std::string decide(const data::models::modelEgg& egg);

// The price back and the mark cleared; true when something was given back.
bool refund(data::models::modelEgg& egg);

// Every paid egg of the player: the first whose hatch can be played is opened (true), each that
// cannot is refunded.
bool resume();

}  // namespace hatch::paidHatch
