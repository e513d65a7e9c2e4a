#pragma once
// The native text field as a desktop has it: a field drawn in the display tree (box, text or
// placeholder, cursor, selection, IME composition) that takes the keyboard while it has the
// keyboard focus. One field at a time has the focus.
//
// The keyboard reaches the focused field through textInput(): the desktop runner feeds it SDL's
// text input, composition and editing keys (native/keyboard.h does that from SDL events), and a
// headless script types through the same calls.
//
// Positions count characters (UTF-8 sequences), never bytes: 0 is before the first character.
// Events on the field, name "userInput":
//   {phase = "began"}                  the field got the keyboard focus
//   {phase = "editing", text, oldText, startPosition, numDeleted, newCharacters}
//                                      the player changed the text: numDeleted characters from
//                                      startPosition (1-based) were replaced by newCharacters
//   {phase = "submitted", text}        the player pressed Enter (the focus stays)
//   {phase = "ended", text}            the field lost the keyboard focus
// A program's own setText sends nothing.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/display/display.h"

namespace platform::native {

class TextField;
using TextFieldPtr = std::shared_ptr<TextField>;

class TextField : public Container {
public:
    // A field of width x height centred on (x, y), in parent (the stage when null).
    static TextFieldPtr create(double x, double y, double width, double height, const GroupPtr& parent = nullptr);
    static constexpr size_t kMaxBytes = 4096;  // longer text is refused (and logged)

    const std::string& text() const { return text_; }
    // Invalid UTF-8 and control characters are dropped; the cursor goes to the end.
    void setText(const std::string& utf8);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& utf8);

    const std::string& font() const { return font_; }
    double size() const { return size_; }
    void setFont(const std::string& font, double size = 0);  // size 0 keeps the size
    void setSize(double size);
    // Sets the height so the font fits, as a native field does.
    void resizeHeightToFitFont();
    const std::string& align() const { return align_; }
    void setAlign(const std::string& align);  // "left" | "center" | "right"
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    bool hasBackground() const { return hasBackground_; }
    void setHasBackground(bool on);
    // "default", "number", "decimal", "phone", "url", "email", "no-emoji": what typing may insert
    // ("number" digits only, "decimal" digits and one point, "phone" digits and + * # ( ) - space,
    // "no-emoji" no pictographs; the others anything printable).
    const std::string& inputType() const { return inputType_; }
    void setInputType(const std::string& type);
    // Kept for the game to read back; a desktop keyboard corrects nothing.
    std::string autocorrectionType = "default";
    bool isSecure() const { return secure_; }
    void setSecure(bool on);
    bool isEditable = true;

    // Selection [start, end) in characters; start == end is the cursor. Clamped to the text.
    void setSelection(int start, int end);
    std::pair<int, int> selection() const { return {selStart_, selEnd_}; }
    int cursor() const { return selEnd_; }
    int length() const;  // characters
    const std::string& composition() const { return composition_; }
    bool hasFocus() const;

    // The field's touch handler: a touch focuses it and puts the cursor at the finger; a drag
    // selects.
    Value touch(const Value& event);

    // Parts, for a look at what is drawn.
    const DisplayObjectPtr& backgroundObject() const { return background_; }
    const TextObjectPtr& textObject() const { return textObj_; }
    const TextObjectPtr& placeholderObject() const { return placeholderObj_; }
    const DisplayObjectPtr& cursorObject() const { return cursorObj_; }
    const DisplayObjectPtr& selectionObject() const { return selectionObj_; }
    const DisplayObjectPtr& compositionUnderline() const { return underline_; }

protected:
    TextField(double w, double h) : Container(w, h) {}
    void build();
    void onRemoved() override;

private:
    friend class TextInput;
    friend void setKeyboardFocus(const TextFieldPtr&);

    // Editing as the keyboard drives it; each change sends "editing". False when nothing changed.
    bool typeText(const std::string& utf8);
    bool deleteBackward();
    bool deleteForward();
    void moveCursor(int to);
    void setComposition(const std::string& utf8, int cursor);
    void submit();
    void focusGained();
    void focusLost(bool notify);

    bool replace(int from, int to, const std::string& insert);
    std::string filterTyped(const std::string& utf8) const;
    std::string shown() const;  // what is drawn: text (or bullets) with the composition in place
    void relayout();
    int charAt(double localX) const;
    void sendInput(const Value& event);

    std::string text_, placeholder_, composition_;
    int compCursor_ = 0;
    std::string font_ = "native.systemFont";
    double size_ = 18;
    std::string align_ = "left";
    Color textColor_{0, 0, 0, 1};
    bool hasBackground_ = true;
    std::string inputType_ = "default";
    bool secure_ = false;
    int selStart_ = 0, selEnd_ = 0;
    int dragAnchor_ = 0;
    bool held_ = false;
    int64_t touchId_ = 0;
    double scrollX_ = 0;
    double x0_ = 0;  // left edge of the drawn text in the field's frame

    DisplayObjectPtr background_, cursorObj_, selectionObj_, underline_;
    TextObjectPtr textObj_, placeholderObj_;
};

// What the keyboard sends to the focused field.
class TextInput {
public:
    // Committed text (SDL_TEXTINPUT): replaces the selection. True when a field took it.
    bool onText(const std::string& utf8);
    // The IME's composition (SDL_TEXTEDITING): shown at the cursor until committed; "" ends it.
    // cursor counts characters into the composition.
    bool onEditing(const std::string& utf8, int cursor = -1);
    // "backspace" (or "deleteBack"), "delete" ("deleteForward"), "left", "right", "home", "end",
    // "enter" ("return", "numPadEnter"), "selectAll". True when a field took the key. While a
    // composition is under way the IME owns these keys: they are taken and do nothing.
    bool onKey(const std::string& keyName);

    // Where text input is switched on and off on the platform (SDL_StartTextInput and
    // SDL_StopTextInput, with the field's screen rectangle for the IME's window).
    struct Hooks {
        std::function<void(const Bounds& contentRect)> start;
        std::function<void()> stop;
    };
    void setHooks(Hooks hooks);
    bool active() const { return active_; }

    // No focus, no hooks, input off (tests).
    void reset();

private:
    friend void setKeyboardFocus(const TextFieldPtr&);
    friend TextFieldPtr keyboardFocus();
    friend class TextField;
    std::weak_ptr<TextField> focus_;
    Hooks hooks_;
    bool active_ = false;
    void start(const TextField& f);
    void stop();
};

TextInput& textInput();

// Gives a field the keyboard focus ("ended" to the one that had it, then "began"); null takes it
// away. A field that leaves the display loses it silently.
void setKeyboardFocus(const TextFieldPtr& field);
TextFieldPtr keyboardFocus();

inline TextFieldPtr newTextField(double x, double y, double width, double height, const GroupPtr& parent = nullptr) {
    return TextField::create(x, y, width, height, parent);
}

}  // namespace platform::native
