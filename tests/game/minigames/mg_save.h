#pragma once
// A returning player's save for the minigames' runs: the care save (every tutorial done, one egg
// in the first basket) made at a fixed wall clock, with the egg rested (energy at its body's
// largest, or the energy given: the sleep game wants a tired egg), so a run started at the same
// time finds it ready to play.

#include <string>

#include "game/data/models/modelEgg.h"
#include "game/run/care_save.h"
#include "platform/app/cli.h"

namespace hwmg {

constexpr const char* kStartTime = "2027-03-01T09:00:00";

inline bool writeMinigameSave(const std::string& dir, double energy = -1) {
    double at = 0;
    if (!platform::app::parseLocalIsoTime(kStartTime, at) || !hwcare::writeCareSave(dir)) return false;
    hwcare::resetGame();
    platform::setDataDir(dir);
    platform::app::CommandLine cl;
    if (!game::startApplication(cl)) return false;
    platform::engine().clock.setWallSeconds(at);
    platform::engine().start();
    platform::engine().stepFrames(10);
    bool ok = false;
    auto app = game::APP();
    if (auto house = data::models::sessionHouse())
        if (auto egg = house->getEggByIndex(1)) {
            const double max = egg->bodydata["energy"]["max"].toNumber(64800);
            egg->set("energy", energy >= 0 ? energy : max, true);
            for (const char* k : {"updated", "foodupdate", "energyupdate", "moodupdate", "cleanupdate", "sleepupdate", "jealousyupdate",
                                  "feralupdate", "sweettick"})
                egg->data.set(k, at);
            egg->save(true);
            ok = true;
        }
    if (app && app->manager) app->manager->saveAll(true);
    platform::engine().stepFrames(10);
    if (auto a = game::APP()) a->destroy();
    hwcare::resetGame();
    qvl1000::resetServices();
    platform::resetFolders();
    return ok;
}

}  // namespace hwmg
