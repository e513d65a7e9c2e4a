#pragma once
// Text objects: a single line, or a box of width (and optionally height) wrapped and aligned.
// Their size is measured by the text layout after creation and after each change.

#include <memory>
#include <string>

#include "platform/display/object.h"
#include "platform/text/text.h"

namespace platform {

class TextObject;
class EmbossedText;
using TextObjectPtr = std::shared_ptr<TextObject>;
using EmbossedTextPtr = std::shared_ptr<EmbossedText>;

struct TextOptions {
    std::string text;
    double x = 0, y = 0;
    double width = 0, height = 0;  // box; 0 width = a single line, 0 height = as tall as needed
    std::string font = "native.systemFont";
    double fontSize = 16;
    std::string align = "left";  // "left" | "center" | "right"
    // From a game options table {text, x, y, width, height, font, fontSize, align}.
    static TextOptions fromValue(const Value& v);
};

class TextObject : public DisplayObject {
public:
    static TextObjectPtr create(const TextOptions& options);
    DisplayType type() const override { return DisplayType::Text; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    const std::string& font() const { return font_; }
    void setFont(const std::string& f);
    double size() const { return size_; }
    void setSize(double s);
    const std::string& align() const { return align_; }
    text::Align alignment() const;
    void setAlign(const std::string& a);
    double boxWidth() const { return boxWidth_; }
    double boxHeight() const { return boxHeight_; }
    void setBox(double width, double height);

    // The measured layout (lines and their widths), recomputed after a change.
    const text::Layout& layout() const;
    double width() const override { return layout().width; }
    double height() const override { return layout().height; }
    // Text is resized by scaling.
    void setWidth(double w) override;
    void setHeight(double h) override;
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;

protected:
    explicit TextObject(const TextOptions& o);
    void changed();

    std::string text_, font_, align_;
    double size_, boxWidth_, boxHeight_;
    mutable text::Layout layout_;
    mutable bool measured_ = false;
};

// Text drawn with a highlight below-right and a shadow above-left.
class EmbossedText : public TextObject {
public:
    static EmbossedTextPtr create(const TextOptions& options);
    DisplayType type() const override { return DisplayType::EmbossedText; }
    Color highlight{1, 1, 1, 1};
    Color shadow{0.3, 0.3, 0.3, 1};
    // {highlight = {r, g, b, a}, shadow = {...}} with lists or {r=, g=, b=, a=} records.
    bool setEmbossColor(const Value& colors);

protected:
    using TextObject::TextObject;
};

}  // namespace platform
