/*
 * Takes game time from the application context, or from the engine's timers without one, and wall
 * time from the engine's clock.
 */
#include "game/util/time/clock.h"

#include <cmath>

#include "game/context.h"
#include "platform/core/engine.h"

namespace util::clock {

double gameMs() {
    if (auto app = game::context()) return app->gtime;
    return platform::engine().timers.now();
}

double wallSeconds() { return std::floor(platform::engine().clock.wallSeconds()); }

double wallTime() { return platform::engine().clock.wallSeconds(); }

}  // namespace util::clock
