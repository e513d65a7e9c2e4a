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
    double scurr() const override { return s_; }

private:
    double next();
    // A whole state below 2^31 (every state after a whole seed) steps in integers with the very
    // same results; others take the floating-point steps.
    double s_ = 1;
    uint32_t whole_ = 1;  // s_ when wholeState_
    bool wholeState_ = true;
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
