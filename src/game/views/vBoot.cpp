/*
 * Builds the entry screen: a backdrop, the title and a small text that serves as a button to the
 * egg lab.
 */
#include "game/views/vBoot.h"

#include "platform/display/display.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/shell.h"
#include "game/views/vEggLab.h"

namespace game::views {

void vBoot::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    // Centred on the content area but sized by the full width and height, so it also covers the
    // margins around the content.
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.16, 0.42, 0.36);
    title = platform::display::newText(g, "Hatchwell", as.content.centerX, as.content.centerY, "native.systemFont", 48);
    title->setFillColor(1, 1, 1);
    // The developer's row to the egg lab.
    eggLab = platform::display::newText(g, "Egg lab", 60, as.content.height - 30, "native.systemFont", 18);
    eggLab->setFillColor(1, 1, 1, 0.8);
    eggLab->addEventListener("touch", [](const platform::Value& e) -> platform::Value {
        // Only the release opens the lab, so one tap navigates once; true is returned for the
        // other phases too.
        if (e["phase"].toString() == "ended") util::shell::gotoView(vEggLab::kModulePath);
        return platform::Value(true);
    });
}

}  // namespace game::views
