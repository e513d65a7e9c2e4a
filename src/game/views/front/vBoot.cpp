/*
 * Builds a one-colour background with a centred title, and takes down a loading overlay that is
 * still up when the view starts.
 */
#include "game/views/front/vBoot.h"

#include "game/context.h"
#include "platform/display/display.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace game::views {

void vBoot::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    // Created before the title so that the title is drawn on top; it takes the full width and
    // height around the content centre.
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.16, 0.42, 0.36);
    title = platform::display::newText(g, "Hatchwell", as.content.centerX, as.content.centerY, "native.systemFont", 48);
    title->setFillColor(1, 1, 1);
}

bool vBoot::onStart() {
    // A scene that was left under the loading overlay comes back uncovered.
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
    return false;
}

}  // namespace game::views
