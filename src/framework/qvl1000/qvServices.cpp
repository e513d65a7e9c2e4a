#include "framework/qvl1000/qvServices.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/core/random.h"

namespace qvl1000 {

double RandomGenerator::random(double n) { return std::floor(n * random()) + 1; }

double RandomGenerator::random(double a, double b) { return std::floor(random() * (b - a + 1)) + a; }

void RandomGenerator::randomMany(double a, double b, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = random(a, b);
}

namespace {

// The platform's own generator, in use until the game installs its generator. It has no readable
// state: scurr reports the last seed.
class PlatformRandom final : public RandomGenerator {
public:
    using RandomGenerator::random;
    double random() override { return platform::platformRandom(); }
    void randomseed(double seed) override {
        seed_ = seed;
        // Fractions count: seeds that differ only after the point give different sequences.
        double scaled = std::isfinite(seed) ? std::fabs(seed) * 1000.0 : 0;
        platform::platformRandomSeed(static_cast<uint64_t>(std::fmod(scaled, 1.8e19)));
    }
    double scurr() const override { return seed_; }

private:
    double seed_ = 0;
};

void fillDefaults(Services& s) {
    s.rng = std::make_shared<PlatformRandom>();
    s.cpuMilliseconds = [] { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; };
}

}  // namespace

Services& services() {
    static Services s = [] {
        Services d;
        fillDefaults(d);
        return d;
    }();
    if (!s.rng) s.rng = std::make_shared<PlatformRandom>();
    return s;
}

void resetServices() { fillDefaults(services()); }

}  // namespace qvl1000
