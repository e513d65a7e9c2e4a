/*
 * Draws all numbers from one shared 64-bit Mersenne Twister, seeded from random_device on first
 * use until platformRandomSeed restarts it with a chosen seed.
 */
#include "platform/core/random.h"

#include <random>

#include "platform/core/log.h"

namespace platform {

namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

double platformRandom() {
    // 53 random bits: every value is a multiple of 2^-53, strictly below 1.
    return static_cast<double>(gen()() >> 11) * (1.0 / 9007199254740992.0);
}

int64_t platformRandom(int64_t n) {
    if (n < 1) {
        log(LOG_ERROR, "random: interval is empty");
        return 1;
    }
    return platformRandom(1, n);
}

// uniform_int_distribution requires lo <= hi, so an empty interval must return before reaching it;
// equal bounds simply give lo.
int64_t platformRandom(int64_t lo, int64_t hi) {
    if (lo > hi) {
        log(LOG_ERROR, "random: interval is empty");
        return lo;
    }
    return std::uniform_int_distribution<int64_t>(lo, hi)(gen());
}

void platformRandomSeed(uint64_t seed) { gen().seed(seed); }

}  // namespace platform
