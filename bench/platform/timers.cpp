// 1,000 running timers stepped once a frame, against a plain loop over the same due times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/timer.h"

using namespace platform;

namespace {
constexpr int kTimers = 1000;
constexpr double kFrameMs = 1000.0 / 30;

struct TimerWorld {
    Timers timers;
    double now = 0;
    int64_t fired = 0;
    TimerWorld() {
        // The lambdas here and below capture this, so a TimerWorld must stay where it was built: a
        // copied or moved one would still read and count in the old object. The clock stands at 0
        // while the timers are added, the same start PlainWorld counts its due times from.
        timers.setTimeSource([this] { return now; });
        // Staggered repeating timers: about 33 of them are due each frame.
        for (int i = 0; i < kTimers; ++i)
            timers.performWithDelay(1000 + i, [this](const Value&) { ++fired; }, 0);
    }
    void frame() {
        now += kFrameMs;
        timers.step(now);
    }
};

struct PlainWorld {
    std::vector<double> due, delay;
    double now = 0;
    int64_t fired = 0;
    PlainWorld() {
        for (int i = 0; i < kTimers; ++i) {
            delay.push_back(1000 + i);
            due.push_back(1000 + i);
        }
    }
    void frame() {
        now += kFrameMs;
        for (size_t i = 0; i < due.size(); ++i) {
            // One test per frame is enough, since the shortest delay (1000 ms) is far longer than
            // a frame (33.3 ms).
            if (due[i] <= now) {
                ++fired;
                // Counts on from the due time, not from now, so late frames do not add up. The
                // entry with delay 1010 fires in the frame near 1033 and is next due at 2020, not
                // 2043.
                due[i] += delay[i];
            }
        }
    }
};

void BM_TimersStep(benchmark::State& state) {
    // Built before the loop, so adding the 1,000 timers is not timed.
    TimerWorld w;
    for (auto _ : state) w.frame();
    benchmark::DoNotOptimize(w.fired);
}
BENCHMARK(BM_TimersStep);

void BM_PlainDueLoop(benchmark::State& state) {
    PlainWorld w;
    for (auto _ : state) {
        w.frame();
        benchmark::DoNotOptimize(w.due.data());
    }
    benchmark::DoNotOptimize(w.fired);
}
BENCHMARK(BM_PlainDueLoop);

// Both in one run, interleaved, so the ratio survives a noisy machine.
void BM_TimersVsPlainRatio(benchmark::State& state) {
    TimerWorld t;
    PlainWorld p;
    using Clock = std::chrono::steady_clock;
    double timersNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        t.frame();
        auto b = Clock::now();
        p.frame();
        benchmark::DoNotOptimize(p.due.data());
        auto c = Clock::now();
        timersNs += std::chrono::duration<double, std::nano>(b - a).count();
        plainNs += std::chrono::duration<double, std::nano>(c - b).count();
    }
    benchmark::DoNotOptimize(t.fired + p.fired);
    state.counters["timers_ns_per_frame"] = timersNs / static_cast<double>(state.iterations());
    state.counters["plain_ns_per_frame"] = plainNs / static_cast<double>(state.iterations());
    // The guard avoids a division by zero if the clock saw no time pass on the plain side.
    state.counters["ratio"] = plainNs > 0 ? timersNs / plainNs : 0;
}
BENCHMARK(BM_TimersVsPlainRatio);
}  // namespace
