#include "game/galleries/places/microgameGallery2.h"

#include <string>

#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/care/vGame.h"

namespace game::views::microgameGallery2 {

using platform::Value;

namespace {
// The house's first egg in `room`, set up by `prepare` before the scene opens on it.
void open(const char* room, const std::function<void(data::models::modelEgg&)>& prepare = nullptr) {
    auto house = data::models::sessionHouse();
    if (house && house->getEggByIndex(1) && prepare) prepare(*house->getEggByIndex(1));
    if (!openCareSceneWithFirstEgg(true)) return;
    house = data::models::sessionHouse();
    if (auto egg = house ? house->getEggByIndex(1) : nullptr) {
        if (prepare) prepare(*egg);
        egg->session.set("room", room);
    }
}
}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Tickle", [] { open("playroom"); });
    vDevGallery::addRow(kPage, "Combos", [] {
        open("playroom", [](data::models::modelEgg& egg) {
            if (egg.data["growthStage"].toNumber(1) < 2) egg.data.set("growthStage", 2);
        });
    });
    // Egg terror on a very dirty egg: overlay, particles, trembling, fleas and stink.
    vDevGallery::addRow(kPage, "Sick egg", [] {
        open("bathroom", [](data::models::modelEgg& egg) {
            egg.setSickness("eggterror");
            for (int z = 1; z <= 4; ++z) egg.set("clean" + std::to_string(z), 12000, true);
        });
    });
    vDevGallery::addRow(kPage, "Polkapox", [] {
        open("bathroom", [](data::models::modelEgg& egg) { egg.setSickness("polkapox"); });
    });
}

}  // namespace game::views::microgameGallery2
