/*
 * Supplies the default random generator, clocks and documents folder, and holds the one Services
 * object that callers share and may overwrite. Both ranged draws are computed from the virtual
 * random(), so a generator has to supply only that draw, the seeding and scurr.
 */
#include "qvl1000/qvServices.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>

namespace qvl1000 {

double RandomGenerator::random(double n) { return std::floor(n * random()) + 1; }

// With a = 3, b = 6 and a draw of 0.5, this gives floor(0.5 * 4) + 3 = 5.
double RandomGenerator::random(double a, double b) { return std::floor(random() * (b - a + 1)) + a; }

namespace {

// The platform's own generator, in use until the game installs its generator. It has no readable
// state: scurr reports the last seed.
class PlatformRandom final : public RandomGenerator {
public:
    double random() override {
        return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
    }
    void randomseed(double seed) override {
        seed_ = seed;
        // Scaling by 1000 keeps three decimals of the seed, and the sign is dropped: 2.5 and -2.5
        // both seed with 2500.
        engine_.seed(static_cast<uint64_t>(std::llround(std::fabs(seed) * 1000.0)));
    }
    double scurr() const override { return seed_; }

private:
    std::mt19937_64 engine_{1};
    double seed_ = 1;
};

std::string defaultDocuments() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/hatchwell";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/hatchwell";
}

void fillDefaults(Services& s) {
    s.rng = std::make_shared<PlatformRandom>();
    s.wallSeconds = [] {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    };
    s.cpuMilliseconds = [] { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; };
    s.documentsFolder = defaultDocuments;
}

}  // namespace

Services& services() {
    static Services s = [] {
        Services d;
        fillDefaults(d);
        return d;
    }();
    // Checked on each call, since a caller can set rng to null and rng() dereferences it.
    if (!s.rng) s.rng = std::make_shared<PlatformRandom>();
    return s;
}

void resetServices() { fillDefaults(services()); }

}  // namespace qvl1000
