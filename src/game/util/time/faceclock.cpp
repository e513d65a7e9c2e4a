/*
 * Answers each query from the override if one is set, otherwise from the published application.
 */
#include "game/util/time/faceclock.h"

#include "framework/qvl1100/qvApplicationBase.h"

namespace comps::faceclock {

// Assign through the reference to replace the clock; assigning an empty function brings the
// application's value back, since the override is tested on every call.
std::function<double()>& gameTimeOverride() {
    static std::function<double()> f;
    return f;
}

std::function<double()>& frameSecondsOverride() {
    static std::function<double()> f;
    return f;
}

double gameTime() {
    if (gameTimeOverride()) return gameTimeOverride()();
    auto app = qvl1100::APP();
    return app ? app->gtime : 0;
}

double frameSeconds() {
    if (frameSecondsOverride()) return frameSecondsOverride()();
    auto app = qvl1100::APP();
    return app ? app->fdiff : 0;
}

}  // namespace comps::faceclock
