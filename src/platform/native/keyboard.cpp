/*
 * Decides whether an alert or the focused text field takes a key before the game does.
 * handleSdlEvent() passes typed and composed text straight to textInput() and turns the handled
 * key codes into names for handleKey(), which asks the alerts about the back key and the field
 * about the others. useSdlTextInput() covers the other direction, letting focus changes switch
 * SDL's text input on and off.
 */
#include "platform/native/keyboard.h"

#include <SDL.h>

#include <cmath>

#include "platform/display/content.h"
#include "platform/native/alert.h"
#include "platform/native/textfield.h"

namespace platform::native {

namespace {
// Set while the up of a back key that answered an alert is still to come. By then the alert is
// closed, so nothing else tells that this up belongs to it.
bool& swallowBackUp() {
    static bool b = false;
    return b;
}
}  // namespace

bool handleKey(const std::string& keyName, const std::string& phase) {
    bool backKey = keyName == "back" || keyName == "escape";
    if (backKey) {
        if (phase == "down" && alerts().back()) {
            swallowBackUp() = true;
            return true;
        }
        if (phase == "up" && swallowBackUp()) {
            swallowBackUp() = false;
            return true;
        }
        // With no alert the back key goes to the game, even while a field has the focus.
        return false;
    }
    // Without a focused field every other key is the game's.
    if (!keyboardFocus()) return false;
    if (phase == "down") return textInput().onKey(keyName);
    // The ups of the keys a field takes are the field's too.
    static const char* editing[] = {"backspace", "deleteBack", "delete", "deleteForward", "left", "right",
                                    "home",      "end",        "enter",  "return",        "numPadEnter"};
    for (const char* k : editing)
        if (keyName == k) return true;
    return false;
}

bool handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_TEXTINPUT:
            return textInput().onText(e.text.text);
        case SDL_TEXTEDITING:
            return textInput().onEditing(e.edit.text, e.edit.start);
#if SDL_VERSION_ATLEAST(2, 0, 22)
        // This event type exists only from SDL 2.0.22 on, hence the version check.
        case SDL_TEXTEDITING_EXT:
            return textInput().onEditing(e.editExt.text ? e.editExt.text : "", e.editExt.start);
#endif
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const char* phase = e.type == SDL_KEYDOWN ? "down" : "up";
            const char* name = nullptr;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK: name = "back"; break;
                case SDLK_BACKSPACE: name = "deleteBack"; break;
                case SDLK_DELETE: name = "deleteForward"; break;
                case SDLK_LEFT: name = "left"; break;
                case SDLK_RIGHT: name = "right"; break;
                case SDLK_HOME: name = "home"; break;
                case SDLK_END: name = "end"; break;
                case SDLK_RETURN: name = "enter"; break;
                case SDLK_KP_ENTER: name = "numPadEnter"; break;
                case SDLK_a:
                    // Both the down and the up of Ctrl+A are taken while a field has the focus,
                    // but only the down selects. A plain "a" is left alone here; its text comes as
                    // SDL_TEXTINPUT.
                    if ((e.key.keysym.mod & KMOD_CTRL) && keyboardFocus()) {
                        if (e.type == SDL_KEYDOWN) textInput().onKey("selectAll");
                        return true;
                    }
                    return false;
                default: return false;
            }
            // Shift with the arrows tilts the simulated device; those are not editing keys.
            if ((e.key.keysym.mod & KMOD_SHIFT) && (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT))
                return false;
            return handleKey(name, phase);
        }
        default:
            return false;
    }
}

void useSdlTextInput() {
    TextInput::Hooks h;
    h.start = [](const Bounds& r) {
        // Focus can change with no SDL video, as in a headless run; the hook then does nothing.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        const auto& c = display::content();
        // Both corners are converted, so the size is in window pixels too: at a scale of 2, a
        // field 100 wide gives 200.
        Point a = c.contentToScreen(r.xMin, r.yMin), b = c.contentToScreen(r.xMax, r.yMax);
        SDL_Rect rect{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                      static_cast<int>(std::ceil(b.x - a.x)), static_cast<int>(std::ceil(b.y - a.y))};
        // Set before text input starts, so the IME already knows where the field is.
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
    };
    h.stop = [] {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    };
    textInput().setHooks(std::move(h));
    // SDL starts with text input on where there is no screen keyboard; it belongs to the focus.
    if (SDL_WasInit(SDL_INIT_VIDEO) && !keyboardFocus()) SDL_StopTextInput();
}

}  // namespace platform::native
