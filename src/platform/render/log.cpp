#include "platform/render/log.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "platform/display/log.h"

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

namespace {
std::mutex standInMutex;
std::vector<std::string> standIns;
std::unordered_set<std::string> standInSet;
}  // namespace

void noteStandIn(const std::string& path) {
    std::lock_guard<std::mutex> lock(standInMutex);
    if (standInSet.insert(path).second) standIns.push_back(path);
}

// Every stand-in of the run: those the renderer drew, then those put on the display that no
// drawn frame showed (a screen passed between two pictures of a headless run).
std::vector<std::string> standInsDrawn() {
    std::vector<std::string> out;
    std::unordered_set<std::string> names;
    {
        std::lock_guard<std::mutex> lock(standInMutex);
        out = standIns;
    }
    names.insert(out.begin(), out.end());
    for (auto& f : display::standInsMade())
        if (names.insert(f).second) out.push_back(f);
    return out;
}

}  // namespace platform::render
