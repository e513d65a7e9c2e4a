#pragma once
// The slide-out shelf menu in its first form: a group in the given parent holding the settings'
// credits and licence buttons (each shows the loading overlay, then opens its view); the rest of
// the settings and the sliding come with the HUD.

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps::shelfmenu {

constexpr const char* kModulePath = "comps.shelfmenu";
constexpr const char* kCreditsView = "views.vCredits";
constexpr const char* kLicenceView = "views.vEula";

// options: parent, children (the description list), onOpened.
platform::GroupPtr create(const platform::Value& options);

}  // namespace comps::shelfmenu
