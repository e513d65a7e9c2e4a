// The egg's report card: tallies taken at checkpoints, turned into scores and grades when the egg
// hatches, and the coins of the hatch reward.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelEgg_rules.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace data::models {

using namespace eggrules;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Each name here is at once a stat family of the egg, a field of a grade card that holds three
// band tallies, and, in upper case, the tail of a tuning key. Changing one string changes all
// three lookups.
constexpr const char* kLists[] = {"food", "mood", "energy", "clean"};
// These fields hold plain counts instead of band tallies. "sick" grows at checkpoints, while
// incrementCount can raise whichever of them a card already holds.
constexpr const char* kCounters[] = {"sick", "death", "tantrum", "feral"};
constexpr const char* kZoneSteps[] = {"clean1step", "clean2step", "clean3step", "clean4step"};
constexpr double kTallyCooldown = 3600;

// The shipped grade rows when the tuning table has none: best first.
Value gradeRows() {
    // Rows from the tuning table replace the fallback as a whole, and they must also run from the
    // highest threshold down, because lookupGrade stops at the first match.
    Value rows = tuningValue("REPORT_CARD_GRADES");
    if (rows.isTable() && rows.length() > 0) return rows;
    static const Value fallback = arr({tbl({{"threshold", 0.95}, {"grade", "AA"}, {"color", arr({0.2, 0.8, 0.2})}}),
                                       tbl({{"threshold", 0.85}, {"grade", "A"}, {"color", arr({0.3, 0.7, 0.3})}}),
                                       tbl({{"threshold", 0.7}, {"grade", "B"}, {"color", arr({0.6, 0.7, 0.2})}}),
                                       tbl({{"threshold", 0.5}, {"grade", "C"}, {"color", arr({0.9, 0.6, 0.1})}}),
                                       tbl({{"threshold", 0}, {"grade", "F"}, {"color", arr({0.9, 0.2, 0.2})}})});
    return fallback;
}

// {grade, color} of a score: the first row whose threshold is at or below it, else the last row.
std::pair<std::string, Value> lookupGrade(double score, bool final) {
    // With the fallback rows, 0.9 misses 0.95 and meets 0.85, so it gets "A". Starting from the
    // last row gives a score below all thresholds a grade as well.
    Value rows = gradeRows();
    size_t n = rows.length();
    Value hit = rows[static_cast<int>(n)];
    for (size_t i = 1; i <= n; ++i)
        if (num(rows[static_cast<int>(i)]["threshold"]) <= score) {
            hit = rows[static_cast<int>(i)];
            break;
        }
    std::string g = hit["grade"].toString();
    // A final grade may only be one of the five known letters. Another name in a tuned row becomes
    // "F" here, while category grades keep the row's own text.
    if (final && g != "AA" && g != "A" && g != "B" && g != "C" && g != "F") g = "F";
    return {g, hit["color"]};
}

double weight(const std::string& cat) { return tuning(("REPORT_CARD_WEIGHT_" + upper(cat)).c_str(), 1); }

}  // namespace

// The band (1 green, 2 red, 3 empty) of a category now; clean takes its dirtiest zone.
static int bandOf(const modelEgg& egg, const std::string& cat) {
    // The family's "baseidx" is the last green step and its last step counts as empty. With
    // baseidx 2 and 4 steps, steps 1 and 2 give band 1, step 3 gives 2 and step 4 gives 3.
    Value fam = egg.bodydata[cat.c_str()];
    int bi = static_cast<int>(num(fam["baseidx"]));
    int n = static_cast<int>(fam["steps"].length());
    int step = 0;
    if (cat == "clean") {
        for (int z = 1; z <= 4; ++z) {
            std::string key = "clean" + std::to_string(z);
            int s = static_cast<int>(num(egg.data[kZoneSteps[z - 1]]));
            // A stored step of zero or less means no step is known, so it is worked out from the
            // meter's value. The largest step over the four zones wins, so a single dirty zone
            // sets the band.
            if (s <= 0) s = egg.getStepFromVal("clean", num(egg.data[key]));
            step = std::max(step, s);
        }
    } else {
        step = static_cast<int>(num(egg.data[(cat + "step").c_str()]));
        if (step <= 0) step = egg.getStepFromVal(cat, num(egg.data[cat]));
    }
    if (step < bi + 1) return 1;
    if (step < n) return 2;
    return 3;
}

// Adds one observation to a card. The writes go through the Value into the caller's table, so the
// egg's own data changes, and callers set dirty themselves. Each call raises one band slot per
// category and "checkpoints" by one, which is why getNewScores can divide the tallies by that
// number.
static void takeCheckpoint(const modelEgg& egg, const Value& table) {
    for (const char* cat : kLists) {
        // A missing list is created with three zeros, since the band number is used directly as
        // the 1-based slot.
        if (!table[cat].isTable()) table.set(cat, arr({0, 0, 0}));
        int b = bandOf(egg, cat);
        table[cat].set(b, num(table[cat][b]) + 1);
    }
    Value s = egg.data["sickness"];
    if (s.isString() && s.str() != "none") table.set("sick", num(table["sick"]) + 1);
    table.set("checkpoints", num(table["checkpoints"]) + 1);
}

// Unlike tallyGrades, this neither checks nor moves the cooldown. A card index that holds no table
// is ignored.
void modelEgg::takeCheckpointOn(int card) {
    if (!data.isTable() || !data["grades"].isTable()) return;
    Value table = data["grades"][card];
    if (!table.isTable()) return;
    takeCheckpoint(*this, table);
    dirty = true;
}

// Takes a timed checkpoint on the local grade table. Forcing it skips the cooldown only: without a
// session user whose tutorial is done, nothing is tallied.
void modelEgg::tallyGrades(bool force) {
    if (!data.isTable()) return;
    auto o = owner();
    auto user = o ? o->sessionUser() : nullptr;
    if (!user || user->data.path("sess.tutAll") != Value("done")) return;
    double t = now();
    // The stored value is the moment the cooldown ends, not its length. A tally at 10000 with the
    // default 3600 stores 13600, and an egg without the field is tallied at once.
    double cooldown = num(data["tallyCooldown"]);
    if (cooldown <= t || force) {
        Value table = getLocalGradeTable();
        if (!table.isTable()) return;
        takeCheckpoint(*this, table);
        data.set("tallyCooldown", t + tuning("REPORT_CARD_TALLY_COOLDOWN", kTallyCooldown));
        dirty = true;
        Log::debug("Tallying grades for {}!", getName());
    } else {
        Log::debug("Skipping tally for {} due to cooldown! {} seconds remaining", getName(), cooldown - t);
    }
}

void modelEgg::incrementCount(const std::string& name) {
    Value table = getLocalGradeTable();
    // The counter must already be a number on the card, so a misspelt name is logged and refused
    // instead of creating a new field.
    if (!table.isTable() || !finite(table[name])) {
        Log::warn("modelEgg: no report-card counter {}", name);
        return;
    }
    table.set(name, table[name].toNumber() + 1);
    dirty = true;
    Log::info("Incrementing {} count for {}!", name, getName());
}

// Adds the counter over all grade cards, so for a shared egg the result covers both players'
// cards. Cards without it add nothing.
double modelEgg::getCount(const std::string& name) const {
    double sum = 0;
    for (const Value& g : items(data["grades"])) sum += num(g[name]);
    return sum;
}

// Turns each grade card into an entry of scores and grades, in card order, and adds "mpfinal" when
// there are two or more. This is not a pure read: a card without checkpoints gets one first, which
// changes the egg's data and sets dirty.
Value modelEgg::getNewScores() {
    Value out = arr({});
    if (!data.isTable()) return out;
    std::vector<Value> tables = items(data["grades"]);
    double finals = 0;
    for (const Value& g : tables) {
        if (!g.isTable()) continue;
        // Taking a checkpoint now gives the card one observation to grade, so the divisor below is
        // not zero.
        if (num(g["checkpoints"]) <= 0) {
            takeCheckpoint(*this, g);
            dirty = true;
        }
        const double cp = num(g["checkpoints"], 1);
        Value entry = tbl();
        double wsum = 0, wtotal = 0;
        for (const char* cat : kLists) {
            std::string pre = std::string(cat) == "clean" ? "REPORT_CARD_CLEAN_MODIFIER_" : "REPORT_CARD_MODIFIER_";
            double G = tuning((pre + "GREEN").c_str(), 1), R = tuning((pre + "RED").c_str(), 0.5),
                   E = tuning((pre + "EMPTY").c_str(), 0);
            Value l = g[cat];
            // With the default modifiers, 6 green, 3 red and 1 empty out of 10 checkpoints give (6
            // + 1.5 + 0) / 10 = 0.75, a "B" in the fallback rows.
            double score = (num(l[1]) * G + num(l[2]) * R + num(l[3]) * E) / cp;
            auto [grade, color] = lookupGrade(score, false);
            entry.set(cat, tbl({{"score", score}, {"grade", grade}, {"color", color}}));
            wsum += score * weight(cat);
            wtotal += weight(cat);
        }
        for (const char* cat : kCounters) {
            double count = num(g[cat]);
            // Counters lower a score that starts at 1: 2 events over 10 checkpoints give 0.8. The
            // floor of 0 matters because events can outnumber checkpoints.
            double score = std::max(0.0, 1 - count / cp);
            auto [grade, color] = lookupGrade(score, false);
            Value e = tbl({{"score", score}, {"grade", grade}, {"color", color}});
            if (std::string(cat) != "sick") e.set("count", count);
            entry.set(cat, e);
            wsum += score * weight(cat);
            wtotal += weight(cat);
        }
        // The final score is the weighted mean of the four lists and four counters. If the weights
        // add up to zero it is 0, which avoids the division.
        double final = wtotal != 0 ? wsum / wtotal : 0;
        entry.set("final", tbl({{"score", final}, {"grade", lookupGrade(final, true).first}}));
        finals += final;
        out.table()->append(entry);
    }
    size_t n = out.length();
    if (n >= 2) {
        double mp = finals / static_cast<double>(n);
        // The shared score is the plain mean of the cards' finals, so 0.9 and 0.7 give 0.8. It
        // sits under a text key beside the numbered entries, and callers test for it to tell a
        // shared result from a single one.
        out.set("mpfinal", tbl({{"score", mp}, {"grade", lookupGrade(mp, true).first}}));
    } else if (num(data["lastMultiplayerTransfer"]) > 0) {
        Log::debug(" should not be here! mp egg entry wihtout second grade set! ");
    }
    return out;
}

// Runs the whole scoring through getNewScores, so it can also take a first checkpoint. The shared
// grade goes before that of card 1.
std::string modelEgg::getNewOverallGrade() {
    Value s = getNewScores();
    if (s["mpfinal"].isTable()) return s["mpfinal"]["grade"].toString();
    return s[1]["final"]["grade"].toString();
}

// Pairs the score entry to show with its reward. For a transferred egg the reward follows the
// shared grade, while the entry is the player's own card.
Value modelEgg::getFinalScores() {
    Value s = getNewScores();
    if (num(data["lastMultiplayerTransfer"]) > 0) {
        std::string grade =
            s["mpfinal"].isTable() ? s["mpfinal"]["grade"].toString() : s[1]["final"]["grade"].toString();
        bool creator = data["MultiplayerCreator"].toString() == currentUserName();
        // The creator's card is the first and the other player's the second. If there is no second
        // entry, the first is shown to either.
        Value entry = !creator && s[2].isTable() ? s[2] : s[1];
        return tbl({{"entry", entry}, {"reward", getHatchReward(grade)}});
    }
    return tbl({{"entry", s[1]}, {"reward", getHatchReward(s[1]["final"]["grade"].toString())}});
}

// Splits the reward into separate amounts. Each bonus is worked out from the base R alone, so
// bonuses add up and do not multiply: R = 100 with care 1.5 and teamwork 1.25 gives 100 + 50 + 25
// = 175.
Value modelEgg::getHatchReward(const std::string& grade) const {
    Value stages = bodydata["stages"];
    const double R = num(stages[static_cast<int>(stages.length())]["reward"]);
    // Gives only the part above the base, since R is already listed as "hatch". A multiplier of 1
    // adds nothing to a whole R, and one below 1 gives a negative amount.
    auto extra = [R](double m) { return std::round(R * m) - R; };
    Value mults = tuningValue("CARE_COIN_MULTIPLIERS");
    double care = extra(finite(mults[grade]) ? mults[grade].toNumber() : 1);
    double teamwork = num(data["lastMultiplayerTransfer"]) > 0 ? extra(tuning("COIN_MULTIPLIER_TEAMWORK", 1)) : 0;
    double golden = 0, enchanted = 0;
    if (auto o = owner()) {
        if (auto user = o->sessionUser(); user && user->isBasketGilded(num(data["slot"])))
            golden = extra(tuning("GOLDEN_BASKET_COIN_MULTIPLIER", 1));
        if (auto house = o->sessionHouse()) {
            double cm = num(house->data["coinMultiplier"], 1);
            if (cm > 1) enchanted = extra(cm);
        }
    }
    return tbl({{"hatch", tbl({{"amount", R}})},
                {"care", tbl({{"amount", care}})},
                {"teamwork", tbl({{"amount", teamwork}})},
                {"golden", tbl({{"amount", golden}})},
                {"enchanted", tbl({{"amount", enchanted}})}});
}

// Replaces all cards with a single one that has one green checkpoint and no events. With the
// default modifiers each category then scores 1.
void modelEgg::setMaxScores() {
    if (!data.isTable()) return;
    Value t = tbl({{"checkpoints", 1}});
    for (const char* cat : kLists) t.set(cat, arr({1, 0, 0}));
    for (const char* cat : kCounters) t.set(cat, 0);
    data.set("grades", arr({t}));
    dirty = true;
}

// Keeps a first card that is already there, with its tallies, but replaces whatever is in slot 2
// with a newly initialized card. Slot 1 is filled before slot 2 so that the list has no gap.
void modelEgg::initializeMultiplayerGrades() {
    if (!data.isTable()) return;
    if (!data["grades"].isTable()) data.set("grades", arr({tbl()}));
    Value t = tbl();
    initializeGradeTable(t);
    if (!data["grades"][1].isTable()) {
        Value first = tbl();
        initializeGradeTable(first);
        data["grades"].set(1, first);
    }
    data["grades"].set(2, t);
    dirty = true;
}

}  // namespace data::models
