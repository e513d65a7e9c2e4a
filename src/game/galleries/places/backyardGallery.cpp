/*
 * Opens the backyard scene from two gallery rows, one of which stocks the player's yards first.
 * Stocking writes through the user model and saves, so the creatures are part of the player's data
 * and not of the view.
 */
#include "game/galleries/places/backyardGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::backyardGallery {

using platform::tbl;
using platform::Value;

void stockTwoYards() {
    auto user = data::models::sessionUser();
    if (!user) return;
    Value yards = user->getBackyard();
    // Yards count from 1, so the loop runs up to and including the length. One creature in any
    // yard ends the function, which protects a player's own yards and makes a repeated call
    // harmless.
    for (size_t i = 1; i <= yards.length(); ++i)
        if (yards[static_cast<int>(i)]["critters"].length() > 0) return;
    if (yards.length() < 2) user->addBackyard();
    struct C {
        const char* id;
        int yard, slot;
        const char* name;
    };
    // Yard 1 gets five creatures and leaves slot 2 free; yard 2 gets four and leaves slot 3 free.
    const C list[] = {{"normalcute", 1, 1, "Pip"},      {"coralpretty", 1, 3, "Coral"},  {"emberathletic", 1, 4, "Blaze"},
                      {"galaxynerdy", 1, 5, "Orbit"},   {"sproutnormal", 1, 6, "Sprig"}, {"sugardark", 2, 1, "Fudge"},
                      {"pixiecute", 2, 2, "Twinkle"},   {"fossilnerdy", 2, 4, "Rex"},    {"rainbowpretty", 2, 5, "Prism"}};
    int n = 0;
    for (const C& c : list) {
        // The counter is raised before use, so the egg ids run from demo1 to demo9 and no two
        // creatures share one.
        Value rec = data::models::modelHouse::makeCritterData(
            tbl({{"id", c.id}, {"yard", c.yard}, {"slot", c.slot}, {"egg_id", std::string("demo") + std::to_string(++n)}, {"name", c.name}}));
        // Found stickers: the demo creatures show no sticker rewards over the scene.
        rec.set("rewarded", true);
        user->addCritter(rec);
    }
    // A stocked backyard is one after the start tutorial.
    user->sess("tutAll", "done");
    // The running session keeps its own tutorial flag, so it is cleared along with the user's
    // mark.
    data::models::appSession().set("intutorial", false);
    user->save(true);
}

void addGalleryRows() {
    vDevGallery::addRow("Backyard", [] {
        if (auto app = game::context()) app->gotoView("views.vBackyard", tbl({{"noCollapse", true}}));
    });
    vDevGallery::addRow("Backyard (two yards)", [] {
        // Stocking comes before the view change, so the scene opens with the creatures in place.
        stockTwoYards();
        if (auto app = game::context()) app->gotoView("views.vBackyard", tbl({{"noCollapse", true}}));
    });
}

}  // namespace game::views::backyardGallery
