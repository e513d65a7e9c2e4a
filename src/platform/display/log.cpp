#include "platform/display/log.h"

#include <mutex>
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

// After this a key that was silenced is reported once more.
void forgetWarnings() { seen().clear(); }

namespace {
std::mutex standInMutex;
// The vector keeps the order of first use and the set rejects repeats; both change together under
// the mutex.
std::vector<std::string> standIns;
std::unordered_set<std::string> standInSet;
}  // namespace

void noteStandIn(const std::string& file) {
    std::lock_guard<std::mutex> lock(standInMutex);
    if (standInSet.insert(file).second) standIns.push_back(file);
}

// Returns a copy made under the lock, so the caller can walk it while names are still being added.
std::vector<std::string> standInsMade() {
    std::lock_guard<std::mutex> lock(standInMutex);
    return standIns;
}

void forgetStandIns() {
    std::lock_guard<std::mutex> lock(standInMutex);
    standIns.clear();
    standInSet.clear();
}

}  // namespace platform::display
