/*
 * Checks rounding to decimal places and the making of random ids, the latter with scripted draws
 * in place of the shared generator.
 */
#include "framework/qvl1000/utils/qvMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "framework/qvl1000/qvServices.h"

using namespace qvl1000;

namespace {

// Hands out scripted u values through the base's bounded forms.
struct ScriptedRandom : RandomGenerator {
    std::deque<double> us;
    // Each draw uses up one value. The queue must hold enough of them, as front() on an empty
    // deque is undefined.
    double random() override {
        double u = us.front();
        us.pop_front();
        return u;
    }
    using RandomGenerator::random;
    void randomseed(double) override {}
    double scurr() const override { return 0; }
};

// Puts the services back from its destructor, so the scripted generator goes away however the test
// ends.
struct ServicesReset {
    ~ServicesReset() { resetServices(); }
};

TEST(QvMath, Round) {
    struct Case {
        double x, places, expect;
    } cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -2}, {2.4999, 0, 2}, {1234, -2, 1200}, {1250, -2, 1300}, {3.14159, 2, 3.14},
        {-0.004, 2, 0},
    };
    // Halves go up, towards the larger number: -2.5 gives -2. Negative places round left of the
    // point: 1250 at -2 is 12.5 hundreds, so 1300.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(qvMath::round(c.x, c.places), c.expect) << c.x << " " << c.places;
    EXPECT_DOUBLE_EQ(qvMath::RAD2DEG * qvMath::DEG2RAD, 1.0);
    EXPECT_DOUBLE_EQ(qvMath::RAD2DEG, 180.0 / 3.14159265358979323846);
}

TEST(QvMath, MakeRIDIndexesTheAlphabetByDraw) {
    ServicesReset reset;
    auto g = std::make_shared<ScriptedRandom>();
    // Aims each draw at the middle of one of 65 equal slices: i = 1 gives 0.5/65, inside the first
    // slice, so the id spells the alphabet in order.
    for (int i = 1; i <= 65; ++i) g->us.push_back((i - 0.5) / 65);
    services().rng = g;
    EXPECT_EQ(qvMath::makeRID(65), qvMath::RID_ALPHABET);
    EXPECT_EQ(qvMath::makeRID(0), "");
}

}  // namespace
