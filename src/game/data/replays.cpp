/*
 * Reads the recorder's result table once and answers lookups from it, by name in code() and by
 * number in textKey(). Each public getter goes through table(), which loads on first use; reset()
 * makes the next call load again.
 */
#include "game/data/replays.h"

#include <cmath>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace data::replays {

using platform::Value;

namespace {

struct Row {
    int value;
    std::string text;
};

struct Loaded {
    bool done = false;
    std::map<std::string, Row> byName;
    // These defaults stay in force when the table, or its title or icon, is missing.
    std::string title = "video_record_error_title", icon = "art/global_assets/icon/icon_video_error.png";
};

Loaded& slot() {
    static Loaded l;
    return l;
}

const Loaded& table() {
    Loaded& l = slot();
    if (l.done) return l;
    // Set before loading, so a missing table is reported once and not looked for on every call.
    l.done = true;
    util::DataTableResult r = util::loadDataTable(kModule);
    if (!r.data.isTable()) {
        Log::error("replays: no result table \"{}\" ({})", kModule, r.error);
        return l;
    }
    if (r.data["title"].isString()) l.title = r.data["title"].str();
    if (r.data["icon"].isString()) l.icon = r.data["icon"].str();
    Value results = r.data["results"];
    if (!results.isTable()) return l;
    results.table()->forEach([&](const Value& name, const Value& row) {
        // NAN as the fallback makes a value that is not a number fail the isfinite check below,
        // and the 1e6 bound keeps the later cast within int.
        const double v = row["value"].toNumber(NAN);
        if (!name.isString() || !std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 1e6 || !row["text"].isString()) {
            Log::warn("replays: result {} left out: not a whole code with a text key", name.toString("?"));
            return;
        }
        l.byName[name.str()] = {static_cast<int>(v), row["text"].str()};
    });
    return l;
}

}  // namespace

std::optional<int> code(const std::string& name) {
    const auto& t = table().byName;
    auto it = t.find(name);
    if (it == t.end()) return std::nullopt;
    return it->second.value;
}

std::string textKey(int result) {
    std::string unknown = "video_record_error_unknown";
    // The map is sorted by name, so of two results sharing a code the alphabetically first gives
    // the text. The fallback is used only after the whole walk, so its place in the map doesn't
    // matter.
    for (const auto& [name, row] : table().byName) {
        if (row.value == result) return row.text;
        if (name == "kReplayResultUnknown") unknown = row.text;
    }
    return unknown;
}

std::string titleKey() { return table().title; }
std::string icon() { return table().icon; }

void reset() { slot() = Loaded{}; }

}  // namespace data::replays
