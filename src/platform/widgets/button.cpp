/*
 * Builds a press button from options and turns raw touches into the over look and the onPress,
 * onRelease and onEvent callbacks. create hands a new object to init, which makes the views and
 * the label and then registers a listener that leads to touch. touch is a small state machine over
 * held_ and touchId_: one finger owns the button from "began" until release, and other ids are
 * turned away. After init, changes of look go through showOver, and letting go goes through
 * release before callbacks run.
 */
#include "platform/widgets/button.h"

#include <algorithm>

#include "platform/display/touch.h"

namespace platform::widgets {

namespace {

// A circle takes the smaller side as its diameter, so 120 by 48 gives a radius of 24. Any name
// other than "rect" and "circle" ends up as the rounded rectangle.
DisplayObjectPtr makeShape(const GroupPtr& parent, const std::string& shape, double w, double h, double radius) {
    DisplayObjectPtr o;
    if (shape == "rect") o = display::newRect(parent, 0, 0, w, h);
    else if (shape == "circle") o = display::newCircle(parent, 0, 0, std::min(w, h) / 2);
    else o = display::newRoundedRect(parent, 0, 0, w, h, radius);
    o->setAnchor(0.5, 0.5);
    o->setPosition(0, 0);
    return o;
}

Color darker(const Color& c, double f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

ButtonPtr Button::create(const Value& options) {
    // The shared pointer must exist before init runs, because init calls self() to parent the
    // views and to make the listener's weak pointer.
    auto b = ButtonPtr(new Button());
    if (!b->init(options)) return nullptr;
    return b;
}

bool Button::init(const Value& options) {
    Widget::init(options);
    auto me = std::static_pointer_cast<Group>(self());
    double w = optNumber(options, "width", 0), h = optNumber(options, "height", 0);
    std::string baseDir = optString(options, "baseDir", "resource");
    auto sheet = optSheet(options);

    auto def = makeImage(me, sheet, optFrame(options, "defaultFrame"), optString(options, "defaultFile"), baseDir, w, h);
    bool pictures = def != nullptr;
    std::string labelText = optString(options, "label");
    std::string font = optString(options, "font", "native.systemFont");
    double fontSize = optNumber(options, "fontSize", 18);

    if (pictures) {
        defaultView_ = def;
        // A width or height not given in the options is taken from the default picture, so both
        // pictures are asked for at matching sizes.
        auto over = makeImage(me, sheet, optFrame(options, "overFrame"), optString(options, "overFile"), baseDir,
                              w > 0 ? w : def->width(), h > 0 ? h : def->height());
        if (over) {
            overView_ = over;
            over->setVisible(false);
        } else {
            tintOver_ = true;
        }
    } else {
        // No pictures: a shape, sized to the label when no size is given.
        double labelW = labelText.empty() ? 0 : text::measureWidth(labelText, font, fontSize);
        // A label 150 wide gives 190, and one 40 wide stays at the 120 minimum. For the height,
        // font size 18 gives 39.6 and so 48, while 30 gives 66.
        if (w <= 0) w = std::max(120.0, labelW + 40);
        if (h <= 0) h = std::max(48.0, fontSize * 2.2);
        std::string shape = optString(options, "shape", "roundedRect");
        double radius = optNumber(options, "cornerRadius", std::min(w, h) * 0.25);
        Color fill{0.22, 0.5, 0.85, 1}, fillOver = darker(fill, 0.7);
        Color stroke{0.1, 0.25, 0.5, 1}, strokeOver = stroke;
        optColorPair(options, "fillColor", fill, fillOver);
        optColorPair(options, "strokeColor", stroke, strokeOver);
        double sw = optNumber(options, "strokeWidth", 2);
        defaultView_ = makeShape(me, shape, w, h, radius);
        defaultView_->setFillColor(fill);
        overView_ = makeShape(me, shape, w, h, radius);
        overView_->setFillColor(fillOver);
        for (auto& v : {defaultView_, overView_}) v->setStrokeWidth(sw);
        defaultView_->setStrokeColor(stroke);
        overView_->setStrokeColor(strokeOver);
        overView_->setVisible(false);
        labelColor_ = {1, 1, 1, 1};
        labelOverColor_ = {0.85, 0.85, 0.85, 1};
    }
    // Read from the view, since w and h may still be 0 with pictures, and a circle is narrower
    // than the longer side.
    double bw = defaultView_->width(), bh = defaultView_->height();

    // Has to follow the branch above, which sets light label defaults for shapes; with pictures
    // the class's own dark defaults stand.
    optColorPair(options, "labelColor", labelColor_, labelOverColor_);
    // An empty string still makes a text object, so that setLabel has something to change later;
    // without label_ it does nothing.
    if (!labelText.empty() || options["label"].isString()) {
        TextOptions to;
        to.text = labelText;
        to.font = font;
        to.fontSize = fontSize;
        if (optBool(options, "emboss", false)) label_ = display::newEmbossedText(me, to);
        else label_ = display::newText(me, to);
        std::string align = optString(options, "labelAlign", "center");
        double xo = optNumber(options, "labelXOffset", 0), yo = optNumber(options, "labelYOffset", 0);
        label_->setAnchorY(0.5);
        if (align == "left") {
            label_->setAnchorX(0);
            label_->setPosition(-bw / 2 + xo, yo);
        } else if (align == "right") {
            label_->setAnchorX(1);
            label_->setPosition(bw / 2 + xo, yo);
        } else {
            label_->setAnchorX(0.5);
            label_->setPosition(xo, yo);
        }
        label_->setFillColor(labelColor_);
        labelWidth_ = optNumber(options, "labelWidth", 0);
        fitLabel();
    }

    onPress_ = options["onPress"];
    onRelease_ = options["onRelease"];
    onEvent_ = options["onEvent"];
    // The button holds this listener itself, so a strong pointer in the capture would form a cycle
    // and keep the button alive for good.
    std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(self());
    addEventListener("touch", [weak](const Value& e) -> Value {
        auto b = weak.lock();
        return b ? b->touch(e) : Value();
    });
    place(options, bw, bh);
    adopt(options);
    return true;
}

// Tested on the default view even while the over view is showing, so an over picture of another
// size doesn't move the edge of the pressed area.
bool Button::inside(double x, double y) const { return defaultView_ && insideContent(*defaultView_, x, y); }

void Button::showOver(bool over) {
    over_ = over;
    if (tintOver_) defaultView_->setFillColor(over ? Color::grey(0.7) : Color::grey(1));
    else if (overView_) {
        overView_->setVisible(over);
        defaultView_->setVisible(!over);
    }
    if (label_) label_->setFillColor(over ? labelOverColor_ : labelColor_);
}

void Button::release(int64_t id) {
    // Cleared first, so code that runs from here on sees a button that is no longer held.
    held_ = false;
    showOver(false);
    releaseTouch(*this, id);
}

void Button::setEnabled(bool on) {
    // Calls no callback, not even onEvent. A button that isn't held keeps its look and focus as
    // they are.
    if (!on && held_) release(touchId_);
    Widget::setEnabled(on);
}

std::string Button::getLabel() const { return label_ ? label_->text() : std::string(); }

void Button::fitLabel() {
    if (!label_ || labelWidth_ <= 0) return;
    const double w = label_->width();
    // Text 200 wide with a limit of 150 is scaled to 0.75; text that fits gets 1, which also
    // undoes an earlier shrink.
    const double k = w > labelWidth_ ? labelWidth_ / w : 1;
    label_->setScale(k, k);
}

void Button::setLabel(const std::string& text) {
    if (label_) label_->setText(text);
    fitLabel();
}

Value Button::touch(const Value& event) {
    // A callback may drop the last outside reference to the button; this one keeps it alive until
    // the method returns.
    auto keep = self();
    std::string phase = event["phase"].str();
    int64_t id = event["id"].toInt(1);
    double x = event["x"].toNumber(), y = event["y"].toNumber();

    if (phase == "forcecancelled") {
        if (held_) release(touchId_);
        callOption(onEvent_, widgetEvent(event, keep));
        return true;
    }
    if (!enabled_ || isRemoved()) return false;
    if (phase == "began") {
        if (held_) return id == touchId_;  // a second finger on a held button
        held_ = true;
        touchId_ = id;
        takeTouch(keep, id);
        showOver(true);
        Value ev = widgetEvent(event, keep);
        callOption(onPress_, ev);
        callOption(onEvent_, ev);
        return true;
    }
    // A finger that went down elsewhere and slides onto the button ends here, so only "began" can
    // press it.
    if (!held_ || id != touchId_) return false;
    if (phase == "moved") {
        bool in = inside(x, y);
        // Only a crossing of the edge changes the look; moves that stay on one side just report
        // the event.
        if (in != over_) showOver(in);
        callOption(onEvent_, widgetEvent(event, keep));
        return true;
    }
    if (phase == "ended") {
        bool action = inside(x, y);
        // Released before the callbacks, so a handler that disables the button finds held_ false
        // and doesn't release the touch a second time.
        release(id);
        Value ev = widgetEvent(event, keep);
        if (action) callOption(onRelease_, ev);
        callOption(onEvent_, ev);
        return true;
    }
    // "cancelled" and anything else: let go without the action.
    release(id);
    callOption(onEvent_, widgetEvent(event, keep));
    return true;
}

}  // namespace platform::widgets
