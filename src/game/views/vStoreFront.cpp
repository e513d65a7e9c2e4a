/*
 * Fetches the StoreConsts table on the first call and returns that same static value afterwards.
 */
#include "game/views/vStoreFront.h"

#include "game/data/storeTables.h"

namespace game::views::vStoreFront {

const platform::Value& StoreConsts() {
    static const platform::Value t = data::storeTables::get("StoreConsts");
    return t;
}

}  // namespace game::views::vStoreFront
