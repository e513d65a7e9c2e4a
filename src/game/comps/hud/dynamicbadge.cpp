/*
 * Draws a badge from the player's progress, a fraction from 0 to 1, and redraws it when that
 * fraction changes. init() builds the picture, subscribes to the progress events and then scales
 * the whole to the wanted width. recreateBadge() calls the create steps in a fixed order, because
 * later ones measure or cover what earlier ones made. Each step first removes its own old objects,
 * so a redraw leaves no duplicates.
 */
#include "game/comps/hud/dynamicbadge.h"

#include <algorithm>
#include <cmath>

#include "game/context.h"
#include "game/addons/addonProgression.h"
#include "platform/core/engine.h"
#include "platform/display/shapes.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr double kFill[4] = {0.004, 1, 0.169, 1};
constexpr double kPi = 3.14159265358979323846;

// Null without a game context or a tracker; recreateBadge() then takes the progress as 0.
std::shared_ptr<addons::addonAchievementTracker> tracker() {
    auto app = game::context();
    return app ? app->achievements : nullptr;
}

// Fills the resolution into the file name: "bdg_frame_normal_%d.png" becomes
// "bdg_frame_normal_256.png".
std::string sized(const char* pattern) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, static_cast<int>(dynamicbadge::resolution));
    return buf;
}

// Takes the object out of its group as well as forgetting it, or the old picture would stay under
// the new one. The template below does the same for the more specific pointer types.
void drop(platform::DisplayObjectPtr& o) {
    if (o) o->removeSelf();
    o = nullptr;
}
template <class T>
void drop(std::shared_ptr<T>& o) {
    if (o) o->removeSelf();
    o = nullptr;
}

}  // namespace

// Goes from the centre to the top middle, then clockwise over the corners already passed, and ends
// where the ray at angle 2*pi*p meets the frame. The ray is as long as the half diagonal, so
// clamping puts its end on the edge. With p = 0.25 and half sizes of 100 the points are (0,0),
// (0,-100), (100,-100) and (100,0), the top right quarter.
std::vector<double> dynamicbadge::sectorPoints(double p, double hx, double hy) {
    const double r = std::sqrt(hx * hx + hy * hy), a = 2 * kPi * p;
    std::vector<double> pts = {0, 0, 0, -hy};
    // The corners of a square lie at the odd eighths of a turn. The comparison is strict because
    // at exactly 0.125 the closing point is that corner itself.
    if (p > 0.125) pts.insert(pts.end(), {hx, -hy});
    if (p > 0.375) pts.insert(pts.end(), {hx, hy});
    if (p > 0.625) pts.insert(pts.end(), {-hx, hy});
    if (p > 0.875) pts.insert(pts.end(), {-hx, -hy});
    pts.push_back(std::clamp(r * std::sin(a), -hx, hx));
    pts.push_back(std::clamp(-r * std::cos(a), -hy, hy));
    return pts;
}

void dynamicbadge::init(const Value& options) {
    qvl1100::qvSpriteBase::init(tbl({{"parent", options["parent"]}}));
    badge = options["badge"].toString("");
    allowDesaturation = options["allowDesaturation"].truthy();
    if (auto g = group()) g->userData().set("badge", badge);
    recreateBadge();
    if (!options["ignoreProgress"].truthy()) {
        // Weak in both closures, so that neither a listener nor a waiting timer keeps a dropped
        // badge alive.
        std::weak_ptr<dynamicbadge> weak = std::static_pointer_cast<dynamicbadge>(shared_from_this());
        for (const char* event : {"evtAchBadgeProgress", "evtAchBadgeComplete"})
            listeners_.push_back(platform::runtime().addEventListener(event, [weak](const Value& e) -> Value {
                auto d = weak.lock();
                if (!d || d->destroyed() || e["badge"].toString("") != d->badge) return {};
                // Two events within 100 ms start two timers; the second finds the fraction
                // unchanged and draws nothing.
                platform::engine().timers.performWithDelay(100, [weak](const Value&) {
                    if (auto dd = weak.lock(); dd && !dd->destroyed()) dd->recreateBadge();
                });
                return {};
            }));
    }
    const double frameW = bg ? bg->width() : resolution;
    // The scale comes from the real frame image: a width of 128 on a 256 wide frame gives 0.5. A
    // frame without width divides by 1 instead of 0.
    const double s = options["scale"].toNumber(1) * options["width"].toNumber(resolution) / (frameW > 0 ? frameW : 1);
    if (ui) ui->setScale(s, s);
}

void dynamicbadge::recreateBadge() {
    auto t = tracker();
    const double p = t ? t->getProgressPercentForBadge(badge) : 0;
    // lastProgress starts at -1, which no fraction equals, so the first call draws even at 0.
    if (p == lastProgress) return;
    // The background comes first: the ribbon and the sector take their sizes from it, and the
    // sector needs its mask. Desaturation comes last, when the parts it tints exist.
    createBackground(p);
    createIcon(addons::addonAchievementTracker::badges()[badge]);
    createRibbon(p);
    createProgressPolygon(p);
    if (p <= 0 && allowDesaturation) desaturateBadge();
    // The ribbon makes the group taller than the frame: centre the whole emblem on the origin.
    if (auto g = group(); g && bg) {
        auto b = g->contentBounds();
        const double dy = (bg->height() - b.height()) / 2;
        for (const auto& c : g->children()) c->translate(0, dy);
    }
    lastProgress = p;
}

void dynamicbadge::createBackground(double p) {
    drop(bg);
    drop(dimmed);
    // Only the partial frame below sets a mask again, and createProgressPolygon() draws nothing
    // without one. An untouched or a complete badge thus has no sector.
    mask = nullptr;
    auto g = group();
    if (p <= 0) {
        bg = disp::newImage(g, sized("art/menus/achievements/bdg_frame_noprogress_%d.png"));
    } else if (p >= 1) {
        bg = disp::newImage(g, sized("art/menus/achievements/bdg_frame_completed_%d.png"));
        dimmed = disp::newImage(g, "art/menus/achievements/bdg_FrameBg_dimmed.png");
        if (dimmed->width() > 0) dimmed->setScale(resolution / dimmed->width(), resolution / dimmed->width());
    } else {
        bg = disp::newImage(g, sized("art/menus/achievements/bdg_frame_normal_%d.png"));
        mask = disp::newMask(sized("art/menus/achievements/bdg_frame_progress_mask_%d.png"));
    }
    bg->name = "bg";
}

void dynamicbadge::createIcon(const Value& definition) {
    drop(icon);
    auto g = group();
    const std::string path = definition["icon"].toString("");
    if (!path.empty()) {
        auto img = disp::newImage(g, path);
        // An image that failed to load is removed, and the title is drawn in its place.
        if (img && !img->isMissing()) icon = img;
        else if (img) img->removeSelf();
    }
    if (!icon) {
        platform::TextOptions to;
        to.text = definition["title"].toString("");
        to.font = "native.systemFontBold";
        to.fontSize = 32;
        to.width = 192;
        to.height = 80;
        to.align = "center";
        auto text = disp::newText(g, to);
        // The sector's green at 40% brightness with full alpha.
        text->setFillColor(kFill[0] * 0.4, kFill[1] * 0.4, kFill[2] * 0.4, kFill[3]);
        icon = text;
    }
    icon->name = "icon";
    icon->setScale(resolution / 256, resolution / 256);
}

void dynamicbadge::createProgressPolygon(double p) {
    drop(polygon);
    if (!(p > 0) || !mask || !bg) return;
    const double hx = bg->width() / 2, hy = bg->height() / 2;
    const std::vector<double> pts = sectorPoints(p, hx, hy);
    polygon = disp::newPolygon(group(), 0, 0, pts);
    if (!polygon) return;
    polygon->name = "polygon";
    polygon->setFillColor(kFill[0], kFill[1], kFill[2], kFill[3]);
    // A polygon stands centred on its points' bounds: move it so its point (0, 0) lies on the
    // centre, and the mask back by as much so it stays on the frame's ring.
    double x0 = pts[0], x1 = pts[0], y0 = pts[1], y1 = pts[1];
    // Finds the bounds of the points. In the quarter example they are 0..100 and -100..0, so the
    // polygon moves to (50,-50) and the mask to (-50,50).
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        x0 = std::min(x0, pts[i]);
        x1 = std::max(x1, pts[i]);
        y0 = std::min(y0, pts[i + 1]);
        y1 = std::max(y1, pts[i + 1]);
    }
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    polygon->setPosition(cx, cy);
    mask->x = -cx;
    mask->y = -cy;
    polygon->setMask(mask);
    // The sector was added last and would otherwise cover the icon.
    if (icon) icon->toFront();
}

void dynamicbadge::createRibbon(double p) {
    drop(ribbon);
    for (auto& s : emptyStars) s->removeSelf();
    for (auto& s : filledStars) s->removeSelf();
    emptyStars.clear();
    filledStars.clear();
    auto g = group();
    ribbon = disp::newImage(g, "art/menus/achievements/bdg_ribbon_star_small.png");
    ribbon->name = "ribbon";
    const double frameBottom = bg ? bg->height() / 2 : resolution / 2;
    // A quarter of the ribbon's height overlaps the frame: a frame 256 high and a ribbon 80 high
    // put its centre at 148 and its top at 108, above the frame's bottom at 128.
    ribbon->setPosition(0, frameBottom + ribbon->height() / 4);
    auto star = [&](const char* file) {
        auto s = disp::newImage(g, file);
        // The star's top edge lies on the ribbon's middle.
        s->setPosition(ribbon->x(), ribbon->y() + s->height() / 2);
        return s;
    };
    emptyStars.push_back(star("art/menus/achievements/icon_star_empty_small.png"));
    if (p >= 1) filledStars.push_back(star("art/menus/achievements/icon_star_small.png"));
    else emptyStars.push_back(star("art/menus/achievements/icon_star_hilight_small.png"));
}

// Runs at progress 0, when neither the sector nor the dimmed overlay exists, so the list leaves
// them out.
void dynamicbadge::desaturateBadge() {
    std::vector<platform::DisplayObjectPtr> parts = {bg, icon, ribbon};
    for (auto& s : emptyStars) parts.push_back(s);
    for (auto& s : filledStars) parts.push_back(s);
    for (auto& o : parts)
        if (o)
            if (auto fx = o->setFillEffect("filter.desaturate")) fx->params->set("intensity", 0.8);
}

void dynamicbadge::teardown() {
    // The listeners go first, so that no progress event reaches a badge being taken apart.
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    bg = dimmed = ribbon = nullptr;
    icon = nullptr;
    polygon = nullptr;
    emptyStars.clear();
    filledStars.clear();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
