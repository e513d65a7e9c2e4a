/*
 * Builds the sickness particles and effects by name. The registry maps names to modules; findPart
 * or findEffect returns one, and calling a built-in module with a Context creates its display
 * objects under eggUI, or gives null without one. A particle is then driven from outside: update
 * moves and fades it against the clock, and handleRemoval takes it away once its fade has ended.
 * Clock times are milliseconds, while delays and ages are seconds. Effects are plain display
 * objects without this cycle.
 */
#include "game/fx/sickParticles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace fx::sick {

namespace disp = platform::display;

namespace {

struct Registry {
    std::map<std::string, PartModule> parts;
    std::map<std::string, EffectModule> effects;
    std::set<std::string> warned;
};

using platform::Value;

int randomInt(int a, int b) { return static_cast<int>(util::random(a, b)); }

// Snowflakes: fade in 0.1 a frame while young, drift 4 px a frame, fade out over 200 ms after
// the delay; finished only when both invisible and past the delay.
class ColdFlake : public SickPart {
public:
    bool past = false;  // the age is past the delay
    void update(double now, double) override {
        if (done || !obj) return;
        obj->setY(obj->y() + 4);
        past = age(now) > delay;
        if (!past) obj->setAlpha(std::min(1.0, obj->alpha() + 0.1));
        else obj->setAlpha(std::min(obj->alpha(), fadeAlpha(now)));
    }
    // A new flake has alpha 0, which handleRemoval would take for a finished fade; this holds
    // removal back until the delay has passed.
    bool ready() const override { return past; }
};

// Drops (sweat or rain): fall 1.75 px a frame, fade out over 100 ms after the delay.
class Drop : public SickPart {
public:
    // The picture inside the group obj; it moves and fades while the group stays put. removeSelf
    // leaves this pointer set, so update tests done first.
    platform::DisplayObjectPtr image;
    void update(double now, double) override {
        if (done || !image) return;
        image->setY(image->y() + 1.75);
        if (age(now) > delay) image->setAlpha(std::min(image->alpha(), fadeAlpha(now)));
    }
};

// Butterflies (even idx) and flowers (odd) circling the egg on an ellipse.
class Circler : public SickPart {
public:
    platform::SpriteObjectPtr sprite;
    platform::GroupPtr eggUI;
    double angle = 0, cx = 0, cy = 0;
    bool butterfly = false;
    bool front = true;
    void update(double now, double) override {
        if (done || !sprite || !obj) return;
        // The group fades in and the sprite fades out. With one shared alpha this line would undo
        // the fade each frame, and handleRemoval would take the new, still invisible part for a
        // finished one.
        obj->setAlpha(std::min(1.0, age(now) / 0.1));  // in over 100 ms
        angle += 1;
        const double rad = angle * std::numbers::pi / 180;
        const double sx = std::cos(rad) * 1.5, sy = std::sin(rad) * 1.5;
        sprite->setPosition(cx + sx * 135, cy + sy * 25);
        // sy runs from -1.5 to 1.5, so the scale goes from 0.625 at the back through 0.85 at the
        // sides to 1.075 in front.
        const double k = (sy + 1) * 0.5 * 0.3 + 0.7;
        if (!butterfly) sprite->setRotation(sprite->rotation() - 1);
        front = sprite->y() >= cy;
        if (front) {
            obj->toFront();
            sprite->setScale(k, k);
        } else {
            obj->toBack();
            // At the back the butterfly crosses the screen the other way, so a negative x scale
            // mirrors it.
            sprite->setScale(butterfly ? -k : k, k);
        }
        if (age(now) > delay) sprite->setAlpha(std::min(sprite->alpha(), fadeAlpha(now)));
    }
};

std::shared_ptr<SickPart> coldFlake(double time, const Context& c) {
    if (!c.eggUI) return nullptr;
    auto sheet = disp::newImageSheet("art/condition/sickness/snowflakes.png",
                                     platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 0}, {"y", 0}, {"width", 113}, {"height", 129}}),
                                                                              platform::tbl({{"x", 113}, {"y", 0}, {"width", 119}, {"height", 129}}),
                                                                              platform::tbl({{"x", 0}, {"y", 129}, {"width", 111}, {"height", 128}}),
                                                                              platform::tbl({{"x", 111}, {"y", 129}, {"width", 119}, {"height", 124}})})},
                                                    {"sheetContentWidth", 256},
                                                    {"sheetContentHeight", 256}}));
    if (!sheet) return nullptr;
    auto img = disp::newImage(c.eggUI, sheet, randomInt(1, 4));
    img->setAlpha(0);
    img->setScale(0.5, 0.5);
    const double w = c.bodyW, h = c.bodyH;
    img->setPosition(c.bodyX + util::random(-0.8 * w, 0.8 * w), util::random(-1.5 * h, -0.15 * h));
    auto p = std::make_shared<ColdFlake>();
    p->obj = img;
    p->born = time;
    p->delay = delayOf("SICK_EGG_COLD_DELAY", 2);
    p->fadeMs = 200;
    return p;
}

// The closure keeps the bare pointer, so the string must outlive the module; the literals passed
// in registry() do.
PartModule dropModule(const char* picture, double scale) {
    return [picture, scale](double time, const Context& c) -> std::shared_ptr<SickPart> {
        if (!c.eggUI) return nullptr;
        auto g = disp::newGroup(c.eggUI);
        auto img = disp::newImage(g, picture);
        img->setScale(scale, scale);
        // Each row is a height above the origin and a spread used on both axes: {200, 155} puts a
        // drop at y from -355 to -45 and x within 155 of bodyX.
        static const double bands[3][2] = {{130, 110}, {200, 155}, {270, 175}};
        const auto& b = bands[randomInt(1, 3) - 1];
        const int r = static_cast<int>(b[1]);
        img->setPosition(c.bodyX + randomInt(-r, r), -b[0] + randomInt(-r, r));
        auto p = std::make_shared<Drop>();
        p->obj = g;
        p->image = img;
        p->faded = img;
        p->born = time;
        // Rain and sweat both read this key, so tuning it changes both.
        p->delay = delayOf("SICK_SOFT_BOILED_DELAY", 2);
        return p;
    };
}

// Even idx makes a butterfly, odd a flower. Each idx starts 45 degrees further on, so 0 to 7
// spread evenly round the ellipse.
std::shared_ptr<SickPart> circler(double time, const Context& c) {
    if (!c.eggUI) return nullptr;
    auto g = disp::newGroup(c.eggUI);
    g->setAlpha(0);
    auto p = std::make_shared<Circler>();
    p->butterfly = c.idx % 2 == 0;
    if (p->butterfly) {
        if (auto sheet = art::newSheet("art/condition/sickness/vfx_cute_poisoning_butterfly")) {
            p->sprite = disp::newSprite(g, sheet, platform::tbl({{"name", "flutter"}, {"start", 1}, {"count", 2}, {"time", 400}, {"loopCount", 0}}));
        }
    } else if (auto sheet = art::newSheet("art/condition/sickness/vfx_cute_poisoning")) {
        Value seqs = platform::arr({});
        const char* names[] = {"daisy_yellow", "daisy_pink", "pink_rose", "violet_rose"};
        for (int i = 0; i < 4; ++i)
            seqs.set(static_cast<int64_t>(i + 1),
                     platform::tbl({{"name", names[i]}, {"frames", platform::arr({i + 1})}, {"time", 100}, {"loopCount", 1}}));
        p->sprite = disp::newSprite(g, sheet, seqs);
        const char* pick = c.idx == 3 ? "pink_rose" : c.idx == 5 ? "daisy_pink" : c.idx == 7 ? "violet_rose" : "daisy_yellow";
        if (p->sprite) p->sprite->setSequence(pick);
    }
    // The group is already in eggUI, so it has to go too, or an empty one would stay behind.
    if (!p->sprite) {
        g->removeSelf();
        return nullptr;
    }
    p->sprite->play();
    p->obj = g;
    p->faded = p->sprite;
    p->eggUI = c.eggUI;
    p->angle = 45.0 * c.idx;
    p->cx = c.bodyX;
    p->cy = -0.9 * c.bodyH;
    p->born = time;
    p->delay = delayOf("SICK_CUTE_FADE_DELAY", 2.5);
    return p;
}

// Built on first use, so a registration from another file's static initialiser already finds the
// built-in modules in place. The lambda must fill its local g: calling registry() or registerPart
// in it would re-enter the initialisation.
Registry& registry() {
    static Registry r = [] {
        Registry g;
        g.parts["sickEggTerror"] = dropModule("art/neighborhood/weather/raindrop.png", 0.25);
        g.parts["sickEggSoftBoiled"] = dropModule("art/condition/sickness/sweat.png", 1.25);
        g.parts["sickEggCutePoison"] = circler;
        g.parts["sickEggCold"] = coldFlake;
        g.effects["sickEggSoftBoiledHeat"] = [](const Context& c) -> platform::DisplayObjectPtr {
            if (!c.eggUI) return nullptr;
            auto sheet = disp::newImageSheet(
                "art/condition/sickness/softboiled.png",
                platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 2}, {"y", 2}, {"width", 269}, {"height", 220}}),
                                                         platform::tbl({{"x", 543}, {"y", 2}, {"width", 266}, {"height", 217}}),
                                                         platform::tbl({{"x", 273}, {"y", 2}, {"width", 268}, {"height", 217}})})},
                               {"sheetContentWidth", 1024},
                               {"sheetContentHeight", 250}}));
            if (!sheet) return nullptr;
            auto heat = disp::newSprite(c.eggUI, sheet, platform::tbl({{"name", "simmer"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 0}}));
            if (!heat) return nullptr;
            heat->setPosition(0, -c.bodyH);
            heat->play();
            return heat;
        };
        g.effects["sickEggCuteBarf"] = [](const Context& c) -> platform::DisplayObjectPtr {
            if (!c.eggUI) return nullptr;
            auto sheet = art::newSheet("art/condition/sickness/cute_poisoning");
            if (!sheet) return nullptr;
            auto barf = disp::newSprite(c.eggUI, sheet,
                                        platform::arr({platform::tbl({{"name", "startBarf"}, {"start", 1}, {"count", 4}, {"time", 300}, {"loopCount", 1}}),
                                                       platform::tbl({{"name", "holdBarf"}, {"start", 3}, {"count", 2}, {"time", 300}, {"loopCount", 0}})}));
            if (!barf) return nullptr;
            barf->setPosition(c.mouthX + 0.6 * barf->width(), -c.mouthY + 0.9 * barf->height());
            // The sprite holds this listener, so a strong pointer would form a cycle and keep the
            // sprite alive.
            std::weak_ptr<platform::SpriteObject> weak = barf;
            barf->addEventListener("sprite", [weak](const Value& e) -> Value {
                auto b = weak.lock();
                // When the single opening run ends, its last two frames go on as a loop.
                if (b && e["phase"].toString() == "ended" && b->sequence() == "startBarf") {
                    b->setSequence("holdBarf");
                    b->play();
                }
                return {};
            });
            barf->setSequence("startBarf");
            barf->play();
            return barf;
        };
        return g;
    }();
    return r;
}

}  // namespace

// Returns seconds. An absent key falls back to the shipped value silently; zero, a negative or a
// non-number does so with a warning.
double delayOf(const char* key, double shipped) {
    const Value v = data::models::tuningValue(key);
    if (v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() > 0) return v.toNumber();
    if (!v.isNil()) Log::warn("sickness: {} is no positive number ({}); the shipped {} s stand", key, v, shipped);
    return shipped;
}

namespace {

// An empty module counts as unregistered. insert succeeds the first time a name is seen, so
// repeated lookups log one warning; both kinds of module share that set.
template <class M> const M* find(std::map<std::string, M>& from, const std::string& name, const char* what) {
    auto it = from.find(name);
    if (it != from.end() && it->second) return &it->second;
    if (registry().warned.insert(name).second) Log::warn("sickness {} module \"{}\" is not registered; nothing is drawn", what, name);
    return nullptr;
}

}  // namespace

void SickPart::update(double now, double) {
    if (done || !obj) return;
    if (age(now) > delay) obj->setAlpha(std::min(obj->alpha(), fadeAlpha(now)));
}

// now and born are milliseconds, delay is seconds. With delay 2 and fadeMs 200, 2050 ms after
// birth gives 1 - 50 / 200 = 0.75; before the delay the result is clamped to 1.
double SickPart::fadeAlpha(double now) const {
    const double into = (now - born) - delay * 1000;
    return std::clamp(1 - into / fadeMs, 0.0, 1.0);
}

// Gives true at most once, when the fade has ended, so a caller can count finished parts by it. A
// part already taken away by removeSelf has no obj and gives false.
bool SickPart::handleRemoval() {
    const auto& shown = faded ? faded : obj;
    if (reported || !obj || !shown || shown->alpha() > 0 || !ready()) return false;
    reported = true;
    removeSelf();
    return true;
}

// May be called again, since obj is then empty. done stops the updates of parts that keep pointers
// of their own.
void SickPart::removeSelf() {
    if (obj) obj->removeSelf();
    obj.reset();
    faded.reset();
    done = true;
}

// Registering a name again replaces its module, built-ins included. Map entries do not move, so a
// pointer already given out by findPart stays valid and sees the new module.
void registerPart(const std::string& name, PartModule module) { registry().parts[name] = std::move(module); }
void registerEffect(const std::string& name, EffectModule module) { registry().effects[name] = std::move(module); }
const PartModule* findPart(const std::string& name) { return find(registry().parts, name, "particle"); }
const EffectModule* findEffect(const std::string& name) { return find(registry().effects, name, "effect"); }

std::vector<std::string> partNames() {
    std::vector<std::string> out;
    for (const auto& [k, v] : registry().parts) out.push_back(k);
    return out;
}

}  // namespace fx::sick
