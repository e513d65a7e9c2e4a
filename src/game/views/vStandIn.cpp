#include "game/views/vStandIn.h"

#include "game/views/vBackyard.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/navHelpers.h"
#include "game/util/require.h"
#include "platform/display/display.h"

namespace game::views {

const char* const vStandIn::kNames[] = {"vTutorialIntro", "vNhood", "vDeadEgg", "vNestaraCentral", nullptr};

void vStandIn::registerAll() {
    auto& reg = qvl1000::classes();
    vBackyard::registerScene();
    for (const char* const* n = kNames; *n; ++n) {
        const std::string path = std::string(util::kGameNamespace) + ".views." + *n;
        const std::string shortName = *n;
        if (reg.has(path)) continue;
        reg.add(path, [shortName](const platform::Value& options) -> std::shared_ptr<qvl1000::qvClassBase> {
            platform::Value o = options.isTable() ? options : platform::Value(platform::Table::make());
            o.set("standInName", shortName);
            return create(o);
        });
    }
}

void vStandIn::init(const platform::Value& options) {
    name = options["standInName"].toString();
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.30, 0.55, 0.42);
    label = platform::display::newText(g, name + " (stand-in)", as.content.centerX, as.content.centerY,
                                       "native.systemFont", 40);
    label->setFillColor(1, 1, 1);
    // What it was opened with, so a run shows the adoption or purchase that led here.
    std::string detail;
    if (options["eggType"].isString()) detail = "egg type: " + options["eggType"].str();
    else if (!options["category"].isNil()) detail = "category: " + options["category"].toString();
    if (options["costType"].isString()) detail += "  price " + options["cost"].toString() + " " + options["costType"].str();
    if (name == "vNhood") addHouseButton();
    if (!detail.empty()) {
        auto o = platform::display::newText(g, detail, as.content.centerX, as.content.centerY + 50, "native.systemFont", 22);
        o->setFillColor(0.95, 0.95, 0.95);
    }
}

// The neighbourhood's one house until the neighbourhood is built: its button enters the nursery
// of the player's house the way the neighbourhood's houses will (gotoHouse).
void vStandIn::addHouseButton() {
    auto g = group();
    auto& as = AS();
    auto btn = platform::display::newRoundedRect(g, as.content.centerX, as.content.centerY + 120, 240, 70, 18);
    btn->setFillColor(1, 0.965, 0.894);
    btn->setStrokeColor(0.231, 0.165, 0.302);
    btn->setStrokeWidth(4);
    btn->name = "houseButton";
    auto text = platform::display::newText(g, L("NURSERY_HOUSE_BUTTON"), btn->x(), btn->y(), "native.systemFontBold", 30);
    text->setFillColor(0.231, 0.165, 0.302);
    text->setHitTestable(false);
    btn->addEventListener("touch", [](const platform::Value& e) -> platform::Value {
        if (e["phase"].toString() != "ended") return platform::Value(true);
        auto app = APP();
        auto user = app && app->manager ? app->manager->sessionUser() : nullptr;
        const std::string type = user ? user->getHouseType() : std::string("standard");
        util::navHelpers::gotoHouse(type, nullptr, "views.vNursery", nullptr, type, platform::Value());
        return platform::Value(true);
    });
}

bool vStandIn::onStart() {
    if (auto app = APP()) app->hideLoad();
    return false;
}

}  // namespace game::views
