/*
 * Keeps one egg's record and works out how it changes over time. Loading goes through
 * onDataLoaded, which repairs field types, upgrades older records, takes the record as data, finds
 * the body tables for the egg type and then fills in missing fields. The stat code combines the
 * values in data with the rates in bodydata: calculateStat moves a meter over a time span and
 * feeds addToGrowth, while the timeTo functions predict when a value will be reached. Watching
 * hands the egg to the stat engine and sends a repeating update event. Changes that must be saved
 * are marked through the shared dirty flag.
 */
#include "game/data/models/modelEgg.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/actorMakers.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/random.h"
#include "game/util/textHelpers.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// Each name has a companion field ending in "step", such as clean1step. repairRecord builds those
// field names from this list.
constexpr const char* kStats[] = {"food", "mood", "energy", "jealousy", "clean1", "clean2", "clean3", "clean4"};
constexpr const char* kGradeLists[] = {"food", "mood", "energy", "clean"};
// Each of these is a single number in a grade table, whereas each name in kGradeLists holds a list
// of three numbers.
constexpr const char* kGradeCounters[] = {"sick", "death", "tantrum", "feral"};
// These fields serve twice: finding one of them marks a record without a version as old, and
// removeOldGradeData clears them. convertLegacyGrades reads them, so it has to run before they are
// cleared.
constexpr const char* kLegacyGradeFields[] = {"meterGreenTime", "cleanGreenTime", "sickCount", "deathCount",
                                              "spoiledCount",   "timeWithPlayer", "gradeData"};
// Numbers of the record that count something: never below 0.
constexpr const char* kCounts[] = {"hearts", "adoptIndex", "growthLevel", "activeTime", "lastGrowthActiveTime",
                                   "hp", "food", "mood", "energy", "clean1", "clean2", "clean3", "clean4",
                                   "jealousy", "jealousRequestLevel", "jealousTantrumLevel"};

using util::finite;
using util::num;

using util::textHelpers::upper;

// Must hold the same fields as initializeGradeTable writes and repairRecord completes. A grade
// field added in one place is needed in all three.
Value zeroGradeTable() {
    return tbl({{"checkpoints", 0},
                {"food", arr({0, 0, 0})},
                {"mood", arr({0, 0, 0})},
                {"energy", arr({0, 0, 0})},
                {"clean", arr({0, 0, 0})},
                {"sick", 0},
                {"death", 0},
                {"tantrum", 0},
                {"feral", 0}});
}

// The type of each value here is also the rule for stored records: repairRecord replaces a field
// whose type differs from its default, and onDataLoaded fills in a field that is missing. Changing
// 0 to "" therefore changes what is accepted from every saved egg.
Value buildDefault() {
    return tbl({
        {"_id", ""},
        {"id", ""},
        {"created", 0},
        {"updated", 0},
        {"adopted", 0},
        {"version", modelEgg::kVersion},
        {"house_id", ""},
        {"user_id", ""},
        {"status", "created"},
        {"slot", 1},
        {"name", "Mr. Doe"},
        {"eggtype", "normal"},
        {"face", "random"},
        {"hearts", 0},
        {"person", tbl({{"normal", 1}, {"cute", 0}, {"dark", 0}, {"nerdy", 0}, {"athletic", 0}, {"pretty", 0}})},
        {"hp", 10000},
        {"food", 10000},
        {"mood", 10000},
        {"energy", 10000},
        {"clean1", 10000},
        {"clean2", 10000},
        {"clean3", 10000},
        {"clean4", 10000},
        {"jealousy", 0},
        {"foodstep", 0},
        {"moodstep", 0},
        {"clean1step", 0},
        {"clean2step", 0},
        {"clean3step", 0},
        {"clean4step", 0},
        {"energystep", 0},
        {"jealousystep", 0},
        {"foodupdate", 0},
        {"moodupdate", 0},
        {"cleanupdate", 0},
        {"energyupdate", 0},
        {"jealousyupdate", 0},
        {"feralupdate", 0},
        {"deathupdate", 0},
        {"sleepupdate", 0},
        {"sleepstart", 0},
        {"sweettick", 0},
        {"adoptIndex", 0},
        {"growthStage", 1},
        {"growthLevel", 0},
        {"lastGrowthTime", 0},
        {"lastGrowthActiveTime", 0},
        {"seenFeral", false},
        {"request", tbl({{"lastTime", 0}, {"expiry", 0}, {"count", 0}})},
        {"basePref", tbl()},
        {"foodTracker", tbl()},
        {"jealousRequestLevel", 0},
        {"jealousTantrumLevel", 0},
        {"tantrum", tbl({{"ready", false}, {"expiry", 0}})},
        {"timeout", tbl({{"expiry", 0}})},
        {"visuals", arr()},
        {"isMultiplayer", false},
        {"currentOwner", ""},
        {"MultiplayerCreator", ""},
        {"MultiplayerId", 0},
        {"owners", arr()},
        {"bodyScaleOffset", 1},
        {"bodyTextureId", 1},
        {"eyeLeftScale", 1.2},
        {"eyeRightScale", 1.15},
        {"eyeLeftXOffset", -1.3},
        {"eyeLeftYOffset", 0.5},
        {"eyeRightXOffset", -1.3},
        {"eyeRightYOffset", 0.5},
        {"vaccinated", false},
        {"sickness", "none"},
        {"sicknessTime", 0},
        {"lifeDeathRequest_name", "juggleChainsaws"},
        {"lifeDeathRequest_asked", "dpabers"},
        {"foodsEaten", tbl()},
        {"booksRead", tbl()},
        {"gamesPlayed", tbl()},
        {"pastNames", arr()},
        {"activeTime", 0},
        {"grades", arr({zeroGradeTable()})},
        {"tallyCooldown", 0},
        {"MultiEggFeed", arr()},
        {"lastFeedCheck", 0},
        {"ressurectedMultiplayer", false},
        {"firstTimeBack", false},
        {"lastMultiplayerUpdate", 0},
        {"lastMultiplayerTransfer", 0},
        {"payForFriends", false},
        {"dirts", tbl({{"d", true}})},
        {"session", tbl({{"d", true}})},
        {"timeOfDeath", 0},
        {"isReferral", false},
        {"inLimbo", false},
        {"takeEggTime", 0},
        {"sendEggTime", 0},
        {"notifications", arr()},
        {"achievements", tbl({{"sick", false}, {"feral", false}, {"tantrum", false}})},
    });
}

// The entries of a list in order, also when a JSON round trip made it a map with text keys.
std::vector<Value> listItems(const Value& list) {
    std::vector<Value> out;
    if (!list.isTable()) return out;
    // No keyed entries means a plain list, which can be read by position from 1.
    if (list.table()->keyedSize() == 0) {
        size_t n = list.length();
        for (size_t i = 1; i <= n; ++i) out.push_back(list[static_cast<int>(i)]);
        return out;
    }
    // A map: take the entries under whole-number keys (numbers or their text) in key order.
    std::vector<std::pair<double, Value>> keyed;
    // A key that is no number reads as -1 and is left out, as are 0 and 2.5. Sorting by number
    // puts the keys "1", "2", "10" in that order, where sorting as text would put "10" before "2".
    list.table()->forEach([&](const Value& k, const Value& v) {
        double idx = k.toNumber(-1);
        if (idx >= 1 && idx == std::floor(idx)) keyed.emplace_back(idx, v);
    });
    // The number 1 and the text "1" can both be present as keys; a stable sort keeps such entries
    // in the order they were visited.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [k, v] : keyed) out.push_back(v);
    return out;
}

// Compares the values and ignores the keys, so it works on a list and on a map alike. Anything
// that is no table contains nothing.
bool listHas(const Value& list, const Value& v) {
    bool found = false;
    if (list.isTable())
        list.table()->forEach([&](const Value&, const Value& e) {
            if (e == v) found = true;
            return !found;
        });
    return found;
}

// The stay mark of a visual entry.
bool stays(const Value& entry) { return listAt(entry, 6).truthy(); }

}  // namespace

// ---- Class ----

const Value& modelEgg::classDefault() {
    // Built on the first call and then shared by all eggs. Code that wants to change a default
    // must take getCopyOfDefault instead, or it would change the default of every egg.
    static const Value rec = buildDefault();
    return rec;
}

Value modelEgg::getCopyOfDefault() { return qvl1100::qvUTable::deepcopy(classDefault()); }

modelEgg::modelEgg() {
    name = "Egg Model";
    modelname = "egg";
    version = kVersion;
    default_ = getCopyOfDefault();
}

// Works only while a shared_ptr owns the egg, so it cannot be called from the constructor.
std::shared_ptr<modelEgg> modelEgg::self() { return std::static_pointer_cast<modelEgg>(shared_from_this()); }

// The defaults have to be complete before modelBase::init runs, because the base is given nothing
// but the options and default_. The id and the body follow afterwards, since they need data to
// exist.
void modelEgg::init(const Value& options) {
    // 1. The default: the option's (deep-copied) or the class's.
    Value given = options["default"];
    default_ = given.isTable() ? qvl1100::qvUTable::deepcopy(given) : getCopyOfDefault();
    Value v = default_["version"];
    // A version that is no finite number falls back to kVersion; a fraction is cut off.
    version = finite(v) ? std::optional<int64_t>(static_cast<int64_t>(v.toNumber())) : std::optional<int64_t>(kVersion);
    // 2. Owners and basket.
    auto text = [&](const char* key) {
        // A numeric id becomes text, because repairRecord expects these fields to be text.
        // Anything else, also a missing option, gives an empty text.
        Value o = options[key];
        return (o.isString() || o.isNumber()) ? Value(o.toString()) : Value("");
    };
    default_.set("user_id", text("user_id"));
    default_.set("house_id", text("house_id"));
    Value basket = options["basket_id"];
    default_.set("slot", finite(basket) ? basket : Value(1));
    // 3. The clocks start now.
    double t = now();
    // calculateStat measures decay from these stamps. Left at 0, the first catch-up of a new egg
    // with no adoption time would cover the whole time since 0 and empty its meters.
    for (const char* k : {"foodupdate", "moodupdate", "cleanupdate", "energyupdate", "jealousyupdate", "feralupdate",
                          "deathupdate", "sweettick"})
        default_.set(k, t);
    // 4, 5.
    modelBase::init(options);
    Value id = options["_id"];
    if (id.isString() || id.isNumber()) data.set("_id", id.toString());
    if (loaded) setBodyData(stats::stattables::getBody(getEggtype()));
    session = Value(Table::make());
}

// On failure bodydata becomes nil. Family lookups then give no table, so calculateStat returns the
// stored value with no growth and the predictions return kNever.
bool modelEgg::setBodyData(const Value& body) {
    if (!body.isTable()) {
        bodydata = Value();
        Log::error("modelEgg: no such eggtype exists: {}", data["eggtype"].toString("(none)"));
        return false;
    }
    bodydata = body;
    Value sess = data["session"];
    // The mark is set only where the session has no value for it yet, so a stored false stays
    // false.
    if (body["tutorial"] == Value(true) && sess.isTable() && sess["tutorial"].isNil()) {
        sess.set("tutorial", true);
        dirty = true;
    }
    return true;
}

// ---- Loading ----

bool modelEgg::repairRecord(const Value& record) {
    // Becomes true when the record changed in a way that should be saved; onDataLoaded turns it
    // into dirty. Plain conversions, such as the text "12" to the number 12, leave it false.
    bool repaired = false;
    std::string id = record["_id"].toString(_id);
    auto note = [&](const std::string& field, const char* what) {
        Log::warn("modelEgg: egg {}: field \"{}\" {}; default used", id, field, what);
        repaired = true;
    };
    const Value& def = classDefault();
    // Walks the defaults rather than the record, so the record can be changed during the loop and
    // fields without a default are left alone. Missing fields are skipped here, because
    // onDataLoaded still needs to see that they are absent.
    def.table()->forEach([&](const Value& k, const Value& d) {
        Value cur = record.get(k);
        if (cur.isNil() || k.str() == "version") return;
        const std::string key = k.str();
        if (d.isNumber()) {
            if (finite(cur)) return;
            // The text "12.5" is kept as 12.5. A text such as "abc" gives NAN and goes on to the
            // default below.
            if (cur.isString() && std::isfinite(cur.toNumber(NAN))) {
                record.set(k, cur.toNumber());
                return;
            }
            note(key, "was not a number");
        } else if (d.isString()) {
            if (cur.isString()) return;
            if (finite(cur)) {
                record.set(k, cur.toString());
                return;
            }
            note(key, "was not a text");
        } else if (d.isBool()) {
            if (cur.isBool()) return;
            note(key, "was not a flag");
        } else if (d.isTable()) {
            if (cur.isTable()) return;
            note(key, "was not a map or list");
        }
        // A copy, so that later changes to this egg's table do not reach the shared class default.
        record.set(k, qvl1100::qvUTable::deepcopy(d));
    });
    // A version that is no number counts as missing.
    if (!record["version"].isNil() && !finite(record["version"])) record.set("version", Value());

    // Runs after the type pass, so each of these fields is now a number or absent, and absent ones
    // are passed over.
    for (const char* k : kCounts) {
        Value v = record[k];
        if (finite(v) && v.toNumber() < 0) {
            record.set(k, 0);
            Log::warn("modelEgg: egg {}: field \"{}\" was below 0; 0 used", id, std::string(k));
            repaired = true;
        }
    }
    for (const char* s : kStats) {
        std::string key = std::string(s) + "step";
        Value v = record[key];
        // Both -1 and 2.5 are turned into 0, which calculateStat takes as "not derived yet".
        if (finite(v) && (v.toNumber() < 0 || v.toNumber() != std::floor(v.toNumber()))) {
            record.set(key, 0);  // derived again at the next catch-up
            repaired = true;
        }
    }
    Value gs = record["growthStage"];
    // addToGrowth uses the stage as a position in the body's stage list, so it must be whole and
    // at least 1. The upper end is not known here without the body; addToGrowth tests it.
    if (finite(gs) && (gs.toNumber() < 1 || gs.toNumber() != std::floor(gs.toNumber()))) {
        record.set("growthStage", 1);
        note("growthStage", "was not a stage number");
    }
    // Times that may be absent, but are numbers when present.
    for (const char* k : {"feralNotif", "sicknessNotif", "readyToGrowTime", "originalcreated"}) {
        Value v = record[k];
        if (!v.isNil() && !finite(v)) {
            record.set(k, Value());
            note(k, "was not a time");
        }
    }
    // Earlier versions cleared a passed feral notice to 0, which ends every catch-up at 1970.
    if (record["feralNotif"].isNumber() && record["feralNotif"].toNumber() == 0) {
        record.set("feralNotif", Value());
        repaired = true;
    }
    if (!record["locked"].isNil() && !record["locked"].isBool()) {
        record.set("locked", Value());
        note("locked", "was not a flag");
    }
    if (!record["jealousRequestItem"].isNil() && !record["jealousRequestItem"].isTable()) {
        record.set("jealousRequestItem", Value());
        note("jealousRequestItem", "was not a map");
    }

    // Weights and counters: numbers of 0 or more.
    auto counters = [&](const char* key, bool numericText) {
        Value m = record[key];
        if (!m.isTable()) return;
        for (auto& [k, v] : m.table()->entries()) {
            // With numericText the text "3" counts as 3 and is stored as a number without being
            // reported. Without it the same text gives NAN and the entry is removed. A value of -2
            // becomes 0 in both cases and counts as a repair.
            double n = numericText ? v.toNumber(NAN) : (finite(v) ? v.toNumber() : NAN);
            if (!std::isfinite(n)) {
                m.set(k, Value());
                repaired = true;
            } else if (n < 0 || !v.isNumber()) {
                m.set(k, std::max(0.0, n));
                repaired = repaired || n < 0;
            }
        }
    };
    counters("person", true);
    counters("foodsEaten", false);
    counters("booksRead", false);
    counters("gamesPlayed", false);
    if (Value ft = record["foodTracker"]; ft.isTable())
        for (auto& [k, e] : ft.table()->entries()) {
            // An entry is worth nothing without its count and is removed. A bad timestamp alone
            // just becomes 0, so the count is kept.
            if (!e.isTable() || !finite(e["count"])) {
                ft.set(k, Value());
                repaired = true;
                continue;
            }
            if (e["count"].toNumber() < 0) e.set("count", 0);
            if (!finite(e["timestamp"])) e.set("timestamp", 0);
        }

    // Request, tantrum and time-out records.
    Value req = record["request"];
    if (req.isTable()) {
        for (const char* k : {"lastTime", "expiry", "count"})
            if (!req[k].isNil() && !finite(req[k])) {
                req.set(k, Value());
                repaired = true;
            }
        if (finite(req["count"]) && req["count"].toNumber() < 0) req.set("count", 0);
        // Clearing either text makes getActiveRequest report no request, since it needs both name
        // and kind.
        for (const char* k : {"name", "kind"})
            if (!req[k].isNil() && !req[k].isString()) {
                req.set(k, Value());
                repaired = true;
            }
    }
    Value tan = record["tantrum"];
    if (tan.isTable()) {
        if (!tan["ready"].isBool()) tan.set("ready", false);
        if (!finite(tan["expiry"])) tan.set("expiry", 0);
        if (!tan["count"].isNil() && (!finite(tan["count"]) || tan["count"].toNumber() < 0)) tan.set("count", 0);
        if (!tan["name"].isNil() && !tan["name"].isString()) tan.set("name", Value());
    }
    Value to = record["timeout"];
    if (to.isTable() && !finite(to["expiry"])) to.set("expiry", 0);
    Value ach = record["achievements"];
    if (ach.isTable())
        for (const char* k : {"sick", "feral", "tantrum"})
            if (!ach[k].isBool()) ach.set(k, false);

    // Lists of texts.
    for (const char* key : {"owners", "pastNames"}) {
        Value l = record[key];
        if (!l.isTable()) continue;
        auto items = listItems(l);
        Value clean(Table::make());
        for (const Value& e : items)
            if (e.isString()) clean.table()->append(e);
        // The list is replaced only if an entry was dropped or it had been stored as a map; an
        // intact list stays the same table.
        if (clean.length() != items.size() || l.table()->keyedSize() != 0) {
            record.set(key, clean);
            repaired = true;
        }
    }
    if (Value feed = record["MultiEggFeed"]; feed.isTable()) {
        auto items = listItems(feed);
        Value clean(Table::make());
        for (const Value& e : items)
            if (e.isTable()) clean.table()->append(e);
        if (clean.length() != items.size() || feed.table()->keyedSize() != 0) record.set("MultiEggFeed", clean);
    }

    // Visual entries: lists with a text item id; numbers where numbers stand. An entry that a JSON
    // round trip turned into a map (its stay mark was absent while a putter followed) is a list again,
    // with the stay mark false.
    if (Value vis = record["visuals"]; vis.isTable()) {
        Value clean(Table::make());
        size_t dropped = 0;
        // Marks a list that needs rewriting although no entry was lost. It does not count as a
        // repair, unlike dropped entries.
        bool changed = vis.table()->keyedSize() != 0;
        for (const Value& e : listItems(vis)) {
            Value id = listAt(e, 1);
            // Old saves name clothes by their whole-number index, which the actor still finds.
            const bool indexId = id.isNumber() && std::isfinite(id.toNumber()) && id.toNumber() == std::floor(id.toNumber());
            if (!e.isTable() || !(indexId || (id.isString() && !id.str().empty()))) {
                ++dropped;
                continue;
            }
            if (e.table()->keyedSize() != 0 || e[6].isNil()) changed = true;
            // Indexed by the entry's own position, so the first two numbers are unused. Positions
            // 2 to 4 fall back to 0 and position 5 falls back to 1.
            const double fallback[] = {0, 0, 0, 0, 0, 1};
            Value entry(Table::make());
            entry.set(1, id);
            for (int p = 2; p <= 5; ++p) entry.set(p, num(listAt(e, p), fallback[p]));
            entry.set(6, listAt(e, 6).truthy());
            Value putter = listAt(e, 7), house = listAt(e, 8);
            // If a house follows but no putter is known, position 7 gets false to fill the gap. A
            // hole there would make the entry a map again after the next JSON round trip.
            if (putter.isString()) entry.set(7, putter);
            else if (!house.isNil()) entry.set(7, false);
            if (house.isString()) entry.set(8, house);
            clean.table()->append(entry);
        }
        if (dropped) {
            Log::warn("modelEgg: egg {}: {} visual entries without an item id left out", id, dropped);
            repaired = true;
        }
        if (dropped || changed) record.set("visuals", clean);
    }

    // Report-card tables: every table complete, at least one.
    if (Value grades = record["grades"]; grades.isTable()) {
        Value clean(Table::make());
        for (const Value& g : listItems(grades)) {
            if (!g.isTable()) {
                repaired = true;
                continue;
            }
            // Brings one number of a grade table to 0 or more. A missing number is filled in
            // quietly; one that is present but wrong or negative also counts as a repair.
            auto count = [&](const Value& t, const Value& key) {
                Value v = t.get(key);
                if (!finite(v) || v.toNumber() < 0) {
                    if (!v.isNil()) repaired = true;
                    t.set(key, 0);
                }
            };
            count(g, Value("checkpoints"));
            for (const char* k : kGradeCounters) count(g, Value(k));
            for (const char* k : kGradeLists) {
                if (!g[k].isTable()) {
                    if (!g[k].isNil()) repaired = true;
                    g.set(k, arr({0, 0, 0}));
                }
                for (int p = 1; p <= 3; ++p) count(g[k], Value(p));
            }
            clean.table()->append(g);
        }
        // getLocalGradeTable falls back to the first table, so there has to be one.
        if (clean.length() == 0) clean.table()->append(zeroGradeTable());
        record.set("grades", clean);
    }
    return repaired;
}

// The order matters: repair first, then the version steps, then the body, then the fields whose
// absence carries meaning, then the general defaults, and the version number last. dirty starts
// out false and ends up true only if one of these steps changed something to be saved.
void modelEgg::onDataLoaded(const Value& record) {
    if (!record.isTable()) return;
    dirty = false;
    bool repaired = repairRecord(record);

    // 2. Version. A record without one is taken as current when it already has report-card tables
    // and none of the older fields; otherwise as an old record that needs every step.
    Value stored = record["version"];
    double v;
    if (finite(stored)) {
        v = stored.toNumber();
    } else {
        // This looks for absent grade tables, so it must come before the general defaults are
        // filled in, which would add them.
        bool legacy = !record["grades"].isTable();
        for (const char* k : kLegacyGradeFields) legacy = legacy || !record[k].isNil();
        legacy = legacy || !record["sicknessCheckTime"].isNil();
        // 1008 lies below both limits used further down, so a record taken as old goes through the
        // 1009 and the 1010 steps.
        v = legacy ? 1008 : static_cast<double>(kVersion);
        Log::info("modelEgg: egg {} has no version; read as version {}", record["_id"].toString(_id), v);
    }
    if (v != kVersion) {
        Log::debug("Upgrading egg data from version {} to {}.", v, kVersion);
        if (v < 1009) {
            // The new tables must exist before the old numbers are converted into them, and the
            // old fields may go only after the conversion has read them.
            initializeNewGrades(record);
            convertLegacyGrades(record);
            removeOldGradeData(record);
            validateSickness(record);
            record.set("sicknessCheckTime", Value());
            double t = now();
            record.set("sendEggTime", t);
            record.set("takeEggTime", t);
            record.set("inLimbo", false);
        }
        // The visuals are not converted here. The flag is saved with the record and makes fixModel
        // do it later.
        if (v < 1010) record.set("v1010FixNeeded", true);
        dirty = true;
    }
    // From here on record and data are the same table, so what is set on record below shows in
    // data as well. setBodyData reads data and therefore has to come after this line.
    data = record;

    // 3. The body of the egg type. Without one the record stays as it is; what needs the body
    // does nothing for this egg.
    std::string type = record["eggtype"].isString() ? record["eggtype"].str() : "normal";
    setBodyData(stats::stattables::getBody(type));

    // 4. Jealousy levels, drawn once per egg.
    if (Value jb = bodydata["jealousy"]; jb.isTable()) {
        // Draws a level around the baseline. With a baseline of 100 and a variance of 20, R is
        // drawn for 40; an R of 30 gives 100 + (30 - 20) = 110.
        auto roll = [](const Value& baseline, const Value& variance) {
            double V = num(variance);
            double R = util::random(2 * V);
            return num(baseline) + (R - V);
        };
        // A level of 0 or a missing one means that nothing has been drawn yet.
        if (num(record["jealousRequestLevel"]) == 0)
            record.set("jealousRequestLevel", roll(jb["requestBaseline"], jb["requestVariance"]));
        // A level above the cap that the body's own levels stay within was drawn from an older
        // table no jealousy reaches: the egg would never throw its tantrums, so it draws again.
        const double cap = num(jb["max"]), stored = num(record["jealousTantrumLevel"]);
        // The highest draw is baseline + variance (baseline + 1 with no variance).
        const bool bodyReaches = num(jb["tantrumBaseline"]) + std::max(num(jb["tantrumVariance"]), 1.0) <= cap;
        // With a cap of 100 and body levels of 80 with variance 10, the highest draw is 90, so a
        // stored 150 is drawn again. With a baseline of 95 the highest draw is 105, the body
        // itself passes the cap, and the stored 150 stays.
        if (stored == 0 || (stored > cap && bodyReaches)) {
            record.set("jealousTantrumLevel", roll(jb["tantrumBaseline"], jb["tantrumVariance"]));
            if (stored != 0) dirty = true;  // a stored record changed: written with this frame
        }
    }

    if (record["activeTime"].isNil()) record.set("activeTime", 0);
    // Taking the present active time makes the in-game time of the current stage start at 0. This
    // must happen before the general defaults, which would put 0 here and count the egg's whole
    // active time towards the stage.
    if (record["lastGrowthActiveTime"].isNil()) record.set("lastGrowthActiveTime", record["activeTime"]);
    // The default for this field is 0, so 0 counts as missing too; the stage then starts now.
    if (num(record["lastGrowthTime"]) == 0) record.set("lastGrowthTime", now());

    if (!record["request"].isTable()) record.set("request", Value(Table::make()));
    Value req = record["request"];
    // An absent count is recorded as noTriggers. The nested defaults below also supply a count of
    // 0, and after them the absence could no longer be seen.
    if (req["count"].isNil()) {
        req.set("count", 0);
        req.set("noTriggers", true);
    }
    if (record["achievements"].isNil()) record.set("achievements", tbl({{"sick", false}, {"feral", false}, {"tantrum", false}}));

    // Fields the record lacks take their defaults, except those whose absence means something
    // (an egg without `notifications` gets no notices).
    const Value& def = classDefault();
    def.table()->forEach([&](const Value& k, const Value& d) {
        if (k.str() == "notifications") return;
        Value cur = record.get(k);
        // A missing field gets a copy of its default. Nested tables are completed only where the
        // default itself has named fields, so lists and maps with an empty default stay as stored.
        // The personality weights are left out: a kind that is absent stays absent.
        if (cur.isNil()) {
            record.set(k, d.isTable() ? qvl1100::qvUTable::deepcopy(d) : d);
        } else if (cur.isTable() && d.isTable() && d.table()->keyedSize() != 0 && k.str() != "person") {
            // Nested records of fixed fields (request, tantrum, timeout, achievements, dirts, session).
            d.table()->forEach([&](const Value& nk, const Value& nv) {
                if (cur.get(nk).isNil()) cur.set(nk, nv);
            });
        }
    });

    // Written last, because the steps above decide by the version that was stored.
    record.set("version", kVersion);
    if (repaired) dirty = true;
}

void modelEgg::onSave() {
    // A locked or unloaded egg keeps its old time stamp.
    if (!data.isTable() || isLocked()) return;
    data.set("updated", now());
}

// Watching stops first, while the egg is still loaded. The egg is then taken out of its house, or
// out of every house if the record names none, and last out of the owner's own list.
void modelEgg::onDelete() {
    if (loaded && data.isTable()) unwatch();
    auto o = owner();
    if (o) {
        Value opts = tbl({{"id", _id}, {"nodelete", true}});
        Value hid = data["house_id"];
        if (hid.isString() && !hid.str().empty()) {
            if (auto h = o->getHouseById(hid.str())) h->removeEggById(opts);
        } else {
            // Loops over a copy of the map, so a change to the owner's houses during removal
            // cannot disturb the loop.
            for (auto& [id, h] : std::map(o->houses))
                if (h) h->removeEggById(opts);
        }
        o->eggs.erase(_id);
    }
    Log::debug("EGGMODEL: deleting self! (id [{}])", _id);
}

void modelEgg::onDestroy() {
    if (updateEventTimer) platform::engine().timers.cancel(updateEventTimer);
    updateEventTimer.reset();
    actor.reset();
}

// Finishes the visuals step that onDataLoaded left flagged. The flag is cleared afterwards, so it
// runs once per upgraded egg. Without an owner a temporary modelOwner does the work, so the step
// need not wait for one.
void modelEgg::fixModel() {
    if (!data.isTable() || !data["v1010FixNeeded"].truthy()) return;
    if (auto o = owner()) o->fixPre1010Visuals(data["visuals"]);
    else modelOwner().fixPre1010Visuals(data["visuals"]);
    data.set("v1010FixNeeded", false);
    dirty = true;
}

// ---- Accessors ----

std::string modelEgg::getName() const {
    if (!data.isTable() || !loaded) return "JOHN DOE";
    return data["name"].toString("JOHN DOE");
}

std::string modelEgg::getEggtype() const {
    if (!data.isTable() || !loaded) return "normal";
    return data["eggtype"].isString() ? data["eggtype"].str() : "normal";
}

std::string modelEgg::getStatus() const { return data["status"].toString(); }

std::pair<std::string, double> modelEgg::getPersonality() const {
    std::pair<std::string, double> best{"normal", 0};
    if (!data.isTable() || !loaded) return best;
    // Starting below 0 lets a weight of 0 win. If all weights are 0 the result is the first kind
    // visited, with 0. Ties also go to the kind visited first.
    double top = -1;
    if (Value p = data["person"]; p.isTable())
        p.table()->forEach([&](const Value& k, const Value& w) {
            double n = w.toNumber(0);
            if (n > top) {
                top = n;
                best = {k.toString(), n};
            }
        });
    return best;
}

std::optional<std::string> modelEgg::getHighestPersonality() const {
    if (!data.isTable() || !loaded) return std::nullopt;
    std::optional<std::string> best;
    // Starting at 0 means that a kind must have a weight above 0. If all weights are 0 there is no
    // result, unlike in getPersonality.
    double top = 0;
    if (Value p = data["person"]; p.isTable())
        p.table()->forEach([&](const Value& k, const Value& w) {
            double n = w.toNumber(0);
            if (n > top) {
                top = n;
                best = k.toString();
            }
        });
    return best;
}

// The fallback replaces a stored false as well as a missing value, so a flag cannot be told from
// an absent one here. An egg that is not loaded gives nil, not the fallback.
Value modelEgg::get(const std::string& key, const Value& fallback) const {
    if (!loaded || !data.isTable()) return {};
    Value v = data[key.c_str()];
    return v.truthy() ? v : fallback;
}

// Returns the kept actor if there is one, in which case the options are ignored. With fresh a new
// actor is made and not kept, so the caller is the one who has to hold it.
std::shared_ptr<comps::zaririactor> modelEgg::getActor(bool fresh, const Value& options) {
    if (!loaded || !data.isTable()) return nullptr;
    if (!fresh && actor) return actor;
    Value opts = options.isTable() ? options : Value(Table::make());
    // Written into the caller's own options table when one was passed, so that table refers to the
    // egg afterwards.
    opts.set("model", Value(self()));
    auto& make = data::eggActorMaker();
    auto a = make ? make(opts) : nullptr;
    if (!fresh) actor = a;
    return a;
}

platform::DisplayObjectPtr modelEgg::getMugshot() const {
    if (!loaded || !data.isTable()) return nullptr;
    auto img = platform::display::newImage(nullptr, "art/eggmain/bodyNormal.png", "resource");
    if (!img) return nullptr;
    // The picture starts hidden; the caller has to show it.
    img->setVisible(false);
    img->name = _id;
    return img;
}

bool modelEgg::hasVisual(const std::string& itemId) const {
    if (itemId.empty() || !data.isTable()) return false;
    bool found = false;
    for (const Value& e : listItems(data["visuals"]))
        if (listAt(e, 1) == Value(itemId)) found = true;
    return found;
}

// Credits the house of the session with each piece of clothing that may come off. The visual list
// itself is not changed, so a second call would credit the same items again.
void modelEgg::putClothingBackToInv() {
    if (!data.isTable()) return;
    auto o = owner();
    auto house = o ? o->sessionHouse() : nullptr;
    if (!house) {
        Log::warn("modelEgg: no current house to take back the clothes of {}", _id);
        return;
    }
    std::string me = currentUserName();
    for (const Value& e : listItems(data["visuals"])) {
        if (stays(e)) continue;
        Value putter = listAt(e, 7);
        // Clothes put on by another user are not credited to this one. An entry whose putter is
        // false or absent counts as this user's own.
        if (putter.isString() && putter.str() != me) continue;
        house->adjustItem(tbl({{"id", listAt(e, 1)}, {"src", "clothes"}, {"count", 1}, {"housetype", listAt(e, 8)}}));
    }
}

void modelEgg::removeAllClothing() {
    if (!data.isTable()) return;
    Value vis = data["visuals"];
    if (!vis.isTable() || vis.length() == 0) return;
    auto o = owner();
    auto house = o ? o->sessionHouse() : nullptr;
    if (!house) {
        Log::warn("modelEgg: no current house to take back the clothes of {}; they stay on", _id);
        return;
    }
    while (vis.length() > 0 && !stays(vis[1])) {
        // The item is credited before its entry is removed, since its id is read from that entry.
        // Removing the first entry moves the next one into its place.
        house->adjustItem(tbl({{"id", listAt(vis[1], 1)}, {"src", "clothes"}, {"count", 1}}));
        vis.table()->remove(1);
        dirty = true;
    }
}

// Logs when the last save lies ahead of the clock, for example saved at 1000 and now 990 gives
// -10. Nothing is changed.
void modelEgg::checkTimeline() const {
    double diff = now() - num(data["updated"]);
    if (diff < 0) Log::debug("Egg syncing to present. Diff {}", diff);
}

// ---- Watching ----

bool modelEgg::watch() {
    if (!loaded || !data.isTable()) {
        Log::error("modelEgg: cannot watch an unloaded egg");
        return false;
    }
    std::string st = getStatus();
    if (st == "hatched" || st == "dead") return false;
    auto o = owner();
    auto user = o ? o->sessionUser() : nullptr;
    bool mine = user && listHas(user->data["eggs"], Value(_id));
    // An egg watched for the first time becomes idle and counts as this user's, even if the user's
    // list does not hold it yet.
    if (st == "created") {
        data.set("status", "idle");
        mine = true;
    }
    // Any other egg that is alive is neither added to the engine nor given a timer, yet the result
    // is still true. False means unloaded, hatched or dead.
    if (mine || bodydata["tutorial"] == Value(true)) {
        if (auto engine = stats::eggtimer()) engine->add(self());
        dispatchUpdateEvent();
    }
    return true;
}

void modelEgg::unwatch() {
    if (!loaded || !data.isTable()) {
        Log::error("modelEgg: cannot watch an unloaded egg");
        return;
    }
    // Sends one last update before stopping. That call starts a new timer, which is why the timer
    // is cancelled after it, and it leaves none if the egg has hatched or died, hence the second
    // test.
    if (updateEventTimer && updateEventTimer->running()) {
        dispatchUpdateEvent();
        if (updateEventTimer) platform::engine().timers.cancel(updateEventTimer);
        updateEventTimer.reset();
    }
    if (auto engine = stats::eggtimer()) engine->remove(self());
}

void modelEgg::dispatchUpdateEvent() {
    if (!loaded || !data.isTable()) return;
    // Cancelling the pending timer first keeps a single chain of timers, however often this is
    // called directly.
    if (updateEventTimer) platform::engine().timers.cancel(updateEventTimer);
    updateEventTimer.reset();
    std::string st = getStatus();
    if (st == "hatched" || st == "dead") return;
    platform::runtime().dispatchEvent(tbl({{"name", kUpdateEvent}, {"egg", Value(self())}}));
    // The timer holds a weak pointer, so waiting for the next event does not keep the egg alive.
    // If the egg is gone when the timer fires, the chain ends.
    std::weak_ptr<modelEgg> weak = self();
    updateEventTimer = platform::engine().timers.performWithDelay(kUpdateEventMs, [weak](const Value&) {
        if (auto egg = weak.lock()) {
            egg->updateEventTimer.reset();
            egg->dispatchUpdateEvent();
        }
    });
}

// While the engine runs this egg its value is taken; otherwise the value stored in the record is.
Value modelEgg::stat(const std::string& name) const {
    if (auto engine = stats::eggtimer())
        if (engine->has(*this)) return engine->getStat(*this, name);
    return data[name.c_str()];
}

// ---- Growth ----

void modelEgg::addToGrowth(double points) {
    // Growth never falls through this method: zero, negative and non-finite points are ignored,
    // and a stage outside the body's list stops it as well.
    if (!data.isTable() || !std::isfinite(points) || points <= 0) return;
    Value stages = bodydata["stages"];
    int n = static_cast<int>(stages.length());
    int stage = static_cast<int>(num(data["growthStage"], 1));
    if (stage < 1 || stage > n) return;
    double sg = num(stages[stage]["growth"]);
    double old = num(data["growthLevel"]);
    double level = old + points;
    bool completed = false;
    if (level >= sg) {
        double mod = tuning("EGG_OVERGROWTH_MOD", 0);
        // With a stage growth of 100, a level of 90 and 30 points, the sum of 120 passes the mark.
        // A modifier of 0 holds the level at 100, and one of 0.5 gives 90 + 15 = 105.
        level = mod == 0 ? sg : old + points * mod;
        // Requiring the old level to be below the mark reports a stage once. At an old level of
        // 100 out of 100, further points report nothing.
        if (old < level && old < sg) {
            completed = true;
            double t = now();
            data.set("readyToGrowTime", t);
            if (auto o = owner()) {
                double inGame = num(data["activeTime"]) - num(data["lastGrowthActiveTime"]);
                // The first stage may have no growth time yet, so it is measured from the egg's
                // creation.
                double since = num(data["lastGrowthTime"]) != 0 ? num(data["lastGrowthTime"]) : num(data["created"]);
                auto user = o->sessionUser();
                double eggs = user ? static_cast<double>(user->data["eggs"].length()) : 0;
                o->AT("readytogrow", tbl({{"stage", stage},
                                          {"timeInGame", inGame},
                                          {"timeOutOfGame", t - since - inGame},
                                          {"numEggsInHouse", eggs}}));
            }
        }
    }
    // The level may not pass the growth of this stage and all later ones together. With stages of
    // 100, 200 and 300, an egg in stage 2 is capped at 500.
    double cap = 0;
    for (int i = stage; i <= n; ++i) cap += num(stages[i]["growth"]);
    data.set("growthLevel", std::min(level, cap));
    persistChange();  // the growth meter shows it now; the saved game has it from this frame
    // Sent after the level is stored, so that listeners read the new value.
    if (completed)
        platform::runtime().dispatchEvent(
            tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", _id}, {"stage", stage}}));
}

// ---- Catch-up and predictions ----

Value modelEgg::family(const std::string& name) const {
    // Several stats can share one family, as the clean parts do. A name without a family gives
    // nil, which callers test for with isTable.
    std::string f = stats::stattables::familyOf(name);
    return f.empty() ? Value() : bodydata[f.c_str()];
}

double modelEgg::statValue(const std::string& name) const { return num(data[name.c_str()]); }

// The value of the first step after baseidx is the border between green and red. A value exactly
// on it counts as red in timeToRed.
double modelEgg::redMark(const Value& fam) const {
    int idx = static_cast<int>(num(fam["baseidx"]));
    return num(fam["steps"][idx + 1]["val"]);
}

double modelEgg::lowestClean() const {
    double low = statValue("clean1");
    for (const char* k : {"clean2", "clean3", "clean4"}) low = std::min(low, statValue(k));
    return low;
}

// Searches from the last step to the first for a step value that is not below the given one. With
// step values 10000, 5000 and 0, a value of 6000 is step 1, 5000 is step 2 and 0 is step 3. A
// value above all of them is step 1.
int modelEgg::getStepFromVal(const std::string& fam, double value) const {
    Value steps = bodydata[fam.c_str()]["steps"];
    int n = static_cast<int>(steps.length());
    for (int i = n; i >= 1; --i)
        if (num(steps[i]["val"]) >= value) return i;
    return 1;
}

// Moves one stat to endtime in a single calculation instead of tick by tick, splitting the time
// where the value crosses from one band into another. Returns the new value and the growth earned.
// The record is changed only when updatedata is set, so it can also be used to look ahead.
std::pair<double, double> modelEgg::calculateStat(const StatOptions& o) {
    const std::string& stat = o.stat;
    double v = statValue(stat);
    std::string F = stats::stattables::familyOf(stat);
    Value fam = F.empty() ? Value() : bodydata[F.c_str()];
    if (!data.isTable() || stat == "clean" || !fam.isTable()) return {v, 0};
    const std::string K = upper(F);
    const std::string updateKey = F + "update";
    const double decayrate = num(fam["decayrate"]);
    const double maxv = num(fam["max"]);
    const int baseidx = static_cast<int>(num(fam["baseidx"]));
    const int L = static_cast<int>(fam["steps"].length());
    const double M = redMark(fam);

    // 2. The interval: from the last tick, never before adoption.
    double start = (o.starttime ? *o.starttime : num(data[updateKey.c_str()])) - decayrate;
    double S = std::max(start, num(data["adopted"]));
    // If endtime is not after the start, D is 0 or less and both loops below are skipped.
    double D = o.endtime - S;

    // 3 - 5. Rates.
    double rate = decayrate != 0 ? std::fabs(num(fam["decay"]) / decayrate) : 0;
    double grow = tuning(("EGG_GROWTH_BASE_" + K + "_REWARD").c_str(), 0) / num(bodydata["sweettick"], 60);
    const bool asleep = isSleeping();
    if (asleep) {
        rate *= tuning(("EGG_DECAY_SLEEPING_" + K + "_MODIFIER").c_str(), 1);
        grow *= tuning(("EGG_GROWTH_REWARD_SLEEPING_" + K + "_MODIFIER").c_str(), 0);
    }
    // Each of the four clean parts falls at a quarter of the family's rate.
    if (F == "clean") rate *= 0.25;

    // 6. Bands: green, red, empty.
    struct Band {
        double lo, hi, decay, growth;
    };
    // The index is the band's number: 0 green, 1 red, 2 empty. Green has no upper end here; the
    // clamp after the loops holds the value to the maximum.
    const Band bands[3] = {
        {M, kNever, rate * tuning(("EGG_DECAY_GREEN_" + K + "_MODIFIER").c_str(), 1),
         grow * tuning(("EGG_GROWTH_REWARD_GREEN_MODIFIER_" + K).c_str(), 0)},
        {0, M, rate * tuning(("EGG_DECAY_RED_" + K + "_MODIFIER").c_str(), 1),
         grow * tuning(("EGG_GROWTH_REWARD_RED_MODIFIER_" + K).c_str(), 0)},
        {0, 0, rate * tuning(("EGG_DECAY_EMPTY_" + K + "_MODIFIER").c_str(), 1),
         grow * tuning(("EGG_GROWTH_REWARD_EMPTY_MODIFIER_" + K).c_str(), 0)},
    };

    // 7. The starting band follows the stored step; a step not derived yet (0) is derived from
    // the value.
    int s = static_cast<int>(num(data[(stat + "step").c_str()]));
    if (s <= 0) s = getStepFromVal(F, v);
    // With baseidx 2 and 5 steps, steps 1 and 2 are green, 3 and 4 are red and 5 is empty.
    int b = s < baseidx + 1 ? 0 : (s < L ? 1 : 2);

    const double oldV = v, oldGrowth = num(data["growthLevel"]);
    const int oldStep = s;
    double growth = 0;
    if (asleep && F == "energy") {
        // 8. Energy rises while asleep, band by band up to green.
        double gain = tuning("sleepEnergyGain", 240), tick = tuning("sleepEnergyTick", 15);
        double q = tick != 0 ? std::fabs(gain / tick) : 0;
        // With the border at 3000, energy 2600, a gain of 16 per second and 100 seconds, the first
        // 400 take 25 seconds in red. The other 75 seconds add 1200 in green, which gives 4200.
        // Each part earns growth at its own band's rate.
        for (int i = b; i >= 0 && D > 0; --i) {
            double rise = std::max(0.0, std::min(bands[i].hi - v, q * D));
            double dt = q > 0 ? rise / q : 0;
            D -= dt;
            v += rise;
            growth += dt * bands[i].growth;
            if (q <= 0) break;
        }
    } else {
        // 9. Everything else falls, band by band down to empty. A value already below a band's
        // lower bound passes through that band without falling.
        for (int i = b; i <= 2 && D > 0; ++i) {
            double fall = std::max(0.0, std::min(v - bands[i].lo, bands[i].decay * D));
            double dt = bands[i].decay > 0 ? fall / bands[i].decay : 0;
            D -= dt;
            v -= fall;
            growth += dt * bands[i].growth;
        }
    }

    // The step is taken from the rounded and clamped value, so that the stored value and step
    // agree.
    v = std::round(std::clamp(v, 0.0, maxv));
    int step = getStepFromVal(F, v);
    growth = std::round(growth);
    Log::debug("calculateStat {}: {} s covered, {} (step {}) -> {} (step {})", stat, o.endtime - S, oldV, oldStep, v,
               step);
    if (F != "clean" && F != "jealousy")
        Log::debug("calculateStat {}: growth level {} -> {}", stat, oldGrowth, oldGrowth + growth);
    if (o.updatedata) {
        data.set(stat, v);
        data.set(stat + "step", step);
        addToGrowth(growth);
        // The clean parts share one cleanupdate stamp. Storing one part moves the start for the
        // others, unless the caller passes a starttime for each.
        data.set(updateKey, o.endtime + decayrate);
        dirty = true;
    }
    return {v, growth};
}

// Seconds until the stat falls to the target, using the same rates as calculateStat. The result is
// kNever without a body, at a rate of 0 or when the value is already below the target; a value
// equal to the target gives 0.
double modelEgg::timeToValue(const std::string& stat, double target, std::optional<double> start) const {
    Value fam = family(stat);
    if (!fam.isTable()) return kNever;
    std::string F = stats::stattables::familyOf(stat);
    const std::string K = upper(F);
    target = std::max(0.0, target);
    // Asking for "clean" as a whole means its lowest part, which is the first to reach a target.
    double v = start ? *start : (F == "clean" && stat == "clean" ? lowestClean() : statValue(stat));
    double decayrate = num(fam["decayrate"]);
    double r = decayrate != 0 ? std::fabs(num(fam["decay"]) / decayrate) : 0;
    if (F == "clean") r *= 0.25;
    if (isSleeping()) {
        // Energy rises during sleep, so the question becomes when it climbs to the target. A given
        // start value is not used in that case.
        if (F == "energy") return timeToSleepEnergyVal(target);
        r *= tuning(("EGG_DECAY_SLEEPING_" + K + "_MODIFIER").c_str(), 1);
    }
    if (v < target) return kNever;
    const double M = redMark(fam);
    // A distance at a rate of 0 takes for ever.
    auto span = [](double dist, double rate) { return dist <= 0 ? 0.0 : (rate > 0 ? dist / rate : kNever); };
    double t = 0;
    // Green and red time are added up. From 5200 to 4600 with the border at 5000 and rates of 2
    // and 4, this is 200 / 2 + 400 / 4 = 200 seconds.
    if (v > M) {
        double to = std::max(M, target);
        t += span(v - to, r * tuning(("EGG_DECAY_GREEN_" + K + "_MODIFIER").c_str(), 1));
        v = to;
    }
    double to = std::max(0.0, target);
    t += span(v - to, r * tuning(("EGG_DECAY_RED_" + K + "_MODIFIER").c_str(), 1));
    // Two endless spans added together would exceed kNever, so the sum is held to it.
    return std::min(t, kNever);
}

double modelEgg::timeToStep(const std::string& stat, int step, std::optional<double> start) const {
    Value fam = family(stat);
    int n = static_cast<int>(fam["steps"].length());
    if (n == 0) return kNever;
    // A step beyond the list means its last step: step 9 of 5 is read as 5.
    step = std::clamp(step, 1, n);
    return timeToValue(stat, num(fam["steps"][step]["val"]), start);
}

double modelEgg::timeToRed(const std::string& stat, bool fromMax) const {
    Value fam = family(stat);
    if (!fam.isTable()) return kNever;
    // With fromMax the answer is for a full meter, whatever the present value is.
    double start = fromMax ? num(fam["max"]) : (stat == "clean" ? lowestClean() : statValue(stat));
    if (start <= redMark(fam)) return 0;
    // Sleeping energy rises and so does not turn red.
    if (stat == "energy" && isSleeping()) return kNever;
    return timeToStep(stat, static_cast<int>(num(fam["baseidx"])) + 1, start);
}

double modelEgg::timeToEmpty(const std::string& stat) const {
    Value fam = family(stat);
    if (!fam.isTable()) return kNever;
    double cur = stat == "clean" ? lowestClean() : statValue(stat);
    if (cur <= 0) return 0;
    // The value of the last step is taken as empty.
    return timeToStep(stat, static_cast<int>(fam["steps"].length()), std::nullopt);
}

// The upward counterpart of timeToValue. From 2600 to 4200 with a gain of 240 every 15 seconds,
// which is 16 per second, this is 1600 / 16 = 100 seconds. A target below the present energy gives
// kNever.
double modelEgg::timeToSleepEnergyVal(double target) const {
    double energy = statValue("energy");
    if (energy > target) return kNever;
    double gain = tuning("sleepEnergyGain", 240), tick = tuning("sleepEnergyTick", 15);
    double q = tick != 0 ? gain / tick : 0;
    if (q <= 0) return target == energy ? 0 : kNever;
    return std::min((target - energy) / q, kNever);
}

double modelEgg::timeToEnergyGreen() const {
    Value fam = family("energy");
    if (!fam.isTable()) return kNever;
    if (statValue("energy") > redMark(fam)) return 0;
    // Asleep, this is the time to climb to the border. Awake, energy only falls, so a value below
    // the border gives kNever.
    return timeToStep("energy", static_cast<int>(num(fam["baseidx"])) + 1);
}

// Calculates with the sleeping gain whether or not the egg is asleep, so the answer is how long a
// sleep to full energy would take.
double modelEgg::timeToEnergyMax() const {
    Value fam = family("energy");
    if (!fam.isTable()) return kNever;
    double energy = statValue("energy"), maxv = num(fam["max"]);
    if (energy >= maxv) return 0;
    double gain = tuning("sleepEnergyGain", 240), tick = tuning("sleepEnergyTick", 15);
    double q = tick != 0 ? gain / tick : 0;
    return q > 0 ? std::min((maxv - energy) / q, kNever) : kNever;
}

// ---- Status, requests, sickness ----

bool modelEgg::isLocked() const {
    // An egg that is not loaded counts as locked, so callers need no separate test.
    if (!loaded || !data.isTable()) return true;
    return data["locked"] == Value(true);
}

// A request is active once it has both a name and a kind; the request table itself stays in the
// record between requests.
Value modelEgg::getActiveRequest() const {
    Value r = data["request"];
    return r.isTable() && r["name"].truthy() && r["kind"].truthy() ? r : Value();
}

// Ends the present request and notes the time. The count is kept, so it goes on across requests.
void modelEgg::resetEggRequest() {
    if (!data.isTable()) return;
    if (!data["request"].isTable()) data.set("request", tbl({{"count", 0}}));
    Value r = data["request"];
    r.set("lastTime", now());
    for (const char* k : {"name", "kind", "result", "trigger", "fulfilled"}) r.set(k, Value());
    r.set("expiry", 0);
    dirty = true;
}

Value modelEgg::validateSickness(const Value& record) {
    // During loading the record must be passed in, because data is not set to it yet; without a
    // table the present data is used.
    Value rec = record.isTable() ? record : data;
    Value s = rec["sickness"];
    if (s == Value("Common Egg Cold")) rec.set("sickness", "cold");
    else if (s == Value("Polkapox")) rec.set("sickness", "polkapox");
    else if (s == Value("Faking It")) rec.set("sickness", "fakingit");
    return rec;
}

// ---- Report-card tables ----

void modelEgg::initializeGradeTable(const Value& t) {
    if (!t.isTable()) return;
    t.set("checkpoints", 0);
    for (const char* k : kGradeLists) t.set(k, arr({0, 0, 0}));
    for (const char* k : kGradeCounters) t.set(k, 0);
}

// Sets every grade table to zero, so it has to run before convertLegacyGrades and never after it.
void modelEgg::initializeNewGrades(const Value& record) {
    if (!record.isTable()) return;
    if (!record["grades"].isTable()) record.set("grades", arr({tbl()}));
    Value grades = record["grades"];
    if (!grades[1].isTable()) grades.set(1, tbl());
    // A second table exists only for an egg that has been transferred between players; any other
    // egg loses a stored second one.
    if (num(record["lastMultiplayerTransfer"]) > 0) grades.set(2, tbl());
    else grades.set(2, Value());
    size_t n = grades.length();
    for (size_t i = 1; i <= n; ++i) initializeGradeTable(grades[static_cast<int>(i)]);
}

void modelEgg::convertLegacyGrades(const Value& record) {
    // Eggs that have not hatched keep the zeroed tables, and their old numbers are dropped by
    // removeOldGradeData.
    if (!record.isTable() || record["status"] != Value("hatched")) return;
    Value rows = tuningValue("REPORT_CARD_GRADES");
    double N = rows.isTable() && rows.length() > 0 ? static_cast<double>(rows.length()) : 5;
    auto convert = [&](const Value& src, const Value& target) {
        if (!src.isTable() || !target.isTable()) return;
        if (!finite(src["timeWithPlayer"]) || !finite(src["meterGreenTime"]) || !finite(src["cleanGreenTime"])) return;
        // At least 1, so that no playing time does not lead to a division by 0.
        double T = std::max(src["timeWithPlayer"].toNumber(), 1.0);
        // Turns the share of green time into a grade from 1 to N. With N at 5, 300 of 1000 seconds
        // give 0.3 * 5 = 1.5, so grade 2; a share below 0.1 counts as 0.1 and gives grade 1.
        double health = std::ceil(std::clamp(src["meterGreenTime"].toNumber() / T, 0.1, 1.0) * N);
        double clean = std::ceil(std::clamp(src["cleanGreenTime"].toNumber() / T, 0.1, 1.0) * N);
        target.set("checkpoints", N);
        for (const char* k : {"food", "mood", "energy"}) target.set(k, arr({health, 0, 0}));
        target.set("clean", arr({clean, 0, 0}));
        target.set("sick", std::max(0.0, num(src["sickCount"])));
        target.set("death", std::max(0.0, num(src["deathCount"])));
        target.set("tantrum", 0);
        target.set("feral", 0);
    };
    Value grades = record["grades"];
    convert(record, grades[1]);
    if (num(record["lastMultiplayerTransfer"]) > 0) {
        std::string me = currentUserName();
        Value gd = record["gradeData"];
        // Takes the old numbers of the owners other than the current user. Each match overwrites
        // the second table, so the last owner in the list with old data counts.
        for (const Value& who : listItems(record["owners"]))
            if (who.isString() && who.str() != me && gd[who].isTable()) {
                if (!grades[2].isTable()) grades.set(2, zeroGradeTable());
                convert(gd[who], grades[2]);
            }
    }
}

void modelEgg::removeOldGradeData(const Value& record) {
    if (!record.isTable()) return;
    for (const char* k : kLegacyGradeFields) record.set(k, Value());
}

// For a transferred egg the second table belongs to a player who did not create it. The creator,
// and anyone whose egg has no second table, gets the first.
Value modelEgg::getLocalGradeTable() const {
    Value grades = data["grades"];
    if (num(data["lastMultiplayerTransfer"]) > 0 && data["MultiplayerCreator"].toString() != currentUserName() &&
        grades[2].isTable())
        return grades[2];
    return grades[1];
}

}  // namespace data::models
