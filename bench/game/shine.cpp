// Six shiny eggs' shine and sparkle updates against setting the same properties of the same
// objects directly (the least any update can do). Counter "updates_over_direct" (goal close to 1).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "game/util/random.h"
#include "game/util/shineHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace {

using Clock = std::chrono::steady_clock;
using util::shine::TiltRecord;

// Both halves run back to back in each iteration on the same six eggs' objects, so the next helper
// updates start from the values the direct half left behind.
void BM_ShinyEggs(benchmark::State& state) {
    platform::engine().reset();
    platform::display::reset();
    util::installRandom();
    std::vector<std::unique_ptr<util::shine::ShineGroup>> shines;
    std::vector<std::unique_ptr<util::shine::SparkleGroup>> sparkles;
    for (int i = 0; i < 6; ++i) {
        shines.push_back(util::shine::shineInit(platform::tbl({}), 240));
        sparkles.push_back(util::shine::sparkleInit(platform::tbl({}), 180, 240));
    }
    double updates = 0, direct = 0;
    int frame = 0;
    for (auto _ : state) {
        // The first two values are this frame's and the previous frame's point on one sine, so the
        // tilt moves smoothly: frame 0 gives 0 and about -0.8, frame 1 about 0.8 and 0.
        TiltRecord t{std::sin(frame * 0.1) * 8, std::sin((frame - 1) * 0.1) * 8, 35};
        ++frame;
        auto t0 = Clock::now();
        for (int i = 0; i < 6; ++i) {
            util::shine::shineUpdate(*shines[i], t);
            util::shine::sparkleUpdate(*sparkles[i], t);
        }
        auto t1 = Clock::now();
        // With ax within -8..8, v stays within -0.08..0.08, so the scales below stay positive:
        // 0.92..1.08 for the shine, 0.42..0.58 for the sparkles.
        double v = t.ax * 0.01;
        for (int i = 0; i < 6; ++i) {
            shines[i]->group->setPosition(v, -v);
            shines[i]->shine->setScale(1 - v, 1 - v);
            shines[i]->shine->setRotation(v);
            sparkles[i]->group->setPosition(v, -v);
            for (auto& s : sparkles[i]->sparkle) {
                s.sprite->setScale(0.5 + v, 0.5 + v);
                s.sprite->setPosition(s.ox * v, s.oy * v);
                // Unlike the absolute setters around it, this turn adds to the sprite's current
                // rotation.
                s.sprite->rotate(s.rotationAmount);
                s.sprite->setAlpha(v > 0 ? 1 : 0);
            }
        }
        auto t2 = Clock::now();
        updates += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    // Microseconds per iteration, which covers all six eggs, not one.
    state.counters["updates_us"] = updates / n * 1e6;
    state.counters["direct_us"] = direct / n * 1e6;
    state.counters["updates_over_direct"] = direct > 0 ? updates / direct : 0;
    // The groups leave the display while the vectors still hold their records, before the reset.
    for (auto& s : shines) s->group->removeSelf();
    for (auto& s : sparkles) s->group->removeSelf();
    platform::display::reset();
}
BENCHMARK(BM_ShinyEggs);

}  // namespace
