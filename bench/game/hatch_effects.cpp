// The hatch's sparkle effects in their steady state: a sparkle title's wipe (one stream of blobs
// every 8 ms, each living 100 frames), the reward banner's wipe with its line rain (three streams)
// and a sparkle wipe over a picture (every 15 ms, ten frames each), frame by frame at 60 frames a
// second. Against each, a plain loop in the same run: the same streams of the same pictures (a
// group holding the blob, scaled, blended "add") born at the same rates, moved by the same
// gravity and damping arithmetic, faded and removed, with no particle classes, emitters or layers.
// Counters: effect_over_plain (the effect's frame / the plain frame), live (particles alive),
// per_second (particles born a second). Arg: 0 sparkle title, 1 reward banner, 2 sparkle wipe.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/effects/KoreanSparkleWipe.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/fx/particles.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "support/game_harness.h"
#include "support/harness.h"

using platform::tbl;
using platform::Value;

namespace {

constexpr double kFps = 60;
constexpr double kFrameMs = 1000 / kFps;
constexpr int kWarmFrames = 240;  // past the first lifetimes: as many die as are born
constexpr int kFrames = 3000;

// The plain side: streams of blobs as flat records beside their display objects.
class PlainSparkles {
public:
    struct Stream {
        std::shared_ptr<qvl1000::qvParticleEmitterBase> emitter;  // rate, spread and whether it emits
        double timek = 1;
        double due = 0;
    };
    std::vector<Stream> streams;
    platform::GroupPtr parent = platform::display::newGroup();
    size_t born = 0;

    size_t live() const { return ps_.size(); }

    void frame(double ms) {
        const double dt = ms / 1000;
        for (Stream& s : streams) {
            const auto& e = *s.emitter;
            if (!e.emitting) {
                s.due = 0;
                continue;
            }
            for (s.due += ms; s.due >= e.rate; s.due -= e.rate) spawn(s);
        }
        size_t kept = 0;
        for (size_t i = 0; i < ps_.size(); ++i) {
            P& p = ps_[i];
            const double t = dt * p.timek;
            p.vy += p.gy * t;
            const double k = std::pow(p.damp, t);
            p.vx *= k;
            p.vy *= k;
            p.x += p.vx * t;
            p.y += p.vy * t;
            p.alpha = std::max(0.0, p.alpha + p.alphaRate);
            if (p.alpha == 0) {
                p.g->removeSelf();
                continue;
            }
            p.g->setAlpha(p.alpha);
            p.g->setPosition(p.x, p.y);
            if (kept != i) ps_[kept] = std::move(p);
            ++kept;
        }
        ps_.resize(kept);
    }

private:
    struct P {
        platform::GroupPtr g;
        double x, y, vx, vy, gy, damp, alpha, alphaRate, timek;
    };
    std::vector<P> ps_;

    static double between(double a, double b) { return a + util::random() * (b - a); }

    void spawn(const Stream& s) {
        const auto& e = *s.emitter;
        P p;
        p.g = platform::display::newGroup(parent);
        auto img = platform::display::newImage(p.g, fx::partblob::kImage);
        img->setBlendMode("add");
        const double scale = between(0.1, 0.2);
        p.g->setScale(scale, scale);
        p.x = e.x + between(e.offMin.x, e.offMax.x);
        p.y = e.y + between(e.offMin.y, e.offMax.y);
        p.vx = between(e.forMin.x, e.forMax.x);
        p.vy = between(e.forMin.y, e.forMax.y);
        p.gy = e.gMin && e.gMax ? between(e.gMin->y, e.gMax->y) : 0;
        p.damp = e.dampenMin && e.dampenMax ? between(*e.dampenMin, *e.dampenMax) : 1;
        p.alpha = 1;
        p.alphaRate = e.pargs["alphaRate"].toNumber(-0.01);
        p.timek = s.timek;
        p.g->setPosition(p.x, p.y);
        ps_.push_back(std::move(p));
        ++born;
    }
};

// One effect running for the whole benchmark: its frame, its streams and how many it holds.
struct Effect {
    std::function<void()> frame;
    std::vector<PlainSparkles::Stream> streams;
    std::function<size_t()> live;
    std::function<void()> destroy;
};

size_t childCount(const std::shared_ptr<qvl1000::qv2DLayer>& layer) {
    return layer && layer->group() ? static_cast<size_t>(layer->group()->numChildren()) : 0;
}

Effect sparkleTitle(double runMs) {
    auto t = comps::SparkleText::create(tbl({{"text", "Congratulations"}, {"type", "filltoright"}, {"time", runMs},
                                              {"x", 480}, {"y", 120}, {"size", 50}, {"fullscreenwipe", true}}));
    t->start();
    Effect e;
    e.frame = [t] { t->step(kFrameMs); };
    e.streams.push_back({t->emitter, t->layer->timek});
    e.live = [t] { return childCount(t->layer); };
    e.destroy = [t] { t->destroy(); };
    return e;
}

Effect rewardBanner(double runMs) {
    auto b = comps::RewardBanner::create(tbl({{"x", 480}, {"y", 80}}));
    b->startWipeTransition(tbl({{"time", runMs}}));
    b->startLineRain(runMs);
    Effect e;
    e.frame = [b] { b->step(kFrameMs); };
    for (const auto& em : {b->voyagertrail, b->gravitytrail, b->linerain}) e.streams.push_back({em, b->layer->timek});
    e.live = [b] { return childCount(b->layer); };
    e.destroy = [b] { b->destroy(); };
    return e;
}

Effect sparkleWipe(double runMs) {
    auto picture = platform::display::newRect(nullptr, 480, 320, 600, 400);
    auto w = comps::KoreanSparkleWipe::create(
        tbl({{"target", Value(std::static_pointer_cast<platform::Object>(picture))}, {"type", "filltoright"}, {"time", runMs}}));
    Effect e;
    // The wipe's own tween moves it with the engine's frame; its layer is stepped as the
    // application steps its updaters.
    e.frame = [w] {
        qvl1000::qvParticleBase::FrameScope scope;
        w->layer->update();
    };
    e.streams.push_back({w->emitter, w->layer->timek});
    e.live = [w] { return childCount(w->layer); };
    e.destroy = [w, picture] {
        w->destroy();
        picture->removeSelf();
    };
    return e;
}

void BM_HatchEffects(benchmark::State& state) {
    // The display starts empty, and each run leaves it so (below).
    harness::startDisplay(kFps);

    // The wipes last longer than the run, so their streams flow throughout.
    const double runMs = (kWarmFrames + kFrames + 60) * kFrameMs;
    Effect effect = state.range(0) == 0 ? sparkleTitle(runMs) : state.range(0) == 1 ? rewardBanner(runMs) : sparkleWipe(runMs);
    PlainSparkles plain;
    plain.streams = effect.streams;
    auto both = [&] {
        platform::engine().stepFrames(1);
        return harness::timeBoth([&] { effect.frame(); }, [&] { plain.frame(kFrameMs); });
    };
    for (int i = 0; i < kWarmFrames; ++i) both();
    const size_t bornBefore = plain.born;
    double fx = 0, base = 0, live = 0, plainLive = 0;
    for (auto _ : state) {
        auto [a, b] = both();
        fx += a;
        base += b;
        live += static_cast<double>(effect.live());
        plainLive += static_cast<double>(plain.live());
    }
    const double n = static_cast<double>(state.iterations());
    harness::ratioCounters(state, "effect", fx, base, n);
    state.counters["live"] = live / n;
    state.counters["plain_live"] = plainLive / n;
    state.counters["per_second"] = static_cast<double>(plain.born - bornBefore) / (n / kFps);
    effect.destroy();
    plain.parent->removeSelf();
    harness::stopDisplay();
}
BENCHMARK(BM_HatchEffects)->Arg(0)->Arg(1)->Arg(2)->Iterations(kFrames);

}  // namespace
