// The object pool's get and return (a pool of 64 display objects, half taken out and given back
// each round) against a plain vector free list of the same objects. Counter "pool_over_vector"
// (goal at most 2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "game/uiservices/objectPool.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each round takes out half of these, 32, so neither the pool nor the vector runs empty while it
// is timed.
constexpr int kObjects = 64;

void BM_ObjectPool(benchmark::State& state) {
    platform::engine().reset();
    platform::display::reset();
    util::installRandom();
    auto parent = platform::display::newGroup();
    util::ObjectPool::Options o;
    o.parent = parent;
    o.count = kObjects;
    o.make = [](const platform::GroupPtr& p) -> util::ObjectPool::Object { return platform::display::newRect(p, 0, 0, 4, 4); };
    auto pool = util::ObjectPool::create(o);
    // Filled in reverse so that the first back() yields the pool's first object. Both sides then
    // hand out the same 64 objects, and no extra ones are made for the baseline.
    std::vector<util::ObjectPool::Object> freeList(pool->objects().rbegin(), pool->objects().rend());
    std::vector<util::ObjectPool::Object> out;
    // Room is reserved up front, so growth of this vector never falls inside either timed part.
    out.reserve(kObjects);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kObjects / 2; ++i) out.push_back(pool->getObject());
        // Returns start only after all 32 gets, so 32 objects are out at once instead of one
        // object going back and forth.
        for (auto& obj : out) pool->returnObject(obj);
        out.clear();
        auto t1 = Clock::now();
        for (int i = 0; i < kObjects / 2; ++i) {
            out.push_back(freeList.back());
            freeList.pop_back();
        }
        // Pushing in the order taken reverses the top 32 entries, and the next round reverses them
        // back.
        for (auto& obj : out) freeList.push_back(obj);
        out.clear();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    const double it = static_cast<double>(state.iterations());
    // Nanoseconds for a whole round, 32 gets and 32 returns together, not for one call.
    state.counters["pool_ns"] = ours / it * 1e9;
    state.counters["vector_ns"] = plain / it * 1e9;
    state.counters["pool_over_vector"] = plain > 0 ? ours / plain : 0;
    platform::display::reset();
}
BENCHMARK(BM_ObjectPool);

}  // namespace
