/*
 * Adds one gallery row that opens the care scene on the house's first egg and, 600 ms later, sends
 * that scene on to the game's room.
 */
#include "game/galleries/pieces/flyerGallery.h"

#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"

namespace game::views::flyerGallery {

void addGalleryRows() {
    vDevGallery::addRow("Minigame art", "Space flyer", [] {
        auto app = game::context();
        if (!app || !openCareSceneWithFirstEgg(true)) return;
        if (app->manager) app->manager->setLSItem("firstPlay_vuvirezu", true);
        // The care scene opens first; the game's room once it stands.
        platform::engine().timers.performWithDelay(600, [](const platform::Value&) {
            // Looked up anew when the timer fires, as the player may have left by then: another
            // kind of view makes the cast null.
            auto a = game::context();
            auto scene = a ? std::dynamic_pointer_cast<vGame>(a->currentView) : nullptr;
            if (scene && !scene->destroyed()) scene->gotoRoom("vuvirezu", true);
        });
    });
}

}  // namespace game::views::flyerGallery
