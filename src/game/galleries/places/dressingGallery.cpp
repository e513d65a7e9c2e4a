#include "game/galleries/places/dressingGallery.h"

#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"
#include "game/galleries/galleryStage.h"

namespace game::views::dressingGallery {

using platform::arr;
using platform::tbl;
using platform::Value;
using data::models::modelEgg;

namespace {

using galleryStage::firstEgg;

void openCare() {
    auto app = game::context();
    if (!app) return;
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vGame", tbl({{"firstRoom", "wardrobe"}}));
    });
}

// The egg wears a pumpkin hat (worn from the inventory); a party hat, bat wings and a sticker are
// owned; the care scene opens in the wardrobe.
void openWardrobe(bool withHat) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    auto egg = firstEgg();
    if (!app || !user || !egg) return;
    // The wardrobe tutorial tips belong to a later part; the bar needs "tutAll" done.
    user->sess("tutAll", "done");
    user->unlockItem("htpumpkinhat");
    for (const char* id : {"htpartyhat", "acbatwings", "stsparklesticker"})
        user->adjustItem(tbl({{"id", id}, {"src", "clothes"}, {"count", 1}}));
    Value visuals = egg->data["visuals"];
    if (!visuals.isTable()) {
        visuals = arr({});
        egg->data.set("visuals", visuals);
    }
    if (withHat && !egg->hasVisual("htpumpkinhat")) visuals.table()->insert(1, arr({"htpumpkinhat", 0, 0, 0, 1, false}));
    egg->dirty = true;
    user->save(true);
    egg->save(true);
    app->session.set("egg", Value(egg));
    openCare();
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Wardrobe with a hat on", [] { openWardrobe(true); });
    vDevGallery::addRow(kPage, "Wardrobe", [] { openWardrobe(false); });
    // As the last run left it: nothing given, nothing put on.
    vDevGallery::addRow(kPage, "Open the wardrobe", [] {
        auto app = game::context();
        auto egg = firstEgg();
        if (!app || !egg) return;
        app->session.set("egg", Value(egg));
        openCare();
    });
}

}  // namespace game::views::dressingGallery
