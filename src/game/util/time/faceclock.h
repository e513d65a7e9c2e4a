#pragma once
// The clocks the egg's face and tilt run on: the game clock (`APP.gtime`, ms; it stands still
// while the game is paused) and the frame time (`APP.fdiff`, s). Tests set their own.

#include <functional>

namespace comps::faceclock {

// The game clock in ms: the published application's gtime (0 without one), unless replaced.
double gameTime();
// Seconds of the last frame: the application's fdiff (0 without one), unless replaced.
double frameSeconds();
std::function<double()>& gameTimeOverride();
std::function<double()>& frameSecondsOverride();

}  // namespace comps::faceclock
