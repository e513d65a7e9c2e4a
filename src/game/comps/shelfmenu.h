#pragma once
// The slide-out shelf menu in its first form: an empty group in the given parent (the settings
// and their buttons come with the HUD).

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps::shelfmenu {

constexpr const char* kModulePath = "comps.shelfmenu";

// options: parent, children (the description list), onOpened.
platform::GroupPtr create(const platform::Value& options);

}  // namespace comps::shelfmenu
