#include "platform/display/log.h"

#include <cstdio>
#include <unordered_set>

namespace platform::display {

namespace {
std::unordered_set<std::string>& seen() {
    static std::unordered_set<std::string> s;
    return s;
}
}  // namespace

LogSink& logSink() {
    static LogSink sink;
    return sink;
}

void warn(const std::string& message) {
    std::string line = "WARNING display: " + message;
    if (logSink()) logSink()(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

void warnOnce(const std::string& key, const std::string& message) {
    if (!seen().insert(key).second) return;
    warn(message);
}

void forgetWarnings() { seen().clear(); }

}  // namespace platform::display
