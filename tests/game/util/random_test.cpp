#include "game/util/random.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/qvl1000/utils/qvMath.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "platform/core/engine.h"

using util::installRandom;
using util::randomseed;
using util::scurr;

namespace {

struct GameRandom : ::testing::Test {
    void SetUp() override { installRandom(); }
    void TearDown() override { qvl1000::resetServices(); }
};

// Worked from the generator's formula: s = (s * 1103515245) mod 2^31 with the product in doubles,
// s = (s + 12345) mod 2^31, x = floor(s / 65536) mod 32768, u = (x mod 32767) / 32767.
// From draw 2 on the rounded product differs from exact integer arithmetic (377401575).
struct Draw {
    double state;
    int x;
};
const Draw kFromOne[] = {
    {1103527590, 16838}, {377401657, 5758},   {956760953, 14599},  {1403095225, 21409},
    {193316153, 2949},   {757237625, 11554},  {1032895673, 15760}, {1077340473, 16438},
};

TEST_F(GameRandom, ExactSequenceFromStateOne) {
    EXPECT_EQ(scurr(), 1);
    for (const auto& d : kFromOne) {
        EXPECT_DOUBLE_EQ(util::random(), d.x / 32767.0);
        EXPECT_EQ(scurr(), d.state);
    }
}

TEST_F(GameRandom, BoundedFormsUseOneDrawEach) {
    struct Case {
        double n1, n2;  // one bound when n2 is nan
        double expect;
    } cases[] = {
        {6, NAN, 4},   // floor(6 * 0.51387) + 1
        {10, 20, 11},  // floor(0.17573 * 11) + 10
        {0, NAN, 1},   // one bound of 0 gives 1
        {-3, -1, -2},  // floor(0.65337 * 3) - 3
        {1, NAN, 1},
    };
    for (const auto& c : cases) {
        double got = std::isnan(c.n2) ? util::random(c.n1) : util::random(c.n1, c.n2);
        EXPECT_EQ(got, c.expect) << c.n1 << " " << c.n2;
    }
    EXPECT_EQ(scurr(), 193316153);
}

TEST_F(GameRandom, SeedAndRestore) {
    randomseed(42.5);  // a fraction is kept in the state
    EXPECT_DOUBLE_EQ(util::random(), 27500 / 32767.0);
    EXPECT_EQ(scurr(), 1802253649.5);
    double saved = scurr();
    EXPECT_DOUBLE_EQ(util::random(), 9178 / 32767.0);
    randomseed(saved);
    EXPECT_DOUBLE_EQ(util::random(), 9178 / 32767.0);

    randomseed(-7);  // the modulo takes the sign of 2^31
    EXPECT_DOUBLE_EQ(util::random(), 13204 / 32767.0);
    EXPECT_EQ(scurr(), 865340222);
}

// Whole states step in integers: over long runs from whole, fractional, negative and huge seeds
// the states and draws are those of the floating-point recurrence itself, one by one or many at once.
TEST_F(GameRandom, IntegerStepsKeepTheFloatingPointSequence) {
    auto mod = [](double a, double m) { return a - std::floor(a / m) * m; };
    const double seeds[] = {1, 0, -0.0, 42.5, -7, 2147483647, 2147483648.0, 3.5e9, 1e15, 1e18, 0.25, 12345.75};
    for (double seed : seeds) {
        randomseed(seed);
        double s = seed;
        for (int i = 0; i < 20000; ++i) {
            s = mod(s * 1103515245.0, 2147483648.0);
            s = mod(s + 12345.0, 2147483648.0);
            const double u = mod(mod(std::floor(s / 65536.0), 32768.0), 32767.0) / 32767.0;
            ASSERT_EQ(util::random(), u) << "seed " << seed << " draw " << i;
            ASSERT_EQ(scurr(), s) << "seed " << seed << " draw " << i;
        }
        // Many draws in one call are the same draws, leaving the same state.
        randomseed(seed);
        double many[37];
        qvl1000::rng().randomMany(1, 100, many, 37);
        const double after = scurr();
        randomseed(seed);
        for (double m : many) ASSERT_EQ(util::random(1, 100), m) << "seed " << seed;
        EXPECT_EQ(scurr(), after) << "seed " << seed;
    }
}

// A drawn comparison is the draw itself compared: the same answers and states as random(a, b) <=
// limit, for bounds that change between draws (each change finds its own threshold), fractional
// bounds and limits, a limit below or above every draw, reversed bounds and a fractional state.
TEST_F(GameRandom, DrawnComparisonsAreTheDrawsComparedInTheSameSequence) {
    struct Case {
        double a, b, limit;
    } cases[] = {{1, 100, 5},   {1, 100, 5},  {1, 100, 50.5}, {0, 9, 0},        {1, 100, 0},
                 {1, 100, 100}, {2.5, 7, 4},  {-10, 10, -3},  {1, 1, 1},        {5, 1, 3},
                 {1, 100, std::nan("")},      {1, 32768, 16384}, {1, 100, 5}};
    for (double seed : {1.0, 42.5, 2147483647.0, 7.0}) {
        util::Random drawn, called;
        drawn.randomseed(seed);
        called.randomseed(seed);
        for (int round = 0; round < 300; ++round)
            for (const Case& c : cases) {
                const bool want = called.random(c.a, c.b) <= c.limit;
                ASSERT_EQ(drawn.drawAtMost(c.a, c.b, c.limit), want)
                    << "seed " << seed << " round " << round << " bounds " << c.a << ".." << c.b << " limit " << c.limit;
                ASSERT_EQ(drawn.scurr(), called.scurr()) << "seed " << seed << " round " << round;
            }
    }
}

TEST_F(GameRandom, UStaysBelowOne) {
    // x = 32767 maps to 0: u never reaches 1.
    for (int i = 0; i < 5000; ++i) {
        double u = util::random();
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 1);
    }
}

// The framework draws through the process-wide generator, so its helpers follow the game's sequence.
TEST_F(GameRandom, FrameworkHelpersDrawFromTheGameGenerator) {
    EXPECT_EQ(qvl1000::qvMath::makeRID(), "8l3Ff");
    EXPECT_EQ(scurr(), 193316153.0);  // five draws on

    platform::engine().clock.setWallSeconds(1000.7);
    qvl1000::services().cpuMilliseconds = [] { return 12.5; };
    installRandom();
    platform::Value list = platform::arr({10, 20, 30, 40, 50});
    qvl1100::qvUTable::shuffle(list);
    EXPECT_TRUE(qvl1100::qvUTable::compare_table(list, platform::arr({50, 40, 30, 10, 20})));
    EXPECT_EQ(scurr(), 607623481.0);
    platform::engine().reset();
}

}  // namespace
