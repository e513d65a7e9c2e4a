#pragma once
// The family names of the game's font roles (the fonts add-on stores the running game's record on
// the application object as "fonts"). A table, so the records and tables below the add-on read
// their fonts without it.

#include <string>

#include "platform/value/value.h"

namespace data::fontNames {

constexpr const char* kField = "fonts";

// The record of a platform: Android's names or everyone else's, with the system fonts.
platform::Value record(bool android);
// The running game's record (the application's field), else everyone else's.
platform::Value current();
// The family of a role ("Andes", "BangoPro", ...), the role itself when the record has none.
std::string role(const char* role);

}  // namespace data::fontNames
