#pragma once
// Where the native services' messages go. The default writes the line to stderr; the integrator may
// replace it.

#include <string>

namespace platform::native {

using LogHook = void (*)(const char* line);
void setLogHook(LogHook hook);  // null restores the default
void log(const std::string& line);

}  // namespace platform::native
