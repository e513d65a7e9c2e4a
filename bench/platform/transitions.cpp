// 10,000 running transitions stepped one frame, against a plain loop doing the same easing
// arithmetic on flat arrays. Counter "ratio" = transitions / plain loop (goal: <= 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/easing.h"
#include "platform/core/transition.h"

using namespace platform;

namespace {

constexpr int kCount = 10000;
const char* const kEasings[] = {"linear", "inOutQuad", "outCubic", "outSine", "inOutBack", "outExpo", "outBounce", "continuousLoop"};

// A display-object-like target: a few named numeric fields.
struct Sprite : Tweenable {
    double x = 0, y = 0, alpha = 1;
    // Returns false for an unknown name and leaves out untouched.
    bool tweenGet(std::string_view p, double& out) const override {
        if (p == "x") out = x;
        else if (p == "y") out = y;
        else if (p == "alpha") out = alpha;
        else return false;
        return true;
    }
    bool tweenSet(std::string_view p, double v) override {
        if (p == "x") x = v;
        else if (p == "y") y = v;
        else if (p == "alpha") alpha = v;
        else return false;
        return true;
    }
};

// Parallel arrays in which index i is the same transition throughout. bx and by are start values,
// cx and cy the change from them, not the end values. x and y must be resized to the length of t0
// before step, which writes to them by index.
struct Flat {
    std::vector<double> t0, dur, bx, cx, by, cy, x, y;
    std::vector<EasingRaw> ease;
    void step(double now) {
        for (size_t i = 0; i < t0.size(); ++i) {
            double phase = now - t0[i];
            if (phase >= dur[i]) {  // endless loops wrap, as the transitions do
                // Moves the start on by whole periods, however many have passed: with t0 = 0, dur
                // = 300 and now = 650 it adds 2 * 300, leaving a phase of 50. A phase equal to dur
                // wraps to 0.
                t0[i] += std::floor(phase / dur[i]) * dur[i];
                phase = now - t0[i];
            }
            x[i] = ease[i](phase, dur[i], bx[i], cx[i]);
            y[i] = ease[i](phase, dur[i], by[i], cy[i]);
        }
    }
};

void BM_StepTransitions(benchmark::State& state) {
    Transitions tr;
    std::vector<std::shared_ptr<Sprite>> sprites;
    Flat flat;
    for (int i = 0; i < kCount; ++i) {
        auto s = std::make_shared<Sprite>();
        s->x = i % 97;
        s->y = i % 89;
        sprites.push_back(s);
        TransitionOptions o;
        // Durations run from 300 to 900 ms in steps of 100. Seven durations against eight easings
        // share no factor, so all 56 pairs occur.
        o.time = 300 + (i % 7) * 100;
        o.easing = kEasings[i % 8];
        // Endless, so the full 10,000 stay running however many iterations the benchmark library
        // chooses.
        o.iterations = 0;
        tr.to(s, {{"x", 500.0 + i % 13}, {"y", 20.0 + i % 5}}, o);
        flat.t0.push_back(0);
        flat.dur.push_back(o.time);
        flat.bx.push_back(s->x);
        // For i = 123 the start is 123 % 97 = 26 and the target 500 + 123 % 13 = 506, so the
        // change is 480. Target and start must match the call to tr.to above, or the two sides
        // ease different values.
        flat.cx.push_back(500.0 + i % 13 - s->x);
        flat.by.push_back(s->y);
        flat.cy.push_back(20.0 + i % 5 - s->y);
        flat.ease.push_back(easingRawByName(o.easing));
    }
    flat.x.resize(kCount);
    flat.y.resize(kCount);
    // Steps the transitions once at time 0, the start time that flat.t0 holds, before any timing
    // begins.
    tr.step(0);

    using Clock = std::chrono::steady_clock;
    double now = 0, tTrans = 0, tFlat = 0;
    for (auto _ : state) {
        now += 16.667;
        auto a = Clock::now();
        tr.step(now);
        auto b = Clock::now();
        flat.step(now);
        auto c = Clock::now();
        benchmark::DoNotOptimize(flat.x.data());
        benchmark::DoNotOptimize(flat.y.data());
        benchmark::ClobberMemory();
        double dt = std::chrono::duration<double>(b - a).count();
        tTrans += dt;
        tFlat += std::chrono::duration<double>(c - b).count();
        // Only the transitions' share becomes the benchmark's reported time, as UseManualTime
        // below requires; the plain loop shows up in the counters alone.
        state.SetIterationTime(dt);
    }
    // A spot check that both sides did the same work. The comparison is exact, so even a different
    // rounding order in either side's arithmetic can trip it.
    if (sprites[123]->x != flat.x[123]) state.SkipWithError("transitions and the plain loop disagree");
    state.counters["ratio"] = tFlat > 0 ? tTrans / tFlat : 0;
    // The sums are in seconds, so 1e9 turns them into nanoseconds before they are shared out over
    // steps and transitions.
    state.counters["ns_per_transition"] = tTrans * 1e9 / (static_cast<double>(state.iterations()) * kCount);
    state.counters["ns_per_plain"] = tFlat * 1e9 / (static_cast<double>(state.iterations()) * kCount);
}
BENCHMARK(BM_StepTransitions)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
