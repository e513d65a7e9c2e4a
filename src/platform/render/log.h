#pragma once
// Log lines of the renderer: plain stderr lines, and "once per key" for things that repeat every
// frame (a missing image, an effect that will not compile).

#include <string>
#include <vector>

namespace platform::render {

void logLine(const std::string& message);
// Logs message the first time key is seen; returns whether it logged.
bool logOnce(const std::string& key, const std::string& message);

// The pictures drawn as stand-ins so far in this run (each path once), in the order first drawn.
void noteStandIn(const std::string& path);
std::vector<std::string> standInsDrawn();

}  // namespace platform::render
