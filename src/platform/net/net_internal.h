#pragma once
// Private to src/platform/net/.

#include <string>

#include "platform/net/net.h"

namespace platform::net::detail {

void log(LogLevel level, const std::string& text);

}  // namespace platform::net::detail
