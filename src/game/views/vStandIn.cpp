#include "game/views/vStandIn.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/views/vGame.h"
#include "game/util/require.h"
#include "platform/display/display.h"

namespace game::views {

const char* const vStandIn::kNames[] = {"vTutorialIntro", "vNursery", "vNhood", "vBackyard", nullptr};

void vStandIn::registerAll() {
    auto& reg = qvl1000::classes();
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
    for (const char* path : {kAdoptionPen, kStore}) {
        if (reg.has(path)) continue;
        const std::string shortName = std::string(path).substr(std::string("views.").size());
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
    if (!detail.empty()) {
        auto o = platform::display::newText(g, detail, as.content.centerX, as.content.centerY + 50, "native.systemFont", 22);
        o->setFillColor(0.95, 0.95, 0.95);
    }
    // The nursery's baskets in their first form: one tap opens the care scene with the house's
    // first egg, as a tap on a basket will.
    // The neighbourhood's own house in its first form: a tap leads to the nursery.
    if (name == "vNhood") {
        auto house = platform::display::newRoundedRect(g, as.content.centerX, as.content.centerY + 130, 260, 70, 14);
        house->name = "myHouse";
        house->setFillColor(0.42, 0.80, 0.47);
        house->setStrokeColor(0.23, 0.16, 0.30);
        house->setStrokeWidth(4);
        auto t = platform::display::newText(g, "My house", as.content.centerX, as.content.centerY + 130, "native.systemFontBold", 28);
        t->setFillColor(1, 1, 1);
        house->addEventListener("touch", [](const platform::Value& e) -> platform::Value {
            if (e["phase"].toString() == "ended")
                if (auto app = APP())
                    app->showLoad([] {
                        if (auto a = APP()) a->gotoView("views.vNursery");
                    });
            return platform::Value(true);
        });
    }
    if (name == "vNursery") {
        auto basket = platform::display::newRoundedRect(g, as.content.centerX, as.content.centerY + 130, 260, 70, 14);
        basket->name = "basket1";
        basket->setFillColor(0.85, 0.62, 0.35);
        basket->setStrokeColor(0.23, 0.16, 0.30);
        basket->setStrokeWidth(4);
        auto t = platform::display::newText(g, "Basket 1", as.content.centerX, as.content.centerY + 130, "native.systemFontBold", 28);
        t->setFillColor(1, 1, 1);
        basket->addEventListener("touch", [](const platform::Value& e) -> platform::Value {
            if (e["phase"].toString() == "ended") openCareSceneWithFirstEgg(false);
            return platform::Value(true);
        });
    }
}

bool vStandIn::onStart() {
    if (auto app = APP()) app->hideLoad();
    return false;
}

}  // namespace game::views
