/*
 * Adds developer gallery rows that each put the house's first egg into a chosen state and then
 * show it in the care scene. A row fetches or makes the egg, gives it a request through the
 * preference engine or fills its growth, and then stores it as the session egg and changes view
 * behind the loading screen. The egg is changed before the scene opens, so the scene starts with
 * the state already in place. A row does nothing when no egg can be had.
 */
#include "game/views/gaugesGallery.h"

#include <functional>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/views/vDevGallery.h"
#include "game/views/vGame.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views::gaugesGallery {

using platform::tbl;
using platform::Value;
using data::models::modelEgg;

namespace {

// The callback writes to the local egg by reference, so createEgg has to call it before it
// returns. If the created model is no modelEgg the cast gives null, and the rows stop on that.
std::shared_ptr<modelEgg> firstEgg() {
    auto app = APP();
    auto house = data::models::sessionHouse();
    if (!app || !house) return nullptr;
    auto egg = house->getEggByIndex(1);
    if (!egg && app->manager)
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    egg = std::dynamic_pointer_cast<modelEgg>(e);
                                });
    return egg;
}

// A request made through the engine; with `left` its time runs out that many seconds from now.
void ask(const std::shared_ptr<modelEgg>& egg, const char* item, const char* kind, double left = 0) {
    auto app = APP();
    if (!app || !app->manager || !app->manager->eggPrefs) return;
    auto& prefs = app->manager->eggPrefs;
    prefs->activatePreference(egg, tbl({{"item", item}, {"category", kind}, {"trigger", "gallery"}}));
    if (left > 0) {
        // activatePreference has to come first: the expiry is written into the request it leaves
        // on the egg. The timers are made after that, so they are set up with the shortened time.
        // With left = 6 the request runs out six seconds from now; with 0 the engine's own expiry
        // stays.
        egg->data["request"].set("expiry", modelEgg::now() + left);
        prefs->createPreferencesTimers();
    }
}

void open(const std::shared_ptr<modelEgg>& egg, const std::string& room) {
    auto app = APP();
    if (!app || !egg) return;
    // The session egg is set before the loading screen starts, since gotoView passes on only the
    // room and no egg.
    app->session.set("egg", Value(egg));
    app->showLoad([room] {
        if (auto a = APP()) a->gotoView("views.vGame", tbl({{"firstRoom", room}}));
    });
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Food request in the playroom", [] {
        auto egg = firstEgg();
        if (!egg) return;
        ask(egg, "fdtangelo", "food");
        open(egg, "playroom");
    });
    vDevGallery::addRow(kPage, "Requested food fed in the kitchen", [] {
        auto egg = firstEgg();
        if (!egg) return;
        ask(egg, "fdtangelo", "food");
        open(egg, "kitchen");
        // What the kitchen sends when the egg eats (the feeding itself is the kitchen's).
        std::weak_ptr<modelEgg> weak = egg;
        // Three seconds leave time for the loading screen and the scene change. The timer holds
        // the egg weakly and checks the current view, so leaving the care scene early means no
        // feeding event is sent.
        platform::engine().timers.performWithDelay(3000, [weak](const Value&) {
            auto e = weak.lock();
            auto a = APP();
            if (!e || !a || !std::dynamic_pointer_cast<vGame>(a->currentView)) return;
            platform::runtime().dispatchEvent(tbl({{"name", "evtEggFeedingSuccess"}, {"item", "fdtangelo"}, {"egg", Value(e)}}));
        });
    });
    vDevGallery::addRow(kPage, "Full growth stage", [] {
        auto egg = firstEgg();
        if (!egg) return;
        // Stages count from 1, so a growthStage of 2 copies the growth figure of stages[2] into
        // growthLevel. An egg without a stage counts as being in stage 1.
        const int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
        egg->data.set("growthLevel", egg->bodydata["stages"][stage]["growth"].toNumber(0));
        egg->dirty = true;
        open(egg, "playroom");
    });
    vDevGallery::addRow(kPage, "Food request running out in the playroom", [] {
        auto egg = firstEgg();
        if (!egg) return;
        ask(egg, "fdtangelo", "food", 6);
        open(egg, "playroom");
    });
    vDevGallery::addRow(kPage, "Book request running out in the playroom", [] {
        auto egg = firstEgg();
        if (!egg) return;
        ask(egg, "bkborelog", "books", 6);
        open(egg, "playroom");
    });
}

}  // namespace game::views::gaugesGallery
