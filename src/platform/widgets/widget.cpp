/*
 * Gives widgets their shared construction steps, tolerant option readers, touch helpers and image
 * builder. Widget::init reads only the common fields; place and adopt are separate calls that
 * forward to free functions, which accept any display object. The option readers answer a missing
 * or wrongly typed field with a fallback instead of an error. Touch focus is held by
 * display::input(), so the free functions keep no state of their own.
 */
#include "platform/widgets/widget.h"

#include <cmath>

#include "platform/display/touch.h"

namespace platform::widgets {

bool Widget::init(const Value& options) {
    id_ = options["id"].toString("");
    enabled_ = optBool(options, "isEnabled", true);
    return true;
}

void Widget::place(const Value& options, double width, double height) { placeWidget(*this, options, width, height); }

void Widget::adopt(const Value& options) { adoptWidget(self(), options); }

void placeWidget(DisplayObject& obj, const Value& options, double width, double height) {
    double x = optNumber(options, "x", 0), y = optNumber(options, "y", 0);
    // A numeric left or top wins over x or y, each axis on its own: left = 10 with width 100 puts
    // the centre at x = 60.
    if (options["left"].isNumber()) x = options["left"].toNumber() + width / 2;
    if (options["top"].isNumber()) y = options["top"].toNumber() + height / 2;
    obj.setPosition(x, y);
}

void adoptWidget(const DisplayObjectPtr& obj, const Value& options) {
    auto parent = options["parent"].as<Group>();
    // A parent that was already removed counts as no parent, so the widget goes on the stage.
    if (parent && !parent->isRemoved()) parent->insert(obj);
    else display::stage()->insert(obj);
}

double optNumber(const Value& options, const char* key, double fallback) {
    Value v = options[key];
    if (!v.isNumber()) return fallback;
    double d = v.toNumber();
    // NaN and infinities also give the fallback, which keeps them out of positions and sizes.
    return std::isfinite(d) ? d : fallback;
}

std::string optString(const Value& options, const char* key, const std::string& fallback) {
    Value v = options[key];
    return v.isString() || v.isNumber() ? v.toString() : fallback;
}

bool optBool(const Value& options, const char* key, bool fallback) {
    Value v = options[key];
    // Only a real boolean counts; a number or a string gives the fallback.
    return v.isBool() ? v.toBool() : fallback;
}

Color optColor(const Value& options, const char* key, const Color& fallback) {
    Color c;
    return colorFromValue(options[key], c) ? c : fallback;
}

// Each colour is replaced only when its own entry is valid, so the caller must fill both with
// defaults first.
void optColorPair(const Value& options, const char* key, Color& normal, Color& over) {
    Value v = options[key];
    if (!v.isTable()) return;
    Color c;
    if (colorFromValue(v["default"], c)) normal = c;
    if (colorFromValue(v["over"], c)) over = c;
}

ImageSheetPtr optSheet(const Value& options, const char* key) { return options[key].as<ImageSheet>(); }

int optFrame(const Value& options, const char* key) {
    Value v = options[key];
    // 0 stands for "no frame"; makeImage uses a sheet only for frames above 0.
    return v.isNumber() ? static_cast<int>(v.toInt()) : 0;
}

Value widgetEvent(const Value& touchEvent, const DisplayObjectPtr& target) {
    // The copy keeps the new target out of the sender's event, but it is shallow: nested tables
    // stay shared.
    TablePtr t = touchEvent.isTable() ? touchEvent.table()->shallowCopy() : Table::make();
    t->set("target", Value(target));
    return Value(t);
}

Value callOption(const Value& fn, const Value& event) {
    if (!fn.isFunction()) return {};
    return fn.call({event});
}

bool insideContent(const DisplayObject& obj, double x, double y) {
    Bounds b = obj.contentBounds();
    return !b.empty() && b.contains(x, y);
}

bool isShowing(const DisplayObject& obj) {
    if (obj.isRemoved()) return false;
    const DisplayObject* o = &obj;
    while (o) {
        // Reaching the current stage is what proves obj is displayed; a chain that ends without
        // one belongs to a detached tree.
        if (o->type() == DisplayType::Stage) return o == display::stage().get();
        if (!o->isVisible()) return false;
        o = o->parentRaw();
    }
    return false;
}

bool isDescendantOf(const DisplayObject& obj, const DisplayObject& ancestor) {
    for (const DisplayObject* o = obj.parentRaw(); o; o = o->parentRaw())
        if (o == &ancestor) return true;
    return false;
}

void takeTouch(const DisplayObjectPtr& obj, int64_t id) { display::input().setFocus(obj, id); }

void releaseTouch(const DisplayObject& obj, int64_t id) {
    auto f = display::input().focus(id);
    // The focus is cleared only if obj still holds it, so a touch since taken by another object
    // stays there.
    if (f.get() == &obj) display::input().setFocus(nullptr, id);
}

ImageObjectPtr makeImage(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame, const std::string& file,
                         const std::string& baseDir, double width, double height) {
    ImageObjectPtr img;
    // Both dimensions must be positive; with only one given, the image keeps its natural size.
    bool sized = width > 0 && height > 0;
    if (sheet && frame > 0) {
        img = sized ? display::newImageRect(parent, sheet, frame, width, height) : display::newImage(parent, sheet, frame);
    } else if (!file.empty()) {
        img = sized ? display::newImageRect(parent, file, width, height, baseDir) : display::newImage(parent, file, baseDir);
    }
    if (img) {
        img->setAnchor(0.5, 0.5);
        img->setPosition(0, 0);
    }
    return img;
}

}  // namespace platform::widgets
