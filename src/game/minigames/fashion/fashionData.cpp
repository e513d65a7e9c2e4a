/*
 * Builds the outfit catalogue from the outfit data table and the item database. The "clothes"
 * records are loaded first because both the decoy pools and the test for known ids read them;
 * makeCatalogue then does the filtering.
 */
#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/minigames/fashion/fashionRules.h"
#include "game/util/datatable.h"

namespace minigames::fashion {

Catalogue loadCatalogue() {
    auto t = util::loadDataTable("data.fashionoutfits");
    if (!t.data.isTable()) Log::error("fashion: cannot read the outfits ({})", t.error);
    auto* db = comps::dbmanager::instance().get();
    if (db && !db->isLoaded("clothes")) db->load(std::vector<std::string>{"clothes"});
    std::array<std::vector<ItemInfo>, kCategories> typeItems;
    if (db) {
        for (int k = 0; k < kCategories; ++k)
            for (const auto& rec : db->getRecordsByType(data::db::DBTypes::bit(poolTypeName(k))))
                if (rec["id"].isString())
                    typeItems[static_cast<size_t>(k)].push_back({rec["id"].toString(), rec["sheet"].isString() ? rec["sheet"].toString() : ""});
    }
    // Without a database every id counts as unknown, so makeCatalogue drops all outfit items and
    // the catalogue ends up with no playable outfit.
    auto known = [db](const std::string& id) { return db && !db->getRecord(id, "clothes").isNil(); };
    return makeCatalogue(t.data, known, typeItems);
}

}  // namespace minigames::fashion
