/*
 * Blocks touches on the care scene with a hidden rectangle and takes it away again while the
 * playroom fades in. The scene's sleepmgBlocker field links the two steps: leaveBlocker() sets it,
 * and step() does nothing until it is set and again once its timer has cleared it.
 */
#include "game/views/care/sleepmgReturn.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/display/shapes.h"

namespace game::views::sleepmgReturn {

using platform::Value;

void leaveBlocker(vGame& s) {
    if (s.destroyed() || s.sleepmgBlocker || !s.ui) return;
    auto& as = AS();
    auto r = platform::display::newRect(s.ui, as.content.centerX, as.content.centerY, as.width * 3, as.height * 3);
    r->name = "sleepmgBlocker";
    r->setVisible(false);
    // Hidden but still hit-testable, so it catches touches without being drawn; the handlers
    // return true to mark them as handled.
    r->setHitTestable(true);
    r->addEventListener("touch", [](const Value&) { return Value(true); });
    r->addEventListener("tap", [](const Value&) { return Value(true); });
    r->toFront();
    s.sleepmgBlocker = r;
}

void step(vGame& s, const std::vector<platform::DisplayObjectPtr>& pieces) {
    if (!s.sleepmgBlocker || s.destroyed()) return;
    std::vector<platform::DisplayObjectPtr> all = pieces;
    for (const auto& g : {s.fground, s.hud, s.oui}) all.push_back(g);
    platform::TransitionOptions t;
    t.time = 500;
    for (const auto& o : all)
        if (o && !o->isRemoved()) {
            // Each frame starts the fade again from where the last one got to.
            platform::engine().transitions.cancel(o);
            platform::engine().transitions.to(o, {{"alpha", 1}}, t);
        }
    auto rect = s.sleepmgBlocker;
    // step() runs every frame, so the mark on the rectangle itself keeps the timer to one per
    // blocker; a later blocker starts unmarked.
    if (rect->userData()["removalArmed"].truthy()) return;
    rect->userData().set("removalArmed", true);
    std::weak_ptr<platform::DisplayObject> weakRect = rect;
    std::weak_ptr<platform::Object> weakScene = s.shared_from_this();
    platform::engine().timers.performWithDelay(500, [weakRect, weakScene](const Value&) {
        auto sc = std::dynamic_pointer_cast<vGame>(weakScene.lock());
        auto r = weakRect.lock();
        // The timer holds weak pointers only. It acts just when the scene still carries this same
        // rectangle, so a newer blocker is left in place.
        if (!sc || sc->destroyed() || !r || sc->sleepmgBlocker != r) return;
        r->removeSelf();
        sc->sleepmgBlocker = nullptr;
    });
}

}  // namespace game::views::sleepmgReturn
