/*
 * Draws a plain green backdrop with a centred caption and registers the view class by module path.
 */
#include "game/views/vBackyard.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelEgg.h"
#include "game/popups/toolkit.h"
#include "platform/display/display.h"

namespace game::views {

void vBackyard::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    egg = options["egg"].as<data::models::modelEgg>();
    auto g = group();
    auto& as = AS();
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    bg->setFillColor(0.49, 0.75, 0.42);
    std::string label = "Backyard";
    // With an egg named Pip the caption reads "Backyard: Pip"; without an egg it stays "Backyard".
    if (egg) label += ": " + egg->getName();
    auto t = platform::display::newText(g, label, as.content.centerX, as.content.centerY, popups::kit::fontBangoPro(), 40);
    t->setFillColor(1, 1, 1);
}

void vBackyard::registerView() {
    auto& reg = qvl1000::classes();
    // An existing registration under this path is kept, so calling this again changes nothing.
    if (!reg.has(kModulePath)) reg.add<vBackyard>(kModulePath);
}

}  // namespace game::views
