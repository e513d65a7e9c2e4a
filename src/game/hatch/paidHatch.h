#pragma once
// A paid insta-hatch that a kill or an exit cut short (the egg still carries `instaHatchPaid`, the
// price taken) is finished at the next start past the tutorial: on the first scene the player
// reaches, the hatch plays at once. An egg whose hatch cannot be played (dead, gone, shared, no
// creature) gets its price back, its mark cleared and its hatch time as before the purchase, in the
// same write. A natural hatch the dialog counted (`hatchCounted`: the player saw it begin) and a
// kill cut short is finished the same way, its reward paid at its end as uncut; it has nothing to
// give back. The tutorial's own first hatch resumes in its "startHatch" step.

#include <memory>
#include <string>

namespace data::models {
class modelEgg;
}

namespace hatch::paidHatch {

// Listens for the scenes opened (evtViewOpened); once a run at most one hatch is begun at a time.
void install();

// What resume would do with the egg now: "hatch" (its paid or counted hatch can be played),
// "refund" (a paid one cannot), or "" (nothing to finish).
std::string decide(const data::models::modelEgg& egg);

// The price back and the mark cleared; true when something was given back.
bool refund(data::models::modelEgg& egg);

// Every paid egg of the player (and, at the run's first scene past the title, every counted one):
// the first whose hatch can be played is opened (true), each paid one that cannot is refunded.
bool resume(bool atStart = false);

}  // namespace hatch::paidHatch
