/*
 * Reads the view mode table once and answers the house browser's small decisions from plain
 * arguments. Apart from that cached table nothing is kept between calls, so a caller must hold on
 * to values such as the next batch start. Players from outside pass through `checkedPlayer`, which
 * repairs or rejects them before they become list entries.
 */
#include "game/views/online/nestaraBrowser.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/services/hudCommon.h"
#include "game/util/datatable.h"
#include "game/util/textHelpers.h"
#include "game/views/online/nestaraRefresh.h"

namespace game::views::nestaraBrowser {

using platform::tbl;
using platform::Value;

// Loaded on first use and kept, so pointers from `modeRow` stay valid. A failed load leaves an
// empty list and one logged error.
const std::vector<ModeRow>& modes() {
    static const std::vector<ModeRow> rows = [] {
        std::vector<ModeRow> out;
        util::DataTableResult r = util::loadDataTable("data.nestara.viewModes");
        const Value list = r.data["modes"];
        for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
            const Value m = list[static_cast<int>(i)];
            ModeRow row{m["mode"].toString(""), m["list"].toString(""), m["coverFlow"].toString(""),
                        static_cast<int>(m["value"].toNumber(0)), std::nullopt};
            if (m["visitModeValue"].isNumber()) row.visitMode = static_cast<int>(m["visitModeValue"].toNumber());
            out.push_back(row);
        }
        if (out.empty()) Log::error("nestaraBrowser: no view modes ({})", r.error);
        return out;
    }();
    return rows;
}

const ModeRow* modeRow(int value) {
    for (const auto& m : modes())
        if (m.value == value) return &m;
    return nullptr;
}

Batch randomBatch(int count, int start, int batch) {
    Batch b;
    if (count <= 0) return b;
    if (start < 1 || start > count) start = 1;
    const int n = std::min(batch, count);
    int at = start;
    for (int i = 0; i < n; ++i) {
        // With 5 players, start 4 and batch 3 this gives 4, 5, 1 and next 2. Capping at `count`
        // keeps a player from appearing twice.
        b.indices.push_back(at);
        at = at % count + 1;
    }
    b.next = at;
    return b;
}

Buttons friendButtons(int mode, bool isFriend, bool isSelf, size_t friends, size_t maxFriends) {
    if (isSelf) return {};
    if (mode == kViewModeFriends) return {!isFriend, isFriend};
    // At the limit adding disappears but removing stays possible. The friends mode above skips
    // this limit.
    if (friends >= maxFriends) return {false, isFriend};
    return {!isFriend, isFriend};
}

std::string cutSearchText(const std::string& text, size_t maxBytes) {
    return text.size() <= maxBytes ? text : util::textHelpers::cutUtf8(text, maxBytes);
}

bool isAddressSearch(const std::string& text) { return text.find('@') != std::string::npos; }

// Only a bad name rejects the player; other bad fields get defaults, and a bad `N` is left out.
Value checkedPlayer(const Value& r) {
    if (!r.isTable()) return Value();
    const Value un = r["UN"];
    if (!un.isString() || un.str().empty() || un.str().size() > nestaraHub::kMaxNameBytes) return Value();
    auto whole = [](const Value& v, double lo, double hi) { return comps::hud::wholeNumber(v, lo, hi).has_value(); };
    Value e = tbl({{"UN", un},
                   {"AI", whole(r["AI"], 0, 100000) ? r["AI"] : Value(1)},
                   {"H", whole(r["H"], 0, 1e12) ? r["H"] : Value(0)},
                   {"HT", whole(r["HT"], 1, 3) ? r["HT"] : Value(1)}});
    const Value n = r["N"];
    if ((n.isString() && n.str().size() <= nestaraHub::kMaxTextBytes) || whole(n, -1e12, 1e12)) e.set("N", n);
    return e;
}

const char* islandFrame(double houseType) {
    if (houseType == 2) return "island_enchantedcastle";
    if (houseType == 3) return "island_hauntedhouse";
    return "island_mushroomhouse";
}

}  // namespace game::views::nestaraBrowser
