/*
 * Implements a single-line text field drawn from display objects, and the keyboard focus that
 * feeds it. The text is UTF-8, while cursor and selection are character indices into it, converted
 * to byte offsets through boundaries(). Typing and deleting go through replace(), which changes
 * the text, calls relayout() and then sends the "userInput" event. relayout() derives the whole
 * picture from the state and stores the text origin that charAt() needs for touches. The one
 * TextInput holds the focused field weakly and passes it text, compositions and keys.
 */
#include "platform/native/textfield.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/display/touch.h"
#include "platform/native/log.h"
#include "platform/text/utf8.h"

namespace platform::native {

namespace {

// Byte offset of every character start, plus the end: size() == characters + 1.
std::vector<size_t> boundaries(const std::string& s) {
    // For "a" followed by a two-byte character the result is {0, 1, 3}; for an empty string it is
    // {0}, so callers can index it with any count from 0 to the length.
    std::vector<size_t> b;
    size_t pos = 0;
    b.push_back(0);
    while (pos < s.size()) {
        text::nextCodepoint(s, pos);
        b.push_back(pos);
    }
    return b;
}

int charCount(const std::string& s) { return static_cast<int>(boundaries(s).size()) - 1; }

std::string firstChars(const std::string& s, int n) {
    auto b = boundaries(s);
    // Clamped because callers may pass an index beyond the string; b[n] is then its end.
    n = std::clamp(n, 0, static_cast<int>(b.size()) - 1);
    return s.substr(0, b[n]);
}

// The longest whole-character prefix of at most max bytes.
std::string cutToBytes(const std::string& s, size_t max) {
    size_t cut = 0;
    // With offsets {0, 1, 3} and max 2 the cut is at 1: the two-byte character goes as a whole.
    for (size_t off : boundaries(s)) {
        if (off > max) break;
        cut = off;
    }
    return s.substr(0, cut);
}

// Covers tab and newline too, which keeps the text on one line.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool isPictograph(uint32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || cp == 0xFE0F || cp == 0x200D;
}

// Only well-formed, printable characters survive; ok(cp) may refuse more.
template <class Ok>
std::string clean(const std::string& s, Ok ok) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        uint32_t cp = text::nextCodepoint(s, pos);
        // The decoder's replacement character may also stand in the text itself; comparing the
        // source bytes tells the two apart, and the real one is kept.
        if (cp == text::kReplacementChar && s.compare(at, pos - at, "\xEF\xBF\xBD") != 0) continue;  // bad bytes
        if (isControl(cp) || !ok(cp)) continue;
        out.append(s, at, pos - at);
    }
    return out;
}

std::string clean(const std::string& s) {
    return clean(s, [](uint32_t) { return true; });
}

constexpr double kCursorWidth = 2;

}  // namespace

// ---- TextField ----

TextFieldPtr TextField::create(double x, double y, double width, double height, const GroupPtr& parent) {
    // At least 1 by 1, whatever size the caller gives.
    auto f = TextFieldPtr(new TextField(std::max(1.0, width), std::max(1.0, height)));
    f->setAnchor(0.5, 0.5);
    f->setAnchorChildren(true);
    // Half the height within 10 to 28: a field 50 high gets size 25.
    f->size_ = std::clamp(height * 0.5, 10.0, 28.0);
    // build() uses self(), so it can run only once a shared pointer owns the field.
    f->build();
    f->setPosition(x, y);
    if (parent && !parent->isRemoved()) parent->insert(f);
    else display::stage()->insert(f);
    return f;
}

// Makes the parts once; relayout() later only moves, sizes and shows them. Their coordinates start
// at the field's centre, so the inside runs from -w/2 to w/2.
void TextField::build() {
    auto me = std::static_pointer_cast<Group>(self());
    double w = width(), h = height();
    auto bg = display::newRect(me, 0, 0, w, h);
    bg->setAnchor(0.5, 0.5);
    bg->setFillColor(1, 1, 1, 1);
    bg->setStrokeColor(0.55, 0.55, 0.6, 1);
    bg->setStrokeWidth(2);
    bg->setHitTestable(true);  // without a background the field still takes touches
    background_ = bg;

    auto sel = display::newRect(me, 0, 0, 1, 1);
    sel->setAnchor(0, 0.5);
    sel->setFillColor(0.3, 0.5, 1, 0.35);
    selectionObj_ = sel;

    TextOptions to;
    to.font = font_;
    to.fontSize = size_;
    placeholderObj_ = display::newText(me, to);
    // Lighter than the text, yet readable: at least 3:1 on a white or cream field.
    placeholderObj_->setFillColor(0.52, 0.52, 0.55, 1);
    textObj_ = display::newText(me, to);
    for (auto& t : {placeholderObj_, textObj_}) t->setAnchor(0, 0.5);

    auto ul = display::newRect(me, 0, 0, 1, 2);
    ul->setAnchor(0, 0.5);
    underline_ = ul;
    auto cur = display::newRect(me, 0, 0, kCursorWidth, 1);
    cur->setAnchor(0.5, 0.5);
    cursorObj_ = cur;

    // The field keeps this listener, so a strong pointer in it would be a cycle and the field
    // would never be freed.
    std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(self());
    addEventListener("touch", [weak](const Value& e) -> Value {
        auto f = weak.lock();
        return f ? f->touch(e) : Value();
    });
    relayout();
}

// A removed field gives up the focus directly and sends no "ended" event, but the stop hook still
// runs so that the platform's text input does not stay open.
void TextField::onRemoved() {
    auto& ti = textInput();
    if (ti.focus_.lock().get() == this) {
        ti.focus_.reset();
        ti.stop();
    }
    Container::onRemoved();
}

// Text set by the program loses malformed and control characters but is not held to the input
// type, and no "userInput" event is sent.
void TextField::setText(const std::string& utf8) {
    text_ = clean(utf8);
    if (text_.size() > kMaxBytes) {
        log("native.newTextField: text longer than " + std::to_string(kMaxBytes) + " bytes was cut");
        text_ = cutToBytes(text_, kMaxBytes);
    }
    // The old indices may lie beyond the new text.
    selStart_ = selEnd_ = length();
    relayout();
}

void TextField::setPlaceholder(const std::string& utf8) {
    placeholder_ = clean(utf8);
    relayout();
}

void TextField::setFont(const std::string& font, double size) {
    if (!font.empty()) font_ = font;
    // Zero, negative and non-finite sizes leave the size as it is; likewise an empty name keeps
    // the font, which setSize() relies on.
    if (size > 0 && std::isfinite(size)) size_ = size;
    relayout();
}

void TextField::setSize(double size) { setFont("", size); }

void TextField::resizeHeightToFitFont() {
    text::Layout l = text::layout("Mg", font_, size_);
    // A line height of 28.8 gives 41 with the background and 33 without.
    double h = std::ceil(l.lineHeight + (hasBackground_ ? 12 : 4));
    setHeight(h);
    if (auto bg = std::dynamic_pointer_cast<RectObject>(background_)) bg->setHeight(h);
    relayout();
}

void TextField::setAlign(const std::string& align) {
    align_ = align == "center" || align == "right" ? align : "left";
    relayout();
}

void TextField::setTextColor(const Color& c) {
    textColor_ = c;
    relayout();
}

void TextField::setHasBackground(bool on) {
    hasBackground_ = on;
    relayout();
}

void TextField::setInputType(const std::string& type) {
    static const char* known[] = {"default", "number", "decimal", "phone", "url", "email", "no-emoji"};
    // An unknown name ends up as "default". The type applies to later typing only; text already
    // there is not filtered again.
    inputType_ = "default";
    for (const char* k : known)
        if (type == k) inputType_ = type;
}

void TextField::setSecure(bool on) {
    secure_ = on;
    relayout();
}

int TextField::length() const { return charCount(text_); }

bool TextField::hasFocus() const { return textInput().focus_.lock().get() == this; }

// Clamps first, then orders: in a text of 5 characters (7, 2) selects 2 to 5. A call with equal
// ends just places the cursor.
void TextField::setSelection(int start, int end) {
    int n = length();
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (start > end) std::swap(start, end);
    selStart_ = start;
    selEnd_ = end;
    relayout();
}

// The string as drawn. Masking puts one mark for each character, so the selection indices fit the
// masked text too.
std::string TextField::shown() const {
    std::string body = text_;
    if (secure_) {
        body.clear();
        for (int i = 0, n = length(); i < n; ++i) body += "\xE2\x80\xA2";
    }
    if (composition_.empty()) return body;
    auto b = boundaries(body);
    // The composition is drawn in place of the selection while text_ stays untouched: "abcd" with
    // 1 to 3 selected and "XY" being composed shows "aXYd".
    return body.substr(0, b[selStart_]) + composition_ + body.substr(b[selEnd_]);
}

std::string TextField::filterTyped(const std::string& utf8) const {
    const std::string& t = inputType_;
    bool hasPoint = text_.find('.') != std::string::npos;
    return clean(utf8, [&](uint32_t cp) {
        if (t == "number") return cp >= '0' && cp <= '9';
        if (t == "decimal") {
            if (cp >= '0' && cp <= '9') return true;
            // Accepting a point also sets hasPoint, so a later one in the same input is refused:
            // "1.2.3" typed into an empty field gives "1.23".
            if (cp == '.' && !hasPoint) return hasPoint = true;
            return false;
        }
        // The range test must precede the cast, which would cut 0x12B down to 0x2B, a plus sign.
        if (t == "phone") return (cp >= '0' && cp <= '9') || (cp < 0x80 && std::string("+*#()- ").find(char(cp)) != std::string::npos);
        if (t == "no-emoji") return !isPictograph(cp);
        return true;
    });
}

void TextField::relayout() {
    if (!textObj_) return;
    double w = width(), h = height();
    // A height of 50 gives a padding of 7.5; the limits are 4 and 10.
    double pad = hasBackground_ ? std::max(4.0, std::min(10.0, h * 0.15)) : 2;
    background_->setVisible(hasBackground_);
    std::string disp = shown();
    bool composing = !composition_.empty();
    int compLen = charCount(composition_);
    // An index into the drawn string: the composition begins at selStart_, so its own cursor
    // counts from there.
    int cursorDisp = composing ? selStart_ + std::clamp(compCursor_, 0, compLen) : selEnd_;
    auto prefixW = [&](int k) { return text::measureWidth(firstChars(disp, k), font_, size_); };
    double lineW = text::measureWidth(disp, font_, size_);
    double iw = std::max(1.0, w - 2 * pad);
    double x0;
    // Alignment counts only while the line fits.
    if (lineW <= iw) {
        scrollX_ = 0;
        if (align_ == "center") x0 = -lineW / 2;
        else if (align_ == "right") x0 = w / 2 - pad - lineW;
        else x0 = -w / 2 + pad;
    } else {
        // Too long to show whole: scroll so the cursor stays in sight.
        double cw = prefixW(cursorDisp);
        // Moves the scroll only as far as the cursor needs. With iw 200, a line of 300 and the
        // cursor at its end, 0 becomes 102; going back to 150 leaves it at 102, and going to 50
        // brings it to 50.
        scrollX_ = std::clamp(scrollX_, cw - iw + kCursorWidth, cw);
        // Keeps the line from scrolling past either end, for example after a deletion has
        // shortened it.
        scrollX_ = std::clamp(scrollX_, 0.0, lineW - iw + kCursorWidth);
        x0 = -w / 2 + pad - scrollX_;
    }
    textObj_->setFont(font_);
    textObj_->setSize(size_);
    textObj_->setText(disp);
    textObj_->setPosition(x0, 0);
    textObj_->setFillColor(textColor_);

    placeholderObj_->setFont(font_);
    placeholderObj_->setSize(size_);
    placeholderObj_->setText(placeholder_);
    double pw = placeholderObj_->width();
    double px = align_ == "center" ? -pw / 2 : (align_ == "right" ? w / 2 - pad - pw : -w / 2 + pad);
    placeholderObj_->setPosition(px, 0);
    // The focus does not hide the placeholder; the first typed or composed character does.
    placeholderObj_->setVisible(text_.empty() && !composing && !placeholder_.empty());

    bool focused = hasFocus();
    double lineH = size_ * 1.25;
    cursorObj_->setHeight(lineH);
    cursorObj_->setFillColor(textColor_);
    cursorObj_->setPosition(x0 + prefixW(cursorDisp) + kCursorWidth / 2, 0);
    // A selected range is shown by its highlight instead of a cursor.
    cursorObj_->setVisible(focused && isEditable && (composing || selStart_ == selEnd_));

    bool selecting = focused && !composing && selStart_ != selEnd_;
    selectionObj_->setVisible(selecting);
    if (selecting) {
        double a = prefixW(selStart_), b = prefixW(selEnd_);
        selectionObj_->setWidth(std::max(1.0, b - a));
        selectionObj_->setHeight(lineH);
        selectionObj_->setPosition(x0 + a, 0);
    }
    underline_->setVisible(composing);
    if (composing) {
        double a = prefixW(selStart_), b = prefixW(selStart_ + compLen);
        underline_->setWidth(std::max(1.0, b - a));
        underline_->setFillColor(textColor_);
        underline_->setPosition(x0 + a, size_ * 0.6);
    }
    // Kept for charAt(), which must measure from the origin last drawn.
    x0_ = x0;
}

// Turns a local x into a character index by measuring only a few prefixes. With boundaries at 0,
// 10 and 20 and x at 16, the bisection ends at index 1, the last boundary not beyond x, and the
// comparison after it picks index 2 as nearer.
int TextField::charAt(double localX) const {
    std::string disp = shown();
    int n = charCount(disp);
    // Prefix widths grow with the prefix: find the boundary nearest localX by bisection.
    auto xAt = [&](int k) { return x0_ + text::measureWidth(firstChars(disp, k), font_, size_); };
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (xAt(mid + 1) <= localX) lo = mid + 1;
        else hi = mid;
    }
    if (lo < n && std::fabs(xAt(lo + 1) - localX) < std::fabs(xAt(lo) - localX)) ++lo;
    // A composition can make the drawn string longer than the text, so the index is capped.
    return std::min(lo, length());
}

void TextField::sendInput(const Value& event) {
    event.set("name", "userInput");
    dispatchEvent(event);
}

// Replaces the characters from up to but not including to, and leaves the cursor behind the
// insertion. The event goes last, so a listener finds text, cursor and picture already up to date
// and may change the field itself.
bool TextField::replace(int from, int to, const std::string& insert) {
    auto b = boundaries(text_);
    int n = static_cast<int>(b.size()) - 1;
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    std::string ins = insert;
    // The limit is in bytes: keep is what remains of the old text once the range is gone.
    size_t keep = text_.size() - (b[to] - b[from]);
    if (keep + ins.size() > kMaxBytes) {
        // The comparison guards the unsigned subtraction, which would wrap around if keep were
        // above the limit.
        ins = cutToBytes(ins, kMaxBytes > keep ? kMaxBytes - keep : 0);
        log("native.newTextField: the text is at its limit of " + std::to_string(kMaxBytes) + " bytes");
        // With a range selected the work goes on even if nothing fits, because the range is still
        // deleted.
        if (ins.empty() && from == to) return false;
    }
    std::string old = text_;
    text_ = old.substr(0, b[from]) + ins + old.substr(b[to]);
    selStart_ = selEnd_ = from + charCount(ins);
    relayout();
    sendInput(tbl({{"phase", "editing"},
                   {"text", text_},
                   {"oldText", old},
                   {"startPosition", from + 1},
                   {"numDeleted", to - from},
                   {"newCharacters", ins}}));
    return true;
}

bool TextField::typeText(const std::string& utf8) {
    if (!isEditable) return false;
    std::string ins = filterTyped(utf8);
    // Input that is filtered away entirely leaves the selection in place instead of deleting it.
    if (ins.empty()) return false;
    return replace(selStart_, selEnd_, ins);
}

bool TextField::deleteBackward() {
    if (!isEditable) return false;
    if (selStart_ != selEnd_) return replace(selStart_, selEnd_, "");
    if (selEnd_ == 0) return false;
    return replace(selEnd_ - 1, selEnd_, "");
}

bool TextField::deleteForward() {
    if (!isEditable) return false;
    if (selStart_ != selEnd_) return replace(selStart_, selEnd_, "");
    if (selEnd_ >= length()) return false;
    return replace(selEnd_, selEnd_ + 1, "");
}

// Needs no range check from its callers, as setSelection() clamps.
void TextField::moveCursor(int to) { setSelection(to, to); }

// Each call replaces the whole composition. It is not part of text_ and sends no event; the
// finished text arrives through typeText().
void TextField::setComposition(const std::string& utf8, int cursor) {
    composition_ = isEditable ? clean(utf8) : std::string();
    int n = charCount(composition_);
    // A negative cursor means the end of the composition.
    compCursor_ = cursor < 0 ? n : std::min(cursor, n);
    relayout();
}

void TextField::submit() { sendInput(tbl({{"phase", "submitted"}, {"text", text_}})); }

void TextField::focusGained() {
    composition_.clear();
    selStart_ = selEnd_ = length();
    relayout();
    sendInput(tbl({{"phase", "began"}, {"text", text_}}));
}

void TextField::focusLost(bool notify) {
    composition_.clear();
    relayout();
    if (notify) sendInput(tbl({{"phase", "ended"}, {"text", text_}}));
}

Value TextField::touch(const Value& e) {
    // Holds the field for the whole call, since listeners run inside it and may drop the last
    // other pointer.
    auto keep = std::static_pointer_cast<TextField>(self());
    std::string phase = e["phase"].str();
    int64_t id = e["id"].toInt(1);
    Point lp = contentToLocal(e["x"].toNumber(), e["y"].toNumber());
    if (phase == "began") {
        // A second finger is swallowed but does not move the cursor while the first is down.
        if (held_) return true;
        if (!hasFocus()) setKeyboardFocus(keep);
        // The listeners called by the focus change may have removed the field or moved the focus
        // elsewhere.
        if (isRemoved() || !hasFocus()) return true;
        int k = charAt(lp.x);
        dragAnchor_ = k;
        setSelection(k, k);
        held_ = true;
        touchId_ = id;
        // Ties the touch to this field, so a drag that leaves its bounds goes on selecting.
        display::input().setFocus(keep, id);
        return true;
    }
    if (!held_ || id != touchId_) return false;
    if (phase == "moved") {
        if (hasFocus() && composition_.empty()) {
            int k = charAt(lp.x);
            // The anchor stays fixed in both directions: pressed at 3 and dragged to 1, the
            // selection is 1 to 3.
            setSelection(std::min(dragAnchor_, k), std::max(dragAnchor_, k));
        }
        return true;
    }
    // Phases other than "began" and "moved" end the drag.
    held_ = false;
    if (display::input().focus(id) == keep) display::input().setFocus(nullptr, id);
    return true;
}

// ---- Keyboard focus and input ----

TextInput& textInput() {
    static TextInput t;
    return t;
}

void TextInput::setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

void TextInput::start(const TextField& f) {
    active_ = true;
    if (hooks_.start) hooks_.start(f.contentBounds());
}

void TextInput::stop() {
    // The flag limits the stop hook to one call for a started input, however often stop() is
    // called.
    if (!active_) return;
    active_ = false;
    if (hooks_.stop) hooks_.stop();
}

// Drops the focus and the hooks silently: neither the stop hook nor an "ended" event runs.
void TextInput::reset() {
    focus_.reset();
    active_ = false;
    hooks_ = {};
}

void setKeyboardFocus(const TextFieldPtr& field) {
    TextInput& ti = textInput();
    TextFieldPtr f = field && !field->isRemoved() ? field : nullptr;
    TextFieldPtr old = ti.focus_.lock();
    if (old && old->isRemoved()) old.reset();
    if (old == f) return;
    // The new focus is stored before the old field hears of its loss, so that field's relayout()
    // hides its cursor and a listener that sets the focus again starts from the current state.
    ti.focus_ = f;
    if (old) old->focusLost(true);
    if (ti.focus_.lock() != f) return;  // its "ended" listener moved the focus on
    if (f) {
        // Going from field to field calls the start hook again, with the new bounds and without a
        // stop between.
        ti.start(*f);
        f->focusGained();
    } else {
        ti.stop();
    }
}

TextFieldPtr keyboardFocus() {
    auto f = textInput().focus_.lock();
    return f && !f->isRemoved() ? f : nullptr;
}

bool TextInput::onText(const std::string& utf8) {
    auto f = keyboardFocus();
    if (!f) return false;
    // The composition must go first, or the committed text would be drawn together with it.
    if (!f->composition_.empty()) f->setComposition("", 0);
    f->typeText(utf8);
    // True even if the field refused the text: it has the focus, so the input counts as used.
    return true;
}

bool TextInput::onEditing(const std::string& utf8, int cursor) {
    auto f = keyboardFocus();
    if (!f) return false;
    f->setComposition(utf8, cursor);
    return true;
}

bool TextInput::onKey(const std::string& k) {
    auto f = keyboardFocus();
    if (!f) return false;
    bool known = k == "backspace" || k == "deleteBack" || k == "delete" || k == "deleteForward" || k == "left" ||
                 k == "right" || k == "home" || k == "end" || k == "enter" || k == "return" || k == "numPadEnter" ||
                 k == "selectAll";
    // Other keys are left to the caller.
    if (!known) return false;
    if (!f->composition_.empty()) return true;  // the IME is composing: its keys
    // With 2 to 5 selected, left goes to 2 and right to 5. Left at the start asks for -1, which is
    // clamped to 0.
    if (k == "backspace" || k == "deleteBack") f->deleteBackward();
    else if (k == "delete" || k == "deleteForward") f->deleteForward();
    else if (k == "left") f->moveCursor(f->selStart_ != f->selEnd_ ? f->selStart_ : f->selEnd_ - 1);
    else if (k == "right") f->moveCursor(f->selStart_ != f->selEnd_ ? f->selEnd_ : f->selEnd_ + 1);
    else if (k == "home") f->moveCursor(0);
    else if (k == "end") f->moveCursor(f->length());
    else if (k == "selectAll") f->setSelection(0, f->length());
    else f->submit();
    return true;
}

}  // namespace platform::native
