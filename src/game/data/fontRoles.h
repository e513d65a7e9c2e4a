#pragma once
// The family names of the game's font roles, as the fonts add-on stores them on the application
// object (APP.fonts): the records read them without reaching the add-on.

#include "platform/value/value.h"

namespace data::fontRoles {

constexpr const char* kKey = "fonts";

// The fonts record of a platform.
platform::Value fontsRecord(bool android);
// The record of the published application object (the desktop's record without one).
platform::Value fonts();

}  // namespace data::fontRoles
