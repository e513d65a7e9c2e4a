/*
 * Draws coloured rays around a hub and turns a pointer to match one stat of an egg. setEgg checks
 * the body table and stores the limits, then createMeter builds the rays and update moves the
 * pointer through setValue. The flag usable guards the division by maxvalue, so it is set only
 * after the checks pass. The egg is held weakly, and the pointer simply stays where it is once the
 * egg is gone.
 */
#include "game/comps/meters/meterFan.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

struct Kind {
    const char* type;
    const char* icon;
    double scale, shift;
};
constexpr Kind kKinds[] = {
    {"mood", "art/menus/iconMood.png", 1.4, 0},
    {"food", "art/menus/iconFood.png", 1.4, -4},
    {"clean", "art/menus/iconClean.png", 1, -5},
    {"energy", "art/menus/iconEnergy.png", 0.8, -4},
};
constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::array<double, 3> meterFan::rayColor(int i, double u, double d) {
    const double f = 1 - i / 36.0;
    // With u 0.8 and d 0.4, ray 18 has f 0.5 and is green. Ray 3 has f 0.917 and gets g 106, an
    // orange; rays 0 and 36 get g 0, plain red.
    if (f >= d && f <= u) return {0, 200, 0};
    // Above the band 1 - u > 0, below it d > 0: neither division can be by zero.
    const double g = f > u ? 255 * (1 - f) / (1 - u) : 255 * f / d;
    return {255, std::clamp(g, 0.0, 255.0), 0};
}

// 75 out of 100 gives 0.25 * 180 - 90 = -45. This matches the rays, where ray 0 stands for the
// full end.
double meterFan::pointerRotation(double value, double max) { return (1 - value / max) * 180 - 90; }

void meterFan::init(const Value& o) {
    qvl1000::qvSpriteBase::init(o);
    type = o["type"].toString("mood");
    const Kind* k = &kKinds[0];
    for (const auto& kind : kKinds)
        if (type == kind.type) k = &kind;
    auto g = group();
    bg = disp::newImage(g, "art/menus/metershadow.png");
    bg->setAnchorX(0);
    bg->setAnchorY(0);
    bg->setPosition(0, 0);
    const double w = bg->width();
    icon = disp::newImage(g, k->icon);
    icon->setScale(k->scale, k->scale);
    // The height is multiplied by the scale so that the icon's top edge lands at 12 + shift
    // whatever its scale.
    icon->setPosition(w / 2, 12 + k->shift + icon->height() * k->scale / 2);
    pointer = disp::newImage(g, "art/menus/meterpointer5.png");
    pointer->setAnchorY(0);
    pointer->setScale(1.5, 1);
    pointer->setPosition(w / 2 + 1, 0);
}

bool meterFan::setEgg(const std::shared_ptr<data::models::modelEgg>& e, const std::string& stat) {
    egg = e;
    prop = stat;
    usable = false;
    Value body = e && e->bodydata.isTable() ? e->bodydata[stat] : Value();
    const double max = body["max"].toNumber(0);
    const int base = static_cast<int>(body["baseidx"].toNumber(0));
    Value steps = body["steps"];
    // Both neighbours of the base step are read below, so with five steps baseidx must be 2, 3 or
    // 4. Writing !(max > 0) also refuses NaN.
    if (!(max > 0) || !std::isfinite(max) || !steps.isTable() || base < 2 || base + 1 > static_cast<int>(steps.length()) ||
        !steps[base - 1]["val"].isNumber() || !steps[base + 1]["val"].isNumber()) {
        Log::error("meterFan: the body table of \"{}\" has no usable max and steps; the fan shows nothing", stat);
        if (rays) rays->removeSelf();
        rays = nullptr;
        return false;
    }
    maxvalue = max;
    vup = steps[base - 1]["val"].toNumber();
    vdown = steps[base + 1]["val"].toNumber();
    usable = true;
    createMeter();
    // Resetting to -1 makes update turn the pointer even if the new egg has the same value as the
    // old one, since its max may differ.
    eggvalue = -1;
    update();
    return true;
}

void meterFan::createMeter() {
    if (rays) rays->removeSelf();
    auto g = group();
    rays = disp::newGroup(g);
    rays->name = "rays";
    const double hx = bg->width() / 2, hy = 2;
    const double u = vup / maxvalue, d = vdown / maxvalue;
    for (int i = 0; i < kRays; ++i) {
        const double a = i * 5 * kPi / 180;
        auto line = disp::newLine(rays, hx, hy, hx + 43 * std::cos(a), hy + 43 * std::sin(a));
        auto c = rayColor(i, u, d);
        line->setStrokeColor(c[0] / 255, c[1] / 255, c[2] / 255);
        line->setStrokeWidth(4);
    }
    // These calls leave the order, from back to front, as rays, shadow, pointer, icon.
    rays->toBack();
    bg->toFront();
    pointer->toFront();
    icon->toFront();
}

double meterFan::setValue(double value) {
    eggvalue = value;
    if (usable && pointer) pointer->setRotation(pointerRotation(value, maxvalue));
    return value;
}

void meterFan::update() {
    qvl1000::qvSpriteBase::update();
    auto e = egg.lock();
    if (!usable || !e || !e->data.isTable()) return;
    const double v = e->data[prop].toNumber(0);
    if (v != eggvalue) setValue(v);
}

void meterFan::teardown() {
    egg.reset();
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps
