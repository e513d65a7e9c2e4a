/*
 * Decides which rope line a swipe cuts, what the cut earns, and which waves and bundles the tuning
 * allows. The caller owns the Combo: severed updates it on each parting, and comboTextOf and
 * comboText then read it, so they must run after severed. Tier values come from the live table,
 * with the shipped table behind it, and drawKind picks a bundle style from a checked tier.
 * PayoutBook holds amounts per bundle number until they are taken.
 */
#include "game/minigames/sleep/sleepRules.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/tuning/balancing.h"
#include "game/minigames/sleep/bundle.h"
#include "game/minigames/tuning.h"
#include "game/util/numbers.h"

namespace minigames::sleep {

using platform::Value;

// Returns the lower segment of the first pair the swipe crosses, counted from 1 as onRopeCross
// expects, or 0 for none. A swipe with no horizontal travel cuts nothing.
int crossedLine(Point p1, Point p2, const std::vector<std::optional<Point>>& centres) {
    const int n = static_cast<int>(centres.size());
    if (p1.x == p2.x) return 0;
    const double lo = std::min(p1.x, p2.x), hi = std::max(p1.x, p2.x);
    for (int i = 2; i <= n; ++i) {
        const auto& a = centres[static_cast<size_t>(i - 2)];
        const auto& b = centres[static_cast<size_t>(i - 1)];
        // A removed segment has no centre, so both pairs it belongs to are skipped.
        if (!a || !b) continue;
        if (b->x < lo || b->x > hi) continue;
        const double d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = b->x - a->x, d2y = b->y - a->y;
        const double den = d1x * d2y - d1y * d2x;
        // A zero denominator means the swipe runs parallel to the pair, so there is no crossing
        // point to divide for.
        if (den == 0) continue;
        // t is the crossing's place along the swipe, 0 at p1 and 1 at p2. For a swipe from (0,100)
        // to (200,100) and centres (100,80) and (100,120), den is 8000 and t is 0.5, so the
        // crossing is (100,100).
        const double t = ((a->x - p1.x) * d2y - (a->y - p1.y) * d2x) / den;
        const double cx = p1.x + t * d1x, cy = p1.y + t * d1y;
        const double mx = (a->x + b->x) / 2, my = (a->y + b->y) / 2;
        // The crossing must fall in a box around the pair's midpoint. The first pair's box reaches
        // 32 further up and the last one's 32 further down, as no other pair covers the rope's
        // ends.
        const double top = my - 32 - (i == 2 ? 32 : 0), bottom = my + 32 + (i == n ? 32 : 0);
        if (cx >= mx - 32 && cx <= mx + 32 && cy >= top && cy <= bottom) return i;
    }
    return 0;
}

int middleLine(int numSegments) { return static_cast<int>(std::floor(numSegments * 0.5)) + 1; }

std::optional<double> severed(Combo& c, int style, int index, int numSegments, const Amounts& a) {
    // A bomb returns before the combo is touched, so it neither extends nor breaks one.
    if (style == dreambindle::BOMB) return std::nullopt;
    double m = 1;
    if (c.sliceCount == 0) c.firstStyle = style;
    ++c.sliceCount;
    if (index == middleLine(numSegments)) {
        c.middleRope = true;
        m = a.perfectMultiplier;
    } else {
        c.middleRope = false;
    }
    // From the third slice the count replaces the middle-line multiplier instead of adding to it.
    // With perSmall 10 and matchMultiplier 2, a third small bundle earns 10 * 3 * 2 = 60 in a
    // matched combo and 30 in a mixed one.
    if (c.sliceCount >= 3) m = c.sliceCount;
    // Nothing here sets sameBindle back to true, so one different style spoils the match until the
    // caller starts a new combo.
    if (style != c.firstStyle) c.sameBindle = false;
    if (c.sameBindle && c.sliceCount >= 3) m = c.sliceCount * a.matchMultiplier;
    const double base = style == dreambindle::PERSONALITY ? a.perPersonality : style == dreambindle::BIG ? a.perBig : a.perSmall;
    return base * m;
}

// The order ranks the texts: a long combo hides a perfect cut, which shows only for the first two
// slices.
ComboText comboTextOf(const Combo& c) {
    if (c.sliceCount >= 3 && c.sameBindle) return ComboText::Matched;
    if (c.sliceCount >= 3) return ComboText::Mixed;
    if (c.middleRope) return ComboText::Perfect;
    return ComboText::None;
}

std::string comboText(const Combo& c, const std::function<std::string(const std::string&)>& lookup) {
    const std::string count = " {x" + std::to_string(c.sliceCount) + "}";
    switch (comboTextOf(c)) {
        case ComboText::Matched: return lookup("smgComboText3") + count;
        case ComboText::Mixed: return lookup("smgComboText2") + count;
        case ComboText::Perfect: return lookup("smgComboText1");
        case ComboText::None: break;
    }
    return {};
}

namespace {

bool whole(double x) { return x == std::floor(x); }

double checked(const Value& table, const Value& shipped, const std::string& key, double fallback,
               const std::function<bool(double)>& ok) {
    return tuning::checked(table, shipped, key, fallback, ok, "sleep minigame tuning");
}

struct Chances {
    std::array<int, 4> c{100, 0, 0, 0};
    // Values are stored as they are read, so after a false return `c` may be half filled and must
    // be read again or reset.
    bool read(const Value& t, const std::string& k) {
        static const char* const kinds[4] = {"SMALL_REST", "BIG_REST", "PERSONALITY", "BOMB"};
        int sum = 0;
        for (size_t j = 0; j < 4; ++j) {
            const Value v = t["SLEEPMG_WAVE_CHANCE_" + std::string(kinds[j]) + "_" + k];
            if (!util::finite(v) || !whole(v.toNumber()) || v.toNumber() < 0 || v.toNumber() > 100) return false;
            c[j] = static_cast<int>(v.toNumber());
            sum += c[j];
        }
        return sum == 100;
    }
};

Tier tierOf(const Value& t, const Value& s, int k) {
    Tier r;
    const std::string n = std::to_string(k);
    auto positive = [](double x) { return x > 0; };
    auto count = [](double x) { return x >= 1 && x == std::floor(x); };
    r.time = checked(t, s, "SLEEPMG_WAVE_TIER_TIME_" + n, 30000.0 * k, positive);
    r.waveMin = checked(t, s, "SLEEPMG_WAVE_TIME_MIN_" + n, 3000, positive);
    r.waveMax = checked(t, s, "SLEEPMG_WAVE_TIME_MAX_" + n, 5000, positive);
    // Each bound can be valid alone and still clash with the other, so both are replaced together.
    // The std::max keeps the pair in order whatever the second table holds.
    if (r.waveMin > r.waveMax) {
        Log::warn("sleep minigame tuning: tier {} waves from {} to {} ms; the shipped times are kept", k, r.waveMin, r.waveMax);
        r.waveMin = checked(s, s, "SLEEPMG_WAVE_TIME_MIN_" + n, 3000, positive);
        r.waveMax = std::max(r.waveMin, checked(s, s, "SLEEPMG_WAVE_TIME_MAX_" + n, 5000, positive));
    }
    r.sheepMin = static_cast<int>(checked(t, s, "SLEEPMG_WAVE_SHEEP_NUM_MIN_" + n, 1, count));
    r.sheepMax = static_cast<int>(checked(t, s, "SLEEPMG_WAVE_SHEEP_NUM_MAX_" + n, 2, count));
    if (r.sheepMin > r.sheepMax) {
        Log::warn("sleep minigame tuning: tier {} waves of {} to {} bundles; the shipped counts are kept", k, r.sheepMin, r.sheepMax);
        r.sheepMin = static_cast<int>(checked(s, s, "SLEEPMG_WAVE_SHEEP_NUM_MIN_" + n, 1, count));
        r.sheepMax = std::max(r.sheepMin, static_cast<int>(checked(s, s, "SLEEPMG_WAVE_SHEEP_NUM_MAX_" + n, 2, count)));
    }
    Chances c;
    if (!c.read(t, n)) {
        Log::warn("sleep minigame tuning: the chances of tier {} do not add to 100; the shipped ones are kept", k);
        // If neither table gives chances that add to 100, the tier spawns small bundles only.
        if (!c.read(s, n)) c.c = {100, 0, 0, 0};
    }
    r.small = c.c[0];
    r.big = c.c[1];
    r.personality = c.c[2];
    r.bomb = c.c[3];
    return r;
}

}  // namespace

Tiers checkTiers(const Value& table, const Value& shipped) {
    Tiers t;
    t.numTiers = static_cast<int>(
        checked(table, shipped, "SLEEPMG_WAVE_NUM_TIERS", 7, [](double x) { return x >= 1 && x <= 7 && x == std::floor(x); }));
    // All seven tiers are filled whatever numTiers says, so a warning can concern a tier beyond
    // that count.
    for (int k = 1; k <= 7; ++k) t.tier[static_cast<size_t>(k - 1)] = tierOf(table, shipped, k);
    return t;
}

Tiers tiers() { return checkTiers(data::balancing::B(), tuning::shippedTable()); }

// Compares r with running sums. With chances 50, 30, 15 and 5, 1 to 50 is small, 51 to 80 big, 81
// to 95 a personality and 96 to 100 a bomb.
int drawKind(int r, const Tier& t) {
    if (r <= t.small) return dreambindle::SMALL;
    if (r <= t.small + t.big) return dreambindle::BIG;
    if (r <= t.small + t.big + t.personality) return dreambindle::PERSONALITY;
    if (r <= t.small + t.big + t.personality + t.bomb) return dreambindle::BOMB;
    return dreambindle::SMALL;
}

std::string dominantPersonality(const Value& person) {
    std::string best = "normal";
    double most = 0;
    if (!person.isTable()) return best;
    person.table()->forEach([&](const Value& k, const Value& v) {
        // The strict comparison keeps the first of equal values met in the walk, and a table
        // without a positive value leaves "normal".
        if (k.isString() && util::finite(v) && v.toNumber() > most) {
            most = v.toNumber();
            best = k.str();
        }
        return true;
    });
    return best;
}

// A new bundle number starts at 0, so several amounts queued for one bundle add up.
void PayoutBook::queue(int bundle, double amount) { amounts_[bundle] += amount; }

// Erasing the entry makes a payout collectable once. A queued amount of 0 still comes back as 0,
// unlike a bundle with nothing queued.
std::optional<double> PayoutBook::take(int bundle) {
    auto it = amounts_.find(bundle);
    if (it == amounts_.end()) return std::nullopt;
    const double v = it->second;
    amounts_.erase(it);
    return v;
}

}  // namespace minigames::sleep
