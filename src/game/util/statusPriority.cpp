/*
 * Chooses the meter that matters most from an egg's stats, and maps a value to its tier name.
 * prioritizedMeter sorts the meters into low and not low, turns distances into times with timeTo,
 * and lets fastest settle the choice and its ties. Infinity stands for a meter that does not
 * decay.
 */
#include "game/util/statusPriority.h"

#include <array>
#include <cmath>
#include <limits>

namespace util {

namespace {

constexpr std::array<const char*, 3> kMeters = {"food", "mood", "energy"};
constexpr double kInf = std::numeric_limits<double>::infinity();

double timeTo(double value, double mark, const platform::Value& meter) {
    double decay = meter["decay"].toNumber();
    if (decay == 0) return kInf;
    // A value of 80 with mark 50, decay 2 and decayrate 10 gives 30 / 2 * 10 = 150.
    return std::fabs((value - mark) / decay * meter["decayrate"].toNumber());
}

// The smallest finite time among the candidates, ties to mood, else food; "" when none is finite.
std::string fastest(const std::array<double, 3>& times, const std::array<bool, 3>& take) {
    double best = kInf;
    for (size_t i = 0; i < 3; ++i)
        if (take[i] && times[i] < best) best = times[i];
    if (best == kInf) return "";
    int count = 0;
    size_t only = 0;
    for (size_t i = 0; i < 3; ++i)
        if (take[i] && times[i] == best) ++count, only = i;
    if (count == 1) return kMeters[only];
    // A tie without mood can only be between food and energy, so food is the right answer for it.
    return take[1] && times[1] == best ? "mood" : "food";
}

}  // namespace

std::string prioritizedMeter(const platform::Value& stats, const platform::Value& body) {
    std::array<bool, 3> inPlay{}, low{};
    std::array<double, 3> value{}, lowMark{};
    int playing = 0, lows = 0;
    for (size_t i = 0; i < 3; ++i) {
        platform::Value m = body[kMeters[i]];
        inPlay[i] = m.isTable() && m["max"].toNumber() != 0;
        if (!inPlay[i]) continue;
        ++playing;
        value[i] = stats[kMeters[i]].toNumber();
        // baseidx counts from 0 and steps from 1: a baseidx of 2 reads the third step.
        lowMark[i] = m["steps"][static_cast<int>(m["baseidx"].toInt() + 1)]["val"].toNumber();
        // Equality counts as low, so a meter sitting on its mark is handled by the branches for
        // low meters.
        low[i] = value[i] <= lowMark[i];
        if (low[i]) ++lows;
    }
    if (playing == 0) return "mood";
    if (lows == 1)
        for (size_t i = 0; i < 3; ++i)
            if (low[i]) return kMeters[i];
    std::array<double, 3> times{};
    std::array<bool, 3> take{};
    if (lows == 0) {
        for (size_t i = 0; i < 3; ++i) {
            if (!inPlay[i]) continue;
            times[i] = timeTo(value[i], lowMark[i], body[kMeters[i]]);
            take[i] = times[i] != 0;  // a meter right at its mark takes no part
        }
        std::string best = fastest(times, take);
        if (!best.empty()) return best;
        return inPlay[1] && times[1] == kInf ? "mood" : "food";
    }
    for (size_t i = 0; i < 3; ++i) {
        if (!low[i]) continue;
        platform::Value m = body[kMeters[i]];
        // An empty meter gets time 0 and so comes ahead of a low meter that still has time left.
        times[i] = value[i] <= 0 ? 0 : timeTo(value[i], m["min"].toNumber(), m);
        take[i] = true;
    }
    std::string best = fastest(times, take);
    return best.empty() ? "food" : best;
}

std::string meterTier(const platform::Value& tiers, double value) {
    std::string name;
    size_t n = tiers.length();
    for (size_t i = 1; i <= n; ++i) {
        platform::Value t = tiers[static_cast<int>(i)];
        // The loop runs on past a match, so the order of the tiers decides: with vals 100, 60 and
        // 30 a value of 45 ends on the tier of 60.
        if (t["val"].toNumber() >= value) name = t["tierName"].str();
    }
    return name;
}

}  // namespace util
