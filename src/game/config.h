#pragma once
// The configuration record `application`, read before any game code: the content area (640 x 960
// points on the device's portrait axes, letterboxed, aligned right horizontally and centred
// vertically, "@2x" pictures from a scale factor of 1.6; the game runs in landscape, so its scenes
// see 960 x 640), the build number and the content version.

#include "platform/display/content.h"

namespace game::config {

// The build number: shown on the title screen, handed to the online client, stored as
// "lastVersion".
constexpr int kVersion = 12556;

// Whether an Android build is the Google Play edition (its achievements button, its cloud switch,
// its rate prompt without charms). The desktop build is no Android build at all.
constexpr bool kGooglePlayEdition = false;

// The MD5 digest (32 lower-case hexadecimal digits) of the content this build ships, made by the
// build from assets/; the first value of the local setting "egg_contentupdate.md5".
const char* contentVersion();

platform::display::ContentConfig content();
// Configures the display's content area (the screen metrics load it before every refresh).
void apply();

}  // namespace game::config
