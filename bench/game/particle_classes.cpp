// The game's particle classes in one unsorted layer: 1,000 live particles, 200 each of confetti,
// smoke, hearts, spinning coins and reward coins, frame by frame at 30 frames a second; each one
// that dies is replaced by a new one of its class, so the layer always holds 1,000. Against it, a
// plain loop in the same run: 1,000 flat records beside their display groups (a group with the
// same picture), doing the same per-frame arithmetic (gravity, damping, spin, fade, growth, the
// box and ground bounces) and the same display writes, replaced when they die, with no classes,
// layers or options tables.
// Counters: classes_over_plain (the layer's frame / the plain frame; goal 2 or less),
// classes_us, plain_us, live, replaced_per_frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/art/sheets.h"
#include "game/fx/partclasses.h"
#include "game/fx/particles.h"
#include "game/fx/partspincoin.h"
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
constexpr int kPerKind = 200;
constexpr int kKinds = 5;
// Four seconds at 30 frames a second, run before counting starts so that births and deaths have
// spread out.
constexpr int kWarmFrames = 120;
constexpr int kFrames = 1500;

// Maps a draw linearly onto the range from a to b: a draw of 0.25 with between(-300, 300) gives
// -150.
double between(double a, double b) { return a + util::random() * (b - a); }

// ---- The classes in a layer ----

class Classes {
public:
    std::shared_ptr<qvl1000::qv2DLayer> layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    std::array<std::vector<std::shared_ptr<qvl1000::qvParticleBase>>, kKinds> kinds;
    size_t replaced = 0;

    Classes() {
        // The index into kinds is also the kind number given to spawn(), and frame() relies on
        // that to replace a dead particle with one of its own class.
        for (int k = 0; k < kKinds; ++k)
            for (int i = 0; i < kPerKind; ++i) kinds[k].push_back(spawn(k));
    }
    // The layer moves everything first, then the lists are searched for particles destroyed by
    // that update. Replacements are made inside the timed frame, so the cost of creating them
    // counts, and a new particle first moves in the next frame.
    void frame() {
        layer->update();
        for (int k = 0; k < kKinds; ++k)
            for (auto& p : kinds[k])
                if (p->destroyed()) {
                    // p is a reference into the list, so this overwrites the slot and drops the
                    // list's hold on the dead particle. The list keeps its length of 200.
                    p = spawn(k);
                    ++replaced;
                }
    }
    size_t live() const { return layer->children().size(); }

private:
    std::shared_ptr<qvl1000::qvParticleBase> spawn(int kind) {
        const double x = between(100, 860), y = between(100, 500);
        std::shared_ptr<qvl1000::qvParticleBase> p;
        switch (kind) {
            case 0: p = fx::partconfetti(tbl({{"x", x}, {"y", y}})); break;
            case 1: p = fx::partsmoke(tbl({{"x", x}, {"y", y}, {"fadedelay", 500}})); break;
            case 2: p = fx::partheart::create(tbl({{"x", x}, {"y", y}})); break;
            case 3:
                p = fx::partspincoin::create(tbl({{"x", x}, {"y", y}, {"pargs", tbl({{"notouch", true}, {"useFakeSpin", true}})}}));
                break;
            default:
                p = fx::partrewardcoin::create(tbl({{"x", x}, {"y", y}, {"gravity", -600}, {"pargs", tbl({{"notouch", true}})}}));
                break;
        }
        // Upward is negative y, so the y impulse of -300 to 0 throws the particle up or leaves it
        // level. Only the reward coin gets a z impulse, the same 600 that Plain::spawn() writes to
        // vz.
        p->applyImpulseV(qvl1000::qvVector3(between(-300, 300), between(-300, 0), kind == 4 ? 600 : 0));
        layer->add(p);
        return p;
    }
};

// ---- The plain loop ----

class Plain {
public:
    // Units differ between fields. Velocities, gy and rot are per second and get multiplied by
    // kDt, while alphaRate and scaleRate are added once a frame as they stand. born is in
    // milliseconds on the now clock, spin is an angle in radians, and z is a height that is
    // subtracted from y when drawing.
    struct P {
        platform::GroupPtr g;
        platform::DisplayObjectPtr img;
        int kind = 0;
        double x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0, gy = 0, rot = 0, alpha = 1, alphaRate = 0;
        double scale = 1, scaleRate = 0, born = 0, spin = 0;
        bool ground = false;
    };
    platform::GroupPtr parent = platform::display::newGroup();
    std::vector<P> ps;
    size_t replaced = 0;
    // Members are initialised before the constructor body runs, so this clock, the parent group
    // and the two sheets are ready when the body calls spawn().
    double now = 0;
    platform::ImageSheetPtr confetti = art::newSheet("art/global_assets/particles/vfx_confetti");
    platform::ImageSheetPtr smoke = art::newSheet("art/particles/partsmoke");

    Plain() {
        for (int k = 0; k < kKinds; ++k)
            for (int i = 0; i < kPerKind; ++i) ps.push_back(spawn(k));
    }

    void frame() {
        now += kDt * 1000;
        const auto& screen = AS().screen;
        // Edges of the box lie 10 units outside the screen, so particles bounce or die just out of
        // sight. There is no top edge: one thrown upward may leave the screen and fall back.
        const double left = screen.left - 10, right = screen.left + screen.width + 10, down = screen.top + screen.height + 10;
        for (P& p : ps) {
            bool dead = false;
            // A resting coin costs only this test and is never replaced, since the skip comes
            // before anything that could set dead.
            if (p.kind == 4 && p.ground) continue;  // a landed reward coin rests
            if (p.rot != 0) p.g->setRotation(p.g->rotation() + p.rot * kDt);
            // Reward coins fall along z, the other kinds along y. Speed changes before position,
            // so a coin launched at 600 moves its first frame at 580.
            if (p.kind == 4) p.vz += -600 * kDt;
            else p.vy += p.gy * kDt;
            p.x += p.vx * kDt;
            p.y += p.vy * kDt;
            p.z += p.vz * kDt;
            if (p.alphaRate != 0) {
                // The clamp makes the last step land on exactly 0, which the equality test for
                // death below needs. A heart at -0.04 a frame lasts about 25 frames.
                p.alpha = std::clamp(p.alpha + p.alphaRate, 0.0, 1.0);
                p.g->setAlpha(p.alpha);
                dead = p.alpha == 0;
            }
            p.g->setPosition(p.x, p.y - p.z);
            switch (p.kind) {
                case 1:  // smoke: fades after its delay, grows, slows
                    // The rate is set after this frame's alpha step, so fading begins one frame
                    // later and then takes about 50 frames at -0.02.
                    if (now - p.born > 500) p.alphaRate = -0.02;
                    p.img->setScale(p.img->xScale() + p.scaleRate, p.img->yScale() + p.scaleRate);
                    // Growth shrinks by 2% a frame, so from 0.01 the total added approaches 0.01 /
                    // 0.02 = 0.5 and never passes it.
                    p.scaleRate *= 0.98;
                    p.vx *= 0.93;
                    p.vy *= 0.93;
                    break;
                case 3: {  // the fake turn and the box
                    // The floor of 1/64 keeps the coin a thin sliver when edge-on. Without it the
                    // width would be 0 at spin 0, where each coin starts.
                    const double k = std::max(std::sin(p.spin), 1 / 64.0);
                    // 0.2 radians a frame, so a half turn takes about 16 frames. Wrapping at pi
                    // keeps the sine from going negative, which would hold the coin at the floor
                    // for half of the time.
                    p.spin += 6 * kDt;
                    if (p.spin > 3.14159265358979) p.spin -= 3.14159265358979;
                    p.img->setScale(k, 1);
                    if (p.x < left || p.x > right) p.vx = -p.vx * 0.8;
                    if (p.y > down) {
                        p.y = down;
                        p.vy = -p.vy * 0.5;
                    }
                    // Written a second time because the bounce may have moved y back to the edge.
                    // z stays 0 for this kind, so it can be left out.
                    p.g->setPosition(p.x, p.y);
                    break;
                }
                case 4:  // the ground bounce and the walls
                    if (p.z < 0) {
                        p.z = 0;
                        // Below 20, which is one frame's worth of gravity, the coin comes to rest
                        // instead of bouncing on in ever smaller hops.
                        if (std::abs(p.vz) < 20) p.ground = true;
                        else p.vz = -(p.vz - p.vz * 0.15) * 0.8;
                        p.vx *= 0.85;
                        p.vy *= 0.85;
                    }
                    if (p.x < 0 || p.x > 960) p.vx = -p.vx * 0.8;
                    break;
                default: break;
            }
            // Both coin kinds are left out because they bounce at their edges. They have no fade
            // either, so in this loop only confetti, smoke and hearts are ever replaced.
            if (p.kind != 3 && p.kind != 4 && (p.x <= left || p.x >= right || p.y - p.z >= down)) dead = true;
            if (dead) {
                p.g->removeSelf();
                // The record is overwritten in place, so ps keeps its size and the reference held
                // by the loop stays valid. The old group has to be removed first, as its handle is
                // lost here.
                p = spawn(p.kind);
                ++replaced;
            }
        }
    }

private:
    P spawn(int kind) {
        P p;
        p.kind = kind;
        p.g = platform::display::newGroup(parent);
        p.x = between(100, 860);
        p.y = between(100, 500);
        p.vx = between(-300, 300);
        p.vy = between(-300, 0);
        p.gy = 600;
        p.born = now;
        switch (kind) {
            case 0:
                p.img = platform::display::newImage(p.g, confetti, 1);
                p.img->setFillColor(1, 0.969, 0.478);
                p.rot = between(-900, 900);
                break;
            case 1:
                p.img = platform::display::newImage(p.g, smoke, static_cast<int>(util::random(1, 4)));
                p.gy = 0;
                p.scaleRate = 0.01;
                break;
            case 2:
                p.img = platform::display::newImage(p.g, fx::partheart::DEFAULT_IMAGE);
                p.alphaRate = -0.04;
                break;
            case 3: p.img = platform::display::newImage(p.g, fx::partspincoin::kFlatCoin); break;
            default:
                p.img = platform::display::newImage(p.g, "art/global_assets/icon/icon_coin_straight.png");
                p.vz = 600;
                break;
        }
        p.g->setPosition(p.x, p.y);
        return p;
    }
};

void BM_ParticleClasses(benchmark::State& state) {
    harness::startDisplay(kFps);
    qvl1000::appshared::registerFrameworkClasses();
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    qvl1000::setAppField(app, "gravity", 600);
    app->fdiff = kDt;
    app->idiff = kDt * 1000;
    {
        // The inner scope ends the lives of both sides before the sheets are unloaded and the
        // application and display are shut down.
        Classes classes;
        Plain plain;
        // Engine step and clock updates happen outside timeBoth, so neither side is charged for
        // them. fdiff is in seconds, idiff and gtime in milliseconds.
        auto both = [&] {
            platform::engine().stepFrames(1);
            app->fdiff = kDt;
            app->idiff = kDt * 1000;
            app->gtime += kDt * 1000;
            return harness::timeBoth([&] { classes.frame(); }, [&] { plain.frame(); });
        };
        for (int i = 0; i < kWarmFrames; ++i) both();
        // Warm-up replacements are subtracted later, so the counter covers measured frames only.
        const size_t replacedBefore = classes.replaced;
        double fx = 0, base = 0, live = 0;
        for (auto _ : state) {
            auto [a, b] = both();
            fx += a;
            base += b;
            // Sampled after the timed part and averaged over the run.
            live += static_cast<double>(classes.live());
        }
        const double n = static_cast<double>(state.iterations());
        harness::ratioCounters(state, "classes", fx, base, n);
        state.counters["live"] = live / n;
        state.counters["replaced_per_frame"] = static_cast<double>(classes.replaced - replacedBefore) / n;
        classes.layer->destroy();
        plain.parent->removeSelf();
    }
    // Runs after the particles are gone. A module may have no shared sheet, hence the null test.
    for (const auto& m : fx::particleModules())
        if (auto* s = fx::sharedSheet(m)) s->unload();
    app->destroy();
    harness::stopDisplay();
}
BENCHMARK(BM_ParticleClasses)->Iterations(kFrames);

}  // namespace
