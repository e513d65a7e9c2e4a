#pragma once
// What the framework takes from outside itself, injectable for tests and set by the game at start:
// the process-wide random generator (the game installs its own before anything draws), the wall
// clock, the processor time and the documents folder.

#include <functional>
#include <memory>
#include <string>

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
    virtual void randomseed(double seed) = 0;
    // The state, which randomseed restores.
    virtual double scurr() const = 0;
};

struct Services {
    std::shared_ptr<RandomGenerator> rng;          // never null once services() returns
    std::function<double()> wallSeconds;           // wall-clock seconds since the epoch
    std::function<double()> cpuMilliseconds;       // processor time used by the program so far
    std::function<std::string()> documentsFolder;  // the game's documents folder
};

// The process-wide services, with stand-ins until the game sets its own.
Services& services();
// Puts the stand-ins back (tests).
void resetServices();

// Draws through the installed generator.
inline RandomGenerator& rng() { return *services().rng; }

}  // namespace qvl1000
