#pragma once
// The house style's colours that code draws with (art/svg/style.json's palette).

#include "platform/display/paint.h"
#include "platform/value/value.h"

namespace art {

// The outline ink, a warm dark purple (#3b2a4d): texts on the cream panels, plate rims.
inline constexpr platform::Color kInk{0.231, 0.165, 0.302, 1};

// The ink as a {r, g, b} list, for options tables that take a colour.
inline platform::Value inkList() { return platform::arr({kInk.r, kInk.g, kInk.b}); }

}  // namespace art
