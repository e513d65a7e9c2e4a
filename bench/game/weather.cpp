// The weather emitter with the shipped "light_snow" definition and a pool of 2,000 snowflakes,
// spawned fast enough (700 a second) to keep the pool full, frame by frame at 30 frames a second, removal window
// included. Against it, in the same run, a plain loop over a flat array: the same motion (a force
// added whole, damping, position), spin, life (alpha and size over the life), the same display
// writes on one picture per flake, the same on-screen test over a thirtieth of the flakes a frame,
// and a dead flake started again in front of the others (as the emitter's recycled particle is).
// Counters: emitter_over_plain (the emitter's frame / the plain frame; goal 2 or less),
// emitter_us, plain_us, live.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/weather/weatherEmitter.h"
#include "game/comps/weather/weatherParticle.h"
#include "game/data/weatherdata.h"
#include "game/fx/partclasses.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "support/game_harness.h"
#include "support/harness.h"

using platform::tbl;
using platform::Value;

namespace {

constexpr double kFps = 30;
constexpr double kDt = 1 / kFps;
constexpr int kPool = 2000;
constexpr int kWarmFrames = 600;
constexpr int kFrames = 900;

double around(double x, double v) { return x + v * (2 * util::original_random() - 1); }

struct Plain {
    struct Flake {
        double x, y, vx, vy, fx, fy, dampen, rot, spin, life, lifetime, size, size0, size1, alpha, inv;
        platform::ImageObjectPtr img;
    };
    platform::GroupPtr parent = platform::display::newGroup();
    std::vector<Flake> flakes;
    double gx = 0, gy = 0;
    long frame = 0;
    explicit Plain(const comps::MaterialInfo& m) {
        const double a = 270 * M_PI / 180;
        gx = 5.81 * std::cos(a);
        gy = -5.81 * std::sin(a);
        auto sheet = m.sheet();
        flakes.resize(kPool);
        for (auto& f : flakes) {
            f.img = platform::display::newImage(parent, sheet, 1 + static_cast<int>(util::original_random() * 4) % 4);
            start(f);
        }
    }
    void start(Flake& f) {
        const double t = util::original_random();
        f.x = 3 + t * 1441;
        f.y = -100;
        const double ang = around(225, 5) * M_PI / 180, speed = around(310, 100);
        f.vx = speed * std::cos(ang);
        f.vy = -speed * std::sin(ang);
        f.fx = f.fy = 0;
        f.dampen = 0.99;
        f.rot = around(0, 180);
        f.spin = around(1, 100);
        f.life = 0;
        f.lifetime = around(15, 5);
        f.size0 = f.size = around(14, 10);
        f.size1 = around(25, 10);
        f.alpha = 1;
        f.inv = 1 / f.img->width();
    }
    void step() {
        const auto& s = AS().screen;
        for (auto& f : flakes) {
            f.vx = (f.vx + f.fx) * f.dampen;
            f.vy = (f.vy + f.fy) * f.dampen;
            f.x += f.vx * kDt;
            f.y += f.vy * kDt;
            f.fx = gx, f.fy = gy;
            f.img->setPosition(f.x, f.y);
            f.rot += kDt * f.spin;
            f.img->setRotation(f.rot);
            f.life += kDt;
            const double t = std::min(1.0, f.life / f.lifetime);
            f.alpha = 1 - t;
            f.img->setAlpha(f.alpha);
            f.size = f.size0 + t * (f.size1 - f.size0);
            f.img->setScale(f.size * f.inv, f.size * f.inv);
        }
        const size_t n = flakes.size(), per = (n + 29) / 30, first = (static_cast<size_t>(frame) % 30) * per;
        for (size_t i = first; i < std::min(n, first + per + 1); ++i) {
            auto& f = flakes[i];
            const auto b = f.img->contentBounds();
            if (f.life >= f.lifetime || b.xMax < s.left || b.yMin > s.bottom) {
                start(f);
                f.img->toFront();  // as a recycled particle goes on top of its group
            }
        }
        ++frame;
    }
};

void BM_WeatherEmitter(benchmark::State& state) {
    harness::startDisplay(kFps);
    qvl1000::appshared::registerFrameworkClasses();
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    {
        Value options = data::weatherdata::EnvironmentalParticlesLookup()["light_snow"]["emitter"];
        options = Value(options.table()->deepCopy());
        options.set("maxparticles", kPool);
        options.set("emitrate", 700);
        auto root = platform::display::newGroup();
        auto emitter = comps::weatherEmitter::create(options, root);
        emitter->resume();
        comps::MaterialInfo m{fx::weatherLook("partsnowflakes"), 0, nullptr};
        Plain plain(m);
        auto both = [&] {
            platform::engine().stepFrames(1);
            return harness::timeBoth([&] { emitter->update(kDt); }, [&] { plain.step(); });
        };
        for (int i = 0; i < kWarmFrames; ++i) both();
        double a = 0, b = 0, live = 0;
        for (auto _ : state) {
            auto [x, y] = both();
            a += x;
            b += y;
            live += static_cast<double>(emitter->active.size());
        }
        const double n = static_cast<double>(state.iterations());
        harness::ratioCounters(state, "emitter", a, b, n);
        state.counters["live"] = live / n;
        emitter->destroy();
        root->removeSelf();
        plain.parent->removeSelf();
    }
    app->destroy();
    harness::stopDisplay();
}
BENCHMARK(BM_WeatherEmitter)->Iterations(kFrames);

}  // namespace
