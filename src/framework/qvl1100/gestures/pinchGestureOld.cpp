/*
 * Turns the touch events of one rectangle into pinch reports. init lays the rectangle and attaches
 * onDrag, which adds a touch when it begins, replaces its stored event when it moves and drops it
 * when it ends. The order list, the event map and the marker map describe the same touches and
 * have to change together. A pinch is measured against the start values taken when the second
 * finger lands. Virtual hooks let a derived gesture change the focus and the records.
 */
#include "framework/qvl1100/gestures/pinchGestureOld.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1100 {

using platform::tbl;
using platform::Value;
namespace focus = utils::InputFocusManager;
namespace opt = qvl1000::opt;

namespace {

double num(const Value& event, const char* key) { return event.get(key).toNumber(); }

}  // namespace

void pinchGestureOld::placeRectangle() {
    // The visible screen, centred on the content centre moved down by half the screen origin's y.
    const auto& as = AS();
    platform::Point c = parent->contentToLocal(as.content.centerX, as.content.centerY + as.screen.top / 2);
    tbg = platform::display::newRect(parent, c.x, c.y, as.screen.width, as.screen.height);
}

platform::DisplayObjectPtr pinchGestureOld::targetOf(const Value& event) const {
    auto target = event.get("target").as<platform::DisplayObject>();
    return target ? target : tbg;
}

void pinchGestureOld::takePinchFocus(const Value& event) {
    focus::setFocus(targetOf(event), std::nullopt, Value(shared_from_this()), focusName());
}

void pinchGestureOld::track(const Value& event) {
    int64_t id = event.get("id").toInt(0);
    if (markers()) {
        platform::Point at = parent->contentToLocal(num(event, "x"), num(event, "y"));
        auto marker = platform::display::newCircle(parent, at.x, at.y, kMarkerRadius);
        marker->setStrokeColor(0, 0, 0);
        marker->setStrokeWidth(4);
        touchco[id] = marker;
    }
    // The id goes into the list and its event into the map together, because tracked looks the
    // listed id up with at, which throws when the map lacks it. Callers check for a known id
    // first.
    touches.push_back(id);
    touchid[id] = event;
    Log::debug(debugPrefix() + "# Added touch! (#{})", static_cast<double>(touches.size()));
}

void pinchGestureOld::init(const Value& options) {
    gestureBase::init(options);
    name = focusName();
    debug = opt::isTrue(options, "debug");
    double minD = kDefaultMinD;
    opt::number(options, "minD", minD);
    // Kept squared, so that onDrag can compare it with getEDist directly: 400 points become
    // 160000.
    minDD = minD * minD;
    opt::number(options, "leftMin", leftMin);
    host = options.get("host");
    parent = hostGroup(host);
    if (options.get("fn").isFunction()) fn = options.get("fn");

    placeRectangle();
    tbg->name = name;
    tbg->setVisible(false);
    tbg->setHitTestable(true);

    auto self = std::static_pointer_cast<pinchGestureOld>(shared_from_this());
    // The gesture owns the rectangle and the rectangle holds the listener. A strong pointer in the
    // listener would close that circle and keep the gesture alive, so it is locked anew for each
    // event.
    std::weak_ptr<pinchGestureOld> weak = self;
    touchListener_ = tbg->addEventListener("touch", [weak](const Value& e) -> Value {
        auto g = weak.lock();
        return g ? g->onDrag(e) : Value();
    });
    if (!followsFocusEvents()) return;
    auto& rt = platform::runtime();
    gainedListener_ = rt.addEventListener(focus::EVT_GAINED, [weak](const Value& e) -> Value {
        auto g = weak.lock();
        // A gain that names this gesture as the owner is left alone; otherwise taking the focus
        // for a pinch would throw away the two touches just tracked.
        if (g && e.get("targetowner").object() != g) g->resetTouches();
        return {};
    });
    lostListener_ = rt.addEventListener(focus::EVT_LOST, [](const Value&) -> Value { return {}; });
}

bool pinchGestureOld::enable() {
    if (enabled) return false;
    focus::enableMultitouch(true);
    enabled = true;
    return true;
}

bool pinchGestureOld::disable() {
    if (!enabled) return false;
    focus::enableMultitouch(false);
    enabled = false;
    clearAll();
    return true;
}

void pinchGestureOld::removeMarker(int64_t id) {
    auto it = touchco.find(id);
    if (it == touchco.end()) return;
    if (it->second) it->second->removeSelf();
    touchco.erase(it);
}

void pinchGestureOld::resetTouches() {
    for (auto& [id, marker] : touchco)
        if (marker) marker->removeSelf();
    touchco.clear();
    touches.clear();
    touchid.clear();
    startD.reset();
    startR.reset();
    hasfocus = false;
    pinched = false;
}

void pinchGestureOld::clearAll() {
    // resetTouches lowers hasfocus, but clearFocus releases the focus only while the flag is up,
    // so the flag is saved and put back between the two.
    bool held = hasfocus;
    resetTouches();
    hasfocus = held;
    clearFocus();
}

void pinchGestureOld::clearFocus() {
    if (!hasfocus) return;
    hasfocus = false;
    focus::clearFocus(Value(shared_from_this()), focusName());
}

bool pinchGestureOld::markers() const {
    if (debug) return true;
    auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    return flags && flags->SIM;
}

void pinchGestureOld::untrack(int64_t id) {
    // The order of the others is kept, so when the first finger lifts, the second becomes
    // tracked(0).
    touches.erase(std::remove(touches.begin(), touches.end(), id), touches.end());
    touchid.erase(id);
}

void pinchGestureOld::measure(double& d2, double& angle) const {
    // Needs two tracked touches. With the first at (300, 200) and the second at (300, 100), d2 is
    // 10000 and the angle is 90.
    const Value& a = tracked(0);
    const Value& b = tracked(1);
    d2 = getEDist(num(a, "x"), num(a, "y"), num(b, "x"), num(b, "y"), &angle);
}

void pinchGestureOld::report(const Value& record) {
    if (fn.isFunction()) fn.call({record});
}

Value pinchGestureOld::onDrag(const Value& event) {
    if (!enabled || destroyed()) return {};
    auto keep = shared_from_this();  // the callback may let the gesture go
    std::string phase = event.get("phase").str();
    int64_t id = event.get("id").toInt(0);
    double x = num(event, "x"), y = num(event, "y");

    if (phase == "began") {
        if (touches.size() >= 2) {
            if (debug) Log::debug("# ignoring (already have 2 touches)");
            return {};
        }
        // An event without xStart is judged by its present x instead.
        if (event.get("xStart").toNumber(x) < leftMin) return {};
        if (touchid.count(id)) return {};
        if (touches.size() == 1) {
            const Value& first = touchid.at(touches[0]);
            if (getEDist(x, y, num(first, "x"), num(first, "y")) > minDD) {
                if (debug) Log::debug("# ignoring: too far");
                return {};
            }
        }
        track(event);
        if (touches.size() < 2) return {};
        double d2 = 0, r = 0;
        measure(d2, r);
        startD = d2;
        startR = r;
        takePinchFocus(event);
        hasfocus = true;
        pinched = true;
        Value record = tbl({{"state", "pinchstart"}, {"dd", 0}, {"drot", 0}, {"rot", r}, {"d", std::sqrt(d2)}, {"percent", 1}});
        addStartFields(record);
        report(record);
        return Value(true);
    }

    if (!touchid.count(id)) return {};
    if (phase == "moved") {
        auto m = touchco.find(id);
        if (m != touchco.end() && m->second) {
            platform::Point at = parent->contentToLocal(x, y);
            m->second->setPosition(at.x, at.y);
        }
        touchid[id] = event;
        if (touches.size() == 1) return onSingleMove(event) ? Value(true) : Value();
        // Two touches can be tracked without start values, for instance when the newer gesture's
        // addTouch put one in; such moves report nothing.
        if (touches.size() != 2 || !startD || !startR) return {};
        double d2 = 0, r = 0;
        measure(d2, r);
        // The sign keeps the number under the root from going negative. With startD 10000 and d2
        // 6400, s is -1, dd is -sqrt(3600) = -60, d is 80 and percent is 0.64. percent compares
        // squared distances, so the fingers' distance itself went to 0.8 of its start.
        double s = d2 >= *startD ? 1 : -1;
        // Two touches that started on one point have no start distance to compare with.
        double percent = *startD > 0 ? d2 / *startD : 1;
        Value record = tbl({{"state", "pinch"},
                            {"dd", s * std::sqrt(s * (d2 - *startD))},
                            {"drot", r - *startR},
                            {"rot", r},
                            {"d", std::sqrt(d2)},
                            {"percent", percent}});
        addPinchFields(record);
        report(record);
        return Value(true);
    }
    if (phase == "ended" || phase == "cancelled") {
        // Without a start distance the remaining finger reports no pinch until another one lands
        // and sets new start values. pinched stays set, so "pinchdone" still follows when the last
        // finger lifts.
        startD.reset();
        removeMarker(id);
        untrack(id);
        Log::debug(debugPrefix() + "# Removing touch point");
        if (hasfocus && touches.empty()) {
            // A one-finger drag also holds the focus (the newer gesture): it is let go, but no
            // pinch ended.
            const bool wasPinch = pinched;
            // This lowers pinched as well, which is why wasPinch is read before it.
            clearAll();
            if (!wasPinch) return {};
            report(tbl({{"state", "pinchdone"}}));
            return Value(true);
        }
    }
    return {};
}

void pinchGestureOld::teardown() {
    auto& rt = platform::runtime();
    if (gainedListener_) rt.removeEventListener(gainedListener_);
    if (lostListener_) rt.removeEventListener(lostListener_);
    gainedListener_ = lostListener_ = 0;
    if (tbg && touchListener_) tbg->removeEventListener(touchListener_);
    touchListener_ = 0;
    // Done while the rectangle and its parent are still held: it removes the markers and releases
    // the focus if the gesture has it.
    clearAll();
    if (tbg) tbg->removeSelf();
    tbg.reset();
    fn = Value();
    gestureBase::teardown();
}

}  // namespace qvl1100
