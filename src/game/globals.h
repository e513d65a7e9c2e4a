#pragma once
// The globals the start-up options publish (`CONST`, `AS`); the others (`B`, `HouseData`, ...)
// join them as their parts come.

#include "platform/value/value.h"

namespace game::globals {

// A map of global name to value for the start-up options' `globals`.
platform::Value startupGlobals();

}  // namespace game::globals
