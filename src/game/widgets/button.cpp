/*
 * Provides three kinds of touch button: Button extends the platform's button widget, MadeButton
 * turns a group into a button, and SimpleButton listens on a single display object. Button and
 * MadeButton share a pattern: a press takes the input focus, starts a tween and plays a sound, and
 * a release is followed by a short lockout that swallows further touches. They also switch pinch
 * zoom off during a touch through PinchGuard. SimpleButton has no tween, focus or lockout and just
 * tracks whether the press is still armed. A completed touch on any of them ends in
 * dispatchPressed(), which tells the runtime's listeners.
 */
#include "game/widgets/button.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/addons/addonAudio.h"
#include "game/art/palette.h"
#include "game/data/models/modelOwner.h"
#include "game/util/sounds.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/display/paint.h"

namespace widgets {

using platform::Value;
namespace focus = utils::InputFocusManager;
namespace tr = util::transitions;

namespace {

constexpr double kDelayTime = 250;    // BUTTON_DELAY_TIME fallback
constexpr double kScrollDeadzone = 10;  // SCROLL_DEADZONE fallback

// How long a released button ignores touches, in milliseconds; the constant is used when the
// tuning has no value.
double lockoutMs() { return data::models::tuning("BUTTON_DELAY_TIME", kDelayTime); }

// Stores the scale once, before the first press tween. Later presses find it set and leave it, so
// a press landing in the middle of a tween does not record a half-scaled size as the resting one.
void recordRestScale(const platform::DisplayObjectPtr& o) {
    Value ud = o->userData();
    if (ud["xScaleDefault"].isNil()) ud.set("xScaleDefault", o->xScale());
    if (ud["yScaleDefault"].isNil()) ud.set("yScaleDefault", o->yScale());
}

void cancelTween(platform::TransitionHandle& h) {
    if (h) platform::engine().transitions.cancel(h);
    h.reset();
}

// Lets callers leave callbacks out: anything that is not a function is skipped and gives nil.
Value call(const Value& fn, const Value& event) { return fn.isFunction() ? fn.call({event}) : Value(); }

}  // namespace

// The "began" phase turns the current view's pinch switches off, "moved" changes nothing, and
// other phases turn them on again if they had been suspended. With keepOff they stay off after the
// touch ends.
void PinchGuard::onTouch(const std::string& phase, bool keepOff) {
    auto* view = currentGestureView();
    if (!view) return;
    PinchSwitch* zoom = view->pinchZoom();
    PinchSwitch* sub = view->subviewPinch();
    if (phase == "began") {
        if (zoom) suspended = zoom->disable();
        if (sub) suspended = sub->disable();
        return;
    }
    if (phase == "moved" || !suspended || keepOff) return;
    if (zoom) zoom->enable();
    if (sub) sub->enable();
}

// "art/ui/btn_ok.png" gives "btn_ok", and "ui/a.b.png" gives "a.b", as the last dot alone is cut.
// A path without a slash gives an empty name.
std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    std::string tail = path.substr(slash + 1);
    size_t dot = tail.rfind('.');
    return dot == std::string::npos ? tail : tail.substr(0, dot);
}

// An explicit sound wins, even "none" or an empty string, which playSound() treats as silence.
// Next comes the sound tied to the image's base name, then "uibeep".
std::string pressSound(const Value& options) {
    if (options["sound"].isString()) return options["sound"].str();
    Value byImage = util::sounds::buttonSound(baseName(options["defaultFile"].toString()));
    return byImage.isString() ? byImage.str() : "uibeep";
}

// Converts 0-255 colours to 0-1 in place. One of the first three entries at 2 or more marks the
// wide range, so {255, 128, 0} becomes about {1, 0.5, 0} while {1, 1, 1} stays white. A fourth
// entry is divided too, so it must use the same range as the others.
void normaliseColor(const Value& color) {
    if (!color.isTable()) return;
    bool wide = false;
    for (int i = 1; i <= 3; ++i) wide = wide || color[i].toNumber(0) >= 2;
    if (!wide) return;
    for (size_t i = 1; i <= color.length(); ++i)
        color.set(static_cast<int>(i), color[static_cast<int>(i)].toNumber(0) / 255);
}

void playSound(const std::string& name) {
    if (name == "none" || name.empty()) return;
    if (auto& audio = addons::addonAudio::service()) audio->play(name);
}

void dispatchPressed(double x, double y) {
    platform::runtime().dispatchEvent(platform::tbl({{"name", Button::EVT_PRESSED}, {"x", x}, {"y", y}}));
}

// Fills in the label settings, overwriting those already there; options that are not a table are
// replaced by a new one. The label has the same colour in both states, so a press does not
// recolour it.
void addBuyLabel(platform::Value& options, const std::string& text) {
    if (!options.isTable()) options = platform::tbl();
    const Value ink = platform::colorToValue(art::kInk);
    options.set("label", text);
    options.set("font", "AndesExtraBold");
    options.set("fontSize", 30);
    options.set("labelXOffset", 22);
    // right of the icon, short of the button's edge: a longer word is drawn smaller
    options.set("labelWidth", 86);
    options.set("labelColor", platform::tbl({{"default", ink}, {"over", ink}}));
}

// ---- new ----

ButtonPtr Button::create(const Value& options) {
    Value in = options.isTable() ? options : platform::tbl();
    // The shared pointer must own the button before initGame() runs, because that calls
    // shared_from_this().
    ButtonPtr b(new Button());
    if (!b->initGame(in)) return nullptr;
    return b;
}

bool Button::initGame(const Value& options) {
    onPress_ = options["onPress"];
    onRelease_ = options["onRelease"];
    onCancel_ = options["onCancel"];
    onEvent_ = options["onEvent"];
    rapidPress_ = options["rapidPress"] == Value(true);
    ignorePinch_ = options["ignorePinch"] == Value(true);
    sound = pressSound(options);
    // The control reports every phase to the game's handler; the callers' callbacks are called
    // by the game, not by the control.
    Value opts(options.table()->shallowCopy());
    opts.set("onPress", Value());
    opts.set("onRelease", Value());
    Value colors = opts["labelColor"];
    if (colors.isTable()) {
        normaliseColor(colors["default"]);
        normaliseColor(colors["over"]);
    }
    // The handler is stored with the button itself; a strong pointer in it would keep the button
    // alive for good.
    std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(shared_from_this());
    opts.set("onEvent", Value(platform::NativeFunction([weak](const platform::Args& a) -> Value {
                 if (auto b = weak.lock(); b && !a.empty()) b->handle(a[0]);
                 return {};
             })));
    if (!platform::widgets::Button::init(opts)) return false;
    double w = options["width"].toNumber(contentWidth()), h = options["height"].toNumber(contentHeight());
    double hx = options["hitBoxScaleX"].toNumber(1), hy = options["hitBoxScaleY"].toNumber(1);
    auto me = std::static_pointer_cast<platform::Group>(self());
    // An invisible rectangle that still takes touches sets the pressable area. With width 100 and
    // hitBoxScaleX 1.5 it is 150 wide, and visibleWidth keeps the 100.
    hitRect = platform::display::newRect(me, 0, 0, w * hx, h * hy);
    hitRect->setVisible(false);
    hitRect->setHitTestable(true);
    hitRect->toBack();
    if (hx != 1) visibleWidth = w;
    if (hy != 1) visibleHeight = h;
    return true;
}

void Button::setEnabled(bool on) {
    // A button disabled in mid-press gives its focus back first, so input is not left tied to it.
    if (!on && _hasFocus) {
        focus::clearFocus(Value(self()), "button");
        _hasFocus = false;
    }
    platform::widgets::Button::setEnabled(on);
}

void Button::cancelAnims() {
    cancelTween(anim_);
    cancelTween(rectAnim_);
}

// Ends a press for handle(), as a release or as a cancel. Both return to idle and replace the
// running tweens, but the lockout, the release callback and the pressed event belong to a real
// release.
void Button::letGo(const Value& event, bool released) {
    auto me = self();
    state = "idle";
    cancelAnims();
    rectAnim_ = tr::buttonCancelRect(hitRect);
    if (released) {
        anim_ = tr::buttonRelease(me);
        if (!rapidPress_) {
            // Set before onRelease runs, so a touch arriving during or just after that callback is
            // already ignored. Buttons with rapidPress skip this and can be pressed again at once.
            lockout = true;
            std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(me);
            lockTimer_ = platform::engine().timers.performWithDelay(lockoutMs(), [weak](const Value&) {
                if (auto b = weak.lock()) b->lockout = false;
            });
        }
        focus::clearFocus(Value(me), "button");
        _hasFocus = false;
        call(onRelease_, event);
        dispatchPressed(event["x"].toNumber(), event["y"].toNumber());
    } else {
        anim_ = tr::buttonCancel(me);
        call(onCancel_, event);
        focus::clearFocus(Value(me), "button");
        _hasFocus = false;
    }
}

void Button::handle(const Value& event) {
    // The strong pointer keeps the button alive to the end of this call even if a callback removes
    // it.
    auto me = self();
    std::string phase = event["phase"].toString();
    // Runs before the lockout test, so a touch that ends during the lockout still gives pinch zoom
    // back.
    pinch_.onTouch(phase, ignorePinch_);
    if (lockout) return;
    if (phase == "began") {
        state = "over";
        recordRestScale(me);
        cancelAnims();
        anim_ = tr::buttonPress(me);
        rectAnim_ = tr::buttonPressRect(hitRect);
        playSound(sound);
        focus::setFocus(me, std::nullopt, Value(me), "button");
        _hasFocus = true;
        call(onPress_, event);
    } else if (phase == "forcecancelled") {
        letGo(event, false);
    } else if (phase == "cancelled" && state != "idle") {
        // The system took the touch away: the player did not choose to press.
        letGo(event, false);
    } else if (phase == "ended" && state != "idle") {
        letGo(event, true);
    }
    // Reached by each phase that gets past the lockout, "moved" included, after the more specific
    // callback has run.
    call(onEvent_, event);
}

// Presses the button from code by sending a "began" and an "ended" touch at its centre, so the
// sound, callbacks and lockout work as for a finger. It happens a moment later from a timer, and
// not at all if the button has been removed by then.
void Button::trigger() {
    std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(self());
    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto b = weak.lock();
        if (!b || b->isRemoved()) return;
        auto box = b->contentBounds();
        double x = (box.xMin + box.xMax) / 2, y = (box.yMin + box.yMax) / 2;
        double now = std::floor(platform::engine().clock.wallSeconds());
        constexpr int64_t kTriggerTouch = 1000001;
        for (const char* phase : {"began", "ended"})
            b->touch(platform::tbl({{"name", "touch"}, {"phase", phase}, {"x", x}, {"y", y}, {"xStart", x}, {"yStart", y},
                                    {"id", kTriggerTouch}, {"time", now}}));
    });
}

// ---- MakeButton ----

void MadeButton::cancelAnims() {
    cancelTween(anim_);
    cancelTween(rectAnim_);
}

// Drops the press without calling onRelease. The idle state makes touch() ignore the rest of the
// same touch.
void MadeButton::forceCancel() {
    auto g = group.lock();
    if (!g) return;
    cancelAnims();
    rectAnim_ = tr::buttonCancelRect(_boundingRect);
    anim_ = tr::buttonCancel(g);
    state = "idle";
    if (_hasFocus) {
        focus::clearFocus(Value(std::static_pointer_cast<platform::DisplayObject>(g)), "button");
        _hasFocus = false;
    }
}

void MadeButton::attach() {
    auto g = group.lock();
    if (!g) return;
    // The group owns this button through its user data, so the listener holds it weakly to avoid a
    // cycle.
    std::weak_ptr<MadeButton> weak = std::static_pointer_cast<MadeButton>(shared_from_this());
    listener_ = g->addEventListener("touch", [weak](const Value& e) -> Value {
        auto b = weak.lock();
        return b ? b->touch(e) : Value(false);
    });
}

void MadeButton::disable() {
    if (!enabled) return;
    // The press is cancelled before the listener goes, since no later phase could arrive to end
    // it.
    if (_hasFocus) forceCancel();
    if (auto g = group.lock(); g && listener_) g->removeEventListener(listener_);
    listener_ = 0;
    enabled = false;
}

void MadeButton::enable() {
    if (enabled) return;
    attach();
    enabled = true;
}

Value MadeButton::touch(const Value& e) {
    auto g = group.lock();
    if (!g) return false;
    auto gobj = std::static_pointer_cast<platform::DisplayObject>(g);
    std::string phase = e["phase"].toString();
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    pinch_.onTouch(phase);
    if (lockout) return false;
    if (phase == "began") {
        // The owner may refuse a touch (a bubble faded out by a fade of its own group).
        if (Value block = options_["blockFunction"]; block.isFunction() && block.call({e}).truthy()) return false;
        if (useCircle_) {
            auto c = g->localToContent(0, 0);
            // The circle's radius is half the group's width: 80 wide gives 40, so a touch 30 right
            // and 30 below the centre (1800 >= 1600) is refused though it lies inside the
            // rectangle.
            double r = g->contentWidth() / 2, dx = x - c.x, dy = y - c.y;
            if (dx * dx + dy * dy >= r * r) return false;
        }
        state = "over";
        recordRestScale(gobj);
        cancelAnims();
        anim_ = tr::buttonPress(gobj);
        rectAnim_ = tr::buttonPressRect(_boundingRect);
        playSound(sound_);
        focus::setFocus(gobj, std::nullopt, Value(gobj), "button");
        _hasFocus = true;
        call(options_["onBegan"], e);
        return true;
    }
    // Ignores the later phases of a touch that was refused at the start or cancelled on the way.
    if (state == "idle") return false;
    if (phase == "ended") {
        state = "idle";
        cancelAnims();
        rectAnim_ = tr::buttonCancelRect(_boundingRect);
        anim_ = tr::buttonRelease(gobj);
        // As in Button, the lockout starts before onRelease, but here rapidPress has no say.
        lockout = true;
        std::weak_ptr<MadeButton> weak = std::static_pointer_cast<MadeButton>(shared_from_this());
        lockTimer_ = platform::engine().timers.performWithDelay(lockoutMs(), [weak](const Value&) {
            if (auto b = weak.lock()) b->lockout = false;
        });
        focus::clearFocus(Value(gobj), "button");
        _hasFocus = false;
        call(options_["onRelease"], e);
        dispatchPressed(x, y);
    } else if (phase == "cancelled" || phase == "forcecancelled") {
        forceCancel();
    } else if (phase == "moved") {
        call(options_["onMoved"], e);
        if (deadzone_ >= 0) {
            // The larger of the two axis distances counts, not the diagonal: with a deadzone of
            // 10, a move of 7 and 7 keeps the press and a move of 10 on one axis cancels it. A
            // negative deadzone turns the check off.
            double d = std::max(std::fabs(x - e["xStart"].toNumber(x)), std::fabs(y - e["yStart"].toNumber(y)));
            if (d >= deadzone_) forceCancel();
        }
    }
    return false;
}

// Makes an existing group pressable, with a hidden rectangle at the back as its touch area. Its
// size defaults to the group's content, measured before the rectangle is added, so the group's
// children should be in place first. Returns null without a group.
std::shared_ptr<MadeButton> MakeButton(const platform::GroupPtr& group, const Value& options) {
    if (!group) return nullptr;
    Value opts = options.isTable() ? options : platform::tbl();
    auto b = std::make_shared<MadeButton>();
    b->group = group;
    b->options_ = opts;
    if (opts["sound"].isString()) b->sound_ = opts["sound"].str();
    b->useCircle_ = opts["useCircle"] == Value(true);
    b->deadzone_ = opts["deadzone"].isNumber() ? opts["deadzone"].toNumber() : -1;
    double w = opts["boundingWidth"].toNumber(group->contentWidth());
    double h = opts["boundingHeight"].toNumber(group->contentHeight());
    b->_boundingRect = platform::display::newRect(group, 0, 0, w, h);
    b->_boundingRect->setVisible(false);
    b->_boundingRect->setHitTestable(true);
    b->_boundingRect->toBack();
    // The group keeps its button: the handler lives as long as the group.
    group->userData().set("_button", Value(std::static_pointer_cast<platform::Object>(b)));
    b->attach();
    return b;
}

// ---- MakeSimpleButton ----

void SimpleButton::release() {
    auto o = object.lock();
    if (!o) return;
    auto box = o->contentBounds();
    double x = (box.xMin + box.xMax) / 2, y = (box.yMin + box.yMax) / 2;
    call(options_["onRelease"], platform::tbl({{"name", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y},
                                               {"xStart", x}, {"yStart", y}, {"target", Value(o)}}));
}

Value SimpleButton::touch(const Value& e) {
    auto o = object.lock();
    if (!o) return false;
    Value block = options_["blockFunction"];
    if (block.isFunction() && block.call({e}).truthy()) return false;
    // Owners switch the button off by setting isEnabled to false in the object's user data; a
    // missing value does not block.
    if (o->userData()["isEnabled"] == Value(false)) return false;
    std::string phase = e["phase"].toString();
    double x = e["x"].toNumber(), y = e["y"].toNumber();
    if (phase == "began") {
        armed = true;
        call(options_["onBegan"], e);
        return true;
    }
    if (phase == "moved") {
        // Going past the deadzone on either axis disarms the press for good, as moving back does
        // not arm it again. A distance equal to the deadzone still counts as a press, unlike in
        // MadeButton.
        if (std::fabs(x - e["xStart"].toNumber(x)) > deadzone_ || std::fabs(y - e["yStart"].toNumber(y)) > deadzone_)
            armed = false;
        call(options_["onMoved"], e);
        return false;
    }
    if (phase == "cancelled") {
        armed = false;
        return false;
    }
    if (phase == "ended" && armed) {
        call(options_["onRelease"], e);
        armed = false;
        playSound(sound_);
        dispatchPressed(x, y);
        return true;
    }
    return false;
}

std::shared_ptr<SimpleButton> MakeSimpleButton(const platform::DisplayObjectPtr& object, const Value& options) {
    if (!object) return nullptr;
    // onRelease is required, and leaving it out is reported as a failure, whereas a null object
    // just gives null.
    if (!options["onRelease"].isFunction()) {
        Log::fatal("assertion failed: MakeSimpleButton needs onRelease");
        platform::engine().fail("assertion failed: MakeSimpleButton needs onRelease");
        return nullptr;
    }
    auto b = std::make_shared<SimpleButton>();
    b->object = object;
    b->options_ = options;
    b->deadzone_ = options["deadzone"].toNumber(data::models::tuning("SCROLL_DEADZONE", kScrollDeadzone));
    if (options["sound"].isString()) b->sound_ = options["sound"].str();
    // An isEnabled value set earlier is kept, so an object already switched off stays off.
    if (object->userData()["isEnabled"].isNil()) object->userData().set("isEnabled", true);
    // The listener's strong pointer keeps the button alive even if the caller drops the result.
    // The button refers back to the object weakly, so the two do not keep each other alive.
    auto keep = b;
    object->addEventListener("touch", [keep](const Value& e) -> Value { return keep->touch(e); });
    return b;
}

}  // namespace widgets
