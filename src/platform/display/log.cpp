#include "platform/display/log.h"

#include <unordered_set>

#include "platform/core/log.h"

namespace platform::display {

namespace {
std::unordered_set<std::string>& seen() {
    static std::unordered_set<std::string> s;
    return s;
}
}  // namespace

void warn(const std::string& message) { platform::log(LOG_WARN, "display: " + message); }

void warnOnce(const std::string& key, const std::string& message) {
    if (!seen().insert(key).second) return;
    warn(message);
}

void forgetWarnings() { seen().clear(); }

}  // namespace platform::display
