#pragma once
// A returning player's save made by the game itself (every tutorial done, one egg in the first
// basket, some items), for the runs of hatchwell from start, and the fresh start between games.

#include <functional>
#include <string>

#include "support/fresh_start.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/addons/addonDialog.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace hwcare {

using platform::tbl;
using platform::Value;

inline void resetGame() {
    testsupport::resetEngine();
    addons::addonDialog::reset();
    popups::resetEngine();
    util::l10n::reset();
    util::shell::resetHooks();
    data::models::resetAppSession();
}

// A returning player's save in dir: every tutorial done, one egg in the first basket (or in
// basket `basket`, the ones before it owned and empty), some items, saved by the game's own
// session writer. `more` changes the game further before the save (more eggs, a sickness, money).
inline bool writeCareSave(const std::string& dir, int basket = 1,
                          const std::function<void(game::Application&)>& more = nullptr) {
    resetGame();
    platform::setDataDir(dir);
    platform::app::CommandLine cl;
    if (!game::startApplication(cl)) return false;
    auto app = game::APP();
    bool ok = app && app->manager && app->manager->currentuser;
    if (ok) {
        auto u = app->manager->currentuser;
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, "done");
        for (int b = 1; b <= basket; ++b) u->unlockBasket(b);  // the nursery shows an egg only in a basket the player owns
        platform::engine().start();
        platform::engine().stepFrames(10);
        auto house = data::models::sessionHouse();
        ok = house != nullptr;
        if (ok) {
            app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                    [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
            for (const char* id : {"fdtangelo", "fdcupcake"}) u->adjustItem(tbl({{"id", id}, {"count", 3}}));
            if (more) {
                more(*app);
                platform::engine().stepFrames(10);
            }
            app->manager->saveAll(true);
            platform::engine().stepFrames(10);
        }
    }
    if (auto a = game::APP()) a->destroy();
    resetGame();
    qvl1000::resetServices();
    platform::resetFolders();
    return ok;
}

}  // namespace hwcare
