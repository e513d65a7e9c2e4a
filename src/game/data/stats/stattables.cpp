#include "game/data/stats/stattables.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/require.h"

namespace data::stats::stattables {

using platform::Table;
using platform::Value;

namespace {

Value& slot() {
    static Value bodies;
    return bodies;
}

bool number(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

// Why a stat family cannot be used, or "" when it can.
std::string familyFault(const Value& f) {
    if (!f.isTable()) return "missing";
    for (const char* k : {"max", "base", "baseidx", "decay", "decayrate"})
        if (!number(f[k])) return std::string("no number ") + k;
    Value steps = f["steps"];
    size_t n = steps.isTable() ? steps.length() : 0;
    if (n < 3) return "fewer than three steps";
    for (size_t i = 1; i <= n; ++i)
        if (!number(steps[static_cast<int>(i)]["val"])) return "a step without a number val";
    double idx = f["baseidx"].toNumber();
    if (idx != std::floor(idx) || idx < 2 || idx > static_cast<double>(n) - 1) return "baseidx outside the steps";
    return "";
}

std::string bodyFault(const Value& b) {
    if (!b.isTable()) return "not a map";
    for (const char* k : {"maxhp", "hatchtime", "sweettick"})
        if (!number(b[k])) return std::string("no number ") + k;
    if (b["sweettick"].toNumber() <= 0) return "sweettick not above 0";
    Value stages = b["stages"];
    size_t n = stages.isTable() ? stages.length() : 0;
    if (n == 0) return "no stages";
    for (size_t i = 1; i <= n; ++i) {
        Value s = stages[static_cast<int>(i)];
        if (!number(s["growth"]) || !number(s["reward"])) return "a stage without growth and reward";
    }
    for (const auto& fam : families()) {
        std::string why = familyFault(b[fam.c_str()]);
        if (!why.empty()) return fam + ": " + why;
    }
    return "";
}

Value tutorialFrom(const Value& normal, const Value& overlay) {
    Value t = qvl1100::qvUTable::deepcopy(normal);
    t.set("bodyimg", platform::arr({"bodyTutorial"}));
    t.set("face", platform::arr({"iTut", "mTut"}));
    t.set("outlineTint", platform::arr({0.424, 0.184, 0.341}));
    t.set("hatchtime", 1800);
    t.set("difficulty", 0);
    t.set("tickleAnnoyAt", 1.1);
    t.set("iconid", 1);
    t.set("tutorial", true);
    if (overlay.isTable()) util::_applyData(t, overlay);
    return t;
}

Value build() {
    Value out(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    Value raw = module["body"];
    if (!raw.isTable()) {
        Log::error("stattables: no body table in \"{}\": {}", kModule, err.empty() ? "no body map" : err);
        return out;
    }
    raw.table()->forEach([&](const Value& k, const Value& v) {
        if (!k.isString() || k.str() == "tutorial") return;
        std::string why = bodyFault(v);
        if (!why.empty()) {
            Log::error("stattables: body \"{}\" left out: {}", k, why);
            return;
        }
        out.set(k, v);
    });
    Value normal = out["normal"];
    if (normal.isTable()) {
        Value tut = tutorialFrom(normal, raw["tutorial"]);
        std::string why = bodyFault(tut);
        if (why.empty()) out.set("tutorial", tut);
        else Log::error("stattables: body \"tutorial\" left out: {}", why);
    } else {
        Log::error("stattables: no standard body \"normal\"; the tutorial body cannot be made");
    }
    return out;
}

}  // namespace

const Value& body() {
    Value& b = slot();
    if (!b.isTable()) b = build();
    return b;
}

Value getBody(std::string_view eggtype) {
    Value b = body().get(Value(eggtype));
    return b.isTable() ? b : Value();
}

int getNumGrowthStages(std::string_view eggtype) {
    Value b = getBody(eggtype);
    return b.isTable() ? static_cast<int>(b["stages"].length()) : 0;
}

const std::vector<std::string>& lookupTypes() {
    static const std::vector<std::string> types = {"normal", "sprout", "ember",  "coral",   "shadow",
                                                   "golden", "galaxy", "sugar",  "sundae",  "fossil",
                                                   "circuit", "rainbow", "pixie"};
    return types;
}

const std::vector<std::string>& lookupPerst() {
    static const std::vector<std::string> names = {"normal", "cute", "dark", "nerdy", "pretty", "athletic"};
    return names;
}

std::string personalityFromIndex(int index) {
    const auto& p = lookupPerst();
    if (index < 1 || index > static_cast<int>(p.size())) return "";
    return p[static_cast<size_t>(index - 1)];
}

int indexForPersonality(std::string_view name) {
    const auto& p = lookupPerst();
    auto it = std::find(p.begin(), p.end(), name);
    return it == p.end() ? 0 : static_cast<int>(it - p.begin()) + 1;
}

const std::vector<std::string>& families() {
    static const std::vector<std::string> f = {"food", "mood", "energy", "clean", "jealousy"};
    return f;
}

std::string familyOf(std::string_view stat) {
    if (stat == "clean1" || stat == "clean2" || stat == "clean3" || stat == "clean4" || stat == "clean")
        return "clean";
    for (const auto& f : families())
        if (stat == f) return f;
    return "";
}

void reset() { slot() = Value(); }

}  // namespace data::stats::stattables
