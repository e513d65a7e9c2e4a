#include "game/fx/sickParticles.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace fx::sick {

namespace disp = platform::display;

namespace {

struct Registry {
    std::map<std::string, PartModule> parts;
    std::map<std::string, EffectModule> effects;
    std::set<std::string> warned;
};

// A drifting, turning, fading particle of one picture: life (ms), rise speed, and the spread of
// its start across the body's width.
PartModule drifting(const char* picture, double life, double vy, double spread) {
    return [picture, life, vy, spread](double time, const Context& c) -> std::shared_ptr<SickPart> {
        if (!c.eggUI) return nullptr;
        auto img = disp::newImage(c.eggUI, picture);
        if (!img) return nullptr;
        auto p = std::make_shared<SickPart>();
        p->obj = img;
        p->born = time;
        p->life = life;
        const double side = util::random() * 2 - 1;
        img->setPosition(side * spread * c.bodyW, -c.bodyH * (0.35 + 0.4 * util::random()));
        p->vx = side * 40;
        p->vy = vy * (0.7 + 0.6 * util::random());
        p->spin = (util::random() * 2 - 1) * 90;
        return p;
    };
}

Registry& registry() {
    static Registry r = [] {
        Registry g;
        g.parts["sickEggTerror"] = drifting("art/particles/sick_terror.png", 1800, -40, 0.45);
        g.parts["sickEggCutePoison"] = drifting("art/particles/sick_cute.png", 2200, -60, 0.5);
        g.parts["sickEggCold"] = drifting("art/particles/sick_cold.png", 1400, 70, 0.2);
        g.effects["sickEggSoftBoiledHeat"] = [](const Context& c) -> platform::DisplayObjectPtr {
            if (!c.eggUI) return nullptr;
            auto heat = disp::newImage(c.eggUI, "art/particles/sick_heat.png");
            if (!heat) return nullptr;
            heat->setPosition(0, -c.bodyH - 10);
            platform::TransitionOptions t;
            t.time = 900;
            t.iterations = 0;
            t.easing = "continuousLoop";
            platform::engine().transitions.to(heat, {{"alpha", 0.3}, {"yScale", 1.15}}, t);
            return heat;
        };
        g.effects["sickEggCuteBarf"] = [](const Context& c) -> platform::DisplayObjectPtr {
            if (!c.eggUI) return nullptr;
            auto barf = disp::newImage(c.eggUI, "art/particles/sick_barf.png");
            if (!barf) return nullptr;
            barf->setPosition(c.mouthX + 40, c.mouthY + 40);
            barf->setScale(0.2, 0.2);
            platform::TransitionOptions t;
            t.time = 250;
            platform::engine().transitions.to(barf, {{"xScale", 1}, {"yScale", 1}}, t);
            return barf;
        };
        return g;
    }();
    return r;
}

template <class M> const M* find(std::map<std::string, M>& from, const std::string& name, const char* what) {
    auto it = from.find(name);
    if (it != from.end() && it->second) return &it->second;
    if (registry().warned.insert(name).second) Log::warn("sickness {} module \"{}\" is not registered; nothing is drawn", what, name);
    return nullptr;
}

}  // namespace

void SickPart::update(double now, double frameSeconds) {
    if (done || !obj) return;
    const double age = now - born;
    if (age >= life) {
        done = true;
        return;
    }
    obj->setPosition(obj->x() + vx * frameSeconds, obj->y() + vy * frameSeconds);
    obj->setRotation(obj->rotation() + spin * frameSeconds);
    obj->setAlpha(std::clamp(1 - age / life, 0.0, 1.0));
}

bool SickPart::handleRemoval() {
    if (!done) return false;
    removeSelf();
    return true;
}

void SickPart::removeSelf() {
    if (obj) obj->removeSelf();
    obj.reset();
    done = true;
}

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
