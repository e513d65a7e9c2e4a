#pragma once
// Leaving a scene behind the loading screen: the overlay first, then the view, while the
// application lives.

#include <string>

#include "platform/value/value.h"

namespace game::views {

void gotoViaLoad(const std::string& view);
// A button's "onRelease" that does gotoViaLoad (and answers true: the touch is taken).
platform::Value releaseGoesViaLoad(const std::string& view);

}  // namespace game::views
