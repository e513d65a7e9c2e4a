// A 500-sprite 2D layer in which 10 % of the sprites move each frame (a few points up or down),
// kept in depth order by the layer, against a full std::sort of the same sprites each frame, in
// one run with the same moves on both sides.
//   BM_LayerOrderVsFullSort: the ordering alone. The layer's sortNow (the order and the display
//     groups) against std::sort of the list (ratio_vs_sort) and against std::sort followed by
//     putting every group back at its list position, as a layer without incremental ordering does
//     (ratio_vs_sort_reinsert).
//   BM_LayerUpdateVsFullSort: the whole frame. The layer's update (order, every sprite's update,
//     display order) against std::sort + re-inserting every group + the same updates (ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

using platform::tbl;
using platform::Value;
using Child = qvl1000::qv2DLayer::Child;

namespace {

constexpr int kSprites = 500;
constexpr int kMoving = kSprites / 10;

std::shared_ptr<qvl1100::qvSpriteBase> figure(double x, double y) {
    auto s = qvl1100::qvSpriteBase::create(tbl({{"x", x}, {"y", y}}));
    platform::display::newRect(s->group(), 0, -20, 20, 40);
    return s;
}

bool byDepth(const Child& a, const Child& b) { return qvl1000::qv2DLayer::defaultOrder(*a, *b); }

// Two copies of one crowd: one in a layer, one in a plain list under a plain group.
struct Crowd {
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::vector<Child> inLayer, list, plainOrder;
    platform::GroupPtr plainGroup;
    std::mt19937 gen{11};

    Crowd() {
        Log::debugLevel = Log::LEVEL_ERROR;
        Log::printToTerminal = false;
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
        layer = qvl1000::qv2DLayer::create();
        plainGroup = platform::display::newGroup();
        std::uniform_real_distribution<double> x(0, 960), y(0, 640);
        for (int i = 0; i < kSprites; ++i) {
            double px = x(gen), py = y(gen);
            auto a = figure(px, py);
            layer->add(a);
            inLayer.push_back(a);
            auto b = figure(px, py);
            b->nid = a->nid;  // the same ties on both sides
            plainGroup->insert(b->ui);
            list.push_back(b);
        }
        std::sort(list.begin(), list.end(), byDepth);
        for (size_t i = 0; i < list.size(); ++i) plainGroup->insert(static_cast<int>(i) + 1, list[i]->ui);
        plainOrder = list;
    }
    ~Crowd() {
        layer->destroy();
        for (auto& s : list) s->destroy();
        qvl1000::resetGlobals();
        platform::display::reset();
        platform::engine().reset();
        Log::printToTerminal = true;
    }
    // 10 % of the crowd steps a few points nearer or farther, the same ones on both sides.
    void move() {
        std::uniform_int_distribution<int> who(0, kSprites - 1);
        std::uniform_real_distribution<double> step(-4, 4);
        for (int i = 0; i < kMoving; ++i) {
            int k = who(gen);
            double d = step(gen);
            inLayer[static_cast<size_t>(k)]->y += d;
            list[static_cast<size_t>(k)]->y += d;
        }
    }
    // The order as a layer without incremental ordering keeps it.
    void fullSortReinsert() {
        std::sort(plainOrder.begin(), plainOrder.end(), byDepth);
        for (size_t i = 0; i < plainOrder.size(); ++i)
            plainGroup->insert(static_cast<int>(i) + 1, plainOrder[i]->ui);
    }
};

double ns(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

void BM_LayerOrderVsFullSort(benchmark::State& state) {
    Crowd c;
    std::vector<Child> sortOnly = c.list;
    using Clock = std::chrono::steady_clock;
    double layerNs = 0, sortNs = 0, reinsertNs = 0;
    for (auto _ : state) {
        c.move();
        auto a = Clock::now();
        c.layer->sortNow();
        auto b = Clock::now();
        std::sort(sortOnly.begin(), sortOnly.end(), byDepth);
        benchmark::ClobberMemory();
        auto d = Clock::now();
        c.fullSortReinsert();
        auto e = Clock::now();
        layerNs += ns(a, b);
        sortNs += ns(b, d);
        reinsertNs += ns(d, e);
    }
    auto kids = c.layer->children();
    if (!std::is_sorted(kids.begin(), kids.end(), byDepth)) state.SkipWithError("the layer is out of order");
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ns"] = layerNs / n;
    state.counters["std_sort_ns"] = sortNs / n;
    state.counters["sort_reinsert_ns"] = reinsertNs / n;
    state.counters["ratio_vs_sort"] = sortNs > 0 ? layerNs / sortNs : 0;
    state.counters["ratio_vs_sort_reinsert"] = reinsertNs > 0 ? layerNs / reinsertNs : 0;
}
BENCHMARK(BM_LayerOrderVsFullSort);

void BM_LayerUpdateVsFullSort(benchmark::State& state) {
    Crowd c;
    using Clock = std::chrono::steady_clock;
    double layerNs = 0, fullNs = 0;
    for (auto _ : state) {
        c.move();
        auto a = Clock::now();
        c.layer->update();
        auto b = Clock::now();
        c.fullSortReinsert();
        for (auto it = c.plainOrder.rbegin(); it != c.plainOrder.rend(); ++it) (*it)->update();
        auto d = Clock::now();
        layerNs += ns(a, b);
        fullNs += ns(b, d);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ns"] = layerNs / n;
    state.counters["full_sort_frame_ns"] = fullNs / n;
    state.counters["ratio"] = fullNs > 0 ? layerNs / fullNs : 0;
}
BENCHMARK(BM_LayerUpdateVsFullSort);

}  // namespace
