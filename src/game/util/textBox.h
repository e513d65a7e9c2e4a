#pragma once
// Rich text layout: createFormattedText lays out a marked-up text ("*" bold, "{" "}" outline, "<"
// ">" alternate colour, line breaks) as one display group of pieces, with word wrap at a width, or
// per-character wrap with the CJK punctuation rules when the language at the first layout is "ja",
// "zh_Hans" or "zh_Hant". The group rebuilds itself on the next frame when `text` or `size` change.
// createTextWithShadow is a plain text over a drop shadow.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace util::textBox {

class FormattedText : public platform::Object {
public:
    const char* typeName() const override { return "FormattedText"; }
    ~FormattedText() override;

    // The display group (children: the sizing rectangle, then one group per piece, each holding
    // the shadow copy, the eight outline copies and the main text, bottom to top). Null once the
    // group has been removed.
    platform::GroupPtr group() const {
        auto g = group_.lock();
        return g && !g->isRemoved() ? g : nullptr;
    }
    // The kept options every rebuild uses (colours normalised, x and y removed).
    platform::Value args;
    // The current text and font size; change them to have the text rebuilt on the next frame.
    std::string text;
    double size = 0;

    // Rebuilds when args differ from text or size.
    void enterFrame();
    // Takes size and text into args and lays the text out again in place.
    void forceRefresh();
    // Recolours every piece's main text now and keeps the colour for later rebuilds (0 to 1).
    void setFillColor(double r, double g, double b, double a = 1);
    // Pieces laid out (tests and benchmarks).
    int pieceCount() const;

private:
    friend std::shared_ptr<FormattedText> createFormattedText(const platform::Value& options);
    void layout();
    std::weak_ptr<platform::Group> group_;
    platform::ListenerId frameListener_ = 0;
};

// Options: text (required; a number becomes its text), x, y, width, height, font, fonts {regular,
// bold}, fontSize, fontColor, altFontColor, strokeColor ({0, 0, 0}), strokeWidth (2), shadowColor,
// shadowX, shadowY (1, 1), align ("center", "right", else left), ignoreFormatting, parent (a
// group). Colours with a component of 2 or more are on the 0 to 255 scale and are divided by 255.
std::shared_ptr<FormattedText> createFormattedText(const platform::Value& options);
// The formatted text a group belongs to (null for other groups).
std::shared_ptr<FormattedText> formattedTextOf(const platform::DisplayObject& group);

struct TextWithShadow {
    platform::TextObjectPtr txt, shadow;
};
// Options: obj (parent), text, x, y, w and h (both: box texts), font, fontSize, color (0 to 1),
// shadowColor ({0, 0, 0}), dbgShowBounds. The shadow sits 2 points right and down.
TextWithShadow createTextWithShadow(const platform::Value& options);

// Marks a text as plain: its mark-up characters ("*", "{", "}", "<", ">") become private-use
// stand-ins that the layout draws as the characters themselves, so a name or a value from outside
// that holds them never switches bold, outline or colour. unescapeMarkup turns them back.
std::string escapeMarkup(const std::string& text);
std::string unescapeMarkup(const std::string& text);

// The layout mode, read from the loaded language at the first layout and then kept until the
// language is switched (addonL10N::switchLanguage, nullopt: read it again at the next layout);
// tests set it.
void setPerCharacterMode(std::optional<bool> on);
bool perCharacterMode();

}  // namespace util::textBox
