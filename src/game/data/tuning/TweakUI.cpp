/*
 * Serves the shared layout table through typed readers that fall back when a key is missing. Every
 * reader goes through get(), so whichever comes first loads the table.
 */
#include "game/data/tuning/TweakUI.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/fontNames.h"
#include "game/util/datatable.h"

namespace data::TweakUI {

using platform::Value;

namespace {
Value& table() {
    static Value t;
    return t;
}
}  // namespace

Value get() {
    Value& t = table();
    if (t.isTable()) return t;
    auto loaded = util::loadDataTable(kDataTable);
    if (!loaded.data.isTable()) {
        Log::error("TweakUI: cannot read the layout table ({})", loaded.error);
        // An empty table is kept after a failure, so the load is not tried again before reset()
        // and the readers give their fallbacks.
        t = platform::tbl({});
    } else {
        t = loaded.data;
    }
    auto& as = AS();
    t.set("MrZaruManeggequinOffsetX", as.w80);
    t.set("MrZaruManeggequinOffsetY", as.h75);
    return t;
}

double num(const std::string& key, double fallback) { return get()[key].toNumber(fallback); }

bool flag(const std::string& key, bool fallback) {
    Value v = get()[key];
    return v.isBool() ? v.toBool() : fallback;
}

std::string str(const std::string& key, const std::string& fallback) { return get()[key].toString(fallback); }

platform::Color color(const std::string& key) {
    Value v = get()[key];
    platform::Color c{1, 1, 1, 1};
    if (v.isTable()) {
        // Each channel defaults alone, so {0.5, 0, 0} becomes a red with alpha 1.
        c.r = v[1].toNumber(1);
        c.g = v[2].toNumber(1);
        c.b = v[3].toNumber(1);
        c.a = v[4].toNumber(1);
    }
    return c;
}

std::string font(const std::string& key) {
    std::string role = str(key);
    // These two roles skip the font table; a role that table lacks is returned as its own name.
    if (role == "SystemBold") return "native.systemFontBold";
    if (role == "System") return "native.systemFont";
    Value name = fontNames::current()[role];
    return name.isString() ? name.str() : role;
}

void reset() { table() = Value(); }

}  // namespace data::TweakUI
