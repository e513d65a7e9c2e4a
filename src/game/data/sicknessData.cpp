#include "game/data/sicknessData.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::sicknessData {

using platform::Table;
using platform::Value;

namespace {

struct Loaded {
    Value list;
    std::string texturePath = "art/condition/sickness/";
};

Loaded& slot() {
    static Loaded l;
    return l;
}

bool amount(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= 0; }

const Loaded& loaded() {
    Loaded& l = slot();
    if (l.list.isTable()) return l;
    l.list = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    if (module["sicknessTexturePath"].isString()) l.texturePath = module["sicknessTexturePath"].str();
    Value raw = module["data"];
    if (!raw.isTable()) {
        Log::error("sicknessData: no sickness list in \"{}\": {}", kModule, err.empty() ? "no data list" : err);
        return l;
    }
    size_t n = raw.length();
    for (size_t i = 1; i <= n; ++i) {
        Value r = raw[static_cast<int>(i)];
        if (!r.isTable() || !r["id"].isString() || r["id"].str().empty() || r["id"].str() == kNone ||
            !amount(r["duration"]) || !amount(r["weight"])) {
            Log::warn("sicknessData: entry {} left out: it needs a text id, a duration and a weight of 0 or more", i);
            continue;
        }
        l.list.table()->append(r);
    }
    return l;
}

}  // namespace

const Value& data() { return loaded().list; }

Value getData(std::string_view id) {
    if (id == kNone) return {};
    Value found;
    Value key(id);
    data().table()->forEach([&](const Value&, const Value& r) {
        if (r["id"] == key) {
            found = r;
            return false;
        }
        return true;
    });
    return found;
}

std::string sicknessTexturePath() { return loaded().texturePath; }

void reset() { slot() = Loaded(); }

}  // namespace data::sicknessData
