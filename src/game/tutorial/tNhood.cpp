#include "game/tutorial/tNhood.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"

namespace tutorial {

void tNhood::start(const std::string& step) {
    step_ = step.empty() ? kWelcome : step;
    Log::debug("tNhood: start at " + step_);
}

void tNhood::finished(const std::string& step) {
    if (destroyed_ || step != kWelcome || step_ != kWelcome) return;
    step_ = kEnterHouse;
    if (auto user = data::models::sessionUser()) user->sess(kProgressKey, platform::Value(kEnterHouse));
}

}  // namespace tutorial
