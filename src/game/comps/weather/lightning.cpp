// The lightning bolt: grown by midpoint displacement, one segment split a frame, then drawn once
// as yellow lines with a soft glow, with its sound; complete half a second later.
#include <cmath>
#include <list>
#include <map>

#include "game/addons/addonAudio.h"
#include "game/comps/weather/lightning.h"
#include "game/comps/weather/skyDecorsShared.h"
#include "game/util/random.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

void lightning::build(const Value&) {
    isDone = false;
    startnewsegment();
    if (auto a = addons::addonAudio::service()) a->loadSound("evt_lightning");
}

void lightning::startnewsegment() {
    generation.clear();
    generation[1].push_front({{200, -10}, {427, 640}});
    curGeneration = 1;
    // next is kept from frame to frame. It stays valid because adding to the map or to another
    // list does not move existing list nodes.
    next = generation[1].begin();
    maxGenerations = 5;
    curDisp = 50;
    boltDisplayed = false;
}

size_t lightning::CountSegments(int gen) const {
    auto it = generation.find(gen);
    return it == generation.end() ? 0 : it->second.size();
}

// Splits the segment at next into two halves, often with a fork. A segment yields two or three, so
// the four splitting generations take 15 to 40 calls and leave 16 to 81 segments.
bool lightning::startBolt2() {
    const int g = curGeneration;
    if (g >= maxGenerations) return true;
    const Segment s = *next;
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / L, uy = dy / L;
    const double f = 0.25 + 0.5 * util::random();
    WVec m{s.a.x + f * dx, s.a.y + f * dy};
    // The sideways push is at most 50, 28, 16 and 9 for the four generations: curDisp shrinks by
    // 0.55 each time and is rounded up here.
    const double n = util::random(std::ceil(curDisp));
    WVec p = util::random() < 0.5 ? WVec{-uy, ux} : WVec{uy, -ux};
    m.x += p.x * n;
    m.y += p.y * n;
    auto& out = generation[g + 1];
    if (util::random() > 0.3) {
        const double a = util::random(-30, 30) * 3.14159265358979323846 / 180;
        const double wx = ux * std::cos(a) - uy * std::sin(a), wy = ux * std::sin(a) + uy * std::cos(a);
        // The fork leaves the displaced midpoint within 30 degrees of the parent's direction,
        // about as long as the part of the parent before the split.
        const double len = f * L * 0.99;
        out.push_front({m, {m.x + wx * len, m.y + wy * len}});
        ++forks;
    }
    out.push_front({s.a, m});
    out.push_front({m, s.b});
    ++next;
    if (next == generation[g].end()) {
        // The finished generation goes, so in the end just the last one is left to draw. This also
        // voids next, which must be set again before the next call.
        generation.erase(g);
        curGeneration = g + 1;
        next = generation[curGeneration].begin();
        curDisp *= 0.55;
    }
    return false;
}

void lightning::generateboltdisplay() {
    // A second call replaces the drawing instead of stacking on it.
    if (lineGroup) lineGroup->removeSelf();
    lineGroup = display::newGroup(ui);
    lineGroup->setHitTestable(false);
    // The glow: wide faint lines under the core, a soft edge in place of a blurred one.
    struct Pass {
        double width, alpha;
    };
    // The widest pass comes first and covers the whole bolt before the next begins, so no glow
    // lies over the bright core of a neighbouring segment.
    for (const Pass pass : {Pass{12, 0.18}, Pass{8, 0.22}, Pass{5, 0.3}, Pass{2, 1}}) {
        for (const auto& [gen, list] : generation)
            for (const auto& s : list) {
                auto l = display::newLine(lineGroup, s.a.x, s.a.y, s.b.x, s.b.y);
                if (!l) continue;
                l->setStrokeColor(1, 1, 0, pass.alpha);
                l->setStrokeWidth(pass.width);
            }
    }
}

void lightning::update() {
    if (destroyed) return;
    ++updates;
    // startBolt2 keeps returning true once the bolt is grown; the flag keeps the drawing and the
    // sound to a single frame.
    if (startBolt2() && !boltDisplayed) {
        generateboltdisplay();
        boltDisplayed = true;
        addons::playSound("evt_lightning");
        afterMs(*this, 500, [this] { isDone = true; });
    }
}

void lightning::destroy() {
    // Checked here as well as in the base, which sets the flag and so has to be called last.
    if (destroyed) return;
    if (lineGroup) lineGroup->removeSelf();
    lineGroup = nullptr;
    SkyDecor::destroy();
}

std::shared_ptr<SkyDecor> makeLightning() { return std::make_shared<lightning>(); }

}  // namespace comps
