/*
 * Builds the table of start-up globals that startApplication puts into the application's options,
 * loading and publishing the tuning values on the way, so it has to run before the application is
 * created.
 */
#include "game/app/globals.h"

#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonserverconfig.h"
#include "game/data/tuning/balancing.h"

namespace game::globals {

platform::Value startupGlobals() {
    platform::Value g = platform::tbl({});
    g.set("CONST", platform::Value(qvl1000::qvAppConsts::create()));
    g.set("AS", platform::Value(qvl1000::AppSizePtr()));
    g.set("REMOTE", platform::Value(addons::addonserverconfig::create()));
    platform::Value b = data::balancing::load();
    data::balancing::publish(b);  // before any addon or service reads it
    g.set("B", b);
    g.set("SD", platform::tbl({}));
    g.set("HouseData", platform::tbl({}));
    return g;
}

}  // namespace game::globals
