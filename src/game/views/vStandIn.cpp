/*
 * Registers the scene classes with the class registry and draws a plain labelled scene for names
 * that have none of their own. registerAll() lets the real scenes register first, then walks
 * kNames and adds a factory for any path still free. Such a factory puts its short name into the
 * options as "standInName", and init() reads it back to build the label. onStart() then takes the
 * loading overlay away.
 */
#include "game/views/vStandIn.h"

#include "game/views/nhood/vBackyard.h"
#include "game/views/care/vDeadEgg.h"
#include "game/views/nursery/vGraveyard.h"
#include "game/views/collections/vCreatureHatchedDetails.h"
#include "game/views/nhood/vDock.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/collections/vStickerbook.h"
#include "game/views/collections/vScrapbook.h"
#include "game/views/collections/vEggStats.h"
#include "game/views/collections/vBadgeBox.h"
#include "game/views/online/nestaraHub.h"
#include "game/views/online/vNestaraCentral.h"
#include "game/views/online/vNestaraOnline.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/online/registration.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "platform/display/display.h"
#include "platform/render/log.h"

namespace game::views {

// The null entry ends the walk in registerAll(), so a name added here must go before it; with
// nothing in front of it the loop body does not run.
const char* const vStandIn::kNames[] = {nullptr};

void vStandIn::registerAll() {
    auto& reg = qvl1000::classes();
    vBackyard::registerScene();
    vCreatureHatchedDetails::registerScene();
    vNhood::registerScene();
    vDock::registerScene();
    vDeadEgg::registerScene();
    vGraveyard::registerScene();
    vStickerbook::registerScene();
    vScrapbook::registerScene();
    vEggStats::registerScene();
    vBadgeBox::registerScene();
    vNestaraCentral::registerScene();
    vNestaraOnline::registerScene();
    for (const char* const* n = kNames; *n; ++n) {
        const std::string path = std::string(util::kGameNamespace) + ".views." + *n;
        const std::string shortName = *n;
        // A path registered earlier keeps its class, so the real scenes have to be registered
        // above this loop.
        if (reg.has(path)) continue;
        reg.add(path, [shortName](const platform::Value& options) -> std::shared_ptr<qvl1000::qvClassBase> {
            // A call without an options table gets a fresh one, because the short name travels to
            // init() inside it.
            platform::Value o = options.isTable() ? options : platform::Value(platform::Table::make());
            o.set("standInName", shortName);
            return create(o);
        });
    }
}

void vStandIn::init(const platform::Value& options) {
    name = options["standInName"].toString();
    qvl1000::qvViewBase::init(options);
    // Counted with the pictures still drawn as stand-ins, so the run's tally names every unbuilt screen.
    platform::render::noteStandIn("scene " + name);
    auto g = group();
    auto& as = AS();
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.30, 0.55, 0.42);
    label = platform::display::newText(g, name + " (stand-in)", as.content.centerX, as.content.centerY,
                                       "native.systemFont", 40);
    label->setFillColor(1, 1, 1);
    // What it was opened with, so a run shows the adoption or purchase that led here.
    std::string detail;
    // An egg type wins over a category, and a price is appended to either: eggType "x", cost "5"
    // and costType "coins" give "egg type: x  price 5 coins". With none of these the second line
    // is not drawn.
    if (options["eggType"].isString()) detail = "egg type: " + options["eggType"].str();
    else if (!options["category"].isNil()) detail = "category: " + options["category"].toString();
    if (options["costType"].isString()) detail += "  price " + options["cost"].toString() + " " + options["costType"].str();
    if (!detail.empty()) {
        auto o = platform::display::newText(g, detail, as.content.centerX, as.content.centerY + 50, "native.systemFont", 22);
        o->setFillColor(0.95, 0.95, 0.95);
    }
}

bool vStandIn::onStart() {
    auto app = game::context();
    // A view reached through gotoViaLoad() starts with the overlay up, and this uncovers it.
    if (app) app->hideLoad();
    return false;
}

}  // namespace game::views
