/*
 * Turns touches into a vertical offset of the content group `sui` and carries that offset on once
 * the finger is gone. onTouch sets the offset directly during a drag and leaves a speed behind on
 * release, `vy` in units per second; update() applies it, damps it and keeps the offset within
 * bounds. Both refresh the content height `bmax`, which scrollTo reads without measuring, so one
 * of them must have run before it. While `hasfocus` is set, update() only records offsets and
 * leaves the movement to the drag.
 */
#include "game/comps/hud/iconscroller.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/data/tuning/balancing.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace focus = utils::InputFocusManager;

namespace {
double deadzone() { return data::balancing::B()["INV_DEADZONE_VERTICAL"].toNumber(12); }
}  // namespace

double iconscroller::frameSeconds() {
    auto app = qvl1100::APP();
    return app ? app->fdiff : 1.0 / 30;
}

void iconscroller::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "iconscroller";
    swidth = options["width"].toNumber(0);
    sheight = options["height"].toNumber(0);
    damp = options["damp"].toNumber(0.85);
    toppad = options["toppad"].toNumber(10);
    bottompad = options["bottompad"].toNumber(80);
    mhide = options["mhide"].truthy();
    auto area = display::newRect(g, swidth / 2, sheight / 2, swidth, sheight);
    area->name = "touchArea";
    if (options["debug"].truthy()) area->setFillColor(1, 0, 0, 0.2);
    else area->setVisible(false);
    // The rectangle is normally invisible, so it has to be made hit-testable for touches between
    // the icons to count.
    area->setHitTestable(true);
    area->toBack();
    tmask = area;
    sui = display::newGroup(g);
    sui->name = "content";
    if (options["usemask"].truthy() && options["maskfile"].isString()) {
        auto m = display::newMask(options["maskfile"].str());
        m->x = swidth / 2;
        m->y = sheight / 2;
        m->xScale = swidth / 256;
        m->yScale = sheight / 256;
        g->setMask(m);
    }
    std::weak_ptr<iconscroller> weak = std::static_pointer_cast<iconscroller>(shared_from_this());
    g->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || self->destroyed()) return {};
        return self->onTouch(e) ? Value(true) : Value();
    });
}

double iconscroller::contentHeight() const {
    if (knownHeight) return *knownHeight;
    if (!sui || sui->numChildren() == 0) return 0;
    double h = sui->height();
    return std::isfinite(h) ? h : 0;
}

void iconscroller::update() {
    if (destroyed() || !sui) return;
    qvl1100::qvSpriteBase::update();
    bmax = locked ? maxy : contentHeight();
    double off = offset();
    if (mhide) {
        for (const auto& c : sui->children()) {
            Value ud = c->userData();
            if (!ud["_bottom"].isNumber()) ud.set("_bottom", c->y() + c->height());
            bool out = ud["_bottom"].toNumber() + off < -50 || c->y() + off > sheight + 50;
            c->setVisible(!out);
        }
    }
    if (hasfocus) {
        lasty.insert(lasty.begin(), off);
        if (lasty.size() > 3) lasty.resize(3);
        stopped = false;
        return;
    }
    off += vy * frameSeconds();
    if (autoscroll && scrollToY) {
        // The sign of the speed tells which way the target is crossed, so a frame that would
        // overshoot lands exactly on it.
        if ((vy < 0 && *scrollToY >= off) || (vy >= 0 && *scrollToY <= off)) {
            off = *scrollToY;
            vy = 0;
            autoscroll = false;
            scrollToY.reset();
            scrollDir = 0;
        }
    } else if (!locked) {
        vy *= damp;
    }
    double extent = bmax + bottompad;
    // With a view of 600, content of 1000 and a bottom pad of 80, the extent is 1080 and the
    // lowest offset is 600 - 1080 = -480. Content shorter than the view rests at `toppad` instead.
    if (off + extent < sheight) {
        if (extent > sheight) {
            off = sheight - extent;
            if (!locked) vy = -vy * bounce;
        } else if (bmax < sheight) {
            off = toppad;
        }
    } else if (off > toppad || bmax < sheight) {
        off = toppad;
        if (!locked) vy = -vy * bounce;
    }
    setOffset(off);
    if (!locked && vy > -0.1 && vy < 0.1) {
        stopped = true;
        autoscroll = false;
        scrollToY.reset();
        vy = 0;
    }
}

void iconscroller::letGo() {
    sy.reset();
    hasfocus = false;
    focus::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
}

bool iconscroller::onTouch(const Value& e) {
    // While disabled or auto-scrolling, a touch is taken without effect, before `sharewith` sees
    // it.
    if (!senabled || autoscroll) return true;
    bmax = locked ? maxy : contentHeight();
    if (sharewith) sharewith(e);
    std::string phase = e["phase"].toString();
    double ty = e["y"].toNumber();
    double off = offset();
    Value self = Value(std::static_pointer_cast<platform::Object>(shared_from_this()));
    if (phase == "began") {
        if (bmax < sheight) {
            focus::clearFocus(self, kFocusName);
            sy.reset();
            return false;
        }
        sy = e["yStart"].toNumber(ty) - off;
        lasty = {off};
        vy = 0;
        return true;
    }
    if (phase == "moved") {
        if (!sy) return false;
        if (!hasfocus) {
            // `d` is the finger's travel with its sign turned. With an offset of -100 and a start
            // at 300, `sy` is 400; at 280, `d` is -100 - (280 - 400) = 20, beyond a dead zone of
            // 12. Taking `d` off `sy` below gives 380 and again an offset of -100, so the content
            // doesn't jump by the dead zone.
            double d = off - (ty - *sy);
            double dz = deadzone();
            if (d > -dz && d < dz) return false;
            hasfocus = true;
            auto target = e["target"].as<platform::DisplayObject>();
            focus::setFocus(target ? target : tmask, std::nullopt, self, kFocusName);
            group()->dispatchEvent(tbl({{"name", "moving"}}));
            *sy -= d;
        }
        double extent = bmax + bottompad;
        double v = ty - *sy;
        // A drag may pull 10 units past either bound; update() brings the content back after
        // release.
        v = std::min(toppad + 10, std::max(sheight - extent - 10, v));
        setOffset(v);
        return true;
    }
    if (phase == "ended") {
        if (!hasfocus) return false;
        double mean = 0;
        for (double l : lasty) mean += l;
        if (!lasty.empty()) mean /= static_cast<double>(lasty.size());
        // Recorded offsets of 100, 90 and 80 average 90, so a release at 100 leaves a speed of 200
        // units a second.
        vy = (off - mean) * 20;
        letGo();
        return true;
    }
    if (phase == "cancelled") {
        if (!hasfocus) return false;
        letGo();
        return true;
    }
    return false;
}

void iconscroller::scrollTo(double target) {
    double extent = bmax + bottompad;
    if (target + extent < sheight && extent > sheight) target = sheight - extent;
    autoscroll = true;
    scrollToY = target;
    double off = offset();
    scrollDir = off < target ? 1 : -1;
    // Up to 700 units the speed equals the distance, so the trip takes about a second; farther
    // targets are approached at 700 units a second.
    vy = std::min(std::abs(target - off), 700.0) * scrollDir;
}

// `vy` is kept, so the content glides out under the normal damping.
void iconscroller::cancelAutoScroll() {
    autoscroll = false;
    scrollToY.reset();
    scrollDir = 0;
}

void iconscroller::reset() {
    vy = 0;
    setOffset(0);
}

void iconscroller::lock() {
    locked = true;
    maxy = contentHeight() + 4;
    senabled = false;
}

void iconscroller::unlock() {
    locked = false;
    senabled = true;
}

void iconscroller::disableScroll() {
    if (!senabled) return;
    senabled = false;
    // onTouch ignores the end of a touch once `senabled` is off, so the focus has to be given back
    // here.
    if (hasfocus) letGo();
}

}  // namespace comps
