#pragma once
// The hatch sequence run on to its last continue. A hatch that unlocks an egg type shows the unlock
// after a first continue ("continuebutton1"), which is pressed on the way.

#include <functional>

#include "game/hatch/hatchscene.h"

namespace testhatch {

// run(ms) advances the game; press() presses the scene's continue button. True when the last
// continue is offered.
inline bool toLastContinue(const std::shared_ptr<hatch::hatchscene>& s, const std::function<void(double)>& run,
                           const std::function<void()>& press) {
    // The first continue is pressed as a player does, once it has faded in enough to be seen
    // (a button at alpha 0 takes no touch): again every 100 ms until the page moves on.
    for (int i = 0; i < 8000 && s && s->continueEvent != hatch::kContinueEvent; ++i) {
        if (s->continueEvent == "continuebutton1" && i % 10 == 0) press();
        run(10);
    }
    return s && s->continueEvent == hatch::kContinueEvent;
}

}  // namespace testhatch
