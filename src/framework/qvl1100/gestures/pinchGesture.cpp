/*
 * Fills in the hooks that the inherited onDrag calls while it tracks, measures and reports
 * touches. A lone moving finger takes the focus through onSingleMove, and a second finger that
 * lands takes it again through takePinchFocus. addTouch, removeTouch and giveFocus let other code
 * work on the same touch list from outside.
 */
#include "framework/qvl1100/gestures/pinchGesture.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1100 {

using platform::Value;
namespace focus = utils::InputFocusManager;

void pinchGesture::placeRectangle() {
    const auto& as = AS();
    platform::Point c = parent->contentToLocal(as.content.centerX, as.content.centerY);
    tbg = platform::display::newRect(parent, c.x, c.y, as.screen.width, as.screen.height);
    tbg->toFront();
}

bool pinchGesture::enable() {
    if (enabled) return false;
    enabled = true;
    return true;
}

bool pinchGesture::disable() {
    if (!enabled) return false;
    enabled = false;
    clearAll();
    return true;
}

void pinchGesture::takePinchFocus(const Value& event) {
    focus::setFocus(targetOf(event), event.get("id").toInt(0), Value(shared_from_this()), FOCUS_NAME);
}

bool pinchGesture::onSingleMove(const Value& event) {
    focus::setFocus(targetOf(event), std::nullopt, Value(shared_from_this()), FOCUS_NAME);
    // With the flag set, onDrag calls clearAll when this finger lifts, which releases the focus
    // even if no pinch began.
    hasfocus = true;
    return false;
}

void pinchGesture::addStartFields(const Value& record) const {
    record.set("touch1xStart", tracked(0).get("x"));
    record.set("touch2xStart", tracked(1).get("x"));
}

void pinchGesture::addPinchFields(const Value& record) const {
    record.set("touch1x", tracked(0).get("x"));
    record.set("touch2x", tracked(1).get("x"));
}

void pinchGesture::addTouch(const Value& event) {
    int64_t id = event.get("id").toInt(0);
    // A second track for one id would list it twice in touches, while touchid holds a single event
    // for it.
    if (touchid.count(id)) return;
    track(event);
}

void pinchGesture::removeTouch(const Value& event) {
    int64_t id = event.get("id").toInt(0);
    if (!touchid.count(id)) return;
    removeMarker(id);
    untrack(id);
    Log::debug("# Removing touch point");
}

void pinchGesture::giveFocus(const platform::DisplayObjectPtr& obj) {
    // tracked(0) needs at least one touch, so an empty list ends here.
    if (touches.empty()) return;
    const Value& first = tracked(0);
    focus::setFocus(targetOf(first), std::nullopt, Value(shared_from_this()), FOCUS_NAME);
    if (obj) focus::setFocus(obj, first.get("id").toInt(0), Value(shared_from_this()), FOCUS_NAME);
    hasfocus = true;
}

}  // namespace qvl1100
