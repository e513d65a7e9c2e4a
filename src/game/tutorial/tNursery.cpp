#include "game/tutorial/tNursery.h"

#include "framework/Lumarind/lmLog.h"

namespace tutorial {

void tNursery::start(const std::string& state) {
    state_ = state.empty() ? "intro" : state;
    Log::debug("tNursery: start in state " + state_);
}

bool& tNursery::hasLessons() {
    static bool lessons = false;
    return lessons;
}

}  // namespace tutorial
