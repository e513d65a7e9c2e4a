/*
 * Runs the game's number sequence and the free functions that draw from it. The state has two
 * forms: an integer below 2^31, stepped with integer arithmetic, and a double for seeds that are
 * fractional, negative or too large. Each kind of draw advances the state by exactly one step per
 * number, so the forms can be mixed without shifting the sequence.
 */
#include "game/util/random.h"

#include <cmath>

namespace util {

namespace {

// Floored modulo, as the game's arithmetic takes it (the result has the sign of m).
double mod(double a, double m) { return a - std::floor(a / m) * m; }

constexpr double kTwo31 = 2147483648.0;

bool wholeBelow31(double s) { return s >= 0 && s < kTwo31 && s == std::floor(s); }

inline double unitOf(uint32_t s) { return Random::unitIndex(s) / 32767.0; }

inline double bounded(double u, double a, double b) { return std::floor(u * (b - a + 1)) + a; }

}  // namespace

void Random::randomseed(double seed) {
    s_ = seed;
    wholeState_ = wholeBelow31(seed);
    whole_ = wholeState_ ? static_cast<uint32_t>(seed) : 0;
}

inline double Random::next() {
    if (wholeState_) {
        whole_ = stepWhole(whole_);
        return unitOf(whole_);
    }
    s_ = mod(s_ * 1103515245.0, kTwo31);
    s_ = mod(s_ + 12345.0, kTwo31);
    double x = mod(std::floor(s_ / 65536.0), 32768.0);
    // Once the state has become whole it moves to the integer form and stays there until the next
    // randomseed.
    if (wholeBelow31(s_)) {
        wholeState_ = true;
        whole_ = static_cast<uint32_t>(s_);
    }
    return mod(x, 32767.0) / 32767.0;
}

// The framework's bounded forms, drawn here without a second dispatch per draw.
double Random::random() { return next(); }
// From state 1 the next state is 1103527590, its index 16838 and u about 0.514, so random(6) gives
// floor(3.08) + 1 = 4.
double Random::random(double n) { return std::floor(n * next()) + 1; }
double Random::random(double a, double b) { return bounded(next(), a, b); }

bool Random::drawAtMostSlow(double a, double b, double limit) {
    // The search needs a draw that never falls as the index grows, which b >= a ensures; a NaN
    // bound also ends up here. The plain draw takes the same single step.
    if (!wholeState_ || !(b >= a)) return random(a, b) <= limit;
    // The first index whose draw passes the limit, found once for these bounds.
    uint32_t lo = 0, hi = 32767;
    // Binary search over the indexes 0 to 32766. For bounds 1 and 10 with limit 1 it ends at 3277,
    // as index 3276 still draws 1 and 3277 draws 2. A result of 0 means no draw passes, 32767 that
    // every draw does.
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (bounded(mid / 32767.0, a, b) <= limit) lo = mid + 1;
        else hi = mid;
    }
    atMostA_ = a;
    atMostB_ = b;
    atMostLimit_ = limit;
    atMostBelow_ = lo;
    whole_ = stepWhole(whole_);
    return unitIndex(whole_) < atMostBelow_;
}

void Random::randomMany(double a, double b, double* out, size_t n) {
    if (!wholeState_) {
        qvl1000::RandomGenerator::randomMany(a, b, out, n);
        return;
    }
    // The state stays in a register across the draws.
    uint32_t s = whole_;
    const double span = b - a + 1;
    for (size_t i = 0; i < n; ++i) {
        s = stepWhole(s);
        out[i] = std::floor(unitOf(s) * span) + a;
    }
    // The local state must be written back, or the next draw would repeat this sequence.
    whole_ = s;
}

std::shared_ptr<Random> installRandom() {
    auto r = std::make_shared<Random>();
    qvl1000::services().rng = r;
    return r;
}

double random() { return qvl1000::rng().random(); }
double random(double n) { return qvl1000::rng().random(n); }
double random(double a, double b) { return qvl1000::rng().random(a, b); }
void randomseed(double seed) { qvl1000::rng().randomseed(seed); }
double scurr() { return qvl1000::rng().scurr(); }

}  // namespace util

#include "platform/core/random.h"

namespace util {

double original_random() { return platform::platformRandom(); }
// The cast drops the fraction before the draw, so an n of 6.9 draws as 6.
double original_random(double n) { return static_cast<double>(platform::platformRandom(static_cast<int64_t>(n))); }
double original_random(double a, double b) {
    return static_cast<double>(platform::platformRandom(static_cast<int64_t>(a), static_cast<int64_t>(b)));
}

}  // namespace util
