/*
 * Brings up the app's own share button in three situations instead of building a copy of it. Two
 * rows switch to another scene and act from a listener for the view's opening; the third shows the
 * button at once. The listener is added before gotoView() so that the opening cannot pass unheard.
 */
#include "game/galleries/pieces/shareGallery.h"

#include <functional>
#include <memory>

#include "game/comps/hud/coinDisplay.h"
#include "game/context.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views::shareGallery {

using platform::tbl;
using platform::Value;

namespace {

// A view switch hides the share button, so it is shown once the new scene has opened and settled.
void afterViewOpened(std::function<void()> then) {
    // The callback has to remove its own listener, but the id is known only once
    // addEventListener() has returned, so both share it through this pointer.
    auto id = std::make_shared<platform::ListenerId>(0);
    *id = platform::runtime().addEventListener("evtViewOpened", [id, then](const Value&) -> Value {
        // Removed at the first opening, or every later view switch would run the action again.
        platform::runtime().removeEventListener(*id);
        platform::engine().timers.performWithDelay(800, [then](const Value&) { then(); });
        return {};
    });
}

// Called before gotoView(), so the new scene finds the tutorial flags already set.
void tutorialDone() {
    if (auto u = data::models::sessionUser())
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, Value("done"));
}

void nurseryCapture() {
    auto app = game::context();
    if (!app) return;
    tutorialDone();
    if (auto u = data::models::sessionUser()) u->unlockBasket(1);
    afterViewOpened([] {
        // Fetched anew, because this runs well after the row was pressed.
        auto a = game::context();
        if (!a || !a->sharesheet) return;
        // As the photo capture offers it: on top of the stage, the tooltip shown.
        platform::display::stage()->insert(a->sharesheet->group);
        a->sharesheet->position();
        if (a->coind) a->coind->placeShareSheetNow();
        a->sharesheet->show(tbl({{"id", "screencapture"}}));
    });
    app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
}

// Sends the purchase event by hand with nothing but its name, so no house is bought here.
void nhoodPurchase() {
    auto app = game::context();
    if (!app) return;
    tutorialDone();
    // The neighbourhood offers the share as a house becomes owned.
    afterViewOpened([] { platform::runtime().dispatchEvent(tbl({{"name", data::models::modelHouse::kPurchasedEvent}})); });
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
}

// The score of 12345 is below the high score of 20000, so this is the case without a new record.
void minigameScore() {
    auto app = game::context();
    if (!app || !app->sharesheet) return;
    app->sharesheet->show(tbl({{"id", "minigame"}, {"score", 12345}, {"highScore", 20000}, {"view", "eggbalance"}, {"difficulty", "medium"}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Nursery capture", nurseryCapture);
    vDevGallery::addRow(kPage, "House bought", nhoodPurchase);
    vDevGallery::addRow(kPage, "Minigame score", minigameScore);
}

}  // namespace game::views::shareGallery
