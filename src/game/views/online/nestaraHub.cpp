/*
 * Serves the hub scene in two ways: it turns a tapped building's table row into a popup, and it
 * folds the online world's answers into the player's online record. Feed and donor answers share
 * one path, where each entry is checked, stripped to named fields, merged by time and trimmed to a
 * limit. News replaces its lists instead. The `take` functions change the record passed in, stamp
 * it with the given time, and do nothing when it is no table.
 */
#include "game/views/online/nestaraHub.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/sheets.h"
#include "game/data/eggs/eggmanager.h"
#include "game/popups/nrDoctor.h"
#include "game/popups/nrNewsLocal.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"
#include "game/views/online/nestaraRefresh.h"
#include "platform/display/display.h"

namespace game::views::nestaraHub {

using platform::tbl;
using platform::Value;

// Each axis is tested separately and the limit itself still counts as a tap.
bool isTap(double dx, double dy) { return std::fabs(dx) <= kTapSlop && std::fabs(dy) <= kTapSlop; }

const Value& buildingTable() {
    static const Value rows = [] {
        util::DataTableResult r = util::loadDataTable("data.nestara.hubBuildings");
        if (!r.data["buildings"].isTable()) Log::error("vNestaraCentral: no building table ({})", r.error);
        return r.data["buildings"];
    }();
    return rows;
}

bool acts(const Value& row) {
    return row["popup"].isString() || row["view"].isString() || row["special"].isString() || row["notice"].isTable();
}

// The first row with this frame wins; nil when there is none.
Value buildingRow(const std::string& frame) {
    const Value rows = buildingTable();
    for (size_t i = 1; i <= rows.length(); ++i)
        if (rows[static_cast<int>(i)]["frame"].toString("") == frame) return rows[static_cast<int>(i)];
    return {};
}

// The table names popups by text, and only names matched here can open. Returns nullptr for an
// unknown name or when the egg condition fails, so callers must check.
popups::PopupPtr openBuildingPopup(const Value& row, const Value& host) {
    const std::string module = row["popup"].toString("");
    std::function<popups::PopupPtr(const Value&)> open;
    if (module == "popups.nrDoctor") open = [](const Value& a) { return popups::nrDoctor::create(a); };
    if (module == "popups.nrNewsLocal") open = [](const Value& a) { return popups::nrNewsLocal::create(a); };
    if (!open) {
        Log::warn("vNestaraCentral: no popup {}", module);
        return nullptr;
    }
    auto app = game::context();
    // A missing context or egg manager counts as having no healthy egg.
    if (row["needsEgg"].truthy() && (!app || !app->manager || app->manager->numHealthyEggs() == 0)) {
        popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("nestaraNeedEggTitle")}})},
                                        {"body", tbl({{"text", L("NESTARA_DR_NEED_EGG_BODY")}})}}));
        return nullptr;
    }
    return open(tbl({{"host", host}, {"onComplete", platform::fn([module](const platform::Args& a) -> Value {
                                         Log::info("{} closed: {}", module, a.empty() ? std::string() : a[0]["state"].toString());
                                         return {};
                                     })}}));
}

namespace {

// The record's list under key, made when missing.
Value listOf(Value online, const char* key) {
    // Values refer to shared tables, so what is set here and on the returned value lands in the
    // caller's record.
    if (!online[key].isTable()) online.set(key, tbl({{"lastUpdate", 0}, {"list", platform::arr({})}}));
    if (!online[key]["list"].isTable()) online[key].set("list", platform::arr({}));
    return online[key];
}

// Outside input: a name within its bound, a whole second, and (for the feed) a known activity.
bool entryAccepted(const Value& e, const std::vector<const char*>& fields) {
    if (!e.isTable() || !e["UN"].isString() || e["UN"].str().empty() || e["UN"].str().size() > kMaxNameBytes) return false;
    const double ts = e["TS"].toNumber(NAN);
    if (!e["TS"].isNumber() || !std::isfinite(ts) || ts != std::floor(ts) || ts < 0 || ts > 1e11) return false;
    // The activity is checked only when `ACT` is among the wanted fields, so donor entries pass
    // without one.
    for (const char* f : fields)
        if (std::string(f) == "ACT" && !popups::nrNewsLocal::isKnownActivity(e["ACT"].toString(""))) return false;
    return true;
}

// Merges the answer's entries (only the named fields) into the list in ascending TS, dropping
// entries equal in all fields to a kept one, then keeps the newest `keep`.
void mergeByTime(Value record, const Value& entries, const std::vector<const char*>& fields, size_t keep) {
    std::vector<Value> kept;
    const Value old = record["list"];
    for (size_t i = 1; i <= old.length(); ++i) kept.push_back(old[static_cast<int>(i)]);
    auto same = [&fields](const Value& a, const Value& b) {
        for (const char* f : fields)
            if (a[f] != b[f]) return false;
        return true;
    };
    // The cap counts entries looked at, rejected ones included, which bounds the work a long
    // answer can cause.
    for (size_t i = 1; entries.isTable() && i <= entries.length() && i <= kMaxAnswerEntries; ++i) {
        const Value e = entries[static_cast<int>(i)];
        if (!entryAccepted(e, fields)) {
            Log::warn("Nestara: a feed entry with a malformed name, time or activity left out");
            continue;
        }
        Value entry = tbl({});
        for (const char* f : fields) entry.set(f, e[f]);
        bool dup = false;
        // `kept` already holds entries added in this pass, so repeats within one answer are
        // dropped too.
        for (const auto& k : kept) dup = dup || same(k, entry);
        if (dup) continue;
        // Goes after entries with an equal time, keeping arrival order: into 10, 20, 20 a new 15
        // lands second and a new 20 last. This relies on the stored list being in ascending order.
        auto at = kept.begin();
        while (at != kept.end() && (*at)["TS"].toNumber(0) <= entry["TS"].toNumber(0)) ++at;
        kept.insert(at, entry);
    }
    // The oldest stand in front, so the surplus is cut there: with `keep` 3, the times 10, 15, 20,
    // 20 lose the 10.
    if (kept.size() > keep) kept.erase(kept.begin(), kept.begin() + static_cast<long>(kept.size() - keep));
    Value list = platform::arr({});
    for (const auto& k : kept) list.table()->append(k);
    record.set("list", list);
}

}  // namespace

void takeFriendsFeed(Value online, const Value& answer, double now) {
    if (!online.isTable()) return;
    Value feed = listOf(online, "friendsFeed");
    mergeByTime(feed, answer["FEED"], {"UN", "TS", "ACT"}, kMaxFeed);
    // Stamped even when the answer brought no usable entries; the old list then stays.
    feed.set("lastUpdate", now);
}

void takePhilanthropists(Value online, const Value& answer, double now) {
    if (!online.isTable()) return;
    Value phils = listOf(online, "phils");
    mergeByTime(phils, answer["PHILS"], {"UN", "TS"}, kMaxPhils);
    phils.set("lastUpdate", now);
}

void takeNews(Value online, const Value& answer, double now) {
    if (!online.isTable()) return;
    if (!online["vantorelNews"].isTable()) online.set("vantorelNews", tbl({{"popularEgg", "normal"}}));
    Value news = online["vantorelNews"];
    // Without `NT` the answer carries no news: the stored items stay and only the time moves on.
    if (answer.isTable() && !answer["NT"].isNil()) {
        auto text = [](const Value& v) { return v.isString() && !v.str().empty() && v.str().size() <= kMaxTextBytes; };
        // An unusable popular egg leaves the previous one standing, whereas both lists below are
        // replaced, possibly by empty ones.
        if (text(answer["popularEgg"])) news.set("popularEgg", answer["popularEgg"]);
        Value items = platform::arr({}), spotlight = platform::arr({});
        for (int i = 1; i <= 3; ++i) {
            // Missing or overlong entries are skipped without a gap: if `popularItem2` is absent,
            // `popularItem3` becomes the second item.
            const Value item = answer[("popularItem" + std::to_string(i)).c_str()];
            if (text(item)) items.table()->append(item);
            const Value egg = answer[("spotlight" + std::to_string(i)).c_str()];
            if (text(egg)) spotlight.table()->append(tbl({{"eggtype", egg}}));
        }
        news.set("popularItems", items);
        news.set("spotlight", spotlight);
    }
    news.set("lastUpdate", now);
}

}  // namespace game::views::nestaraHub
