#pragma once
// What the framework takes from outside itself and tests replace: the process-wide random
// generator (the game installs its own before anything draws) and the processor time. The wall
// clock and the folders are the platform's (engine().clock, folderPath).

#include <cstddef>
#include <functional>
#include <memory>

namespace qvl1000 {

// A random generator in the three forms the game draws with.
class RandomGenerator {
public:
    virtual ~RandomGenerator() = default;
    // u in [0, 1).
    virtual double random() = 0;
    // floor(n * u) + 1: a whole number from 1 to n (1 when n is 0).
    virtual double random(double n);
    // floor(u * (b - a + 1)) + a: a whole number from a to b for whole bounds with a <= b.
    virtual double random(double a, double b);
    // n draws of random(a, b) in turn into out: the same numbers and state as n calls.
    virtual void randomMany(double a, double b, double* out, size_t n);
    virtual void randomseed(double seed) = 0;
    // The state, which randomseed restores.
    virtual double scurr() const = 0;
};

struct Services {
    std::shared_ptr<RandomGenerator> rng;     // never null once services() returns
    std::function<double()> cpuMilliseconds;  // processor time used by the program so far
};

// The process-wide services, with the platform's generator until the game installs its own.
Services& services();
// Puts the platform's stand-ins back (tests).
void resetServices();

// The installed generator.
inline RandomGenerator& rng() { return *services().rng; }

}  // namespace qvl1000
