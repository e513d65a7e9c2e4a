#include "game/util/random.h"

#include <cmath>

namespace util {

namespace {

// Floored modulo, as the game's arithmetic takes it (the result has the sign of m).
double mod(double a, double m) { return a - std::floor(a / m) * m; }

constexpr double kTwo31 = 2147483648.0;
constexpr uint32_t kMask31 = 0x7fffffffu;

bool wholeBelow31(double s) { return s >= 0 && s < kTwo31 && s == std::floor(s); }

// One step of a whole state below 2^31. The product (below 2^61) is rounded to a double exactly as
// the floating-point multiply rounds it; what follows is exact in both forms.
inline uint32_t stepWhole(uint32_t s) {
    const auto product = static_cast<double>(static_cast<int64_t>(uint64_t{s} * 1103515245u));
    s = static_cast<uint32_t>(static_cast<uint64_t>(product) & kMask31);
    return (s + 12345u) & kMask31;
}

inline double unitOf(uint32_t s) {
    const uint32_t x = s >> 16;  // below 32768 already
    return (x == 32767u ? 0 : x) / 32767.0;
}

}  // namespace

void Random::randomseed(double seed) {
    s_ = seed;
    wholeState_ = wholeBelow31(seed);
    whole_ = wholeState_ ? static_cast<uint32_t>(seed) : 0;
}

inline double Random::next() {
    if (wholeState_) {
        whole_ = stepWhole(whole_);
        s_ = whole_;
        return unitOf(whole_);
    }
    s_ = mod(s_ * 1103515245.0, kTwo31);
    s_ = mod(s_ + 12345.0, kTwo31);
    double x = mod(std::floor(s_ / 65536.0), 32768.0);
    if (wholeBelow31(s_)) {
        wholeState_ = true;
        whole_ = static_cast<uint32_t>(s_);
    }
    return mod(x, 32767.0) / 32767.0;
}

// The framework's bounded forms, drawn here without a second dispatch per draw.
double Random::random() { return next(); }
double Random::random(double n) { return std::floor(n * next()) + 1; }
double Random::random(double a, double b) { return std::floor(next() * (b - a + 1)) + a; }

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
    whole_ = s;
    s_ = s;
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
double original_random(double n) { return static_cast<double>(platform::platformRandom(static_cast<int64_t>(n))); }
double original_random(double a, double b) {
    return static_cast<double>(platform::platformRandom(static_cast<int64_t>(a), static_cast<int64_t>(b)));
}

}  // namespace util
