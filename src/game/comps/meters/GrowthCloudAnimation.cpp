/*
 * Flies a thought bubble to its target, squeezes and fades it, and times the drops and sparkles
 * that follow. One function-static state holds the sheet, the clouds and the drops, so `load` has
 * to run before `play`, and `unload` ends what is still running. `play` sets everything going at
 * once: the cloud flies while a timer per drop waits out that flight plus its own delay. A drop
 * that finishes its fall calls `spawnParticles` and leaves the list. Callbacks hold weak pointers
 * and check for removed objects, because `unload` can come between two steps.
 */
#include "game/comps/meters/GrowthCloudAnimation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/comps/meters/gaugeSupport.h"
#include "game/fx/particles.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace comps::GrowthCloudAnimation {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kDrop = "art/menus/meters/drop_growth.png";
constexpr const char* kSparkle = "art/global_assets/particles/vfx_shiny_white.png";

// One drop: `start` is set while its timer waits and `move` once it falls, so `unload` can cancel
// whichever exists.
struct Drip {
    platform::ImageObjectPtr image;
    platform::TimerHandle start;
    platform::TransitionHandle move;
};

struct State {
    bool loaded = false;
    platform::ImageSheetPtr sheet;
    double duration = 400;
    // Weak, so this list keeps no cloud alive. Entries of faded clouds stay until the next load or
    // unload, which is why `runningClouds` tests each one.
    std::vector<std::weak_ptr<platform::SpriteObject>> clouds;
    // The owning pointers. The timer and transition callbacks hold weak ones, so erasing an entry
    // here makes its later callbacks return early.
    std::vector<std::shared_ptr<Drip>> drips;
    platform::ImageObjectPtr dripCache;
};

State& st() {
    static State s;
    return s;
}

std::string level(const Value& v) {
    const std::string l = v.toString();
    return l == "low" || l == "high" ? l : "medium";
}

double pick(const std::string& lvl, const char* low, const char* medium, const char* high, double sl, double sm, double sh) {
    if (lvl == "low") return gauges::positiveTuning(low, sl);
    if (lvl == "high") return gauges::positiveTuning(high, sh);
    return gauges::positiveTuning(medium, sm);
}

void forgetDrip(const std::shared_ptr<Drip>& d) {
    auto& v = st().drips;
    v.erase(std::remove(v.begin(), v.end(), d), v.end());
}

}  // namespace

int dropsFor(const std::string& effectLevel) {
    // The cast drops any fraction: a tuned 5.9 gives 5 drops.
    return static_cast<int>(pick(level(effectLevel), "EGGPREF_FULFILLED_NUM_DRIPS_LOW", "EGGPREF_FULFILLED_NUM_DRIPS_MEDIUM",
                                 "EGGPREF_FULFILLED_NUM_DRIPS_HIGH", 3, 5, 8));
}

int particlesFor(const std::string& effectLevel) {
    return static_cast<int>(pick(level(effectLevel), "EGGPREF_FULFILLED_NUM_PARTICLES_LOW",
                                 "EGGPREF_FULFILLED_NUM_PARTICLES_MEDIUM", "EGGPREF_FULFILLED_NUM_PARTICLES_HIGH", 6, 10, 16));
}

void load() {
    auto& s = st();
    // Read only while not loaded, so a changed tuning value takes effect after an `unload`.
    if (!s.loaded) s.duration = gauges::positiveTuning("EGGPREF_GROWTH_ANIM_DURATION", 600);
    s.sheet = art::newSheet(kSheet);
    s.clouds.clear();
    s.drips.clear();
    if (s.dripCache && !s.dripCache->isRemoved()) s.dripCache->removeSelf();
    // Held hidden until `unload`; the falling drops are separate images made by `play`.
    s.dripCache = disp::newImage(nullptr, kDrop);
    s.dripCache->setVisible(false);
    s.loaded = true;
}

void unload() {
    auto& s = st();
    for (auto& w : s.clouds)
        if (auto c = w.lock()) {
            // Cancelled before the removal, so no transition goes on moving a removed cloud.
            platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(c));
            if (!c->isRemoved()) c->removeSelf();
        }
    s.clouds.clear();
    s.sheet.reset();
    for (auto& d : s.drips) {
        if (d->start) platform::engine().timers.cancel(d->start);
        if (d->move) platform::engine().transitions.cancel(d->move);
        if (d->image && !d->image->isRemoved()) d->image->removeSelf();
    }
    s.drips.clear();
    if (s.dripCache && !s.dripCache->isRemoved()) s.dripCache->removeSelf();
    s.dripCache.reset();
    s.loaded = false;
}

bool loaded() { return st().loaded; }

size_t runningClouds() {
    size_t n = 0;
    for (auto& w : st().clouds)
        if (auto c = w.lock(); c && !c->isRemoved()) ++n;
    return n;
}

size_t pendingDrips() { return st().drips.size(); }

int spawnParticles(const Value& o) {
    auto layer = o["layer"].as<qvl1000::qv2DLayer>();
    // A drop lands seconds after `play` captured the layer, which may be destroyed by then; no
    // sparkles are made and the count is 0.
    if (!layer || layer->destroyed()) return 0;
    const std::string lvl = level(o["effectLevel"]);
    const int n = particlesFor(lvl);
    const double vary = gauges::positiveTuning("EGGPREF_PARTICLE_POSITION_VARY", 60);
    const double ttl = gauges::positiveTuning("EGGPREF_PARTICLE_TTL", 1000);
    const double scale = gauges::positiveTuning("EGGPREF_PARTICLE_SCALE", 0.5);
    const double minX = gauges::tuningNumber("EGGPREF_PARTICLE_MIN_X_SPEED", -150);
    // Raising the maximum to the minimum keeps the range from turning inside out when only one of
    // the two is tuned: a minimum of 200 against the fallback maximum of 150 gives 200 for both.
    const double maxX = std::max(minX, gauges::tuningNumber("EGGPREF_PARTICLE_MAX_X_SPEED", 150));
    const double minY = gauges::tuningNumber("EGGPREF_PARTICLE_MIN_Y_SPEED", -400);
    const double maxY = std::max(minY, gauges::tuningNumber("EGGPREF_PARTICLE_MAX_Y_SPEED", -150));
    const double x = o["x"].toNumber(0), y = o["y"].toNumber(0);
    for (int i = 0; i < n; ++i) {
        // With the fallback spread of 60, x varies by 30 to either side, while y runs from 60 less
        // to 15 more than the given point.
        const double px = x + std::round(util::random(-vary / 2, vary / 2));
        const double py = y + std::round(util::random(-vary, vary / 4));
        auto p = fx::partheart::create(tbl({{"timek", ttl / 1000}, {"x", px}, {"y", py}, {"img", kSparkle}, {"left", -500}, {"right", 500}}));
        if (auto g = p->group()) g->setScale(scale, scale);
        p->applyImpulseV(qvl1000::qvVector3(std::round(util::random(minX, maxX)), std::round(util::random(minY, maxY)), 0));
        layer->add(p);
    }
    return n;
}

bool play(const Value& o) {
    auto& s = st();
    if (!s.loaded || !s.sheet) {
        Log::error(kNotLoaded);
        return false;
    }
    auto parent = o["parent"].as<platform::Group>();
    const double x = o["x"].toNumber(0), y = o["y"].toNumber(0);
    // Without a target the cloud stays at its start and the drops fall from there.
    const double tx = o["tx"].isNil() ? x : o["tx"].toNumber(x), ty = o["ty"].isNil() ? y : o["ty"].toNumber(y);
    const std::string lvl = level(o["effectLevel"]);
    const double dur = s.duration;
    auto cloud = disp::newSprite(parent, s.sheet,
                                 platform::arr({tbl({{"name", "requestGrowthIdle"}, {"frames", platform::arr({19, 20})}, {"time", dur}, {"loopCount", 100}}),
                                                tbl({{"name", "requestGrowthSqueeze"}, {"frames", platform::arr({21, 22, 23, 24})}, {"time", dur}, {"loopCount", 1}})}));
    // Nothing has been recorded or scheduled yet, so returning here leaves the state as it was.
    if (!cloud) {
        Log::error("GrowthCloudAnimation: the thought bubble sheet has no growth frames");
        return false;
    }
    cloud->name = "growthCloud";
    s.clouds.push_back(cloud);
    cloud->setPosition(x, y);
    cloud->setScale(o["xScale"].toNumber(1), o["yScale"].toNumber(1));
    // Drops: a shuffled list of delays 200 .. n * 200; places 0, +50, -50, 0, ...
    const int n = dropsFor(lvl);
    std::vector<double> delays;
    for (int i = 1; i <= n; ++i) delays.push_back(i * 200.0);
    const double offsets[] = {-50, 0, 50};
    Value layer = o["layer"];
    for (int i = 1; i <= n; ++i) {
        // The 1-based pick becomes an index held within the list, and the chosen delay is taken
        // out so no two drops share one. For three drops, picks of 2, 1 and 1 give delays of 400,
        // 200 and 600.
        const size_t at = static_cast<size_t>(util::random(1, static_cast<double>(delays.size()))) - 1;
        const double delay = delays[std::min(at, delays.size() - 1)];
        delays.erase(delays.begin() + static_cast<long>(std::min(at, delays.size() - 1)));
        auto d = std::make_shared<Drip>();
        d->image = disp::newImage(parent, kDrop);
        d->image->setVisible(false);
        d->image->setPosition(tx + offsets[(i % 3)], ty);
        s.drips.push_back(d);
        std::weak_ptr<Drip> wd = d;
        // The 2000 equals the cloud's flight time below, so the earliest drop falls 200 ms after
        // the arrival; change the two together.
        d->start = platform::engine().timers.performWithDelay(2000 + delay, [wd, layer, lvl](const Value&) {
            auto dd = wd.lock();
            if (!dd || !dd->image || dd->image->isRemoved()) return;
            // The timer has fired, so `unload` has no need to cancel it any more.
            dd->start.reset();
            dd->image->setVisible(true);
            platform::TransitionOptions fall;
            fall.time = 725;
            fall.onComplete = [wd, layer, lvl](const platform::TweenablePtr&) {
                auto d2 = wd.lock();
                if (!d2) return;
                // The sparkles start at a fixed point of the layer, whatever the drop's own
                // position in `parent`.
                spawnParticles(tbl({{"layer", layer}, {"x", 0}, {"y", 150}, {"effectLevel", lvl}}));
                if (d2->image && !d2->image->isRemoved()) d2->image->removeSelf();
                forgetDrip(d2);
            };
            dd->move = platform::engine().transitions.to(dd->image, {{"y", dd->image->y() + 290}}, fall);
        });
    }
    // The drops were added to the same parent after the cloud and would otherwise be drawn over
    // it.
    cloud->toFront();
    cloud->setSequence("requestGrowthIdle");
    cloud->play();
    std::weak_ptr<platform::SpriteObject> wc = cloud;
    platform::TransitionOptions fly;
    fly.time = 2000;
    fly.easing = "inQuad";
    fly.onComplete = [wc, dur](const platform::TweenablePtr&) {
        auto c = wc.lock();
        if (!c || c->isRemoved()) return;
        c->setSequence("requestGrowthSqueeze");
        c->play();
        if (gauges::tuningFlag("EGGPREF_METER_PLAY_DRIP_SFX")) gauges::playSound("pop2");
        platform::TransitionOptions fade;
        // Counted from the arrival: one squeeze of `dur` and then a second on its last frame
        // before the fade begins.
        fade.delay = dur + 1000;
        fade.onComplete = [](const platform::TweenablePtr& t) {
            if (auto obj = std::dynamic_pointer_cast<platform::DisplayObject>(t); obj && !obj->isRemoved()) obj->removeSelf();
        };
        platform::engine().transitions.to(c, {{"alpha", 0}}, fade);
    };
    platform::engine().transitions.to(cloud, {{"x", tx}, {"y", ty}}, fly);
    return true;
}

}  // namespace comps::GrowthCloudAnimation
