/*
 * Checks the text field from the keyboard to the event. Typed text, composition and named keys
 * enter through textInput(), or as SDL events, change the field that has the focus and come back
 * as "userInput" events with a phase. Positions count characters (code points), not bytes: cursor
 * 0 lies before the first character, while startPosition in an event counts from 1, so an edit at
 * cursor n reports n + 1. Focus, text input, display and engine are global, so the fixture resets
 * them around each test.
 */
#include "platform/native/textfield.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "platform/native/keyboard.h"
#include "platform/text/utf8.h"

using namespace platform;
using platform::display::TouchPhase;
using platform::native::TextFieldPtr;
using platform::native::textInput;

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        display::reset();
        textInput().reset();
        // The hooks count how often text input is started and stopped, and keep the rectangle
        // passed at the start.
        textInput().setHooks({[this](const Bounds& r) {
                                  ++starts;
                                  lastRect = r;
                              },
                              [this] { ++stops; }});
    }
    void TearDown() override {
        // Dropping the focus can send an "ended" event to a listener that writes into this
        // fixture, so it is done first, while the fixture and the engine are still whole.
        native::setKeyboardFocus(nullptr);
        textInput().reset();
        display::reset();
        engine().reset();
    }
    // A field at (480, 100), 300 x 50, its events kept.
    TextFieldPtr make(const char* name = "field") {
        auto f = native::newTextField(480, 100, 300, 50);
        f->name = name;
        // The listener holds a plain pointer. It is stored in the field itself, so an owning
        // pointer there would keep the field alive for good.
        f->addEventListener("userInput", [this, f = f.get()](const Value& e) -> Value {
            events.push_back(e);
            phases.push_back(f->name + ":" + e["phase"].str());
            return Value();
        });
        return f;
    }
    // The text is set before the focus, and the cursor then stands at its end. Taking the focus
    // sends "began"; clearing the records afterwards lets a test count just the events it causes
    // itself.
    TextFieldPtr focused(const std::string& text = "") {
        auto f = make();
        f->setText(text);
        native::setKeyboardFocus(f);
        events.clear();
        phases.clear();
        return f;
    }
    // Needs at least one event, and the reference lasts only until the next one is stored.
    const Value& last() const { return events.back(); }

    std::vector<Value> events;
    std::vector<std::string> phases;
    int starts = 0, stops = 0;
    Bounds lastRect;
};

TEST_F(TextFieldTest, TypesMultibyteTextWithEditingEvents) {
    auto f = focused();
    struct Typed {
        const char* in;
        int start;
        const char* text;
    };
    // Each start is one more than the number of characters already there: "é" is 1, "日本" takes 2
    // and 3, so the emoji lands at 4 and "x" at 5. Counted in bytes, "x" would start at 13.
    for (const Typed& t : {Typed{"é", 1, "é"}, Typed{"日本", 2, "é日本"}, Typed{"😀", 4, "é日本😀"}, Typed{"x", 5, "é日本😀x"}}) {
        std::string before = f->text();
        EXPECT_TRUE(textInput().onText(t.in));
        EXPECT_EQ(f->text(), t.text);
        EXPECT_EQ(last()["phase"].str(), "editing");
        EXPECT_EQ(last()["text"].str(), t.text);
        EXPECT_EQ(last()["oldText"].str(), before);
        EXPECT_EQ(last()["newCharacters"].str(), t.in);
        EXPECT_EQ(last()["startPosition"].toInt(), t.start);
        EXPECT_EQ(last()["numDeleted"].toInt(), 0);
        EXPECT_EQ(last()["target"].object(), f);
    }
    EXPECT_EQ(f->length(), 5);
    EXPECT_EQ(f->cursor(), 5);
    EXPECT_EQ(f->textObject()->text(), "é日本😀x");
}

// selStart and selEnd are cursor positions; equal values mean a bare cursor with nothing selected.
struct DeleteCase {
    const char* name;
    const char* text;
    int selStart, selEnd;
    const char* key;
    const char* after;
    int startPosition;  // 0: no event
    int numDeleted;
};

class TextFieldDeletes : public TextFieldTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(TextFieldDeletes, RemoveWholeCharacters) {
    const auto& c = GetParam();
    auto f = focused(c.text);
    f->setSelection(c.selStart, c.selEnd);
    // The key counts as handled even where there is nothing to delete, so it does not fall through
    // to the game.
    EXPECT_TRUE(textInput().onKey(c.key));
    EXPECT_EQ(f->text(), c.after);
    // No change, no event: a delete at the edge of the text must stay silent.
    if (c.startPosition == 0) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last()["startPosition"].toInt(), c.startPosition);
    EXPECT_EQ(last()["numDeleted"].toInt(), c.numDeleted);
    EXPECT_EQ(last()["newCharacters"].str(), "");
    EXPECT_EQ(last()["oldText"].str(), c.text);
    // The cursor ends where the removed part began. In "héllo" with 1 to 3 selected, "él" goes:
    // startPosition is 2, numDeleted 2, and the cursor is left at 1.
    EXPECT_EQ(f->cursor(), c.startPosition - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldDeletes,
    ::testing::Values(DeleteCase{"ascii", "abc", 3, 3, "backspace", "ab", 3, 1},
                      DeleteCase{"two_byte", "café", 4, 4, "deleteBack", "caf", 4, 1},
                      DeleteCase{"three_byte", "日本", 2, 2, "backspace", "日", 2, 1},
                      DeleteCase{"four_byte", "a😀", 2, 2, "backspace", "a", 2, 1},
                      DeleteCase{"middle", "a日b", 2, 2, "backspace", "ab", 2, 1},
                      DeleteCase{"at_start", "日本", 0, 0, "backspace", "日本", 0, 0},
                      DeleteCase{"selection", "héllo", 1, 3, "backspace", "hlo", 2, 2},
                      DeleteCase{"forward", "日本語", 1, 1, "delete", "日語", 2, 1},
                      DeleteCase{"forward_at_end", "日本", 2, 2, "deleteForward", "日本", 0, 0},
                      DeleteCase{"forward_emoji", "😀😀", 0, 0, "delete", "😀", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFieldTest, CursorKeysMoveByCharacters) {
    auto f = focused("aé日😀");
    EXPECT_EQ(f->cursor(), 4);
    // From 4, two steps left give 2, although the characters passed over take 4 and 3 bytes. "X"
    // then goes in as the third character.
    textInput().onKey("left");
    textInput().onKey("left");
    EXPECT_EQ(f->cursor(), 2);
    textInput().onText("X");
    EXPECT_EQ(f->text(), "aéX日😀");
    EXPECT_EQ(last()["startPosition"].toInt(), 3);
    textInput().onKey("home");
    // Already at the start, so the cursor stays at 0; likewise "right" after "end" stays at 5
    // below.
    textInput().onKey("left");
    EXPECT_EQ(f->cursor(), 0);
    textInput().onKey("end");
    textInput().onKey("right");
    EXPECT_EQ(f->cursor(), 5);
    f->setSelection(1, 3);
    // With a selection, the key does not also move one character on, which would have given 0.
    textInput().onKey("left");
    EXPECT_EQ(f->selection(), (std::pair<int, int>{1, 1})) << "left collapses a selection to its start";
    textInput().onKey("selectAll");
    textInput().onText("ok");
    EXPECT_EQ(f->text(), "ok");
    // Replacing a selection is a single edit: all 5 old characters are reported as deleted in the
    // event that brings in "ok".
    EXPECT_EQ(last()["numDeleted"].toInt(), 5);
}

TEST_F(TextFieldTest, CompositionShowsUntilCommitted) {
    auto f = focused("a");
    // The composed characters are shown behind the "a" but are not yet part of text(), so a game
    // that reads the field now does not see them.
    EXPECT_TRUE(textInput().onEditing("にほ", 2));
    EXPECT_EQ(f->text(), "a");
    EXPECT_EQ(f->textObject()->text(), "aにほ");
    EXPECT_TRUE(f->compositionUnderline()->isVisible());
    EXPECT_TRUE(events.empty()) << "composing is not editing yet";
    // The key is taken but changes nothing. Were it handled as usual, it would delete the "a" that
    // was already committed.
    EXPECT_TRUE(textInput().onKey("backspace")) << "the IME's key while it composes";
    EXPECT_EQ(f->text(), "a");
    textInput().onEditing("にほん", 3);
    // The commit replaces the whole composition, even where it differs from what was shown, and
    // sends the one event of the entire exchange.
    textInput().onText("日本");
    EXPECT_EQ(f->text(), "a日本");
    EXPECT_EQ(f->composition(), "");
    EXPECT_FALSE(f->compositionUnderline()->isVisible());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last()["newCharacters"].str(), "日本");
    textInput().onEditing("か", 1);
    // An empty composition ends composing without an event, and after it backspace deletes
    // committed text again.
    textInput().onEditing("", 0);  // given up
    EXPECT_EQ(f->textObject()->text(), "a日本");
    textInput().onKey("backspace");
    EXPECT_EQ(f->text(), "a日");
}

TEST_F(TextFieldTest, OneFocusAtATime) {
    auto a = make("a"), b = make("b");
    native::setKeyboardFocus(a);
    EXPECT_TRUE(a->hasFocus());
    EXPECT_TRUE(textInput().active());
    native::setKeyboardFocus(b);
    // Giving the focus to the field that already has it must do nothing: no second "began", no
    // further start.
    native::setKeyboardFocus(b);
    textInput().onText("z");
    native::setKeyboardFocus(nullptr);
    // The old field hears "ended" before the new one hears "began", so a listener never sees two
    // fields active.
    EXPECT_EQ(phases, (std::vector<std::string>{"a:began", "a:ended", "b:began", "b:editing", "b:ended"}));
    EXPECT_EQ(a->text(), "");
    EXPECT_EQ(b->text(), "z");
    EXPECT_EQ(starts, 2);
    // Moving from a to b starts input anew for b's rectangle without stopping it in between. The
    // single stop comes when the focus goes to nothing.
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(textInput().active());
    EXPECT_FALSE(textInput().onText("lost")) << "no field, no typing";
    Bounds r = b->contentBounds();
    EXPECT_DOUBLE_EQ(lastRect.xMin, r.xMin);
}

TEST_F(TextFieldTest, RemovingTheFocusedFieldDropsTheFocusQuietly) {
    auto f = focused("x");
    // The local pointer still holds the field, so it is the removal, not the destruction, that
    // drops the focus. Unlike a normal loss of focus this sends no "ended" event, but text input
    // is stopped all the same.
    f->removeSelf();
    EXPECT_EQ(native::keyboardFocus(), nullptr);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(textInput().onText("y"));
}

TEST_F(TextFieldTest, EnterSubmitsAndKeepsTheFocus) {
    auto f = focused("name");
    EXPECT_TRUE(textInput().onKey("enter"));
    EXPECT_EQ(last()["phase"].str(), "submitted");
    EXPECT_EQ(last()["text"].str(), "name");
    EXPECT_TRUE(f->hasFocus());
}

TEST_F(TextFieldTest, TouchFocusesAndPlacesTheCursorADragSelects) {
    auto f = make();
    f->setText("hello world");
    double x0 = f->textObject()->contentBounds().xMin;
    double w = f->textObject()->contentBounds().width();
    // One unit into the text is nearest to the place before the first letter, so the cursor goes
    // to 0.
    display::input().touch(TouchPhase::Began, x0 + 1, 100);
    EXPECT_TRUE(f->hasFocus());
    EXPECT_EQ(phases, (std::vector<std::string>{"field:began"}));
    EXPECT_EQ(f->cursor(), 0);
    // 40 units past the end of the text: the selection stops at the last character, 11 for "hello
    // world".
    display::input().touch(TouchPhase::Moved, x0 + w + 40, 100);
    display::input().touch(TouchPhase::Ended, x0 + w + 40, 100);
    EXPECT_EQ(f->selection(), (std::pair<int, int>{0, 11}));
    EXPECT_TRUE(f->selectionObject()->isVisible());
    textInput().onText("bye");
    EXPECT_EQ(f->text(), "bye");
    // Typing left the cursor at 3, so a tap near the left edge has to bring it back to 0.
    display::input().touch(TouchPhase::Began, x0 + 1, 100);
    display::input().touch(TouchPhase::Ended, x0 + 1, 100);
    EXPECT_EQ(f->cursor(), 0);
}

struct FilterCase {
    const char* type;
    const char* typed;
    const char* kept;
};

class TextFieldFilters : public TextFieldTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TextFieldFilters, InputTypeAndControlCharacters) {
    const auto& c = GetParam();
    auto f = focused();
    f->setInputType(c.type);
    textInput().onText(c.typed);
    EXPECT_EQ(f->text(), c.kept);
    // When the filter leaves nothing, the text has not changed and no event is sent.
    EXPECT_EQ(events.size(), std::string(c.kept).empty() ? 0u : 1u);
}

// The filter drops single characters and keeps the rest of the input. "number" loses the point as
// well as the letter, while "decimal" keeps the first point and drops the second, so "1.5.2"
// becomes "1.52". In the broken input, a lone lead byte, an invalid byte and a cut sequence
// vanish, but the space between them stays.
INSTANTIATE_TEST_SUITE_P(Cases, TextFieldFilters,
                         ::testing::Values(FilterCase{"default", "a\tb\nc\x01", "abc"},
                                           FilterCase{"email", "me+you@example.com", "me+you@example.com"},
                                           FilterCase{"number", "12a3.4", "1234"},
                                           FilterCase{"decimal", "1.5.2", "1.52"},
                                           FilterCase{"phone", "+1 (555) x-12#", "+1 (555) -12#"},
                                           FilterCase{"no-emoji", "hi😀!", "hi!"},
                                           FilterCase{"default", "bad\xC3 \xFF\xE6\x97", "bad "},
                                           FilterCase{"number", "abc", ""}));

TEST_F(TextFieldTest, ProgramTextIsCleanAndSilent) {
    auto f = focused();
    f->setText("日本\xE8\xAA");  // cut in the middle of a character
    EXPECT_EQ(f->text(), "日本");
    EXPECT_TRUE(events.empty());
    // A listener that cuts the text to a byte count may split a character: what stays is whole.
    f->addEventListener("userInput", [f = f.get()](const Value& e) -> Value {
        // "日本語" is 9 bytes, so cutting at 7 leaves one stray byte of the last character, which
        // setText drops: 6 bytes remain. The listener may call setText from inside the event
        // because that sends no event of its own; otherwise it would call itself again.
        if (e["phase"].str() == "editing" && f->text().size() > 7) f->setText(f->text().substr(0, 7));
        return Value();
    });
    textInput().onText("語");
    EXPECT_EQ(f->text(), "日本");
    // The cursor stood at 3 after typing and has to be pulled back to 2 by the shorter text, or
    // this key would not hit the last character left.
    textInput().onKey("backspace");
    EXPECT_EQ(f->text(), "日");
}

TEST_F(TextFieldTest, TextIsKeptWithinItsLimit) {
    auto f = focused();
    // Leaves 2 bytes free. Each of the two characters in "日本" needs 3, so neither goes in, while
    // "é" needs exactly 2 and fills the field to its limit.
    std::string big(native::TextField::kMaxBytes - 2, 'a');
    f->setText(big);
    textInput().onText("日本");  // only the part that fits whole goes in: nothing here
    EXPECT_EQ(f->text().size(), big.size());
    textInput().onText("é");
    EXPECT_EQ(f->text().size(), native::TextField::kMaxBytes);
}

TEST_F(TextFieldTest, LookOfPlaceholderBackgroundAndSecureText) {
    auto f = make();
    f->setPlaceholder("Your name");
    EXPECT_TRUE(f->placeholderObject()->isVisible());
    EXPECT_FALSE(f->cursorObject()->isVisible());
    native::setKeyboardFocus(f);
    EXPECT_TRUE(f->cursorObject()->isVisible());
    textInput().onText("Ann");
    EXPECT_FALSE(f->placeholderObject()->isVisible());
    f->setHasBackground(false);
    EXPECT_FALSE(f->backgroundObject()->isVisible());
    // The hidden background still takes touches, so a field without a visible background can be
    // tapped to get the focus.
    EXPECT_TRUE(f->backgroundObject()->isHitTestable());
    f->setSecure(true);
    // One dot for each character; the text itself stays "Ann".
    EXPECT_EQ(f->textObject()->text(), "•••");
    f->setAlign("right");
    Bounds tb = f->textObject()->contentBounds(), fb = f->contentBounds();
    EXPECT_LT(tb.xMax, fb.xMax);
    EXPECT_GT(tb.xMin, fb.xMin + fb.width() / 2);
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCursorInSight) {
    auto f = focused();
    // Sixty letters in a field 300 wide leave 5 units for each, so the text overflows and has to
    // scroll for the cursor to stay inside.
    for (int i = 0; i < 60; ++i) textInput().onText("W");
    Bounds fb = f->contentBounds();
    Bounds cb = f->cursorObject()->contentBounds();
    EXPECT_LE(cb.xMax, fb.xMax);
    EXPECT_GE(cb.xMin, fb.xMin);
    textInput().onKey("home");
    // The view must scroll back with the cursor: it has to be near the left edge again, not
    // somewhere outside the field.
    cb = f->cursorObject()->contentBounds();
    EXPECT_GE(cb.xMin, fb.xMin - 1);
    EXPECT_LT(cb.xMin, fb.xMin + 20);
}

// Characters of a UTF-8 string, each a whole sequence.
std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        // Moves pos past one sequence; the loop ends because it advances each time. The bytes
        // between at and pos are that character.
        text::nextCodepoint(s, pos);
        out.push_back(s.substr(at, pos - at));
    }
    return out;
}

// Whatever bytes the keyboard sends, the text stays whole, printable UTF-8 within its limit, and
// every editing event says exactly what changed.
TEST_F(TextFieldTest, RandomKeyboardInputKeepsTheTextWholeAndTheEventsExact) {
    auto f = focused();
    // A fixed seed makes each run take the same steps, so a failure reported with its step number
    // can be repeated. The arithmetic wraps at 32 bits, which is well defined for unsigned
    // numbers.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Whole characters are mixed with cut and invalid sequences and control characters. As pieces
    // are joined at random, a cut sequence may be followed by a whole character, which has to
    // survive. The thumb with a skin tone is two code points and counts as two positions.
    const char* pieces[] = {"a", "é", "日本", "😀", "\xC3", "\xE6\x97", "\xFF", "\x01", "\n", "👍🏽", "\xF0\x9F"};
    const char* keys[] = {"backspace", "delete", "left", "right", "home", "end", "selectAll"};
    for (int step = 0; step < 3000; ++step) {
        size_t before = events.size();
        std::string old = f->text();
        uint32_t r = next() % 10;
        // Of ten draws, 0 to 4 type one to four pieces, 5 to 8 press a key, and 9 sets or ends a
        // composition.
        if (r < 5) {
            std::string typed;
            for (uint32_t n = next() % 4 + 1; n > 0; --n) typed += pieces[next() % std::size(pieces)];
            textInput().onText(typed);
        } else if (r < 9) {
            textInput().onKey(keys[next() % std::size(keys)]);
        } else {
            // The composition may also end in a cut byte, and it stays open over later steps, so
            // keys and typing meet it half finished.
            textInput().onEditing(next() % 2 ? "にほ\xE3" : "", 1);
        }
        const std::string& t = f->text();
        ASSERT_LE(t.size(), native::TextField::kMaxBytes);
        std::string again;
        // Decoding must yield no replacement character, and encoding again must give the same
        // bytes: together that means the text holds whole, regular UTF-8. Nothing below 0x20 may
        // remain either.
        for (uint32_t cp : text::decodeUtf8(t)) {
            ASSERT_NE(cp, text::kReplacementChar) << "step " << step;
            ASSERT_GE(cp, 0x20u);
            text::appendUtf8(again, cp);
        }
        ASSERT_EQ(again, t);
        ASSERT_GE(f->cursor(), 0);
        ASSERT_LE(f->cursor(), f->length());
        if (events.size() == before) {
            ASSERT_EQ(t, old) << "a change always sends an event";
            continue;
        }
        const Value& e = events.back();
        auto o = chars(e["oldText"].str());
        int start = static_cast<int>(e["startPosition"].toInt()) - 1, del = static_cast<int>(e["numDeleted"].toInt());
        // Checked before the loops below use these numbers as indexes into the old characters.
        ASSERT_LE(start + del, static_cast<int>(o.size()));
        // Replays the event on the old text: the characters before start, then the new ones, then
        // what follows the deleted part. For "héllo" with start 1 and 2 deleted, that is "h" + ""
        // + "lo" = "hlo".
        std::string rebuilt;
        for (int i = 0; i < start; ++i) rebuilt += o[i];
        rebuilt += e["newCharacters"].str();
        for (size_t i = start + del; i < o.size(); ++i) rebuilt += o[i];
        ASSERT_EQ(rebuilt, t);
        ASSERT_EQ(e["text"].str(), t);
        // Compared with the text from before the step, so one event has to cover all that the step
        // changed; a second event would carry an old text from midway.
        ASSERT_EQ(e["oldText"].str(), old);
    }
}

TEST_F(TextFieldTest, SdlEventsReachTheFocusedField) {
    auto f = focused("a");
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "日");
    EXPECT_TRUE(native::handleSdlEvent(e));
    // SDL_Event is a union, so it is cleared before another member is filled in; otherwise bytes
    // of the last event would show through.
    e = SDL_Event{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "ほ");
    e.edit.start = 1;
    EXPECT_TRUE(native::handleSdlEvent(e));
    EXPECT_EQ(f->composition(), "ほ");
    // An empty text ends the composition. Without this the backspace below would be kept for the
    // composition and the "日" would stay.
    e.edit.text[0] = 0;
    native::handleSdlEvent(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_TRUE(native::handleSdlEvent(e));
    EXPECT_EQ(f->text(), "a");
    e.type = SDL_KEYUP;
    // The release of a key that the field handles is taken too, so the game does not see a key go
    // up that it never saw go down.
    EXPECT_TRUE(native::handleSdlEvent(e));
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    EXPECT_FALSE(native::handleSdlEvent(e)) << "other keys are the game's";
    native::setKeyboardFocus(nullptr);
    // The same key that was taken above is now left to the game, because what decides is the focus
    // and not the key alone.
    e.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_FALSE(native::handleSdlEvent(e)) << "no field, the key is the game's";
    EXPECT_FALSE(native::handleKey("deleteBack", "down"));
}

}  // namespace
