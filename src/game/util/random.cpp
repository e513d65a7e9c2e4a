#include "game/util/random.h"

#include <cmath>

namespace util {

namespace {

// Floored modulo, as the game's arithmetic takes it (the result has the sign of m).
double mod(double a, double m) { return a - std::floor(a / m) * m; }

constexpr double kTwo31 = 2147483648.0;

}  // namespace

double Random::random() {
    s_ = mod(s_ * 1103515245.0, kTwo31);
    s_ = mod(s_ + 12345.0, kTwo31);
    double x = mod(std::floor(s_ / 65536.0), 32768.0);
    return mod(x, 32767.0) / 32767.0;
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
