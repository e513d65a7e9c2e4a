#pragma once
// The content-area configuration: 640 x 960 points on the device's portrait axes, letterboxed,
// aligned right horizontally and centred vertically, "@2x" pictures from a scale factor of 1.6.
// The game runs in landscape, so its scenes see 960 x 640.

#include "platform/display/content.h"

namespace game::config {

platform::display::ContentConfig content();
// Configures the display's content area (the screen metrics load it before every refresh).
void apply();

}  // namespace game::config
