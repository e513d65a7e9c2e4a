/*
 * Fills a group with small egg actors taken from a session list and animates them, and separately
 * eats a picture away bite by bite. The row is built from init; its hops start from delayed timers
 * and run on the actors, while jump moves the whole overlay through a small tween target that
 * writes its z. Teardown has to stop both before the actors are dropped. Eating is driven by
 * update, which takes a bite once the game clock passes the next due time and ends in die.
 */
#include "game/comps/actor/DancingEggOverlay.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/time/faceclock.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

// ---- Dancing eggs ----

double DancingEggOverlay::columnX(int column) {
    // w100 is split into ten columns and the column's centre taken. With w100 at 1000 and w50 at
    // 500, column 3 gives 350 - 500 = -150.
    const double c = AS().w100 / 10;
    return c * column + c / 2 - AS().w50;
}

void DancingEggOverlay::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    if (initd) return;
    initd = true;
    loadEggList(data::models::appSession()["costumedEggs"]);
}

void DancingEggOverlay::loadEggList(const Value& listIn) {
    Value list = listIn.isTable() ? listIn : Value();
    size_t n = list.isTable() ? list.length() : 0;
    if (n > static_cast<size_t>(kPlaces)) {
        Log::warn("DancingEggOverlay: {} costumed eggs, the first {} are shown", n, kPlaces);
        n = kPlaces;
    }
    // The home player's eggs while visiting, else the manager's.
    std::map<std::string, std::shared_ptr<data::models::modelEgg>> eggs;
    // A home table rules out the owner's eggs even when it holds no eggs table; the row then stays
    // empty.
    Value home = data::models::appSession()["home"];
    if (home.isTable()) {
        if (Value he = home["eggs"]; he.isTable())
            he.table()->forEach([&](const Value& k, const Value& v) {
                if (auto e = v.as<data::models::modelEgg>(); e && k.isString()) eggs[k.str()] = e;
                return true;
            });
    } else if (auto owner = data::models::owner()) {
        eggs = owner->eggs;
    }
    // One slot per entry: an entry whose egg is not found stays null and the others keep their
    // index.
    actors.assign(n, nullptr);
    std::weak_ptr<DancingEggOverlay> weak = std::static_pointer_cast<DancingEggOverlay>(shared_from_this());
    // The list counts from 1, the places from 0. Entry 1 is inserted last and goes to column 3,
    // entry 2 to column 2.
    for (size_t i = n; i >= 1; --i) {
        auto it = eggs.find(list[i]["eggid"].toString());
        if (it == eggs.end() || !it->second) continue;
        auto a = it->second->getActor(true, platform::tbl({{"nospinner", true}}));
        if (!a) continue;
        const int k = static_cast<int>(i) - 1;
        a->group()->setScale(0.3, 0.3);
        a->x = columnX(kColumn[k]);
        a->y = 0;
        a->update();
        a->setMood("trickOrTreat");
        group()->insert(a->group());
        actors[static_cast<size_t>(k)] = a;
        std::weak_ptr<zaririactor> wa = a;
        // A delay of 0 is raised to 1 ms. The callback holds weak references, so a hop that comes
        // due after the overlay or the actor is gone does nothing.
        hopTimers_.push_back(platform::engine().timers.performWithDelay(std::max(1.0, kHopDelay[k]), [wa, weak](const Value&) {
            auto actor = wa.lock();
            if (!actor || actor->destroyed() || !weak.lock()) return;
            platform::TransitionOptions o;
            o.time = 300;
            o.easing = "continuousLoop";
            o.delta = true;
            o.iterations = 0;
            // The content height includes the group's 0.3 scale, while y is in the egg's own
            // units, hence the division. A height of 60 gives -100, which shows as a hop of 30,
            // half the egg.
            platform::engine().transitions.to(actor->eui, {{"y", -actor->eui->contentHeight() / 2 / 0.3}}, o);
            if (actor->shadow) platform::engine().transitions.to(actor->shadow, {{"xScale", 0.8}, {"yScale", 0.8}}, o);
        }));
    }
}

namespace {
// The overlay's z as a tweenable property.
class Lift : public platform::Tweenable {
public:
    std::weak_ptr<DancingEggOverlay> overlay;
    bool tweenGet(std::string_view prop, double& out) const override {
        auto o = overlay.lock();
        if (prop != "z" || !o) return false;
        out = o->z;
        return true;
    }
    bool tweenSet(std::string_view prop, double v) override {
        auto o = overlay.lock();
        if (prop != "z" || !o || o->destroyed()) return false;
        o->z = v;
        // The position is written with z at once, so the lift shows without waiting for the next
        // frame update. A larger z means a smaller y.
        if (auto g = o->group()) g->setPosition(o->x, o->y - o->z);
        return true;
    }
};
}  // namespace

void DancingEggOverlay::jump() {
    auto g = group();
    if (destroyed() || !g) return;
    auto lift = std::make_shared<Lift>();
    lift->overlay = std::static_pointer_cast<DancingEggOverlay>(shared_from_this());
    lift_ = lift;
    // Read before either tween starts, so both share one base: from z 0 with a height of 100 the
    // row goes to 150 and back to 0.
    const double rest = z;
    platform::TransitionOptions up;
    up.time = 200;
    jumps_.push_back(platform::engine().transitions.to(lift, {{"z", rest + 1.5 * g->contentHeight()}}, std::move(up)));
    platform::TransitionOptions down;
    down.time = 200;
    down.delay = 800;
    jumps_.push_back(platform::engine().transitions.to(lift, {{"z", rest}}, std::move(down)));
}

void DancingEggOverlay::teardown() {
    for (auto& t : hopTimers_)
        if (t) platform::engine().timers.cancel(t);
    hopTimers_.clear();
    for (auto& j : jumps_)
        if (j) platform::engine().transitions.cancel(j);
    jumps_.clear();
    lift_.reset();
    for (auto& a : actors)
        if (a && !a->destroyed()) {
            // The hops keep no handle, so they are cancelled by their target, before the actor is
            // destroyed.
            platform::engine().transitions.cancel(a->eui);
            if (a->shadow) platform::engine().transitions.cancel(a->shadow);
            a->destroy();
        }
    actors.clear();
    qvl1100::qvSpriteBase::teardown();
}

// ---- Eating ----

void foodeat::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    img = options["img"].as<platform::DisplayObject>();
    Value t = options["time"];
    if (t.isNumber() && std::isfinite(t.toNumber())) time = t.toNumber();
    else if (t.isString()) {
        char* end = nullptr;
        const double v = std::strtod(t.str().c_str(), &end);
        // The whole text must be a number: "1500" is taken, "15s" leaves the default.
        if (end && *end == '\0' && !t.str().empty() && std::isfinite(v)) time = v;
    }
    stats = options["stats"];
    if (Value egg = options["egg"]; egg.isTable() && egg["adjustAll"].isFunction())
        adjustAll = [egg](const Value& s, double f) { egg["adjustAll"].call({egg, s, Value(f)}); };
    // Short meals skip masks to keep bites apart. A time of 800 gives step 2, a bite each 160 ms
    // and 0.2 of the stats per bite: masks 2, 4, 6, 8 and 10.
    step = time < 500 ? 3 : time < 1000 ? 2 : 1;
    statstep = step / 10.0;
    tstep = time * step / 10;
    nextt = faceclock::gameTime() + tstep;
    if (img) mscale = std::max(img->width() / 64, img->height() / 64) / 2;
}

void foodeat::update() {
    if (dead) return;
    qvl1100::qvSpriteBase::update();
    const double now = faceclock::gameTime();
    if (now <= nextt) return;
    // Counted from now, not from the missed due time, so a long frame delays the next bite and
    // does not cause several at once.
    nextt = now + tstep;
    cstep += step;
    if (cstep > 10) {
        die();
        return;
    }
    if (img) {
        auto mask = platform::display::newMask("art/eggmain/eatmask" + std::to_string(cstep) + ".png");
        if (mask) {
            mask->xScale = mask->yScale = mscale;
            img->setMask(mask);
        }
        img->setRotation(std::floor(util::random(-30, 30)));
    }
    if (adjustAll) adjustAll(stats, statstep);
}

void foodeat::die() {
    // Stops update for good. Releasing img makes the second call, from teardown, harmless.
    dead = true;
    if (img) {
        img->setMask(nullptr);
        img->setVisible(false);
    }
    img.reset();
}

void foodeat::teardown() {
    die();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
