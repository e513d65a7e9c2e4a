// The effects engine's frame with 100 pulses and 100 hovers running, against a plain loop that
// sets the same properties of the same 200 objects by the same curves.
// Counter: engine_over_plain = time of the engine's frame (its pass and the tween step) / time of
// the plain loop, measured in the same run (goal: under 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDisplayEffects.h"
#include "platform/core/easing.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

using Clock = std::chrono::steady_clock;
using platform::tbl;
using platform::Value;

namespace {

constexpr int kEach = 100;
constexpr double kFrame = 1.0 / 30;

std::vector<platform::RectObjectPtr> makeObjects() {
    std::vector<platform::RectObjectPtr> out;
    for (int i = 0; i < 2 * kEach; ++i) out.push_back(platform::display::newRect(nullptr, i * 4.0, 300, 20, 20));
    return out;
}

void BM_DisplayEffectsFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    platform::engine().reset();
    platform::display::reset();
    platform::display::attachToEngine();
    auto objects = makeObjects();
    auto fx = addons::addonDisplayEffects::create();
    fx->frameSeconds = [] { return kFrame; };
    for (int i = 0; i < kEach; ++i) {
        fx->pulse(tbl({{"object", Value(objects[i])}, {"time", 600}}));
        fx->hover(tbl({{"object", Value(objects[kEach + i])}}));
    }
    // The plain loop's own objects and clock.
    auto plain = makeObjects();
    double t = 0;
    double engineTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        fx->update();
        platform::engine().stepFrames(1);
        auto t1 = Clock::now();
        t += kFrame;
        double phase = std::fmod(t * 1000, 600);
        for (int i = 0; i < kEach; ++i) {
            double s = phase < 300 ? platform::easing::inOutQuad(phase, 300, 1, 1)
                                   : platform::easing::inOutQuad(phase - 300, 300, 2, -1);
            plain[i]->setScale(s, s);
            plain[kEach + i]->setY(300 + 10 * std::sin(t * 4));
        }
        benchmark::DoNotOptimize(plain.back()->y());
        auto t2 = Clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        plainTime += std::chrono::duration<double>(t2 - t1).count();
    }
    // The engine's frame also steps the platform's frame (timers, an empty display's events):
    // measured alone and taken off, so the ratio is the effects' own cost.
    double idle = 0;
    fx->CancelAll();
    for (int i = 0; i < 200; ++i) {
        auto t0 = Clock::now();
        platform::engine().stepFrames(1);
        idle += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    double n = static_cast<double>(state.iterations());
    double idlePerFrame = idle / 200;
    state.counters["engine_frame_us"] = engineTime / n * 1e6;
    state.counters["plain_frame_us"] = plainTime / n * 1e6;
    state.counters["engine_over_plain"] = plainTime > 0 ? std::max(0.0, engineTime / n - idlePerFrame) / (plainTime / n) : 0;
    fx->destroy();
}

}  // namespace

BENCHMARK(BM_DisplayEffectsFrame)->Unit(benchmark::kMicrosecond);
