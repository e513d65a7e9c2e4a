/*
 * Adds a picture to the base button and darkens it through the press hook.
 */
#include "framework/qvl1000/ui/buttons/qvImageButton.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;

void qvImageButton::init(const Value& options) {
    qvButtonBase::init(options);
    std::string file;
    // img wins over image when both are given.
    if (!opt::string(options, "img", file)) opt::string(options, "image", file);
    if (file.empty()) {
        Log::error("qvImageButton: no picture given (img or image)");
    } else {
        icon = platform::display::newImage(group(), file);
        if (icon && (opt::isTrue(options, "hflip") || opt::isTrue(options, "flipped")))
            icon->setXScale(-icon->xScale());
    }
    state = options.get("state");
}

void qvImageButton::onPressChanged(bool down) {
    if (!icon || icon->isRemoved()) return;
    if (down) {
        // setPressed calls this only on a change, so a held press is not shaded twice. A red of
        // 0.5 becomes 0.35 while held; alpha stays.
        restTint_ = icon->fill().color;
        icon->setFillColor(restTint_.r * kPressedShade, restTint_.g * kPressedShade, restTint_.b * kPressedShade,
                           restTint_.a);
    } else {
        icon->setFillColor(restTint_);
    }
}

}  // namespace qvl1000
