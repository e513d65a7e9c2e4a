#include "game/tutorial/tNursery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelUser.h"

namespace tutorial {

void tNursery::start(const std::string& state) {
    state_ = state.empty() ? "intro" : state;
    Log::debug("tNursery: start in state " + state_);
}

bool tNursery::passStartStep(data::models::modelUser& user) {
    if (user.sess("tutAll") == platform::Value("done") || user.sess("tutNursery").truthy()) return false;
    user.sess("tutNursery", "doneStage1");
    user.save(true);
    Log::info("tNursery: no lessons yet; the nursery's start step is passed");
    return true;
}

}  // namespace tutorial
