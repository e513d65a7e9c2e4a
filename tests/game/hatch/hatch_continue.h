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
    bool first = false;
    for (int i = 0; i < 8000 && s && s->continueEvent != hatch::kContinueEvent; ++i) {
        if (!first && s->continueEvent == "continuebutton1") {
            first = true;
            press();
        }
        run(10);
    }
    return s && s->continueEvent == hatch::kContinueEvent;
}

}  // namespace testhatch
