#pragma once
// What the popup engine and the dialogs take from the game's toolkit, each behind one small
// function: fonts, sounds, tuning values, the button and switch widgets, formatted text, the canned
// button-release transition, native text fields and memory statistics. The toolkit proper (the
// application's audio service, the game's widgets, rich text) replaces the bodies here as it lands;
// callers never reach past these functions.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "platform/widgets/button.h"
#include "platform/widgets/switch.h"

namespace popups::kit {

// ---- Fonts: the family names of the application's font roles (APP.fonts) ----
std::string fontAndes();
std::string fontAndesExtraBold();
std::string fontBangoPro();

// ---- Tuning values of `B`, with the project's fallbacks when the table lacks them ----
double tuning(const char* key);
// The keys above with their fallbacks (for the docs and tests).
double tuningFallback(const char* key);

// ---- Sounds: through the application's audio service (APP.audio) ----
void playSound(const std::string& name);
// Names played, oldest first (tests); cleared by clearPlayed.
const std::vector<std::string>& played();
void clearPlayed();

// ---- Colours: a list {r, g, b[, a]} or a record {r, g, b, a}, 0..1 (values above 1 count as 0..255) ----
bool colorFrom(const platform::Value& v, platform::Color& out);

// ---- The game's button widget ----
// A platform button with the game's press behaviour: the press sound (given, else chosen by the
// image file's name, "none" for silence), shrinking while held, the release transition back to
// rest, "evtButtonPressed" {x, y} after a release, the lockout of BUTTON_DELAY_TIME after a release
// (unless rapidPress), and `trigger` (a press and a release at its centre 1 ms later).
class GameButton : public platform::widgets::Button {
public:
    // Options of the platform button plus: sound, rapidPress, hitBoxScaleX, hitBoxScaleY, scale.
    static std::shared_ptr<GameButton> create(const platform::Value& options);
    // A press and a release at the centre, 1 ms later; nothing when removed or disabled by then.
    void trigger();
    // The row key of a dialog button ("ok", "cancel" ...), empty elsewhere.
    std::string key;
    std::string sound;
    bool rapidPress = false;

protected:
    GameButton() = default;
    bool init(const platform::Value& options) override;

private:
    double lockedUntil_ = -1;
    double restScale_ = 1;
};
using GameButtonPtr = std::shared_ptr<GameButton>;

// The press sound of an image file by its name.
std::string pressSoundFor(const std::string& imageFile);

// ---- The game's switch widget ("checkbox" style) ----
platform::widgets::SwitchPtr makeSwitch(const platform::Value& options);

// ---- Formatted text ----
// A wrapped text from a child description: text, fonts {regular, bold} or font, fontSize,
// fontColor, altFontColor, strokeColor, strokeWidth, shadowColor, align, width (wrap width; 0 a
// single line), height, ignoreFormatting. A text with mark-up ("*" bold, "{" "}" outline, "<" ">"
// the alternate colour) is laid out by the rich text engine as a group (util::textBox); one without
// is a single platform text. The functions below serve both.
platform::DisplayObjectPtr makeFormattedText(const platform::GroupPtr& parent, const platform::Value& options);
// Whether a text holds mark-up the rich text engine acts on.
bool hasMarkup(const std::string& text);
// Recolours the text (every main piece of a rich text).
void setTextColor(platform::DisplayObject& text, const platform::Color& c);
// The text's font size and laid-out height.
double textSize(const platform::DisplayObject& text);
double textHeight(const platform::DisplayObject& text);
std::string textOf(const platform::DisplayObject& text);
// Changes the text / its size; the text lays itself out again. A text that gains mark-up (or loses
// it) is built again as the other kind in its place: the same parent, drawing position, name,
// named field, user data and alignment edge. setText answers the object that shows the text now;
// the old object, taken off the display, points on to it, so every function here may still be
// given it.
platform::DisplayObjectPtr setText(platform::DisplayObject& text, const std::string& value);
void setTextSize(platform::DisplayObject& text, double size);
// Draws a one-line text smaller (never larger) so its width keeps within room: a language's longer
// words stay inside the box or banner drawn for them.
void fitToWidth(platform::DisplayObject& text, double room);

// ---- Canned transitions ----
// Scales the object back to its rest scale (1, or userData xScaleDefault / yScaleDefault) over
// BUTTON_RELEASE_TIME along the overshooting release curve, then calls onComplete.
platform::TransitionHandle buttonRelease(const platform::DisplayObjectPtr& obj, std::function<void()> onComplete = {});
// The release curve of the elapsed fraction t: 76t^5 - 245t^4 + 290t^3 - 150t^2 + 30t.
double releaseCurve(double t);

// ---- Native text fields of the screen ----
void hideNativeFields();
void showNativeFields();

// ---- Development statistics ----
// Resident memory in KiB with the change since the last call with the same label, logged.
void printMemStats(const std::string& label);

}  // namespace popups::kit
