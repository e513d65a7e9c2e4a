#include "game/galleries/places/roomsGallery.h"

#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/spellRecords.h"
#include "game/galleries/vDevGallery.h"
#include "game/context.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"

namespace game::views::roomsGallery {

using platform::tbl;
using platform::Value;

namespace {

std::shared_ptr<data::models::modelEgg> firstEgg() {
    auto house = data::models::sessionHouse();
    return house ? house->getEggByIndex(1) : nullptr;
}

// The first egg (adopted when there is none) in `room`, with `prepare` run on it first.
void open(const char* room, const std::function<void(data::models::modelEgg&)>& prepare = nullptr) {
    if (!openCareSceneWithFirstEgg(true)) return;
    if (auto egg = firstEgg()) {
        if (prepare) prepare(*egg);
        egg->session.set("room", room);
    }
}

void sendSpells(data::models::modelEgg& egg) {
    auto user = data::models::sessionUser();
    if (!user) return;
    Value spells = data::spellRecords::userSpells(user->data);
    const char* ids[] = {"spsparklesurprise", "sppieface", "spballofspiders"};
    const char* senders[] = {"Mabel", "Otto", "Juniper", "Rafi", "Sunny", "Wren", "Bo"};
    for (int i = 0; i < 7; ++i)
        spells.set(spells.length() + 1, tbl({{"RU", "me"},
                                              {"SU", senders[i]},
                                              {"TS", 1800000000 + i},
                                              {"EP1", ids[i % 3]},
                                              {"EP2", 1 + i % 5},
                                              {"EP3", 1 + (i * 3) % 10},
                                              {"EP4", egg._id}}));
    // A damaged record from the online world: dropped when the playroom opens.
    spells.set(spells.length() + 1, tbl({{"RU", "me"}, {"SU", "Zed"}, {"TS", 1}, {"EP1", "spnothing"}, {"EP2", 9}, {"EP4", egg._id}}));
    user->dirty = true;
    user->save();
}

// The sleep minigame, entered from the playroom as the dream button does once the scene stands.
void openSleepGame(bool tutorialDone) {
    if (auto user = data::models::sessionUser()) user->setDataTable("Sleepmg", tbl({{"tutorialCompleted", tutorialDone ? 1 : 0}}));
    open("playroom", [](data::models::modelEgg& egg) { egg.data.set("energy", 20000); });
    auto tries = std::make_shared<int>(0);
    platform::engine().timers.performWithDelay(
        100,
        [tries](const Value&) {
            auto app = game::context();
            auto scene = app ? std::dynamic_pointer_cast<vGame>(app->view) : nullptr;
            if (scene && !scene->destroyed() && scene->curroom == "playroom" && *tries >= 0) {
                *tries = -1;
                scene->gotoRoom("sleepmg", true);
            } else if (*tries >= 0) {
                ++*tries;
            }
        },
        40);
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Playroom", [] {
        open("playroom", [](data::models::modelEgg& egg) {
            // Below full, so the dream button shows once it sleeps.
            if (egg.isSleeping()) egg.idle();
            egg.data.set("energy", 30000);
        });
    });
    vDevGallery::addRow(kPage, "Playroom with spells", [] { open("playroom", sendSpells); });
    vDevGallery::addRow(kPage, "Bathroom", [] { open("bathroom"); });
    vDevGallery::addRow(kPage, "Bedroom", [] { open("bedroom"); });
    // The pattern-memory game on its dance floor (its how-to page first, as on every visit).
    vDevGallery::addRow(kPage, "Pattern game", [] {
        open("rirevide", [](data::models::modelEgg& egg) {
            if (egg.isSleeping()) egg.idle();
        });
    });
    vDevGallery::addRow(kPage, "Sleep minigame", [] { openSleepGame(true); });
    vDevGallery::addRow(kPage, "Sleep minigame tutorial", [] { openSleepGame(false); });
}

}  // namespace game::views::roomsGallery
