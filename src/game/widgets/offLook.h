#pragma once
// The look of a button that does not act yet: greyed and faded, so it reads neither as the live
// button nor as the pressed one (the press only darkens, to BUTTON_PRESS_DARKENING).

namespace platform {
class DisplayObject;
}

namespace widgets {

void showOff(platform::DisplayObject& button, bool off);
bool looksOff(const platform::DisplayObject& button);

}  // namespace widgets
