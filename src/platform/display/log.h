#pragma once
// Warnings of the display layer, through the platform log. warnOnce repeats nothing for a key it
// has seen since the last display reset.

#include <string>

namespace platform::display {

void warn(const std::string& message);
void warnOnce(const std::string& key, const std::string& message);
void forgetWarnings();

}  // namespace platform::display
