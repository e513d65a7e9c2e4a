#include "platform/render/log.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace platform::render {

void logLine(const std::string& message) { std::fprintf(stderr, "render: %s\n", message.c_str()); }

bool logOnce(const std::string& key, const std::string& message) {
    static std::mutex mutex;
    static std::unordered_set<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!seen.insert(key).second) return false;
    }
    logLine(message);
    return true;
}

}  // namespace platform::render
