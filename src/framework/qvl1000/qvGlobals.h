#pragma once
// The game's global names: `APP`, `AS`, `CONST` and whatever the start-up options publish under
// `globals`. One table for the whole program, so a name published by the application object is
// seen by every part that asks for it.

#include <string_view>

#include "platform/value/value.h"

namespace qvl1000 {

// The value published under the name, or nil.
platform::Value global(std::string_view name);
// Publishes a value under the name; nil removes it.
void setGlobal(std::string_view name, platform::Value value);
// The table of globals itself (never null).
const platform::TablePtr& globals();
// Forgets every global (tests and restarts).
void resetGlobals();

}  // namespace qvl1000
