#pragma once
// The photo's seasonal themes: each has a range of days in any year (a range whose finish comes
// before its start runs over the new year), the camera button's image and the passes that dress
// the postcard. The theme in force today is the one with the shortest range that contains today
// (on the engine's wall clock, local time); between two of the same span the earlier in the list
// wins.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

#include <functional>
#include <memory>

#include "platform/display/display.h"

namespace util::screencapture {

struct MonthDay {
    int month = 1, day = 1;
};

// One element of a pass: an image (one of imgs at random), a rectangle, a text or the previous
// pass's capture, placed at the picture's centre plus (x, y).
struct Element {
    enum Kind { Image, Rect, Text, Capture } kind = Image;
    bool front = false;
    std::vector<std::string> imgs;
    double width = 0, height = 0;  // rectangle size; text box width
    std::string text, font = "Andes", align = "left";
    double size = 18;
    double x = 0, y = 0, rotation = 0, xScale = 1, yScale = 1;
    double r = 1, g = 1, b = 1, a = 1;
    // A left-aligned text on the line of the text before it starts at least this far past that
    // text's end (none when negative): a longer caption would otherwise run under it.
    double clearOfPrevious = -1;
};
using Pass = std::vector<Element>;

struct Theme {
    std::string name;
    MonthDay start, finish;
    // {filename, options {width, height, numFrames}}
    platform::Value icon;
    std::vector<Pass> layers;
};

// What the care scene hands over: its actor (moved to its home, upright, for every theme but
// "default"), the actor's body (whose rotation is the tilt) and the backgrounds hidden while a
// pass is drawn.
struct GameScene {
    platform::DisplayObjectPtr actor, body, bg, fg;
    double oax = 0, oay = 0;
};

struct CaptureOptions {
    std::string theme = "default";  // a theme name or "seasonal"
    std::shared_ptr<GameScene> game;
    bool showPrompt = true;
};

// captureScreen: draws the theme's passes over the scene, capturing after each (the last into the
// photo library), flashes, offers the picture on the share button for SCREENCAP_VISIBLE_TIME ms,
// then ends ("evtScreenCapNotice"). A resume of the application ends it at once. The first photo
// opens the explanatory popup "Next" (local setting "screencapture"). Null when the screen could
// not be captured (logged) and nothing is left over.
platform::ImageObjectPtr captureScreen(const CaptureOptions& options = {});
// The popup opener (the popup engine's; tests record).
std::function<void(const std::string& templ, const platform::Value& options)>& openPopupHook();

// The themes in their order ("default" first).
const std::vector<Theme>& themes();
const Theme* findTheme(const std::string& name);
// One element of a pass drawn into g, as the photo draws it ("@code" is the friend code);
// textBefore is the pass's text drawn last (for clearOfPrevious).
platform::DisplayObjectPtr buildElement(const Element& e, const platform::GroupPtr& g, const platform::ImageObjectPtr& previous,
                                        const std::string& code, const platform::TextObjectPtr& textBefore = nullptr);
// Day of the year (from 1) of a month and day in a year.
int dayOfYear(int year, MonthDay md);
// The theme in force on a date (year, month, day), or nothing.
std::optional<std::string> seasonalThemeOn(int year, int month, int day);
// getSeasonalTheme: the theme in force today.
std::optional<std::string> getSeasonalTheme();
// getCameraIcon: the icon of options.theme ("default" when absent; "seasonal" asks
// getSeasonalTheme); the default theme's icon for an unknown name.
platform::Value getCameraIcon(const platform::Value& options = {});
// The friend code the postcard prints after "My friend code:": the session user's own.
std::string friendCode();

}  // namespace util::screencapture
