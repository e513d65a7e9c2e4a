/*
 * Turns touches inside a ring around (x, y) into reports of rotation. init lays a hidden,
 * screen-sized rectangle that catches the touches, setCirclePath derives the ring's two radii, and
 * onTouch measures each touch against them and calls fn with the angle and its change. lastR
 * carries the angle from one touch event to the next and is emptied when the touch ends or leaves
 * the ring.
 */
#include "framework/qvl1100/gestures/arcGesture.h"

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1000/utils/qvMath.h"

namespace qvl1100 {

using platform::tbl;
using platform::Value;
namespace opt = qvl1000::opt;

void arcGesture::init(const Value& options) {
    gestureBase::init(options);
    name = "arcGesture";
    if (options.get("fn").isFunction()) fn = options.get("fn");
    debug = opt::isTrue(options, "debug");
    const auto& as = AS();
    x = as.content.centerX;
    y = as.content.centerY;
    opt::number(options, "x", x);
    opt::number(options, "y", y);
    double radius = 190, girth = 260;
    opt::number(options, "radius", radius);
    opt::number(options, "girth", girth);
    // Set before setCirclePath, which needs the parent to place its debug rings.
    parent = hostGroup(options.get("host"));
    platform::Point c = parent->contentToLocal(as.content.centerX, as.content.centerY);
    tbg = platform::display::newRect(parent, c.x, c.y, as.screen.width, as.screen.height);
    tbg->name = name;
    tbg->setVisible(false);
    tbg->setHitTestable(true);
    setCirclePath(radius, girth);
    // The weak pointer keeps the listener from holding the gesture alive. shared_from_this needs
    // an owning shared_ptr, so init cannot run from a constructor.
    std::weak_ptr<arcGesture> weak = std::static_pointer_cast<arcGesture>(shared_from_this());
    touchListener_ = tbg->addEventListener("touch", [weak](const Value& e) -> Value {
        auto g = weak.lock();
        return g ? g->onTouch(e) : Value();
    });
}

void arcGesture::setCirclePath(double radius, double girth) {
    // The defaults 190 and 260 give radii of 60 and 320. A girth above twice the radius makes
    // inner negative, and the ring becomes a full disc.
    inner = radius - girth / 2;
    outer = radius + girth / 2;
    if (innerCircle_) innerCircle_->removeSelf();
    if (outerCircle_) outerCircle_->removeSelf();
    innerCircle_.reset();
    outerCircle_.reset();
    if (!debug || !parent) return;
    platform::Point c = parent->contentToLocal(x, y);
    for (double r : {inner, outer}) {
        auto ring = platform::display::newCircle(parent, c.x, c.y, r > 0 ? r : 0);
        ring->setFillColor(1, 1, 1, 0);
        ring->setStrokeColor(1, 1, 1, 0.6);
        ring->setStrokeWidth(2);
        (r == inner ? innerCircle_ : outerCircle_) = ring;
    }
}

Value arcGesture::onTouch(const Value& event) {
    if (!enabled || destroyed()) return {};
    std::string phase = event.get("phase").str();
    double tx = event.get("x").toNumber(), ty = event.get("y").toNumber();
    double dist = std::hypot(tx - x, ty - y);
    bool moving = phase == "began" || phase == "moved";
    Value record;
    if (moving && dist >= inner && dist <= outer) {
        // The angle before wrapping runs from -90 to 270. A touch at larger y straight from the
        // centre gives 0, smaller x 90, smaller y 180 and larger x 270.
        double r = std::fmod(std::atan2(y - ty, x - tx) * qvl1000::qvMath::RAD2DEG + 90, 360.0);
        if (r < 0) r += 360;
        // Without an earlier angle the change is 0; going from 90 to 100 reports -10.
        double previous = lastR.value_or(r);
        record = tbl({{"r", r}, {"rd", previous - r}, {"p", phase}, {"began", phase == "began"}, {"x", tx}, {"y", ty}});
        lastR = r;
    } else {
        // Leaving the ring counts as ended even while the phase is still "moved"; r repeats the
        // last angle, if there was one.
        record = tbl({{"p", phase}, {"r", lastR ? Value(*lastR) : Value()}, {"rd", 0}, {"ended", true}, {"x", tx}, {"y", ty}});
        lastR.reset();
    }
    if (fn.isFunction()) fn.call({record});
    return {};
}

void arcGesture::teardown() {
    if (tbg && touchListener_) tbg->removeEventListener(touchListener_);
    touchListener_ = 0;
    if (tbg) tbg->removeSelf();
    if (innerCircle_) innerCircle_->removeSelf();
    if (outerCircle_) outerCircle_->removeSelf();
    // Drops the callback, and with it whatever it holds.
    fn = Value();
    gestureBase::teardown();
}

}  // namespace qvl1100
