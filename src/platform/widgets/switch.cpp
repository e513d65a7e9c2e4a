/*
 * Shows a two-state control, either a checkbox or a knob that slides along a track, and turns
 * touches into state changes. init() builds one of the two looks from sheet frames or drawn
 * shapes, and showState() then makes it match isOn_. touch() follows one finger at a time; on
 * release turnTo() sets the state through setState() and then calls the callbacks. The knob moves
 * through setHandleX() alone, whether by a finger, a jump or the tween of "handleX", and a running
 * slide is cancelled before a new press or state takes over.
 */
#include "platform/widgets/switch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/display/touch.h"

namespace platform::widgets {

namespace {
const Color kOnColor{0.3, 0.75, 0.35, 1};
const Color kOffColor{0.78, 0.78, 0.8, 1};
constexpr double kSlideMs = 150;
}  // namespace

SwitchPtr Switch::create(const Value& options) {
    auto s = SwitchPtr(new Switch());
    if (!s->init(options)) return nullptr;
    return s;
}

bool Switch::init(const Value& options) {
    Widget::init(options);
    style_ = optString(options, "style", "checkbox");
    // Any other word becomes "checkbox", so later code needs to test only for "onOff".
    if (style_ != "onOff") style_ = "checkbox";
    isOn_ = optBool(options, "initialSwitchState", false);
    onPress_ = options["onPress"];
    onRelease_ = options["onRelease"];
    onEvent_ = options["onEvent"];
    if (style_ == "onOff") buildOnOff(options);
    else buildCheckbox(options);
    // Must follow the build: until now both checkbox views are showing, or the knob sits in the
    // middle.
    showState();

    std::weak_ptr<Switch> weak = std::static_pointer_cast<Switch>(self());
    addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->touch(e) : Value();
    });
    // Measured only after the build, because the size may come from the pictures and not from the
    // options.
    Bounds b = localBox();
    place(options, b.width(), b.height());
    adopt(options);
    return true;
}

void Switch::buildCheckbox(const Value& options) {
    auto me = std::static_pointer_cast<Group>(self());
    auto sheet = optSheet(options);
    double w = optNumber(options, "width", 0), h = optNumber(options, "height", 0);
    offView_ = makeImage(me, sheet, optFrame(options, "frameOff"), "", "", w, h);
    onView_ = makeImage(me, sheet, optFrame(options, "frameOn"), "", "", w, h);
    if (offView_ && onView_) return;
    // Drawn look: a box, and a tick shown when on.
    offView_.reset();
    onView_.reset();
    // A drawn box defaults to 40 and is square unless a height is given: a width of 60 alone gives
    // 60 by 60.
    if (w <= 0) w = 40;
    if (h <= 0) h = w;
    auto box = display::newRoundedRect(me, 0, 0, w, h, std::min(w, h) * 0.18);
    box->setAnchor(0.5, 0.5);
    box->setFillColor(1, 1, 1, 1);
    box->setStrokeColor(0.35, 0.35, 0.4, 1);
    box->setStrokeWidth(std::max(2.0, w * 0.06));
    // A set box_ marks the drawn look for showState() and pressLook(). The box is also offView_
    // and stays visible in both states, with the tick over it when on.
    box_ = box;
    offView_ = box;
    // For a 40 by 40 box the tick runs from (-11.2, 0) down to (-2.4, 9.6) and up to (12, -10.4),
    // measured from the centre.
    auto tick = display::newLine(me, -w * 0.28, 0, -w * 0.06, h * 0.24);
    tick->append(w * 0.3, -h * 0.26);
    tick->setStrokeColor(kOnColor);
    tick->setStrokeWidth(std::max(3.0, w * 0.12));
    onView_ = tick;
}

void Switch::buildOnOff(const Value& options) {
    auto me = std::static_pointer_cast<Group>(self());
    auto sheet = optSheet(options);
    int bgFrame = optFrame(options, "onOffBackgroundFrame");
    int handleFrame = optFrame(options, "onOffHandleDefaultFrame");
    int overlayFrame = optFrame(options, "onOffOverlayFrame");
    bool pictures = sheet && bgFrame > 0 && handleFrame > 0;
    // The overlay size wins over width and height. With pictures a missing size stays 0 for now,
    // so that the frame's cell size can fill it below; 96 by 40 is the last resort.
    double w = optNumber(options, "onOffOverlayWidth", optNumber(options, "width", pictures ? 0 : 96));
    double h = optNumber(options, "onOffOverlayHeight", optNumber(options, "height", pictures ? 0 : 40));
    if (pictures && (w <= 0 || h <= 0)) {
        const ImageSheet::Frame* f = sheet->frame(overlayFrame > 0 ? overlayFrame : bgFrame);
        if (f) {
            if (w <= 0) w = f->cellWidth();
            if (h <= 0) h = f->cellHeight();
        }
    }
    if (w <= 0) w = 96;
    if (h <= 0) h = 40;

    if (pictures) {
        // The background slides inside a window of the overlay's size, shaped by the mask.
        track_ = display::newContainer(me, w, h);
        track_->setAnchor(0.5, 0.5);
        track_->setPosition(0, 0);
        background_ = makeImage(track_, sheet, bgFrame, "", "", optNumber(options, "onOffBackgroundWidth", 0),
                                optNumber(options, "onOffBackgroundHeight", 0));
        std::string maskFile = optString(options, "onOffMask");
        if (!maskFile.empty()) track_->setMask(display::newMask(maskFile, optString(options, "baseDir", "resource")));
        handle_ = makeImage(me, sheet, handleFrame, "", "", 0, 0);
        handleOver_ = makeImage(me, sheet, optFrame(options, "onOffHandleOverFrame"), "", "", 0, 0);
        if (handleOver_) handleOver_->setVisible(false);
        if (overlayFrame > 0) overlay_ = makeImage(me, sheet, overlayFrame, "", "", w, h);
    } else {
        // Drawn look: a rounded track coloured by the side the knob is on, and a round knob.
        auto fill = display::newRoundedRect(me, 0, 0, w, h, h / 2);
        fill->setAnchor(0.5, 0.5);
        fill->setStrokeColor(0.45, 0.45, 0.5, 1);
        fill->setStrokeWidth(2);
        trackFill_ = fill;
        auto knob = display::newCircle(me, 0, 0, h / 2 - 3);
        knob->setFillColor(1, 1, 1, 1);
        knob->setStrokeColor(0.5, 0.5, 0.55, 1);
        knob->setStrokeWidth(1.5);
        handle_ = knob;
    }
    double hw = handle_ ? handle_->width() : h;
    // How far the knob's centre may go to either side: a track 96 wide with a knob 34 wide gives
    // 48 - 17 = 31. A knob wider than the track gives 0, and setState() then skips the slide.
    travel_ = std::max(0.0, w / 2 - hw / 2);
}

double Switch::handleX() const { return handle_ ? handle_->x() : 0; }

void Switch::setHandleX(double x) {
    // A drag may ask for more than the track allows; the clamp holds the knob at its end.
    x = std::clamp(x, -travel_, travel_);
    if (handle_) handle_->setX(x);
    if (handleOver_) handleOver_->setX(x);
    // The background slides with the knob, so the track shows the side the knob has left.
    if (background_) background_->setX(x);
    // The colour follows the knob's side even in mid-drag, before isOn_ changes. In the exact
    // middle, as with no travel at all, isOn_ decides.
    if (trackFill_) trackFill_->setFillColor(x > 0 || (x == 0 && isOn_) ? kOnColor : kOffColor);
}

void Switch::showState() {
    if (style_ == "onOff") {
        setHandleX(isOn_ ? travel_ : -travel_);
        return;
    }
    if (box_) {
        onView_->setVisible(isOn_);  // the tick over the box
        offView_->setVisible(true);
    } else {
        onView_->setVisible(isOn_);
        offView_->setVisible(!isOn_);
    }
}

// over_ remembers the look on show, so a checkbox being dragged over changes it only when the
// finger crosses the edge.
void Switch::pressLook(bool pressed) {
    over_ = pressed;
    if (style_ == "onOff") {
        // With a picture for the pressed knob the two are swapped; without one the knob itself is
        // tinted.
        if (handleOver_) {
            handleOver_->setVisible(pressed);
            handle_->setVisible(!pressed);
        } else if (handle_) {
            handle_->setFillColor(pressed ? Color::grey(0.85) : Color::grey(1));
        }
        return;
    }
    Color tint = pressed ? Color::grey(0.8) : Color::grey(1);
    if (box_) box_->setFillColor(tint);
    else {
        onView_->setFillColor(tint);
        offView_->setFillColor(tint);
    }
}

// isOn_ changes at once, even if the knob is still sliding. This tells no touch callbacks;
// turnTo() does that.
void Switch::setState(bool on, bool animated, std::function<void()> onComplete) {
    if (slide_) {
        engine().transitions.cancel(slide_);
        slide_.reset();
    }
    isOn_ = on;
    if (style_ != "onOff" || !animated || travel_ <= 0) {
        showState();
        if (onComplete) onComplete();
        return;
    }
    TransitionOptions o;
    o.time = kSlideMs;
    o.easing = "outQuad";
    std::weak_ptr<Switch> weak = std::static_pointer_cast<Switch>(self());
    // slide_ is cleared before the callback, so a slide started there keeps its handle.
    o.onComplete = [weak, onComplete](const TweenablePtr&) {
        if (auto s = weak.lock()) s->slide_.reset();
        if (onComplete) onComplete();
    };
    // Slides from where the knob is now, so after a drag it carries on from the finger's last
    // position.
    slide_ = engine().transitions.to(std::static_pointer_cast<Tweenable>(std::static_pointer_cast<Switch>(self())),
                                     {{"handleX", on ? travel_ : -travel_}}, o);
}

// An absent isOn keeps the present state, and the change is a jump unless isAnimated is set.
void Switch::setState(const Value& options) {
    Value done = options["onComplete"];
    std::function<void()> cb;
    if (done.isFunction()) cb = [done] { done.call({}); };
    setState(optBool(options, "isOn", isOn_), optBool(options, "isAnimated", false), cb);
}

void Switch::setEnabled(bool on) {
    // Gives up a held touch and puts a half-dragged knob back to its state, without calling the
    // callbacks.
    if (!on && held_) {
        release(touchId_);
        showState();
    }
    Widget::setEnabled(on);
}

bool Switch::tweenGet(std::string_view prop, double& out) const {
    if (prop == "handleX") {
        out = handleX();
        return true;
    }
    return Widget::tweenGet(prop, out);
}

bool Switch::tweenSet(std::string_view prop, double value) {
    if (prop == "handleX") {
        setHandleX(value);
        return true;
    }
    return Widget::tweenSet(prop, value);
}

// Leaves isOn_ and the knob's position alone: touch() still reads handleX() after it to see where
// a drag ended, and other callers put the knob back themselves.
void Switch::release(int64_t id) {
    held_ = false;
    pressLook(false);
    releaseTouch(*this, id);
}

// isOn is the state at the time of the call: still the old one during press and drag, the new one
// when called from turnTo().
Value Switch::event(const Value& touchEvent) {
    Value ev = widgetEvent(touchEvent, self());
    ev.set("isOn", isOn_);
    return ev;
}

// The callbacks run on each completed release, even if a drag ended on the side it began;
// "statechange" is sent only for a real change. The removal test is needed because a callback may
// have removed the switch.
void Switch::turnTo(bool on, const Value& touchEvent) {
    bool changed = on != isOn_;
    setState(on, style_ == "onOff");
    Value ev = event(touchEvent);
    callOption(onRelease_, ev);
    callOption(onEvent_, ev);
    if (changed && !isRemoved()) dispatchEvent(tbl({{"name", "statechange"}, {"isOn", isOn_}}));
}

Value Switch::touch(const Value& e) {
    auto keep = self();
    std::string phase = e["phase"].str();
    int64_t id = e["id"].toInt(1);
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    // Handled before the enabled test, so a hold is undone even on a disabled switch. It does not
    // compare the touch id.
    if (phase == "forcecancelled") {
        if (held_) {
            release(touchId_);
            setState(isOn_, style_ == "onOff");
        }
        callOption(onEvent_, event(e));
        return true;
    }
    if (!enabled_ || isRemoved()) return false;
    if (phase == "began") {
        if (held_) return id == touchId_;
        held_ = true;
        dragged_ = false;
        touchId_ = id;
        grabX_ = x;
        // Stops a slide under the finger before grabHandleX_ is read; otherwise the tween would go
        // on moving the knob during the drag.
        if (slide_) {
            engine().transitions.cancel(slide_);
            slide_.reset();
        }
        grabHandleX_ = handleX();
        takeTouch(keep, id);
        pressLook(true);
        Value ev = event(e);
        callOption(onPress_, ev);
        callOption(onEvent_, ev);
        return true;
    }
    if (!held_ || id != touchId_) return false;
    if (phase == "moved") {
        if (style_ == "onOff") {
            // Content units moved along x, in the switch's own scale.
            Point a = contentToLocal(grabX_, 0), b = contentToLocal(x, 0);
            double dx = b.x - a.x;
            // Stays true for the rest of the touch, so a finger that comes back to its start still
            // counts as a drag, not a tap.
            if (std::fabs(x - grabX_) > display::input().tapDistance) dragged_ = true;
            if (dragged_) setHandleX(grabHandleX_ + dx);
        } else {
            bool in = insideContent(*this, x, y);
            if (in != over_) pressLook(in);
        }
        callOption(onEvent_, event(e));
        return true;
    }
    if (phase == "ended") {
        release(id);
        if (style_ == "onOff") {
            // A tap flips the state, while a drag takes the side the knob's centre is on: released
            // at x = 5 it turns on, at 0 or less off.
            turnTo(dragged_ ? handleX() > 0 : !isOn_, e);
        } else if (insideContent(*this, x, y)) {
            turnTo(!isOn_, e);
        } else {
            // Lifted outside the box: the state stays, and only onEvent_ hears of it, not
            // onRelease_.
            callOption(onEvent_, event(e));
        }
        return true;
    }
    // Reached for phases such as "cancelled": the state is kept and a dragged knob slides back to
    // its side.
    release(id);
    if (style_ == "onOff") setState(isOn_, true);
    callOption(onEvent_, event(e));
    return true;
}

}  // namespace platform::widgets
