/*
 * Fetches the category table on the first call and returns that same object afterwards.
 */
#include "game/views/stores/vStoreFront.h"

#include "game/data/store/storeTables.h"

namespace game::views::vStoreFront {

const platform::Value& StoreConsts() {
    static const platform::Value t = data::storeTables::get("StoreConsts");
    return t;
}

}  // namespace game::views::vStoreFront
