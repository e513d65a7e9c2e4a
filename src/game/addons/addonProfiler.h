#pragma once
// The marker profiler (APP.profiler): code brackets work with pushMarker / popMarker under a name;
// while the profiler runs it sums the time of each marker, without the time of markers nested
// inside it, and counts the calls. start, stop, print and reset are for developers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace addons {

class addonProfiler {
public:
    static constexpr const char* kModulePath = "addons.addonProfiler";
    using ClockFn = std::function<double()>;  // ms

    // The platform's millisecond clock unless another is given.
    explicit addonProfiler(ClockFn clock = {});

    double timeElapsed = 0;
    std::optional<double> startTime;
    struct Markers {
        std::vector<std::string> activeStack;
        std::map<std::string, int> counts;
        std::map<std::string, double> startTimes;
        std::map<std::string, double> timeElapsed;
    } markers;

    bool isStarted() const { return startTime.has_value(); }
    void start();
    void stop();
    void pushMarker(const std::string& name);
    // A name other than the innermost open one is a programming error: the game stops.
    void popMarker(const std::string& name);
    // The report's lines ("TOTAL = ... ms", then one line per marker).
    std::vector<std::string> report() const;
    void print() const;
    void reset();

private:
    double now() const;
    ClockFn clock_;
};

}  // namespace addons
