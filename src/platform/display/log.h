#pragma once
// Warnings of the display layer. Each goes to the log sink (stderr unless replaced, e.g. by tests);
// warnOnce repeats nothing for a key it has seen since the last display reset.

#include <functional>
#include <string>

namespace platform::display {

using LogSink = std::function<void(const std::string& line)>;
// The sink every display warning goes to; an empty sink writes to stderr.
LogSink& logSink();
void warn(const std::string& message);
void warnOnce(const std::string& key, const std::string& message);
void forgetWarnings();

}  // namespace platform::display
