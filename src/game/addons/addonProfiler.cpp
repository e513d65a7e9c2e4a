/*
 * Times named sections with a stack, so that only the innermost open marker is running at a given
 * moment. pushMarker banks the time of the marker it interrupts and popMarker restarts that
 * marker's clock; both do nothing until start has been called. stop banks what is still running
 * and empties the stack, and report turns the sums into text.
 */
#include "game/addons/addonProfiler.h"

#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"

namespace addons {

addonProfiler::addonProfiler(ClockFn clock) : clock_(std::move(clock)) {}

double addonProfiler::now() const { return clock_ ? clock_() : platform::engine().clock.platformMs(); }

void addonProfiler::start() {
    if (!startTime) startTime = now();
}

void addonProfiler::stop() {
    if (!startTime) return;
    double t = now();
    timeElapsed += t - *startTime;
    startTime.reset();
    // Only the innermost marker has time left to bank; those around it were credited when the next
    // one was pushed.
    if (!markers.activeStack.empty()) {
        const auto& open = markers.activeStack.back();
        markers.timeElapsed[open] += t - markers.startTimes[open];
    }
    markers.activeStack.clear();
    markers.startTimes.clear();
}

// Push A at 0, push B at 10, pop B at 15 and pop A at 20: B gets 5 and A gets 10 + 5 = 15.
void addonProfiler::pushMarker(const std::string& name) {
    if (!startTime) return;
    double t = now();
    if (!markers.activeStack.empty()) {
        const auto& open = markers.activeStack.back();
        markers.timeElapsed[open] += t - markers.startTimes[open];
    }
    markers.startTimes[name] = t;
    markers.activeStack.push_back(name);
    markers.counts[name] += 1;
}

void addonProfiler::popMarker(const std::string& name) {
    if (!startTime || markers.activeStack.empty()) return;
    std::string inner = markers.activeStack.back();
    if (inner != name) {
        std::string msg = "Popped marker \"" + inner + "\" does not match last pushed!";
        Log::fatal("{}", msg);
        platform::engine().fail(msg);
        return;
    }
    double t = now();
    markers.timeElapsed[inner] += t - markers.startTimes[inner];
    markers.startTimes.erase(inner);
    markers.activeStack.pop_back();
    if (!markers.activeStack.empty()) markers.startTimes[markers.activeStack.back()] = t;
}

std::vector<std::string> addonProfiler::report() const {
    std::vector<std::string> lines;
    lines.push_back("TOTAL = " + platform::Value(timeElapsed).toString() + " ms");
    for (const auto& [name, count] : markers.counts) {
        if (count <= 0) continue;
        auto it = markers.timeElapsed.find(name);
        double sum = it == markers.timeElapsed.end() ? 0 : it->second;
        // A long name is cut: snprintf writes at most 255 characters and the terminator.
        char buf[256];
        std::snprintf(buf, sizeof buf, " %-30s = { count = % 5d, sum = % 8.1f ms, average = % 8.1f ms }", name.c_str(),
                      count, sum, sum / count);
        lines.push_back(buf);
    }
    return lines;
}

void addonProfiler::print() const {
    for (const auto& l : report()) std::printf("%s\n", l.c_str());
}

void addonProfiler::reset() {
    timeElapsed = 0;
    startTime.reset();
    markers = Markers{};
}

}  // namespace addons
