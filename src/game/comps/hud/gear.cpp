/*
 * Builds the picture, then turns it by adding the stored rate on each update, while a touch
 * listener on the group hands control to the callback until teardown drops both.
 */
#include "game/comps/hud/gear.h"

#include "platform/display/display.h"

namespace comps {

using platform::Value;

void gear::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    if (!g) return;
    image = platform::display::newImage(g, kImage);
    if (image && options["tint"].truthy()) image->setFillColor(1, 1, 200 / 255.0);
    dir = options["dir"].toNumber(1);
    setRate(options["rate"].toNumber(0.5));
    fn = options["fn"];
    if (fn.isFunction()) {
        std::weak_ptr<gear> weak = std::static_pointer_cast<gear>(shared_from_this());
        touchId_ = g->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->touch(e));
        });
        listening_ = true;
    }
}

void gear::setRate(double r) {
    const double sx = ui && ui->xScale() != 0 ? ui->xScale() : 1;
    // Scale and dir are folded in at the time of the call, so a later change of either needs
    // another setRate. Rate 0.5 at x scale 0.5 with dir -1 gives -1 degree per update.
    rate = r / sx * dir;
}

bool gear::touch(const Value& event) {
    if (event["phase"].toString() != "began" || !fn.isFunction()) return false;
    // Called through a local Value, because a callback that leads to teardown empties fn in
    // mid-call.
    Value cb = fn;
    cb.call({Value(std::static_pointer_cast<platform::Object>(shared_from_this()))});
    return true;
}

void gear::update() {
    qvl1100::qvSpriteBase::update();
    if (image) image->setRotation(image->rotation() + rate);
}

void gear::teardown() {
    if (listening_ && ui) ui->removeEventListener(touchId_);
    listening_ = false;
    fn = Value();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
