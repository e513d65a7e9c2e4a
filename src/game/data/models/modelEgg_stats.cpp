// How long until the egg may grow its next stage, from the growth rates of its meters and the
// moments they change band; a handful of steps, never a replay of the seconds.
#include <algorithm>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelEgg_rules.h"
#include "game/data/models/modelOwner.h"

namespace data::models {

using namespace eggrules;
using platform::Value;

// Treats growth as a constant rate between meter changes: it collects the moments when a rate
// changes, sorts them and walks the gaps until the level reaches the stage's need. It returns 0
// when there is no data, no such stage or nothing left to grow, and kNever at most.
double modelEgg::timeToNextGrowthStage() const {
    if (!data.isTable()) return 0;
    int stage = static_cast<int>(num(data["growthStage"], 1));
    Value st = bodydata["stages"][stage];
    if (!st.isTable()) return 0;
    const double growth = num(st["growth"]);
    const double P = growth - num(data["growthLevel"]);
    Log::debug("Points required for next growth stage: {}", P);
    if (P <= 0) return 0;

    const char* kFam[3] = {"food", "mood", "energy"};
    struct Rate {
        double base, meter, sleep = 1, full = 1;
    };
    Rate rates[3];
    const double tick = num(bodydata["sweettick"], 60);
    for (int i = 0; i < 3; ++i) {
        std::string K = upper(kFam[i]);
        // The tuned reward is per tick, so dividing by the tick's length gives a rate per second:
        // 3 points per 60 seconds become 0.05.
        rates[i].base = tick != 0 ? tuning(("EGG_GROWTH_BASE_" + K + "_REWARD").c_str(), 0) / tick : 0;
        // Each meter starts out as green; the changes collected below correct this for a meter
        // that is already red or empty.
        rates[i].meter = tuning(("EGG_GROWTH_REWARD_GREEN_MODIFIER_" + K).c_str(), 0);
    }
    auto total = [&rates] {
        double t = 0;
        for (const Rate& r : rates) t += r.base * r.meter * r.sleep * r.full;
        return t;
    };
    enum Field { Meter, Full };
    struct Change {
        double time;
        int fam;
        Field field;
        double value;
    };
    std::vector<Change> changes;
    const bool asleep = isSleeping();
    for (int i = 0; i < 3; ++i) {
        std::string fam = kFam[i], K = upper(fam);
        double tR = timeToRed(fam), tE = timeToEmpty(fam);
        if (asleep) {
            rates[i].sleep = tuning(("EGG_GROWTH_REWARD_SLEEPING_" + K + "_MODIFIER").c_str(), 1);
            if (fam == "energy") {
                double tG = timeToEnergyGreen();
                // A wait until green means that sleeping energy is not green yet, so it grows at
                // the red rate until that moment.
                if (tG > 0 && tG < kNever) {
                    rates[i].meter = tuning("EGG_GROWTH_REWARD_RED_MODIFIER_ENERGY", 0);
                    changes.push_back({tG, i, Meter, tuning("EGG_GROWTH_REWARD_GREEN_MODIFIER_ENERGY", 0)});
                }
                double tM = timeToEnergyMax();
                // Full energy during sleep alters the growth of all three families, so one moment
                // gives three changes, or takes effect at once if energy is already full.
                for (int j = 0; j < 3; ++j) {
                    double full =
                        tuning(("EGG_GROWTH_REWARD_FULL_ENERGY_SLEEPING_" + upper(kFam[j]) + "_MODIFIER").c_str(), 1);
                    if (tM == 0) rates[j].full = full;
                    else if (tM < kNever) changes.push_back({tM, j, Full, full});
                }
            }
        }
        if (tR < kNever) changes.push_back({tR, i, Meter, tuning(("EGG_GROWTH_REWARD_RED_MODIFIER_" + K).c_str(), 0)});
        if (tE < kNever)
            changes.push_back({tE, i, Meter, tuning(("EGG_GROWTH_REWARD_EMPTY_MODIFIER_" + K).c_str(), 0)});
    }
    // A stable sort keeps changes of the same moment in the order they were added, which makes the
    // result repeatable.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.time < b.time; });
    auto apply = [&rates](const Change& c) {
        if (c.field == Meter) rates[c.fam].meter = c.value;
        else rates[c.fam].full = c.value;
    };
    // Changes due now apply at once, from the last of them to the first.
    size_t first = 0;
    while (first < changes.size() && changes[first].time <= 0) ++first;
    for (size_t i = first; i-- > 0;) apply(changes[i]);

    double level = num(data["growthLevel"]), elapsed = 0, prev = 0;
    for (size_t i = first; i < changes.size(); ++i) {
        const Change& c = changes[i];
        double rate = total();
        // The gap is counted at the old rate, and the change is applied only afterwards, since it
        // holds from its own moment on.
        level += rate * (c.time - prev);
        elapsed += c.time - prev;
        // The gap may overshoot, so the surplus is turned back into time. With need 100, level 90,
        // rate 2 and a gap of 8, the level reaches 106 and the answer is 8 - 6 / 2 = 5.
        if (level >= growth && rate > 0) return std::min(elapsed - (level - growth) / rate, kNever);
        apply(c);
        prev = c.time;
    }
    double rate = total();
    // If no growth is left after the last change, a tiny rate avoids dividing by zero or getting a
    // negative time, and the huge result is capped at kNever.
    if (rate <= 0) rate = 1e-16;
    return std::min(elapsed + (growth - level) / rate, kNever);
}

}  // namespace data::models
