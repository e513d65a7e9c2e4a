/*
 * Shows one centred image and asks for "NEXT" once its time is up. init reads the options and
 * builds the image, onStart fixes the end time, and update compares the platform clock with it.
 */
#include "game/views/front/imgSplash.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

namespace game::views {

void imgSplash::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    if (options.get("delay").isNumber()) delay = options.get("delay").toNumber();
    std::string file = options.get("img").isString() ? options.get("img").str() : "";
    std::string path = file.empty() ? "" : platform::pathFor(file, platform::Folder::Resources);
    if (path.empty() || !platform::fileExists(path)) {
        // Logged and shown as the platform's labelled stand-in, so the list still moves on.
        Log::error("WOAH! No img: {} {}", file, options.describe());
    }
    // Without a file name no image is made, but the delay still runs out and the list moves on.
    if (file.empty()) return;
    image = platform::display::newImage(group(), file);
    image->setPosition(AS().content.centerX, AS().content.centerY);
    if (options.get("imgscale").isNumber()) {
        double s = options.get("imgscale").toNumber();
        image->setScale(s, s);
    }
}

bool imgSplash::onStart() {
    // Counted from the start, not from init: a start at 10000 ms with the default delay ends at
    // 12500.
    endtime = platform::engine().clock.platformMs() + delay;
    return false;
}

void imgSplash::update() {
    qvl1000::qvViewBase::update();
    if (viewState != ON || !endtime || platform::engine().clock.platformMs() < *endtime) return;
    // Cleared before the move, so a later update does not ask for "NEXT" again.
    endtime.reset();
    if (auto app = game::context()) app->gotoView("NEXT");
}

}  // namespace game::views
