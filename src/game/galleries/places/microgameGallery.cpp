#include "game/galleries/places/microgameGallery.h"

#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/care/vGame.h"

namespace game::views::microgameGallery {

using platform::tbl;
using platform::Value;

namespace {
// The first egg, in `room`, with the player holding at least `count` of each item.
void open(const char* room, std::initializer_list<std::pair<const char*, const char*>> items, const char* sickness = nullptr) {
    auto user = data::models::sessionUser();
    if (!user) return;
    for (const auto& [id, src] : items) {
        double have = 0;
        for (const auto& it : user->getInv(platform::arr({src})))
            if (it->id == id) have = it->getCount();
        if (have < 3) user->adjustItem(tbl({{"id", id}, {"src", src}, {"count", 3 - have}}));
    }
    user->save();
    // The scene opens behind the loading overlay, after the egg is set up here.
    if (!openCareSceneWithFirstEgg(true)) return;
    auto house = data::models::sessionHouse();
    if (auto egg = house ? house->getEggByIndex(1) : nullptr) {
        if (sickness) egg->setSickness(sickness);
        egg->session.set("room", room);
    }
}
}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Feeding", [] { open("kitchen", {{"fdtangelo", "food"}}); });
    vDevGallery::addRow(kPage, "Cleaning", [] { open("bathroom", {{"clsockstick", "hygene"}}); });
    // Egg terror, cured by the blanky.
    vDevGallery::addRow(kPage, "Medicine", [] { open("bathroom", {{"mdblanky", "medicine"}}, "eggterror"); });
    vDevGallery::addRow(kPage, "Poke", [] { open("playroom", {}); });
}

}  // namespace game::views::microgameGallery
