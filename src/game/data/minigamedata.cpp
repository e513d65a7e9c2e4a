#include "game/data/minigamedata.h"

#include "framework/Lumarind/lmLog.h"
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
    v = t.data["games"].isTable() ? t.data["games"] : platform::arr({});
    if (!t.data.isTable()) Log::error("minigamedata: cannot read the minigame list ({})", t.error);
    return v;
}

int enabledCount() {
    int n = 0;
    Value l = list();
    for (size_t i = 1; i <= l.table()->length(); ++i)
        if (l[static_cast<int>(i)]["enabled"].truthy()) ++n;
    return n;
}

void setList(const Value& entries) { loaded() = entries; }

}  // namespace data::minigamedata
