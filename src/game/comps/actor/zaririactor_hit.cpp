// The egg actor's hit tests: body circles, the fit test of the wardrobe's edit boxes and the mouth.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/util/numbers.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

// y from the top of the body picture and radius, in the body's own units.
struct Circle {
    double y, r;
};
// The sums y + r are 236, 360 and 450, so the last circle is the one that touches kBottom.
constexpr Circle kCircles[] = {{110, 126}, {180, 180}, {250, 200}};
constexpr double kBottom = 450;  // the largest y + r: the circles shrink towards it

double rad(double degrees) { return degrees * std::numbers::pi / 180; }

using util::num;

}  // namespace

std::vector<zaririactor::BodyCircle> zaririactor::bodyCircles() const {
    std::vector<BodyCircle> out;
    if (!bodyui) return out;
    Value stages = edata["stages"];
    double s = 1;
    if (stages.isTable() && stages.length() > 0) {
        // The growth stage is clamped to the table, which counts from 1. The length check above
        // must come first, since std::clamp needs its upper bound to be no lower than 1.
        const int n = static_cast<int>(stages.length());
        s = num(stages[std::clamp(showGrowthStage, 1, n)]["yScale"], 1);
    }
    // Scales about the bottom edge so a small egg still stands on the same spot. At s = 0.5 the
    // circle {250, 200} gets 450 - 200 * 0.5 = 350 and radius 100, and 350 + 100 is 450 again.
    // Adding bodyui's y moves the distance into the frame of bodyui's parent.
    for (const Circle& c : kCircles) out.push_back({kBottom - (kBottom - c.y) * s + bodyui->y(), c.r * s});
    return out;
}

// An item with its own hit circles is judged by those alone; otherwise a single point is tested,
// either the one given or the centre of the item's bounds. Distances are compared squared, and
// circles that just touch do not count.
bool zaririactor::isOver(const DragItem* item, std::optional<double> x, std::optional<double> y) const {
    auto g = group();
    if (!g || !eui) return false;
    if (item && item->ui) {
        const auto b = item->ui->contentBounds();
        // A coordinate the caller passed wins over the centre, each axis on its own.
        if (!x) x = b.xMin + b.width() / 2;
        if (!y) y = b.yMin + b.height() / 2;
    }
    const double ax = g->x(), ay = g->y();
    // The circles lie on a line from the pivot that turns with the egg. At rotation 90, t is -90
    // degrees, so a circle at distance 300 lands 300 to the left of the pivot and level with it.
    const double t = rad(-eui->rotation());
    const auto circles = bodyCircles();
    Value hits = item ? item->def["hit"] : Value();
    if (item && item->ui && hits.isTable() && hits.length() > 0) {
        for (const auto& c : circles) {
            const double cx = ax + c.d * std::sin(t), cy = ay + c.d * std::cos(t);
            for (size_t i = 1; i <= hits.length(); ++i) {
                // A circle is {dx, dy, r} or, as the shelf's own items write it, {x, y, radius}.
                Value h = hits[i];
                // A nil first element marks the named form; a field missing in either form becomes
                // NaN and is caught below.
                const bool named = h.isTable() && h[1].isNil();
                const double dx = num(named ? h["x"] : h[1], NAN), dy = num(named ? h["y"] : h[2], NAN),
                             r = num(named ? h["radius"] : h[3], NAN);
                if (std::isnan(dx) || std::isnan(dy) || std::isnan(r)) continue;  // a broken circle counts for nothing
                const double ix = item->ui->x() + dx - cx, iy = item->ui->y() + dy - cy;
                if (ix * ix + iy * iy < (c.r + r) * (c.r + r)) return true;
            }
        }
        return false;
    }
    if (!x || !y) {
        Log::error("zaririactor:isOver() - needs a point or an item");
        return false;
    }
    for (const auto& c : circles) {
        const double ex = *x - (ax + c.d * std::sin(t)), ey = *y - (ay + c.d * std::cos(t));
        if (ex * ex + ey * ey < c.r * c.r) return true;
    }
    return false;
}

// Tests whether a circle of radius r fits inside one of the body circles and, if it does not,
// returns the nearest place found where it would. Without eui or circles the point comes back
// unchanged, with inside false.
zaririactor::Within zaririactor::isWithin(double x, double y, double r) {
    Within out{false, x, y};
    if (!eui) return out;
    // Works in content coordinates, so x and y must be given in them and the corrected point is
    // returned in them.
    const platform::Point ref = eui->localToContent(0, 0);
    const double t = rad(-eui->rotation());
    double best = 1e11, bx = 0, by = 0, breach = 0, bex = 0, bey = 0;
    bool found = false;
    struct Drawn {
        double x, y, r;
    };
    std::vector<Drawn> drawn;
    for (const auto& c : bodyCircles()) {
        const double cx = ref.x + c.d * std::sin(t), cy = ref.y + c.d * std::cos(t);
        drawn.push_back({cx, cy, c.r});
        const double ex = x - cx, ey = y - cy;
        const double D = ex * ex + ey * ey;
        // The small circle fits while its centre stays within c.r - r of the body circle's centre.
        // With radii 200 and 50 the reach is 150: a centre 100 away fits, as 10000 < 22500, and
        // one 250 away does not.
        const double reach = c.r - r;
        const double R = reach * reach;
        if (D - R < best) {
            best = D - R, bx = cx, by = cy, breach = reach, bex = ex, bey = ey;
            found = true;
        }
        if (D < R) out.inside = true;
    }
    if (!out.inside && found) {
        // Keeps the direction from the best circle's centre and sets the distance to its reach. In
        // the example above, a point 250 to the right is pulled back to 150 to the right.
        const double a = std::atan2(bey, bex);
        out.x = bx + std::cos(a) * breach;
        out.y = by + std::sin(a) * breach;
    }
    if (debugSHOWHITCIRCLES) {
        // The previous drawing goes first, so the screen shows the latest test only: body circles
        // red, the tested circle green, the corrected one blue.
        if (htt) htt->removeSelf();
        htt = disp::newGroup(nullptr);
        htt->name = "htt";
        auto circle = [&](double cx, double cy, double cr, double red, double green, double blue) {
            auto c = disp::newCircle(htt, cx, cy, cr);
            c->setFillColor(red, green, blue, 0.314);
        };
        for (const auto& d : drawn) circle(d.x, d.y, d.r, 1, 0, 0);
        circle(x, y, r, 0, 1, 0);
        if (!out.inside) circle(out.x, out.y, r, 0, 0, 1);
    }
    return out;
}

bool zaririactor::isOverMouth(const DragItem& item) const {
    if (!item.ui) return false;
    return isOverMouthXY(item.ui->x(), item.ui->y());
}

bool zaririactor::isOverMouthXY(double x, double y) const {
    auto g = group();
    if (!g || !eui || !mouth || !mouth->ui) return false;
    const double t = rad(-eui->rotation());
    const double mx = g->x() + (mouth->ui->y() + mouth->dy + bodyui->y() - 20) * std::sin(t);
    const double py = mouth->mouth ? mouth->mouth->y() : 0, px = mouth->mouth ? mouth->mouth->x() : 0;
    const double my = mouth->ui->localToContent(px, py).y;
    // Falls back to 100 when the setting is no number. The test is strict: a point 60 across and
    // 80 down from the mouth is exactly 100 away and misses.
    const double radius = num(data::balancing::B()["eatMouthRadius"], 100);
    return (x - mx) * (x - mx) + (y - my) * (y - my) < radius * radius;
}

void zaririactor::showHit() {
    // An existing tgroup means the circles are already shown, so a repeated call adds no second
    // set.
    if (tgroup || !bodyui) return;
    tgroup = disp::newGroup(group());
    tgroup->name = "tgroup";
    tgroup->setY(bodyui->y());
    for (const auto& c : bodyCircles()) {
        // c.d already contains bodyui's y and tgroup is shifted by the same amount, so it is taken
        // off here or it would count twice.
        auto circle = disp::newCircle(tgroup, 0, c.d - bodyui->y(), c.r);
        circle->setFillColor(1, 0, 0, 0.471);
    }
}

void zaririactor::hideHit() {
    if (!tgroup) return;
    tgroup->removeSelf();
    // Clearing the pointer is what allows showHit() to draw again.
    tgroup.reset();
}

}  // namespace comps
