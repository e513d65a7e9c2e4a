/*
 * Creates text objects from options and measures them only when their size is asked for. A change
 * to the text, font, size or box marks the cached layout stale and reports new geometry; the next
 * layout() call measures again, and width and height read from it. Setting a width or height
 * scales the object and leaves the layout as it is.
 */
#include "platform/display/textobject.h"

#include <cmath>

namespace platform {

TextOptions TextOptions::fromValue(const Value& v) {
    TextOptions o;
    o.text = v["text"].toString();
    o.x = v["x"].toNumber(0);
    o.y = v["y"].toNumber(0);
    o.width = v["width"].toNumber(0);
    o.height = v["height"].toNumber(0);
    // font and align are taken only from strings, so other values leave the defaults of
    // TextOptions in place.
    if (v["font"].isString()) o.font = v["font"].str();
    o.fontSize = v["fontSize"].toNumber(o.fontSize);
    if (v["align"].isString()) o.align = v["align"].str();
    return o;
}

TextObject::TextObject(const TextOptions& o)
    : text_(o.text), font_(o.font), align_(o.align), size_(o.fontSize > 0 ? o.fontSize : 16),
      boxWidth_(std::max(0.0, o.width)), boxHeight_(std::max(0.0, o.height)) {}

TextObjectPtr TextObject::create(const TextOptions& options) {
    auto t = detail::makeShared<TextObject>(options);
    t->setPosition(options.x, options.y);
    return t;
}

// The cache is marked stale first, so a size read during geometryChanged is already the new one.
void TextObject::changed() {
    measured_ = false;
    geometryChanged();
}

void TextObject::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    changed();
}

void TextObject::setFont(const std::string& f) {
    if (f == font_) return;
    font_ = f;
    changed();
}

void TextObject::setSize(double s) {
    // Infinite, NaN, zero and negative sizes are ignored, keeping the last good one.
    if (!std::isfinite(s) || s <= 0 || s == size_) return;
    size_ = s;
    changed();
}

text::Align TextObject::alignment() const {
    if (align_ == "center") return text::Align::Center;
    if (align_ == "right") return text::Align::Right;
    // Any other word, even one setAlign has stored, counts as left.
    return text::Align::Left;
}

// No new measuring is needed, since the layout call is not given the alignment.
void TextObject::setAlign(const std::string& a) { align_ = a; }

void TextObject::setBox(double width, double height) {
    boxWidth_ = std::max(0.0, width);
    boxHeight_ = std::max(0.0, height);
    changed();
}

const text::Layout& TextObject::layout() const {
    if (!measured_) {
        layout_ = text::layout(text_, font_, size_, boxWidth_, boxHeight_);
        measured_ = true;
    }
    return layout_;
}

// width() is the unscaled layout width: text measuring 80, set to 120, gets scale 1.5.
void TextObject::setWidth(double w) {
    double natural = width();
    if (natural > 0 && w >= 0) setXScale(w / natural);
}

void TextObject::setHeight(double h) {
    double natural = height();
    if (natural > 0 && h >= 0) setYScale(h / natural);
}

bool TextObject::tweenGet(std::string_view prop, double& out) const {
    if (prop == "size") {
        out = size_;
        return true;
    }
    return DisplayObject::tweenGet(prop, out);
}

bool TextObject::tweenSet(std::string_view prop, double value) {
    if (prop == "size") {
        setSize(value);
        // True means the property is known, even when setSize ignored the value.
        return true;
    }
    return DisplayObject::tweenSet(prop, value);
}

// ---- Embossed ----

EmbossedTextPtr EmbossedText::create(const TextOptions& options) {
    auto t = detail::makeShared<EmbossedText>(options);
    t->setPosition(options.x, options.y);
    return t;
}

namespace {
// Nil succeeds and leaves out as it was, so a caller may give just one of the two colours. A
// record needs a numeric r, and its alpha defaults to 1.
bool embossColor(const Value& v, Color& out) {
    if (v.isNil()) return true;
    if (colorFromValue(v, out)) return true;
    if (!v.isTable() || !v["r"].isNumber()) return false;
    out = {v["r"].toNumber(), v["g"].toNumber(), v["b"].toNumber(), v["a"].toNumber(1)};
    return true;
}
}  // namespace

bool EmbossedText::setEmbossColor(const Value& colors) {
    // Works on copies, so a bad shadow does not leave a new highlight behind.
    Color h = highlight, s = shadow;
    if (!colors.isTable() || !embossColor(colors["highlight"], h) || !embossColor(colors["shadow"], s)) return false;
    highlight = h;
    shadow = s;
    return true;
}

}  // namespace platform
