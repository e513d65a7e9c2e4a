/*
 * Routes touches from two sources into one press. The listener on ui feeds onClick, which picks
 * the firing mode, while track adds runtime listeners that follow the same touch id once the
 * finger leaves the button or another control gains the focus. When onClick has ended the press
 * first, the runtime handler finds no trackId_ and returns. Repeats run on a chain of one-shot
 * timers tied to rptid. A listener may destroy the button during a dispatch, so the dispatch
 * helpers then return false and their callers must stop.
 */
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/display/touch.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/buttons/qvTwoImageButton.h"
#include "framework/qvl1000/ui/buttons/qvTwoStateButton.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1000 {

using platform::tbl;
using platform::Value;
namespace IFM = utils::InputFocusManager;

namespace {

// Keeps a missing id distinct from id 0: nullopt marks an event without a real touch, which track
// and repeatit refuse.
std::optional<int64_t> eventId(const Value& event) {
    Value id = event.get("id");
    if (!id.isNumber()) return std::nullopt;
    return id.toInt();
}

}  // namespace

// Only the timer and the runtime listeners are undone here. teardown cannot stand in, as it needs
// shared_from_this(), which no longer works once the last owner is gone.
qvButtonBase::~qvButtonBase() {
    if (rptTimer_) platform::engine().timers.cancel(rptTimer_);
    auto& events = platform::runtime();
    if (trackTouch_) events.removeEventListener(trackTouch_);
    if (trackFocus_) events.removeEventListener(trackFocus_);
}

Value qvButtonBase::selfValue() { return Value(shared_from_this()); }

void qvButtonBase::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    std::weak_ptr<qvButtonBase> weak = std::static_pointer_cast<qvButtonBase>(shared_from_this());
    // Through onClick, so variants that replace it get the touches.
    touchListener_ = ui->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || self->destroyed()) return {};
        return self->onClick(e) ? Value(true) : Value();
    });
    // Only an explicit boolean false disables; a missing or non-boolean value leaves the button as
    // it was.
    if (options.get("enabled").isBool() && !options.get("enabled").toBool()) disable();
    if (opt::isTrue(options, "endclick")) endclick = true;
    Value f = options.get("clickFunc");
    if (f.isFunction()) {
        clickFunc = f;
        // The function is captured by value, so assigning clickFunc later does not change what
        // this listener calls.
        clickFuncListener_ = ui->addEventListener("click", [f](const Value& e) { return f.call({e}); });
    }
    if (opt::isTrue(options, "repeatable")) {
        repeatable = true;
        repeatDelay = 250;
        repeatTick = 100;
        opt::number(options, "rdelay", repeatDelay);
        opt::number(options, "rtick", repeatTick);
    }
}

qvButtonBase* qvButtonBase::click(const Value& event) {
    if (!enabled || destroyed()) return nullptr;
    onClick(event);
    return this;
}

bool qvButtonBase::onClick(const Value& event) {
    const std::string phase = event.get("phase").str();
    const bool cancelled = phase == "cancelled";
    const bool ending = phase == "ended" || cancelled;
    auto keep = shared_from_this();  // listeners may drop the last reference

    // A disabled button ends a running repeat on whatever phase arrives. With only the first click
    // fired, repeated is 0 and no clickend goes out.
    if (!enabled) {
        if (repeated > 0) {
            if (!dispatchClickEnd()) return true;
        }
        if (hasfocus) releaseFocus();
        clear();
        untrack();
        return true;
    }

    // Events without an id count as touch 0 here, so a began and an ended made by code still pair
    // up for an end-click.
    const int64_t id = eventId(event).value_or(0);

    // Checked before endclick, so repeatable wins when both are set.
    if (repeatable) {
        if (phase == "began") {
            repeatStart(event);
        } else if (ending) {
            // A release and a cancel both end the press for the listeners.
            if (!dispatchClickEnd()) return true;
            if (hasfocus) releaseFocus();
            // clear zeroes the count that clickend carries, so it must stay after the dispatch.
            clear();
            untrack();
        }
        return true;
    }

    if (endclick) {
        if (phase == "began") {
            cid = id;
            track(event);
            return false;
        }
        if (phase == "ended" && cid && *cid == id) return doClick(event);
        if (cancelled && cid && *cid == id) {
            cid = -1;
            untrack();
        }
        return false;
    }

    if (phase == "began") {
        // Tracking first shows the pressed look before click listeners run; doClick leaves it on
        // for a began, so it can last until the finger lifts.
        track(event);
        return doClick(event);
    }
    return false;
}

bool qvButtonBase::doClick(const Value& event) {
    cid = -1;
    if (event.get("phase").str() == "ended") untrack();
    // A listener that destroyed the button ends it here: no clickend follows, but the touch is
    // still consumed.
    if (!dispatchClick(event.get("x").toNumber(), event.get("y").toNumber(), std::nullopt)) return true;
    dispatchClickEnd();
    return true;
}

void qvButtonBase::repeatStart(const Value& began) {
    rptid = eventId(began);
    rptevent = began;
    if (rptTimer_) platform::engine().timers.cancel(rptTimer_);
    rptTimer_.reset();
    track(began);
    // track comes before setFocus, so the listener for focus gains is already attached when this
    // button takes the focus; onFocusTaken skips the button's own gain.
    IFM::setFocus(ui, std::nullopt, selfValue(), kFocusName);
    hasfocus = true;
    repeated = 0;
    if (!dispatchClick(began.get("x").toNumber(), began.get("y").toNumber(), 0)) return;
    std::weak_ptr<qvButtonBase> weak = std::static_pointer_cast<qvButtonBase>(shared_from_this());
    auto id = rptid;
    rptTimer_ = platform::engine().timers.performWithDelay(repeatDelay, [weak, id](const Value&) {
        if (auto self = weak.lock()) self->repeatit(id);
    });
}

// One link of the repeat chain; each completed run schedules the next. With the default delays, a
// press clicks at 0 ms, then at about 250, 350 and 450 ms with repeated 1, 2 and 3; a release at
// 400 ms sends clickend with repeated 2.
void qvButtonBase::repeatit(std::optional<int64_t> touchId) {
    if (!touchId || destroyed()) return;
    if (!rptid || *rptid != *touchId) {
        clear();
        return;
    }
    ++repeated;
    if (!dispatchClick(rptevent.get("x").toNumber(), rptevent.get("y").toNumber(), repeated)) return;
    std::weak_ptr<qvButtonBase> weak = std::static_pointer_cast<qvButtonBase>(shared_from_this());
    rptTimer_ = platform::engine().timers.performWithDelay(repeatTick, [weak, touchId](const Value&) {
        if (auto self = weak.lock()) self->repeatit(touchId);
    });
}

Value qvButtonBase::clear(Value value) {
    rptid.reset();
    rptevent = Value();
    repeated = 0;
    // A tick still pending would otherwise fire for the next press of the same touch id.
    if (rptTimer_) platform::engine().timers.cancel(rptTimer_);
    rptTimer_.reset();
    return value;
}

void qvButtonBase::hide() {
    if (ui) ui->setVisible(false);
}

void qvButtonBase::show() {
    if (ui) ui->setVisible(true);
}

void qvButtonBase::setLoc(std::optional<double> nx, std::optional<double> ny) {
    if (nx) x = *nx;
    if (ny) y = *ny;
    if (ui) ui->setPosition(x, y);
}

bool qvButtonBase::dispatchClick(double px, double py, std::optional<int> repeatCount) {
    if (!ui || destroyed()) return false;
    Value e = tbl({{"name", "click"}, {"target", selfValue()}, {"x", px}, {"y", py}});
    if (repeatCount) e.set("repeated", *repeatCount);
    ui->dispatchEvent(e);
    return !destroyed();
}

bool qvButtonBase::dispatchClickEnd() {
    if (!ui || destroyed()) return false;
    ui->dispatchEvent(tbl({{"name", "clickend"}, {"target", selfValue()}, {"repeated", repeated}}));
    return !destroyed();
}

void qvButtonBase::releaseFocus() {
    hasfocus = false;
    IFM::clearFocus(selfValue(), kFocusName);
}

void qvButtonBase::fatal(const std::string& message) {
    if (auto app = qvl1100::APP()) app->error(Value(message));
    else platform::engine().fail(message);
}

// ---- Press tracking ----

void qvButtonBase::track(const Value& event) {
    auto id = eventId(event);
    if (!id) return;  // a click made by code, not a finger
    // Drops the previous touch without calling untrack, so the pressed look does not flick off and
    // on when a new press replaces an old one.
    stopListening();
    trackId_ = id;
    std::weak_ptr<qvButtonBase> weak = std::static_pointer_cast<qvButtonBase>(shared_from_this());
    auto& events = platform::runtime();
    // Runtime touch listeners hear every touch after the objects have had it, wherever it is.
    trackTouch_ = events.addEventListener("touch", [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->onTrackedTouch(e);
        return {};
    });
    trackFocus_ = events.addEventListener(IFM::EVT_GAINED, [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->onFocusTaken(e);
        return {};
    });
    setPressed(true);
}

void qvButtonBase::stopListening() {
    auto& events = platform::runtime();
    if (trackTouch_) events.removeEventListener(trackTouch_);
    if (trackFocus_) events.removeEventListener(trackFocus_);
    trackTouch_ = trackFocus_ = 0;
    trackId_.reset();
}

void qvButtonBase::untrack() {
    stopListening();
    setPressed(false);
}

bool qvButtonBase::contains(double px, double py) const {
    auto g = group();
    // The finger counts as on the button when the hit test finds something in its group; without a
    // live group it counts as off.
    if (!g || g->isRemoved()) return false;
    std::vector<platform::DisplayObjectPtr> hits;
    platform::display::hitTest(g, px, py, hits);
    return !hits.empty();
}

void qvButtonBase::onTrackedTouch(const Value& e) {
    if (destroyed() || !trackId_ || eventId(e) != trackId_) return;
    const std::string phase = e.get("phase").str();
    const bool repeating = rptid == trackId_;
    if (phase == "moved") {
        // A running repeat stays pressed wherever the finger is, as it keeps clicking off the
        // button too.
        setPressed(repeating || contains(e.get("x").toNumber(), e.get("y").toNumber()));
        return;
    }
    if (phase != "ended" && phase != "cancelled") return;
    // The touch ended where the button did not hear it (off the button, or routed elsewhere).
    auto keep = shared_from_this();
    if (cid == trackId_) cid = -1;  // released outside: no click
    if (repeating) {
        if (!dispatchClickEnd()) return;
        if (hasfocus) {
            // The focus is cleared only while this button still owns it; otherwise the flag alone
            // is dropped and the other owner keeps its focus.
            if (IFM::getFocusOwner().object() == keep) releaseFocus();
            else hasfocus = false;
        }
        clear();
    }
    untrack();
}

void qvButtonBase::onFocusTaken(const Value& e) {
    if (destroyed() || !trackId_) return;
    if (e.get("targetowner").object() == shared_from_this()) return;
    // Another control took the touches (a scroller began to drag): this press is over, silently.
    if (cid == trackId_) cid = -1;
    if (rptid == trackId_) {
        hasfocus = false;  // the focus is the other control's now
        clear();
    }
    untrack();
}

void qvButtonBase::setPressed(bool down) {
    if (pressed == down) return;
    pressed = down;
    // The flag changes even on a destroyed button, but the hook is skipped, as the pictures it
    // would touch may be gone.
    if (!destroyed()) onPressChanged(down);
}

// Focus, tracking and the ui listeners are given up before the base teardown runs, while ui can
// still be reached.
void qvButtonBase::teardown() {
    clear();
    if (hasfocus && IFM::getFocusOwner().object() == shared_from_this()) releaseFocus();
    hasfocus = false;
    untrack();
    if (ui) {
        if (touchListener_) ui->removeEventListener(touchListener_);
        if (clickFuncListener_) ui->removeEventListener(clickFuncListener_);
    }
    touchListener_ = clickFuncListener_ = 0;
    qvl1100::qvSpriteBase::teardown();
}

// ---- Registry ----

namespace {
template <class T> void addOnce(const char* path) {
    // A path already registered is left alone, so registerButtonClasses can be called more than
    // once.
    if (!classes().has(path)) classes().add<T>(path);
}
}  // namespace

void registerButtonClasses() {
    addOnce<qvButtonBase>(qvButtonBase::kModulePath);
    addOnce<qvImageButton>(qvImageButton::kModulePath);
    addOnce<qvTwoImageButton>(qvTwoImageButton::kModulePath);
    addOnce<qvTwoStateButton>(qvTwoStateButton::kModulePath);
}

}  // namespace qvl1000
