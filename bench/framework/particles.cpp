// 2,000 live particles (snow: gravity, damping, a fade that holds at full, wrapping at the bottom)
// stepped and drawn by a 2D layer, against a plain loop doing the same arithmetic on a flat array,
// interleaved in one run. "Drawn" means the display objects are updated; no renderer runs.
// Counters: ratio (layer / flat arithmetic), ratio_with_display (layer / flat arithmetic that also
// writes the same number of display objects; goal with sort on: <= 3). Arg: the layer's sort flag.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Serves as both the emitter's count and its per-cycle limit, and it is the child count the
// benchmark checks before and after timing.
constexpr int kParticles = 2000;
// A flake past y = 700 is moved up by 760, so one at 701 comes back at -59.
constexpr double kBottom = 700, kWrap = 760;

// A snow flake: a 4 x 4 square that falls forever, wrapping from the bottom to the top.
class BenchFlake : public qvl1000::qv2DParticle {
public:
    static std::shared_ptr<BenchFlake> create(const Value& o) { return make<BenchFlake>(o); }
    void init(const Value& o) override {
        qv2DParticle::init(o);
        // Leaving by the left, right or bottom must not end a flake, because the measured layer
        // has to keep its full count.
        ignoreLeft = ignoreRight = ignoreDown = true;
        // A positive rate means the fade climbs towards full and never brings a flake to zero
        // alpha.
        alphaRate = 0.0001;
        platform::display::newRect(group(), 0, 0, 4, 4);
    }
    void update() override {
        // The wrap comes before the base's step, the same order flatStep uses, so both sides
        // integrate from the wrapped position.
        if (y > kBottom) y -= kWrap;
        qv2DParticle::update();
    }
};

// The same particle as plain numbers.
struct Flat {
    double x, y, z, vx, vy, vz, gx, gy, gz, damp, alpha, alphaRate, timek;
    double left, right, up, down;
    bool ignoreLeft, ignoreRight, ignoreDown, ignoreTop, dead;
    double dx, dy;  // where it is drawn
};

// Advances every entry by one step in place. A dead entry is only marked, never skipped or
// removed, so each call walks the whole array.
void flatStep(std::vector<Flat>& ps, double fdiff) {
    for (auto& p : ps) {
        if (p.y > kBottom) p.y -= kWrap;
        const double dt = fdiff * p.timek;
        const double ax = p.gx, ay = p.gy, az = p.gz;
        p.vx += ax * dt;
        p.vy += ay * dt;
        // The damping is the share of speed kept per unit of dt: with damp 0.5 and dt 1/60 the
        // factor is about 0.9885, and 60 such steps multiply to 0.5. It acts on vx and vy after
        // the acceleration is added; vz is not damped.
        const double k = std::pow(p.damp, dt);
        p.vx *= k;
        p.vy *= k;
        p.vz += az * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.z += p.vz * dt;
        // The rate is added once per step and not scaled by dt, so going from 0.5 to 1 at 0.0001
        // takes 5,000 steps.
        p.alpha = std::clamp(p.alpha + p.alphaRate, 0.0, 1.0);
        if (p.alpha == 0) p.dead = true;
        p.dx = p.x;
        // z lifts the drawn point: y = 100 with z = 30 draws at 70. The top and bottom tests below
        // use this drawn height, while the wrap above uses y.
        p.dy = p.y - p.z;
        if (!p.ignoreLeft && p.x <= p.left) p.dead = true;
        else if (!p.ignoreRight && p.x >= p.right) p.dead = true;
        else if (!p.ignoreDown && p.dy >= p.down) p.dead = true;
        else if (!p.ignoreTop && p.dy <= p.up) p.dead = true;
    }
}

// Holds the layer and a flat copy of its particles taken from the same starting state. Setup and
// teardown both reset the global engine, display and framework state, so two scenes must not be
// alive at once.
struct Scene {
    std::shared_ptr<qvl1100::qvApplicationBase> app;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::vector<Flat> flat;
    platform::GroupPtr flatGroup;
    std::vector<platform::GroupPtr> flatDrawn;

    explicit Scene(bool sort) {
        Log::debugLevel = Log::LEVEL_ERROR;
        Log::printToTerminal = false;
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
        qvl1000::AppSize().refresh();
        app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
        qvl1000::setAppField(app, "gravity", 600);
        layer = qvl1000::qv2DLayer::create(tbl({{"sort", sort}}));
        auto e = qvl1000::qvParticleEmitterBase::create(
            tbl({{"count", kParticles}, {"rate", 0}, {"maxpercycle", kParticles}, {"x", 480}, {"y", 100},
                 {"offMin", arr({-400, -100, 0})}, {"offMax", arr({400, 100, 0})}, {"forMin", arr({-100, -200, 0})},
                 {"forMax", arr({100, 50, 0})}, {"dampenMin", 0.3}, {"dampenMax", 0.7}}));
        // The copy loop below casts the layer's children to this class.
        e->classes.push_back(qvl1000::qvParticleEmitterBase::classOf<BenchFlake>());
        layer->emit(e);
        // The step is zero while the emitter runs and becomes 1/60 once the copy is made; flatStep
        // is handed this same field.
        app->fdiff = 0;
        layer->update();  // all 2,000 come out
        flatGroup = platform::display::newGroup();
        for (const auto& c : layer->children()) {
            auto p = std::dynamic_pointer_cast<BenchFlake>(c);
            // The values are matched to Flat's fields by position, so a change in that struct's
            // order must be repeated here; swapped doubles would still compile. dx and dy start at
            // 0 and are filled by the first flatStep.
            flat.push_back(Flat{p->x, p->y, p->z, p->vx, p->vy, p->vz, p->gx, p->gy, p->gz, *p->dampening,
                                p->ui->alpha(), p->alphaRate, p->timek, p->left, p->right, p->up, p->down,
                                p->ignoreLeft, p->ignoreRight, p->ignoreDown, p->ignoreTop, false, 0, 0});
            // One group with one 4 x 4 rectangle per particle, as in BenchFlake::init, pushed in
            // step with flat so that an index means the same particle in both.
            auto g = platform::display::newGroup(flatGroup);
            platform::display::newRect(g, 0, 0, 4, 4);
            flatDrawn.push_back(g);
        }
        app->fdiff = 1.0 / 60;
    }
    ~Scene() {
        layer->destroy();
        app->destroy();
        qvl1000::resetGlobals();
        platform::engine().reset();
        platform::display::reset();
        Log::printToTerminal = true;
    }
    // Includes the arithmetic as well as the display writes, so its time compares directly with a
    // whole layer update.
    void flatWithDisplay() {
        flatStep(flat, app->fdiff);
        for (size_t i = 0; i < flat.size(); ++i) {
            flatDrawn[i]->setPosition(flat[i].dx, flat[i].dy);
            flatDrawn[i]->setAlpha(flat[i].alpha);
        }
    }
};

double ns(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

void BM_ParticlesVsFlatLoop(benchmark::State& state) {
    Scene s(state.range(0) != 0);
    // Checked before timing, since a layer with fewer particles would do less work than the ratios
    // assume.
    if (s.layer->numChildren() != kParticles) {
        state.SkipWithError("the emitter did not make 2,000 particles");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double layerNs = 0, flatNs = 0, flatDisplayNs = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        s.layer->update();
        auto b = Clock::now();
        flatStep(s.flat, s.app->fdiff);
        // Makes the compiler treat the array's writes as observed before the clock is read.
        benchmark::ClobberMemory();
        auto c = Clock::now();
        s.flatWithDisplay();
        benchmark::ClobberMemory();
        auto d = Clock::now();
        layerNs += ns(a, b);
        flatNs += ns(b, c);
        flatDisplayNs += ns(c, d);
    }
    benchmark::DoNotOptimize(s.flat.data());
    // A particle lost during the run would have made the layer's later updates cheaper, so the
    // result is marked as an error.
    if (s.layer->numChildren() != kParticles) state.SkipWithError("particles died");
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ns"] = layerNs / n;
    state.counters["flat_ns"] = flatNs / n;
    state.counters["flat_display_ns"] = flatDisplayNs / n;
    state.counters["ratio"] = flatNs > 0 ? layerNs / flatNs : 0;
    state.counters["ratio_with_display"] = flatDisplayNs > 0 ? layerNs / flatDisplayNs : 0;
}
// Runs twice, with 0 and 1 reaching the Scene constructor as the layer's sort flag.
BENCHMARK(BM_ParticlesVsFlatLoop)->ArgName("sort")->Arg(0)->Arg(1);

}  // namespace
