/*
 * Builds one table of egg bodies on first use, keeps it for later calls and answers lookups from
 * it. module() does the building: build() keeps the raw bodies that pass bodyFault() and adds the
 * tutorial copy, mergeUpdate() lays the downloaded patch over the result, and only then are the
 * type and personality names copied into plain vectors. The lookups that need the table go through
 * module(), so callers need no set-up call. reset() empties the slot, and the next lookup builds
 * it again.
 */
#include "game/data/stats/stattables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelOwner.h"
#include "game/util/numbers.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/require.h"

namespace data::stats::stattables {

using platform::Table;
using platform::Value;

namespace {

struct Built {
    Value module;  // {body, lookupTypes, lookupPerst, eggCosts}
    Value body;    // module.body
    std::vector<std::string> types, perst;
};

// One object for all callers. The references that module(), body() and the two name lookups return
// point into it, so they must not be kept across reset().
Built& slot() {
    static Built b;
    return b;
}

const std::vector<std::string> kTypes = {"normal", "sprout", "ember",   "coral",   "shadow", "golden", "galaxy",
                                         "sugar",  "sundae", "fossil",  "circuit", "rainbow", "pixie"};
const std::vector<std::string> kPerst = {"normal", "cute", "dark", "nerdy", "pretty", "athletic"};
// Sticker-book and avatar order.
const std::vector<std::string> kCostOrder = {"galaxy", "golden", "shadow",  "pixie",  "sundae",  "sugar", "normal",
                                             "sprout", "ember",  "circuit", "fossil", "rainbow", "coral"};

Value strings(const std::vector<std::string>& v) {
    Value out(Table::make());
    for (const auto& s : v) out.table()->append(Value(s));
    return out;
}

// All or nothing: one entry that is not a string discards the whole list for the fallback, so a
// bad entry cannot shift the positions of the names after it. An empty or absent list gives the
// fallback too. Value lists count from 1.
std::vector<std::string> stringsOf(const Value& list, const std::vector<std::string>& fallback) {
    std::vector<std::string> out;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        Value v = list[static_cast<int>(i)];
        if (!v.isString()) return fallback;
        out.push_back(v.str());
    }
    return out.empty() ? fallback : out;
}

Value makeEggCosts() {
    Value costs(Table::make());
    for (const auto& t : kCostOrder) {
        std::string product = "PZ_PID_" + t;
        // The prefix is seven characters long, so index 7 is the first letter of the type:
        // "PZ_PID_galaxy" becomes "PZ_PID_Galaxy". The cast to unsigned char is needed because
        // toupper is undefined for negative values other than EOF.
        product[7] = static_cast<char>(std::toupper(static_cast<unsigned char>(product[7])));
        Value rec = platform::tbl({{"eggtype", t}, {"product", product}});
        costs.table()->append(rec);
        costs.set(t, rec);
    }
    return costs;
}

using util::finite;

// Why a stat family cannot be used, or "" when it can.
std::string familyFault(const Value& f) {
    if (!f.isTable()) return "missing";
    for (const char* k : {"max", "base", "baseidx", "decay", "decayrate"})
        if (!finite(f[k])) return std::string("no number ") + k;
    Value steps = f["steps"];
    size_t n = steps.isTable() ? steps.length() : 0;
    if (n < 3) return "fewer than three steps";
    for (size_t i = 1; i <= n; ++i)
        if (!finite(steps[static_cast<int>(i)]["val"])) return "a step without a number val";
    double idx = f["baseidx"].toNumber();
    // baseidx must be whole and have a step on both sides: with seven steps 2 to 6 pass, with
    // three only 2. This is why shorter lists are refused above.
    if (idx != std::floor(idx) || idx < 2 || idx > static_cast<double>(n) - 1) return "baseidx outside the steps";
    return "";
}

}  // namespace

// Applied to raw, tutorial and merged bodies alike; it stops at the first fault, whose text ends
// up in the log line. getNumGrowthStages() relies on it when it reads the length of `stages`
// without a check of its own.
std::string bodyFault(const Value& b) {
    if (!b.isTable()) return "not a map";
    for (const char* k : {"maxhp", "hatchtime", "sweettick"})
        if (!finite(b[k])) return std::string("no number ") + k;
    if (b["sweettick"].toNumber() <= 0) return "sweettick not above 0";
    Value stages = b["stages"];
    size_t n = stages.isTable() ? stages.length() : 0;
    if (n == 0) return "no stages";
    for (size_t i = 1; i <= n; ++i) {
        Value s = stages[static_cast<int>(i)];
        if (!finite(s["growth"]) || !finite(s["reward"])) return "a stage without growth and reward";
    }
    for (const auto& fam : families()) {
        std::string why = familyFault(b[fam.c_str()]);
        if (!why.empty()) return fam + ": " + why;
    }
    return "";
}

namespace {

// The order matters: copy, fixed values, then overlay, so the data file's own "tutorial" entry can
// override what is set here. Without the deep copy these sets would write into the normal body.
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

// Whether an update file exists (documents, then resources), so a game without one logs nothing.
bool updatePresent() {
    if (platform::modules().loaded(kUpdateModule).isTable()) return true;
    std::string rel = platform::Modules::dataFileName(kUpdateModule);
    if (rel.empty()) return false;
    // Four characters are cut and the endings below carry no dot, so a name such as "eggs.json"
    // leaves "eggs." and is tried as "eggs.json" and "eggs.pzd".
    std::string stem = rel.substr(0, rel.size() - 4);
    for (platform::Folder f : {platform::Folder::Documents, platform::Folder::Resources})
        for (const char* ext : {"json", "pzd"})
            if (std::filesystem::exists(platform::pathFor(stem + ext, f))) return true;
    return false;
}

// The downloaded update merged into the module; bodies it breaks keep their shipped records.
void mergeUpdate(Value& module) {
    if (!updatePresent()) return;
    std::string err;
    Value update = platform::modules().require(kUpdateModule, &err);
    Value patch = update["data"];
    if (!patch.isTable()) return;
    Value bodies = module["body"];
    Value shipped(Table::make());
    // The snapshot has to be taken before the merge and has to be deep, because the patch is
    // applied to the module in place and would otherwise change the saved records as well.
    bodies.table()->forEach([&](const Value& k, const Value& v) { shipped.set(k, qvl1100::qvUTable::deepcopy(v)); });
    util::_applyData(module, patch);
    // Read again, since the patch may have put something else under "body"; when that is not a
    // table, the whole snapshot goes back and no single body is checked.
    Value merged = module["body"];
    if (!merged.isTable()) {
        Log::error("stattables: the update \"{}\" replaced the body table; the shipped one stays", kUpdateModule);
        module.set("body", shipped);
        return;
    }
    std::vector<Value> broken;
    merged.table()->forEach([&](const Value& k, const Value& v) {
        std::string why = bodyFault(v);
        if (why.empty()) return;
        Log::error("stattables: the update \"{}\" broke body \"{}\" ({}); {}", kUpdateModule, k, why,
                   shipped[k].isTable() ? "the shipped body stays" : "it is left out");
        broken.push_back(k);
    });
    // Done after the walk, so the table is not changed while forEach runs over it. For a type that
    // only the update brought, shipped[k] is nil, and setting nil takes the entry out.
    for (const auto& k : broken) merged.set(k, shipped[k]);
    Log::info("stattables: update \"{}\" merged", kUpdateModule);
}

// Returns an empty table when the data cannot be read, so body() can still be walked and getBody()
// answers nil for each type. Nothing called from here may use module(): the slot is not filled
// yet, and the call would start the build again without end.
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
        // The raw "tutorial" entry is only an overlay for tutorialFrom(), so it is not judged as a
        // body of its own here.
        if (!k.isString() || k.str() == "tutorial") return;
        std::string why = bodyFault(v);
        if (!why.empty()) {
            Log::error("stattables: body \"{}\" left out: {}", k, why);
            return;
        }
        out.set(k, v);
    });
    // Taken from the checked bodies and not from `raw`: if "normal" was left out above, there is
    // no tutorial body either.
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

const Value& module() {
    Built& b = slot();
    if (!b.module.isTable()) {
        b.module = platform::tbl({{"body", build()},
                                  {"lookupTypes", strings(kTypes)},
                                  {"lookupPerst", strings(kPerst)},
                                  {"eggCosts", makeEggCosts()}});
        // Must come before the vectors are filled, so that an update can also change lookupTypes
        // and lookupPerst.
        mergeUpdate(b.module);
        // A patch can replace eggCosts with something that is not a table; getEggIndex() and
        // getEggType() walk it unchecked, so the built-in records are put back.
        if (!b.module["eggCosts"].isTable()) b.module.set("eggCosts", makeEggCosts());
        b.body = b.module["body"];
        b.types = stringsOf(b.module["lookupTypes"], kTypes);
        b.perst = stringsOf(b.module["lookupPerst"], kPerst);
    }
    return b.module;
}

const Value& body() {
    module();
    return slot().body;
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
    module();
    return slot().types;
}

const std::vector<std::string>& lookupPerst() {
    module();
    return slot().perst;
}

// The static exists so that a reference can be returned. It is assigned anew on each call and so
// follows a reset(); a reference from an earlier call then shows the new table as well.
const Value& eggCosts() {
    static Value cached;
    cached = module()["eggCosts"];
    return cached;
}

// Walks only the numbered entries. Positions start at 1, which leaves 0 free for "not found"; in
// the built-in order "normal" gives 7.
int getEggIndex(std::string_view eggtype) {
    Value costs = module()["eggCosts"];
    for (size_t i = 1; i <= costs.length(); ++i)
        if (costs[static_cast<int>(i)]["eggtype"] == Value(eggtype)) return static_cast<int>(i);
    return 0;
}

std::string getEggType(std::string_view product) {
    Value costs = module()["eggCosts"];
    for (size_t i = 1; i <= costs.length(); ++i) {
        Value rec = costs[static_cast<int>(i)];
        // A record whose eggtype is not a string is passed over and the search goes on.
        if (rec["product"] == Value(product) && rec["eggtype"].isString()) return rec["eggtype"].str();
    }
    return "";
}

// The first name in list order that fits wins, for the type as for the personality. "sproutnerdy"
// begins with the second type and contains the fourth personality, so it gives {2, 4}. Empty names
// are skipped because find() would match them in every id.
std::pair<int, int> lookupEggTypeAndPersonality(std::string_view id) {
    int type = 0, person = 1;
    const auto& types = lookupTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (!types[i].empty() && id.find(types[i]) == 0) {
            type = static_cast<int>(i) + 1;
            break;
        }
    const auto& p = lookupPerst();
    for (size_t i = 0; i < p.size(); ++i) {
        size_t at = p[i].empty() ? std::string_view::npos : id.find(p[i]);
        // A match at position 0 is the type, not the personality, as "normal" is a name in both
        // lists: "normalcute" passes over "normal" and gives 2. "normalnormal" finds nothing and
        // keeps the default 1, which is the index of "normal" in the built-in list.
        if (at != std::string_view::npos && at > 0) {
            person = static_cast<int>(i) + 1;
            break;
        }
    }
    return {type, person};
}

// The reverse of lookupEggTypeAndPersonality(): 2 and 4 give "sproutnerdy". Both positions are
// checked before the type list is indexed.
std::string idFromEggTypeAndPersonality(int typePosition, int personality) {
    const auto& types = lookupTypes();
    std::string p = personalityFromIndex(personality);
    if (typePosition < 1 || typePosition > static_cast<int>(types.size()) || p.empty()) return "";
    return types[static_cast<size_t>(typePosition - 1)] + p;
}

Value calculateMinMaxRanges() {
    Value out(Table::make());
    const std::pair<const char*, const char*> stats[] = {{"food", "CARE_METER_FOOD_UPPER_LIMIT"},
                                                         {"mood", "CARE_METER_MOOD_UPPER_LIMIT"},
                                                         {"energy", "CARE_METER_ENERGY_UPPER_LIMIT"}};
    for (const auto& entry : stats) {
        // Named copies: Clang 14 lets no lambda use a structured binding.
        const char* stat = entry.first;
        const char* capKey = entry.second;
        double lo = 99999, hi = 0;
        body().table()->forEach([&](const Value&, const Value& b) {
            double m = b[stat]["max"].toNumber(0);
            // A missing max reads as 0, and skipping 0 keeps it from pulling the minimum down.
            if (!std::isfinite(m) || m == 0) return;
            hi = std::max(hi, m);
            lo = std::min(lo, m);
        });
        hi = std::min(hi, data::models::tuning(capKey, hi));
        Value steps(Table::make());
        // Rounded down, so the five inner steps are a whole distance apart and the last gap takes
        // the rest. From 50 to 100 the distance is 8: 50, 58, 66, 74, 82, 90, 100.
        double part = std::floor((hi - lo) / 6);
        steps.table()->append(Value(lo));
        for (int k = 1; k <= 5; ++k) steps.table()->append(Value(lo + k * part));
        steps.table()->append(Value(hi));
        out.set(stat, platform::tbl({{"min", lo}, {"max", hi}, {"steps", steps}}));
    }
    return out;
}

int checkStatTables() {
    Log::debug("Checking stat tables and lookups");
    int errors = 0;
    const auto& types = lookupTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        Value b = getBody(types[i]);
        // A type without a body reads as 0 here, which matches no position, so it counts as an
        // error too.
        if (b["iconid"].toNumber(0) != static_cast<double>(i + 1)) {
            Log::debug("Stat table icon ID for egg type {} doesn't match index {} in lookup table", types[i], i + 1);
            ++errors;
        }
    }
    Log::debug("Errors found in stat tables: {}", errors);
    return errors;
}

std::string personalityFromIndex(int index) {
    const auto& p = lookupPerst();
    if (index < 1 || index > static_cast<int>(p.size())) return "";
    return p[static_cast<size_t>(index - 1)];
}

// The reverse of personalityFromIndex(). The match is exact, with case counted.
int indexForPersonality(std::string_view name) {
    const auto& p = lookupPerst();
    auto it = std::find(p.begin(), p.end(), name);
    return it == p.end() ? 0 : static_cast<int>(it - p.begin()) + 1;
}

// Fixed in code and independent of the built table, which lets bodyFault() call it while the table
// is still being built.
const std::vector<std::string>& families() {
    static const std::vector<std::string> f = {"food", "mood", "energy", "clean", "jealousy"};
    return f;
}

std::string familyOf(std::string_view stat) {
    // Only these four numbered names fold into "clean"; "clean5" falls through to the loop and
    // gives "".
    if (stat == "clean1" || stat == "clean2" || stat == "clean3" || stat == "clean4" || stat == "clean")
        return "clean";
    for (const auto& f : families())
        if (stat == f) return f;
    return "";
}

// Drops the name vectors together with the module, so the next lookup builds both from the same
// data.
void reset() { slot() = Built(); }

}  // namespace data::stats::stattables
