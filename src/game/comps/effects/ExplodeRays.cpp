/*
 * Draws tapering light beams and plays thirteen of them as one burst. ExplodeRays owns the beams
 * and a private copy of the tracks; each frame update passes the elapsed time to the timeline,
 * whose parameter binding fills a record per beam and hands it to setParameters, which reshapes
 * the quad. burstTimeline supplies tracks whose ray numbers match the rows of kFan, so the two
 * tables must keep the same order. Creating a burst leaves it transparent and idle until start is
 * called, and destroy ends it for good.
 */
#include "game/comps/effects/ExplodeRays.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/display/display.h"
#include "platform/display/paint.h"

namespace comps {

using platform::Value;
using timeline::ParamRecord;
using timeline::Track;
using timeline::TVal;

namespace {

// Tables are read from index 1. Anything that is not a table gives the fallback, but an empty
// table gives an empty list.
std::vector<double> listOf(const Value& v, std::vector<double> fallback) {
    if (!v.isTable()) return fallback;
    std::vector<double> out;
    for (int i = 1; i <= static_cast<int>(v.length()); ++i) out.push_back(v[i].toNumber());
    return out;
}

// Short lists are allowed: missing colour components become 0 and a missing alpha becomes 1, so
// {0.5} is an opaque dark red.
platform::Color colourOf(const std::vector<double>& c) {
    return {c.size() > 0 ? c[0] : 0, c.size() > 1 ? c[1] : 0, c.size() > 2 ? c[2] : 0, c.size() > 3 ? c[3] : 1};
}

}  // namespace

// Collects the options into one record and applies it through setParameters, so construction and
// animation share the same path. Numeric options that are absent stay out of the record and keep
// the member defaults.
DynamicSunbeamVFX::DynamicSunbeamVFX(const Value& options) {
    group = platform::display::newGroup(options["parent"].as<platform::Group>());
    rect = platform::display::newRect(group, 0, 0, 1, 1);
    color1 = listOf(options["color1"], color1);
    color2 = listOf(options["color2"], color2);
    position1 = listOf(options["position1"], position1);
    position2 = listOf(options["position2"], position2);
    rect->setBlendMode(options["blendMode"].isString() ? options["blendMode"].str() : std::string("normal"));
    ParamRecord r;
    for (const char* k : {"beamx", "beamy", "angle", "len", "nearwidth", "farwidth", "alpha", "x", "y"})
        if (options[k].isNumber()) r[k] = {options[k].toNumber()};
    r["color1"] = color1;
    r["color2"] = color2;
    r["position1"] = position1;
    r["position2"] = position2;
    setParameters(r);
}

// Supplies the current value when a track has no start of its own. An unknown name gives an empty
// list, which makes the binding use its constant.
std::vector<double> DynamicSunbeamVFX::paramField(const std::string& n) const {
    if (n == "beamx") return {beamx};
    if (n == "beamy") return {beamy};
    if (n == "angle") return {angle};
    if (n == "len") return {len};
    if (n == "nearwidth") return {nearwidth};
    if (n == "farwidth") return {farwidth};
    if (n == "alpha") return {alpha};
    if (n == "color1") return color1;
    if (n == "color2") return color2;
    if (n == "position1") return position1;
    if (n == "position2") return position2;
    return {};
}

// A missing key and an empty list both leave the field as it was. This is what lets a beam hold
// its last length and alpha once the tracks driving them have finished.
void DynamicSunbeamVFX::setParameters(const ParamRecord& r) {
    auto num = [&](const char* k, double& field) {
        auto it = r.find(k);
        if (it != r.end() && !it->second.empty()) field = it->second[0];
    };
    num("angle", angle);
    num("len", len);
    num("nearwidth", nearwidth);
    num("farwidth", farwidth);
    num("beamx", beamx);
    num("beamy", beamy);
    if (auto it = r.find("x"); it != r.end() && !it->second.empty()) group->setX(it->second[0]);
    if (auto it = r.find("y"); it != r.end() && !it->second.empty()) group->setY(it->second[0]);
    if (auto it = r.find("alpha"); it != r.end() && !it->second.empty()) {
        alpha = it->second[0];
        group->setAlpha(alpha);
    }
    // The first call must build a gradient even if the record has no colours; later calls rebuild
    // it only when a colour or position key is present.
    bool gradient = !rect->fillEffect();
    for (auto pair : {std::make_pair("color1", &color1), std::make_pair("color2", &color2),
                       std::make_pair("position1", &position1), std::make_pair("position2", &position2)}) {
        auto it = r.find(pair.first);
        if (it == r.end()) continue;
        // Overwrites only the components given and grows the list if needed: {0.5} applied to {1,
        // 1, 1, 1} leaves {0.5, 1, 1, 1}.
        for (size_t i = 0; i < it->second.size(); ++i) {
            if (pair.second->size() <= i) pair.second->push_back(0);
            (*pair.second)[i] = it->second[i];
        }
        gradient = true;
    }
    if (gradient) {
        auto at = [](const std::vector<double>& p) {
            return platform::Point{p.size() > 0 ? p[0] : 0, p.size() > 1 ? p[1] : 0};
        };
        rect->setFillEffect(platform::makeLinearGradient(colourOf(color1), at(position1), colourOf(color2), at(position2)));
    }
    updateBeam();
}

// Walks from the origin along the angle, in degrees, and steps half a width to either side at both
// ends. With origin (0, 0), angle 0, length 300 and widths 30 and 130, the near corners are (0,
// -15) and (0, 15), the far ones (300, -65) and (300, 65).
void DynamicSunbeamVFX::updateBeam() {
    const double a = angle * M_PI / 180;
    const double ux = std::cos(a), uy = std::sin(a);
    const double s1x = -uy, s1y = ux, s2x = uy, s2y = -ux;
    const double n1x = beamx + s1x * nearwidth / 2, n1y = beamy + s1y * nearwidth / 2;
    const double n2x = beamx + s2x * nearwidth / 2, n2y = beamy + s2y * nearwidth / 2;
    const double fx = beamx + ux * len, fy = beamy + uy * len;
    const double f1x = fx + s1x * farwidth / 2, f1y = fy + s1y * farwidth / 2;
    const double f2x = fx + s2x * farwidth / 2, f2y = fy + s2y * farwidth / 2;
    // The rectangle's corners sit at +-0.5; the offsets move them onto the quad (top-left, bottom-left,
    // bottom-right, top-right = N2, N1, F1, F2).
    auto& p = *rect->path();
    // In that example the first corner gets the offset (0.5, -14.5), which takes it from (-0.5,
    // -0.5) to (0, -15).
    p.x1 = n2x + 0.5, p.y1 = n2y + 0.5;
    p.x2 = n1x + 0.5, p.y2 = n1y - 0.5;
    p.x3 = f1x - 0.5, p.y3 = f1y - 0.5;
    p.x4 = f2x - 0.5, p.y4 = f2y + 0.5;
}

// Leaves group and rect null, and setParameters dereferences both, so no record may be applied
// after this.
void DynamicSunbeamVFX::destroy() {
    if (group) group->removeSelf();
    group = nullptr;
    rect = nullptr;
}

// ---- The burst ----

namespace {

struct FanRow {
    double angle, len, nearwidth, farwidth;
};
// The row position is the ray's identity: the first row is ray 1 of the tracks. The angles are not
// sorted, and sorting them would pair rays with other timings. Lengths here are only starting
// values for rays that have a length track.
constexpr FanRow kFan[] = {{1, 300, 30, 150},   {18, 300, 30, 130}, {33, 300, 30, 60},  {50, 300, 30, 110},
                           {163, 300, 30, 50},  {151, 300, 30, 120}, {133, 300, 30, 70}, {97, 300, 30, 130},
                           {220, 300, 30, 130}, {249, 600, 30, 30},  {291, 300, 20, 70}, {294, 300, 30, 130},
                           {308, 300, 30, 30}};

}  // namespace

// Beams are built in fan order with alpha 0, then the tracks are copied and tied to them by index.
// The returned burst is registered with the application, if there is one, but its timeline is not
// running yet.
std::shared_ptr<ExplodeRays> ExplodeRays::create(const Value& options, const std::vector<Track>& tracks) {
    auto r = std::make_shared<ExplodeRays>();
    r->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    r->x = options["x"].toNumber(0);
    r->y = options["y"].toNumber(0);
    r->group->setPosition(r->x, r->y);
    r->timescale = options["timescale"].toNumber(1);
    auto& as = AS();
    for (const auto& row : kFan) {
        auto beam = std::make_unique<DynamicSunbeamVFX>(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(r->group))},
                                                                      {"alpha", 0},
                                                                      {"beamx", as.w50},
                                                                      {"beamy", as.h50},
                                                                      {"angle", row.angle},
                                                                      {"len", row.len},
                                                                      {"nearwidth", row.nearwidth},
                                                                      {"farwidth", row.farwidth}}));
        // The binding keeps a plain pointer while shellRays owns the beam. Moving the unique_ptr
        // does not move the beam, so the pointer stays valid.
        r->binding_.targets.push_back(beam.get());
        r->shellRays.push_back(std::move(beam));
    }
    for (const auto& t : tracks) {
        Track copy = t;
        // The flag belongs to this copy, so bursts made from the same track list do not affect
        // each other.
        copy.completed = false;
        copy.target = t.rayindex - 1;  // a ray that does not exist drives nothing
        r->timeline.tracks.push_back(std::move(copy));
    }
    if (auto app = qvl1100::APP()) app->addUpdater(r);
    return r;
}

void ExplodeRays::start() {
    if (destroyed_) return;
    timeline.start();
    // Timeline::start only sets the tick; without this reset a replay would find every track
    // completed and end on its first step.
    for (auto& t : timeline.tracks) t.completed = false;
    for (auto& b : shellRays) {
        // Field and group are set together because this bypasses setParameters, and paramField
        // reports the field.
        b->alpha = 0;
        b->group->setAlpha(0);
    }
}

void ExplodeRays::update() {
    if (destroyed_) return;
    // Applied every frame, even with the timeline idle, so changing x or y is enough to move the
    // burst.
    group->setPosition(x, y);
    if (timeline.running()) {
        auto app = qvl1100::APP();
        updatetimeline(app ? app->idiff : 0);
    }
}

void ExplodeRays::updatetimeline(double frameMs) {
    // The cap comes before the scaling: a 100 ms frame at timescale 2 advances 68 ms. A long stall
    // thus slows the burst instead of skipping part of it.
    timeline.step(std::min(frameMs, kMaxStep) * timescale, binding_);
}

void ExplodeRays::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    dead = true;
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
    // The plain pointers go before the beams they point to are freed.
    binding_.targets.clear();
    for (auto& b : shellRays) b->destroy();
    shellRays.clear();
    if (group) group->removeSelf();
    group = nullptr;
}

// Builds the tracks row by row with no easing, so they run linearly. Ray 9, growing from 100 to
// 300 ms, has alpha 0.5 and length 277.5 at 200 ms.
std::vector<Track> burstTimeline() {
    struct Row {
        double in0, in1, lenFrom, lenTo, out0, out1;
    };
    static const Row rows[] = {{0, 300, 0, 555, 600, 0},     {400, 600, 0, 555, 600, 700}, {200, 400, 0, 555, 600, 700},
                               {0, 100, 0, 555, 600, 700},   {0, 400, 0, 555, 600, 700},   {200, 500, 0, 555, 600, 700},
                               {0, 300, 0, 555, 600, 700},   {300, 600, 0, 555, 600, 700}, {100, 300, 0, 555, 600, 700},
                               {100, 400, 0, 555, 600, 700}, {300, 500, 0, 555, 600, 700}, {0, 300, 1, 555, 600, 700},
                               {300, 500, 1, 248, 600, 700}};
    std::vector<Track> out;
    int ray = 0;
    for (const auto& r : rows) {
        // Ray numbers start at 1; create subtracts 1 to get the index.
        ++ray;
        auto track = [&](const char* type, double a, double b, double s, double e) {
            Track t;
            t.type = type;
            t.from = TVal::num(a);
            t.to = TVal::num(b);
            t.starttime = s;
            t.endtime = e;
            t.rayindex = ray;
            out.push_back(t);
        };
        track("alpha", 0, 1, r.in0, r.in1);
        track("len", r.lenFrom, r.lenTo, r.in0, r.in1);
        // Must come after the fade in. Ray 2 ends its fade in and begins its fade out at 600 ms,
        // so a frame at 620 writes 1 first and then 0.8, and the later write stands.
        track("alpha", 1, 0, r.out0, r.out1);
    }
    return out;
}

}  // namespace comps
