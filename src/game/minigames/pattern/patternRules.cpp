/*
 * Works out the rules of a pattern-repeating game, with state, time and random draws passed in by
 * the caller. Tuning is checked value by value and then sets the durations, the anomaly odds and
 * the scoring. Each round lengthens the pattern; TapJudge turns a touch's start and end into one
 * counted zone, judge compares that zone with the expected step, and StepClock runs the time down.
 * Levels, rounds, steps and zones count from 1, so array access subtracts one. Between calls, only
 * TapJudge and StepClock remember anything about the touch and the time left.
 */
#include "game/minigames/pattern/patternRules.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/tuning/balancing.h"
#include "game/minigames/tuning.h"
#include "game/util/numbers.h"

namespace minigames::pattern {

using platform::Value;

const std::array<Level, kLevels>& levels() {
    static const std::array<Level, kLevels> table = {{
        {5, 0.65, 0, 1, 1},
        {7, 0.6, 0.1, 1, 1},
        {9, 0.6, 0.15, 2, 2},
        {12, 0.55, 0.2, 3, 2},
        {15, 0.55, 0.2, 3, 2},
        {16, 0.5, 0.2, 4, 2},
        {17, 0.45, 0.2, 4, 2},
        {18, 0.4, 0.2, 4, 3},
        {19, 0.35, 0.25, 5, 3},
        {20, 0.35, 0.25, 5, 3},
    }};
    return table;
}

// Any number is accepted: 0 or less gives the first row, and numbers past the end keep giving the
// last, so play can go on beyond the table.
const Level& level(int n) { return levels()[static_cast<size_t>(std::clamp(n, 1, kLevels) - 1)]; }

const std::array<Tint, kZones>& zoneTints() {
    static const std::array<Tint, kZones> tints = {{
        {"red", 0.921, 0.129, 0.792},
        {"green", 0.349, 1, 0.102},
        {"yellow", 1, 0.925, 0.114},
        {"blue", 0.102, 0.941, 1},
    }};
    return tints;
}

const char* zoneSound(int zone) {
    switch (zone) {
        case ZoneUp: return "tap_up";
        case ZoneLeft: return "tap_left";
        case ZoneCenter: return "tap_center";
        case ZoneRight: return "tap_right";
        default: return "";
    }
}

// ---- Tuning ----

namespace {

// Reads one tuning key at a time with its limits. It holds references only, so both tables must
// outlive it.
struct Checker {
    const Value& table;
    const Value& shipped;
    // The table's number when it passes, else the shipped one when that does, else the default.
    double get(const char* key, double fallback, const std::function<bool(double)>& ok) const {
        // The finite test comes first, so the limit check never sees a text, a missing value or an
        // infinity. The fallback itself is not checked.
        const Value v = table[key];
        if (util::finite(v) && ok(v.toNumber())) return v.toNumber();
        const Value s = shipped[key];
        const double keep = util::finite(s) && ok(s.toNumber()) ? s.toNumber() : fallback;
        // A missing key falls back silently; only a value that is present and refused is logged.
        if (!v.isNil()) Log::warn("pattern tuning: {} = {} cannot be played; {} is kept", key, v.toString(), keep);
        return keep;
    }
    double positive(const char* key, double fallback) const {
        return get(key, fallback, [](double x) { return x > 0; });
    }
    double atLeast0(const char* key, double fallback) const {
        return get(key, fallback, [](double x) { return x >= 0; });
    }
    // A fraction is refused, not rounded: 2.5 keeps the shipped number.
    int whole(const char* key, int fallback, int min) const {
        return static_cast<int>(get(key, fallback, [min](double x) { return x == std::floor(x) && x >= min; }));
    }
    // A pair whose minimum must not pass its maximum: a broken pair keeps the shipped pair.
    std::pair<double, double> range(const char* lo, const char* hi, std::pair<double, double> fallback,
                                    const std::function<bool(double)>& ok) const {
        // Passing the shipped table in both roles makes get skip the live table, so the
        // replacement pair never mixes sources.
        const Checker shippedOnly{shipped, shipped};
        auto a = get(lo, fallback.first, ok), b = get(hi, fallback.second, ok);
        // Each end can pass alone and still cross the other. With a live minimum of 1.5, no live
        // maximum and a shipped pair of 0.8 and 1.2, the result is 1.5 over 1.2, so both ends
        // return to 0.8 and 1.2.
        if (a <= b) return {a, b};
        Log::warn("pattern tuning: {} = {} is above {} = {}; the shipped pair is kept", lo, a, hi, b);
        a = shippedOnly.get(lo, fallback.first, ok), b = shippedOnly.get(hi, fallback.second, ok);
        return a <= b ? std::pair{a, b} : fallback;
    }
    Tuning::Pulse pulse(const char* scale, const char* time, const char* iterations, Tuning::Pulse fallback) const {
        return {positive(scale, fallback.scale), positive(time, fallback.time), whole(iterations, fallback.iterations, 1)};
    }
};

}  // namespace

// The fields of a fresh Tuning are the last-resort defaults, so each one is read as the fallback
// before it is overwritten.
Tuning checkTuning(const Value& table, const Value& shipped) {
    const Checker c{table, shipped};
    Tuning t;
    t.highlight = c.positive("peHighlightDuration", t.highlight);
    t.delayNext = c.atLeast0("peDelayNextDuration", t.delayNext);
    t.delayStartHighlight = c.atLeast0("peDelayStartHighlight", t.delayStartHighlight);
    t.showTapResult = c.positive("peShowTapResultDuration", t.showTapResult);
    t.showEndResults = c.positive("peShowEndResults", t.showEndResults);
    t.levelWinSequenceTime = c.positive("peLevelWinSequenceTime", t.levelWinSequenceTime);
    t.slideIn = c.positive("peSlideInDuration", t.slideIn);
    t.slideHold = c.positive("peSlideHoldDuration", t.slideHold);
    t.slideOut = c.positive("peSlideOutDuration", t.slideOut);
    t.timePerStep = c.positive("peTimePerStepDuration", t.timePerStep);
    t.pointsPerMatch = c.atLeast0("pePointsPerMatch", t.pointsPerMatch);
    t.roundBonusPerZone = c.atLeast0("peRoundBonusPerZone", t.roundBonusPerZone);
    t.anomalyRoundMin = c.whole("peAnomalyRoundMin", t.anomalyRoundMin, 0);
    std::tie(t.anomalyRateMin, t.anomalyRateMax) =
        c.range("peAnomalyRateMin", "peAnomalyRateMax", {t.anomalyRateMin, t.anomalyRateMax}, [](double x) { return x > 0; });
    t.persistentCircleAlpha = c.get("pePersistentCircleAlpha", t.persistentCircleAlpha, [](double x) { return x >= 0 && x <= 1; });
    // The one value here that must be below zero; 0 is refused too.
    t.jumpBaseImpulse = c.get("peJumpBaseImpulse", t.jumpBaseImpulse, [](double x) { return x < 0; });
    t.jumpBaseGravity = c.positive("peJumpBaseGravity", t.jumpBaseGravity);
    t.leanImpulse = c.atLeast0("peLeanImpulse", t.leanImpulse);
    t.levelPulse = c.pulse("peLevelPulseScale", "peLevelPulseTime", "peLevelPulseIterations", t.levelPulse);
    t.newLevelPulse = c.pulse("peNewLevelPulseScale", "peNewLevelPulseTime", "peNewLevelPulseIterations", t.newLevelPulse);
    t.roundPulse = c.pulse("peRoundPulseScale", "peRoundPulseTime", "peRoundPulseIterations", t.roundPulse);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        t.tiers[static_cast<size_t>(i)] = c.atLeast0(("PATTY_EGG_TIER_" + n).c_str(), t.tiers[static_cast<size_t>(i)]);
        t.charms[static_cast<size_t>(i)] = c.whole(("PATTY_EGG_CHARMS_" + n).c_str(), t.charms[static_cast<size_t>(i)], 0);
    }
    t.coinsPerScore = c.atLeast0("PATTY_EGG_COINS_PER_SCORE", t.coinsPerScore);
    t.energyMultiplier = c.atLeast0("PATTY_EGG_ENERGY_COST_MULTIPLIER", t.energyMultiplier);
    std::tie(t.energyMin, t.energyMax) = c.range("PATTY_EGG_ENERGY_COST_MIN", "PATTY_EGG_ENERGY_COST_MAX", {t.energyMin, t.energyMax},
                                                 [](double x) { return x >= 0; });
    return t;
}

// Checks the tables again on each call, so a refused value is logged again each time.
Tuning tuning() { return checkTuning(data::balancing::B(), minigames::tuning::shippedTable()); }

// ---- Rounds ----

Durations durations(const Tuning& t, double r) {
    return {t.highlight * r, t.delayNext * r, t.showTapResult * r, t.timePerStep * r};
}

// The gap falls between highlights, not after the last: 3 steps with a highlight of 400 and a gap
// of 100 give 2 * 500 + 400 = 1400.
double inputOpensAfter(int steps, const Durations& d) {
    if (steps <= 0) return 0;
    return (steps - 1) * (d.highlight + d.gap) + d.highlight;
}

std::optional<double> anomalyRate(int round, int anomaliesThisLevel, const Level& lv, const Tuning& t, const Unit& unit,
                                  const Draw& draw) {
    // Tested before any random number is taken, so a round that cannot have an anomaly uses up no
    // draw.
    if (round <= t.anomalyRoundMin || anomaliesThisLevel >= lv.anomalyCap) return std::nullopt;
    if (!(unit() < lv.anomalyChance)) return std::nullopt;
    // The rate is drawn in whole hundredths: limits of 0.8 and 1.25 become 80 to 125, and a draw
    // of 93 returns 0.93.
    const int lo = static_cast<int>(std::lround(t.anomalyRateMin * 100)), hi = static_cast<int>(std::lround(t.anomalyRateMax * 100));
    return draw(lo, std::max(lo, hi)) / 100.0;
}

void growPattern(std::vector<int>& pattern, int round, const Draw& draw) {
    // Later rounds keep the steps already there and add only what is missing: round 4 on a pattern
    // of 3 draws one zone.
    if (round == 1) pattern.clear();
    while (static_cast<int>(pattern.size()) < round) pattern.push_back(draw(1, kZones));
}

// ---- Taps ----

bool judgesTaps(State s) { return s == Input || s == TapShown; }

// The first touch holds its place until a touch ends; a second finger landing meanwhile is
// ignored.
void TapJudge::began(State s, int zone) {
    if (judgesTaps(s) && !tapped_) tapped_ = zone;
}

// Counts a tap only when it ends on the zone where it began. After a start on 2, an end on 4
// counts nothing and also forgets the 2, so a following end on 2 counts nothing either.
std::optional<int> TapJudge::ended(State s, int zone) {
    std::optional<int> counted;
    if (judgesTaps(s) && tapped_ && *tapped_ == zone) counted = zone;
    // Any touch's end forgets the one remembered, also outside input: one left over from a round's
    // end would refuse the next game's first touch.
    tapped_.reset();
    return counted;
}

Verdict judge(const std::vector<int>& pattern, int nextStep, int zone) {
    // Also covers an empty pattern and a step past the end, so such taps are neither right nor
    // wrong.
    if (nextStep < 1 || nextStep > static_cast<int>(pattern.size())) return Verdict::Ignored;
    return pattern[static_cast<size_t>(nextStep - 1)] == zone ? Verdict::Correct : Verdict::Wrong;
}

// Time is charged in Input only. With left at 100 and last at 1000, Input at 1060 leaves 40,
// TapShown at 1500 still leaves 40, and Input at 1550 brings it to 0 and returns true.
bool StepClock::tick(State s, long long now) {
    bool out = false;
    if (s == Input && now != last) {
        left -= static_cast<double>(now - last);
        if (left <= 0) {
            left = 0;
            out = true;
        }
    }
    // Moving last during TapShown keeps that time from being charged on the return to Input. Other
    // states leave last alone, so it must be set anew before Input follows one of them.
    if (s == Input || s == TapShown) last = now;
    return out;
}

// ---- The end ----

double finalScore(double cumulative, int currentRound, double bonusPerZone) {
    // The current round earns no bonus: in round 4, 300 points with 50 per zone make 300 + 50 * 3
    // = 450.
    return cumulative + bonusPerZone * std::max(0, currentRound - 1);
}

// Counts the thresholds reached, equality included, so their order does not matter: 40 against 20,
// 40 and 80 gives 2.
int rankOf(double score, const std::array<double, 3>& tiers) {
    int n = 0;
    for (double t : tiers)
        if (score >= t) ++n;
    return n;
}

Value defaultRecord() { return platform::tbl({{"highScore", 0}, {"roundsCompleted", 0}, {"highestRank", 0}}); }

// Each field keeps its own maximum, so a record can combine several games: saved 900, 4, 2 merged
// with 700, 6, 1 gives 900, 6, 2. The result is a new table with these three keys only.
Value mergeRecord(const Value& saved, double highScore, int roundsCompleted, int highestRank) {
    auto keep = [&](const char* key, double v) { return std::max(util::num(saved[key]), v); };
    return platform::tbl({{"highScore", keep("highScore", highScore)},
                          {"roundsCompleted", keep("roundsCompleted", roundsCompleted)},
                          {"highestRank", keep("highestRank", highestRank)}});
}

// Lists the states that refuse a pause, so a state added later allows it unless named here.
bool pauseActs(State s) { return s != Busy && s != Opened && s != Waiting && s != Restart; }

}  // namespace minigames::pattern
