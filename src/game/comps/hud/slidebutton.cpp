/*
 * Turns a press, or a press and release by one touch, into a jump of the knob and a "click" on ui.
 * The sign of the knob's x is the position state: init places it left of the origin, onClick picks
 * the touch phase that counts, and flip reads the sign, moves the knob and sets value to match.
 */
#include "game/comps/hud/slidebutton.h"

namespace comps {

using platform::tbl;
using platform::Value;

void slidebutton::init(const Value& options) {
    qvButtonBase::init(options);
    auto g = group();
    Value i = options.get("img");
    if (i.isString()) img = platform::display::newImage(g, i.toString());
    else if (auto o = i.as<platform::DisplayObject>()) {
        img = o;
        if (g) g->insert(o);
    } else {
        auto r = platform::display::newRect(g, 0, 0, 50, 50);
        r->setFillColor(0.6, 0.6, 0.6, 1);
        img = r;
    }
    // The 50-wide square starts at x -25 and flips to 25.
    img->setPosition(-img->contentWidth() / 2, 0);
    vleft = options.get("left").isNil() ? Value(0) : options.get("left");
    vright = options.get("right").isNil() ? Value(1) : options.get("right");
    value = vleft;
    state = options.get("state");
}

bool slidebutton::flip(const Value& event) {
    // Forgets the touch, so a repeated end of touch 3 does not flip back.
    cid = -1;
    const double w = img->contentWidth();
    if (img->x() < 0) {
        img->setX(w / 2);
        value = vright;
    } else {
        img->setX(-w / 2);
        value = vleft;
    }
    if (ui)
        ui->dispatchEvent(tbl({{"name", "click"}, {"target", selfValue()}, {"x", event.get("x")}, {"y", event.get("y")}, {"value", value}}));
    return true;
}

bool slidebutton::onClick(const Value& event) {
    if (!enabled) return true;
    const std::string phase = event.get("phase").str();
    const int64_t id = static_cast<int64_t>(event.get("id").toNumber(0));
    if (endclick) {
        if (phase == "began") {
            cid = id;
            return true;
        }
        if (phase == "ended" && cid && *cid == id) return flip(event);
        return false;
    }
    return phase == "began" ? flip(event) : false;
}

}  // namespace comps
