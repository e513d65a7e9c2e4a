/*
 * Builds a new table on each call, pairing a constants object from create() with the app-size
 * pointer.
 */
#include "game/globals.h"

#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace game::globals {

platform::Value startupGlobals() {
    return platform::tbl({{"CONST", platform::Value(qvl1000::qvAppConsts::create())},
                          {"AS", platform::Value(qvl1000::AppSizePtr())}});
}

}  // namespace game::globals
