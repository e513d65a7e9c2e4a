#pragma once
// Warnings of the display layer, through the platform log. warnOnce repeats nothing for a key it
// has seen since the last display reset.

#include <string>
#include <vector>

namespace platform::display {

void warn(const std::string& message);
void warnOnce(const std::string& key, const std::string& message);
void forgetWarnings();

// The pictures put on the display as stand-ins during the run (each name once, in the order
// first made), whether or not they are still shown; a display reset (a new run) forgets them.
void noteStandIn(const std::string& file);
std::vector<std::string> standInsMade();
void forgetStandIns();

}  // namespace platform::display
