#pragma once
// The globals the start-up options publish, built in this order: `CONST` (platform flags), `AS`
// (screen metrics), `REMOTE` (the web-service address), `B` (the tuning table, loaded here with
// its downloaded override), `SD` and `HouseData` (empty records the application object replaces).
// The logger (`Log`) and the bitwise helper (`platform::Bits`) are C++ names reached directly.

#include "platform/value/value.h"

namespace game::globals {

// A map of global name to value for the start-up options' `globals`.
platform::Value startupGlobals();

}  // namespace game::globals
