#pragma once
// The game's random generator, which start-up installs as the process-wide generator before
// anything draws, so every draw of the framework and of the models follows one sequence.
//
// A linear congruential generator on a whole-number state s (1 at start; a seed may have a
// fraction): each draw sets s = (s * 1103515245) mod 2^31 with the product in 64-bit floating point,
// then s = (s + 12345) mod 2^31, and gives u = (floor(s / 65536) mod 32768 mod 32767) / 32767.

#include <cstdint>

#include "framework/qvl1000/qvServices.h"

namespace util {

class Random final : public qvl1000::RandomGenerator {
public:
    double random() override;
    // The framework's bounded forms, drawn here without a second dispatch per draw.
    double random(double n) override;
    double random(double a, double b) override;
    void randomMany(double a, double b, double* out, size_t n) override;
    void randomseed(double seed) override;
    double scurr() const override { return wholeState_ ? whole_ : s_; }

    // Whether random(a, b) would give at most limit, drawing it: the same state and sequence as
    // the call. Inline and without a division, so a loop drawing once per element (the shine's
    // sparkles) keeps the generator's chain of steps beside its own work.
    bool drawAtMost(double a, double b, double limit) {
        if (!wholeState_ || a != atMostA_ || b != atMostB_ || limit != atMostLimit_) return drawAtMostSlow(a, b, limit);
        whole_ = stepWhole(whole_);
        return unitIndex(whole_) < atMostBelow_;
    }

    // One step of a whole state below 2^31. The product (below 2^61) is rounded to a double exactly
    // as the floating-point multiply rounds it; what follows is exact in both forms.
    static uint32_t stepWhole(uint32_t s) {
        const auto product = static_cast<double>(static_cast<int64_t>(uint64_t{s} * 1103515245u));
        s = static_cast<uint32_t>(static_cast<uint64_t>(product) & 0x7fffffffu);
        return (s + 12345u) & 0x7fffffffu;
    }
    // x mod 32767 of a whole state: u is this over 32767.
    static uint32_t unitIndex(uint32_t s) {
        const uint32_t x = s >> 16;  // below 32768 already
        return x == 32767u ? 0 : x;
    }

private:
    double next();
    bool drawAtMostSlow(double a, double b, double limit);
    // A whole state below 2^31 (every state after a whole seed) steps in integers with the very
    // same results; others take the floating-point steps.
    double s_ = 1;        // the state when not wholeState_
    uint32_t whole_ = 1;  // the state when wholeState_
    bool wholeState_ = true;
    // drawAtMost's last bounds: random(a, b) <= limit exactly when the draw's unitIndex is below
    // atMostBelow_ (the draw grows with the index).
    double atMostA_ = 0, atMostB_ = -1, atMostLimit_ = 0;
    uint32_t atMostBelow_ = 0;
};

// Installs a fresh game generator (state 1) as the process-wide generator and returns it.
std::shared_ptr<Random> installRandom();

// Draws through the process-wide generator: u in [0, 1); 1 to n; a to b. Call them qualified
// (util::random): the C library declares a ::random() of its own.
double random();
double random(double n);
double random(double a, double b);
void randomseed(double seed);
double scurr();

}  // namespace util

namespace util {

// The platform's own generator, untouched by randomseed: u in [0, 1); 1 to n; a to b.
double original_random();
double original_random(double n);
double original_random(double a, double b);

}  // namespace util
