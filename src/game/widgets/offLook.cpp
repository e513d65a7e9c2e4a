/*
 * Keeps the off state in the button's fill colour alone: showOff writes grey or white, and
 * looksOff reads the colour back.
 */
#include "game/widgets/offLook.h"

#include "platform/display/object.h"

namespace widgets {

namespace {
constexpr double kGrey = 0.55, kAlpha = 0.6;
}

void showOff(platform::DisplayObject& button, bool off) {
    if (off) button.setFillColor(kGrey, kGrey, kGrey, kAlpha);
    else button.setFillColor(1, 1, 1, 1);
}

bool looksOff(const platform::DisplayObject& button) { return button.fill().color.a < 1 && button.fill().color.r <= kGrey; }

}  // namespace widgets
