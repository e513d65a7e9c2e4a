#pragma once
// Where the keyboard goes before the game sees it: an alert that shows takes the back key, and a
// text field with the keyboard focus takes its editing keys and the typed text. The desktop runner
// passes each SDL event to handleSdlEvent first, and each key to the game only when that said no;
// a headless script calls handleKey and textInput() the same way.

#include <string>

union SDL_Event;

namespace platform::native {

// keyName as the game names keys ("back", "escape", "deleteBack", "left", "enter" ...), phase
// "down" or "up". True when the key was taken (the game must not see it). An alert takes the
// down of "back" or "escape" (answering as its last button) and the up that follows it.
bool handleKey(const std::string& keyName, const std::string& phase);

// SDL_TEXTINPUT, SDL_TEXTEDITING (and SDL_TEXTEDITING_EXT) go to the focused field; SDL_KEYDOWN /
// SDL_KEYUP of Escape and the Android back key to handleKey as "back"; Backspace, Delete, the
// arrows left and right, Home, End, Return and keypad Enter to the focused field. True when taken.
bool handleSdlEvent(const SDL_Event& event);

// Makes the text input switch SDL's text input on (with the field's rectangle for the IME's
// window, in window pixels through the content scaling) and off with the keyboard focus. Call it
// once SDL's video is up: it also switches off the text input SDL starts with.
void useSdlTextInput();

}  // namespace platform::native
