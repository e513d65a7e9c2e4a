/*
 * Puts the house's first egg into a chosen state and opens the care scene on it in a given room. A
 * row first changes the egg or the player's items, then may raise a request with ask(), and calls
 * open() last, because that hands the egg over through the session and starts the change of view.
 * A row that finds no egg does nothing.
 */
#include "game/galleries/places/gaugesGallery.h"

#include <functional>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/galleries/vDevGallery.h"
#include "game/data/models/modelUser.h"
#include "game/util/require.h"
#include "game/views/care/vGame.h"
#include "game/galleries/galleryStage.h"

namespace game::views::gaugesGallery {

using platform::tbl;
using platform::Value;
using data::models::modelEgg;

namespace {

using galleryStage::firstEgg;

// A request made through the engine; with `left` its time runs out that many seconds from now.
void ask(const std::shared_ptr<modelEgg>& egg, const char* item, const char* kind, double left = 0) {
    auto app = game::context();
    if (!app || !app->manager || !app->manager->eggPrefs) return;
    auto& prefs = app->manager->eggPrefs;
    prefs->activatePreference(egg, tbl({{"item", item}, {"category", kind}, {"trigger", "gallery"}}));
    // The default of 0 leaves the expiry the engine chose. A positive value replaces it, and the
    // timers are made only after that, so they are built with the shortened time in place.
    if (left > 0) {
        // The expiry is a point in time, not a duration: with left = 6 it is six seconds after
        // this call, so time spent on the load screen counts too.
        egg->data["request"].set("expiry", modelEgg::now() + left);
        prefs->createPreferencesTimers();
    }
}

void open(const std::shared_ptr<modelEgg>& egg, const std::string& room) {
    auto app = game::context();
    if (!app || !egg) return;
    // Set before the load starts, so the session already names this egg when the view opens. The
    // room is captured by value because the callback may outlive this call.
    app->session.set("egg", Value(egg));
    app->showLoad([room] {
        if (auto a = game::context()) a->gotoView("views.vGame", tbl({{"firstRoom", room}}));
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
    // The player feeds the asked-for food in the kitchen (tools/scripts/care_gauges_fulfil.json).
    vDevGallery::addRow(kPage, "Requested food fed in the kitchen", [] {
        auto egg = firstEgg();
        auto user = data::models::sessionUser();
        if (!egg || !user) return;
        // Gives the player the food that the request below names; the two ids must stay the same
        // for the feeding to answer it.
        user->adjustItem(tbl({{"id", "fdtangelo"}, {"src", "food"}, {"count", 1}}));
        user->save();
        ask(egg, "fdtangelo", "food");
        open(egg, "kitchen");
    });
    vDevGallery::addRow(kPage, "Full growth stage", [] {
        auto egg = firstEgg();
        if (!egg) return;
        const int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
        // Full means the level equals the growth its own stage asks for: in stage 2 with a growth
        // of 400, the level becomes 400. An egg with no stage recorded counts as stage 1.
        egg->data.set("growthLevel", egg->bodydata["stages"][stage]["growth"].toNumber(0));
        egg->dirty = true;
        open(egg, "playroom");
    });
    // The book is taken from the playroom's shelf by the player (tools/scripts/care_reading.json).
    vDevGallery::addRow(kPage, "Read a book in the playroom", [] {
        auto egg = firstEgg();
        auto user = data::models::sessionUser();
        if (!egg || !user) return;
        user->adjustItem(tbl({{"id", "bkborelog"}, {"src", "books"}, {"count", 1}}));
        user->save();
        ask(egg, "bkborelog", "books");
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
