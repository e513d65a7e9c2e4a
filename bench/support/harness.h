#pragma once
// What the benchmarks share: the thread's processor clock (other work on the shared machine
// stretches neither side of a comparison), one frame of both sides timed on it, and the counters of
// a side against its plain baseline.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <utility>

namespace harness {

inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The seconds of `ours` and then of `theirs`, run one after the other.
template <class Ours, class Theirs>
std::pair<double, double> timeBoth(Ours&& ours, Theirs&& theirs) {
    const double t0 = threadSeconds();
    ours();
    const double t1 = threadSeconds();
    theirs();
    const double t2 = threadSeconds();
    return {t1 - t0, t2 - t1};
}

// NAME_us and plain_us (microseconds per step over `steps`) and NAME_over_plain.
inline void ratioCounters(benchmark::State& state, const std::string& name, double ours, double plain, double steps) {
    state.counters[name + "_us"] = ours / steps * 1e6;
    state.counters["plain_us"] = plain / steps * 1e6;
    state.counters[name + "_over_plain"] = plain > 0 ? ours / plain : 0;
}

}  // namespace harness
