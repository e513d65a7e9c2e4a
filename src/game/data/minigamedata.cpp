/*
 * Keeps the minigame list in one static value, loading it on first use and setting each entry's
 * enabled flag from its tuning value. Counting goes through list(), so it triggers the load too.
 */
#include "game/data/minigamedata.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelOwner.h"
#include "game/util/datatable.h"

namespace data::minigamedata {

using platform::Value;

namespace {
Value& loaded() {
    static Value v;
    return v;
}
}  // namespace

Value list() {
    Value& v = loaded();
    if (v.isTable()) return v;
    auto t = util::loadDataTable(kDataTable);
    // Falls back to an empty list, which counts as loaded, so a failed read isn't repeated on
    // every call.
    v = t.data["games"].isTable() ? t.data["games"] : platform::arr({});
    if (!t.data.isTable()) Log::error("minigamedata: cannot read the minigame list ({})", t.error);
    // A game is switched on or off by its tuning setting, which downloaded data may override.
    for (size_t i = 1; i <= v.table()->length(); ++i) {
        // The entry shares its table with the list, so setting enabled here changes the stored
        // list.
        Value e = v[static_cast<int>(i)];
        if (!e["setting"].isString()) continue;
        Value on = data::models::tuningValue(e["setting"].str().c_str());
        if (!on.isNil()) e.set("enabled", on.truthy());
    }
    return v;
}

int enabledCount() {
    int n = 0;
    Value l = list();
    for (size_t i = 1; i <= l.table()->length(); ++i)
        if (l[static_cast<int>(i)]["enabled"].truthy()) ++n;
    return n;
}

// A table given here is kept as it is, and its enabled flags aren't recomputed from tuning values.
void setList(const Value& entries) { loaded() = entries; }

}  // namespace data::minigamedata
