#include "game/views/vStandIn.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "platform/display/display.h"

namespace game::views {

void vStandIn::init(const platform::Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    bg->setFillColor(0.3, 0.3, 0.36);
    std::string what = options["eggType"].isString() ? "adoption pen: " + options["eggType"].str()
                                                     : "store: " + options["category"].toString();
    auto t = platform::display::newText(g, what, as.content.centerX, as.content.centerY - 20, "native.systemFont", 32);
    t->setFillColor(1, 1, 1);
    std::string detail = options["costType"].isString() ? "price " + options["cost"].toString() + " " + options["costType"].str()
                                                        : "";
    auto o = platform::display::newText(g, detail, as.content.centerX, as.content.centerY + 30, "native.systemFont", 20);
    o->setFillColor(0.9, 0.9, 0.9);
    if (auto app = game::APP()) app->hideLoad();
}

}  // namespace game::views
