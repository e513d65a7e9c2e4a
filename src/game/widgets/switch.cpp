/*
 * Puts the game's press behaviour on top of the platform's switch control. initGame keeps the
 * caller's callbacks for itself and gives the control a single onEvent that leads to handle, which
 * drives the look, sound, focus and animation and then calls those callbacks. The control goes on
 * changing its own state at the release, so handle's extra flips are there to come out even with
 * that change. Style "onOff" bypasses handle altogether.
 */
#include "game/widgets/switch.h"

#include "framework/utils/InputFocusManager.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/display/textobject.h"

namespace widgets {

using platform::Value;
namespace focus = utils::InputFocusManager;
namespace tr = util::transitions;

namespace {
Value call(const Value& fn, const Value& event) { return fn.isFunction() ? fn.call({event}) : Value(); }
}  // namespace

// Options that are no table count as empty, and a failed set-up gives null. The shared_ptr must
// exist before initGame, which calls shared_from_this.
SwitchPtr Switch::create(const Value& options) {
    Value in = options.isTable() ? options : platform::tbl();
    SwitchPtr s(new Switch());
    if (!s->initGame(in)) return nullptr;
    return s;
}

bool Switch::initGame(const Value& options) {
    // Changes go into a copy, so the caller's table keeps its own callbacks and style.
    Value opts(options.table()->shallowCopy());
    if (opts["style"].isNil()) opts.set("style", "checkbox");
    bool wrapped = opts["style"].toString() != "onOff";
    if (wrapped) {
        onPress_ = options["onPress"];
        onRelease_ = options["onRelease"];
        onCancel_ = options["onCancel"];
        onEvent_ = options["onEvent"];
        // Emptied so that the control does not call them as well as handle.
        opts.set("onPress", Value());
        opts.set("onRelease", Value());
        std::weak_ptr<Switch> weak = std::static_pointer_cast<Switch>(shared_from_this());
        opts.set("onEvent", Value(platform::NativeFunction([weak](const platform::Args& a) -> Value {
                     if (auto s = weak.lock(); s && !a.empty()) s->handle(a[0]);
                     return {};
                 })));
    }
    if (!platform::widgets::Switch::init(opts)) return false;
    auto me = std::static_pointer_cast<platform::Group>(self());
    // Measured before the disabled image and label are added. A label without offsets is centred
    // by these: 80 by 40 puts it at (40, 20).
    double cw = contentWidth(), ch = contentHeight();
    if (options["frameDisabled"].isNumber()) {
        auto sheet = options["sheet"].as<platform::ImageSheet>();
        int frame = static_cast<int>(options["frameDisabled"].toNumber());
        double w = options["width"].toNumber(cw), h = options["height"].toNumber(ch);
        if (sheet) disabledImage = platform::display::newImageRect(me, sheet, frame, w, h);
        if (disabledImage) disabledImage->setVisible(false);
    }
    if (options["label"].isString() && options["font"].isString() && options["fontSize"].isNumber()) {
        platform::TextOptions t;
        t.text = options["label"].str();
        t.font = options["font"].str();
        t.fontSize = options["fontSize"].toNumber();
        t.align = options["labelAlign"].isString() ? options["labelAlign"].str() : "center";
        t.x = options["labelXOffset"].toNumber(cw / 2);
        t.y = options["labelYOffset"].toNumber(ch / 2);
        if (options["emboss"] == Value(true)) _label = platform::display::newEmbossedText(me, t);
        else _label = platform::display::newText(me, t);
        Value c = options["labelColor"];
        if (_label && c.isTable())
            _label->setFillColor(c[1].toNumber(0), c[2].toNumber(0), c[3].toNumber(0), c[4].toNumber(1));
    }
    return true;
}

// Changes the game's flag and the look only; the control still receives touches, and handle undoes
// their effect. Both views are hidden even without a disabledImage, so a switch meant to be
// disabled needs sheet and frameDisabled.
void Switch::setEnabled(bool on) {
    enabled = on;
    if (!on) {
        if (disabledImage) disabledImage->setVisible(true);
        if (onView()) onView()->setVisible(false);
        if (offView()) offView()->setVisible(false);
        return;
    }
    if (disabledImage) disabledImage->setVisible(false);
    if (onView()) onView()->setVisible(isOn());
    if (offView()) offView()->setVisible(!isOn());
}

void Switch::setState(const Value& options) {
    platform::widgets::Switch::setState(options);
    // Must follow the control's change: it picks the view from the new isOn(), or covers a
    // disabled switch again.
    setEnabled(enabled);
}

void Switch::setFillColor(double r, double g, double b, double a) {
    for (int i = 1; i <= numChildren(); ++i)
        if (auto c = child(i); c && !c->isGroup()) c->setFillColor(r, g, b, a);
}

void Switch::handle(const Value& event) {
    // Holds the switch alive should a callback drop the last other reference.
    auto me = self();
    std::string phase = event["phase"].toString();
    if (!enabled) {
        // The control's own change at the release turns it back.
        if (phase == "began") flip();
        call(onEvent_, event);
        return;
    }
    auto cancelAnim = [this] {
        if (anim_) platform::engine().transitions.cancel(anim_);
        anim_.reset();
    };
    if (phase == "began") {
        state = "over";
        Value ud = userData();
        // Recorded at the first press only, before the shrinking starts; a later press during the
        // spring back would otherwise store a scale in between as the rest scale.
        if (ud["xScaleDefault"].isNil()) ud.set("xScaleDefault", xScale());
        if (ud["yScaleDefault"].isNil()) ud.set("yScaleDefault", yScale());
        flip();
        focus::setFocus(me, std::nullopt, Value(me), "switch");
        cancelAnim();
        anim_ = tr::buttonPress(me);
        playSound("uibeep");
        call(onPress_, event);
    } else if (phase == "forcecancelled") {
        state = "idle";
        focus::clearFocus(Value(me), "switch");
        cancelAnim();
        anim_ = tr::buttonCancel(me);
        call(onCancel_, event);
    } else if ((phase == "ended" || phase == "cancelled") && state != "idle") {
        state = "idle";
        cancelAnim();
        anim_ = tr::buttonRelease(me);
        // Takes back the flip of the press so that the control's own change lands right: off, on
        // at the press, off here, on by the control.
        flip();
        focus::clearFocus(Value(me), "switch");
        call(onRelease_, event);
        dispatchPressed(event["x"].toNumber(), event["y"].toNumber());
    }
    call(onEvent_, event);
}

}  // namespace widgets
