// The game's arithmetic: math helpers, vectors on plain lists and the random spreads.
#include <gtest/gtest.h>

#include <cmath>

#include "game/util/mathx.h"
#include "game/util/random.h"
#include "game/util/vectorx.h"

namespace {

namespace mx = util::mathx;
namespace vx = util::vectorx;

TEST(MathX, ClampApproachAndAngles) {
    struct Case {
        double got, want;
        const char* what;
    };
    // Angles come back in the half-open range above -pi up to and including pi, which is why -pi
    // turns into pi. For approachAngle(3, -3, 0.1) the plain difference is -6, but a full turn
    // more makes it about 0.283, so the step goes up to 3.1 instead of down to 2.9.
    const Case cases[] = {
        {mx::clamp(1, 5, 3), 5, "crossed bounds: below lo gives lo"},
        {mx::clamp(5, 5, 3), 3, "crossed bounds: at lo gives hi"},
        {mx::clamp(9, 5, 3), 3, "crossed bounds: above gives hi"},
        {mx::approach(2, 10, -3), 5, "the step's sign does not matter"},
        {mx::approach(9, 10, 3), 10, "never past the target"},
        {mx::approach(10, 4, 3), 7, "down toward the target"},
        {mx::approach(4, 4, 3), 4, "at the target"},
        {mx::normalizeAngle(3 * mx::pi / 2), -mx::pi / 2, "three quarters of a turn"},
        {mx::normalizeAngle(-mx::pi), mx::pi, "minus half a turn becomes plus"},
        {mx::normalizeAngle(5 * mx::pi), mx::pi, "whole turns"},
        {mx::approachAngle(3, -3, 0.1), 3.1, "the short way round, across the half turn"},
        {mx::sgn(0), 0, "sign of zero"},
        {mx::sgn(-7), -1, "sign of a negative"},
        {mx::lerp(2, 4, 1.5), 5, "lerp is not limited"},
        {mx::dist(0, 0, 3, 4), 5, "distance"},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-12) << c.what;
    // Kept out of the table because a NaN fails any nearness check, even against another NaN.
    EXPECT_TRUE(std::isnan(mx::sgn(mx::ind)));
}

TEST(MathX, DrawsComeFromTheGameGenerator) {
    util::installRandom();
    EXPECT_FALSE(mx::choose({}).has_value());
    // Seeding with 1 again before each call makes both calls start from the same state, so the
    // helper's result can be worked out from the plain draw.
    util::randomseed(1);
    const double u = util::random();
    util::randomseed(1);
    EXPECT_DOUBLE_EQ(mx::randRange(10, 20), 10 + u * 10);
    util::randomseed(1);
    const double pick = util::random(1, 3);
    util::randomseed(1);
    // The pick counts from 1: a pick of 2 takes the second item, 8, which is 6 + 2.
    EXPECT_EQ(mx::choose({7, 8, 9}).value(), 6 + pick);
}

TEST(VectorX, InPlaceAndNewVectors) {
    vx::Vec a = vx::alloc3(1, 2, 3), b = vx::alloc3(4, 5, 6);
    // The source comes first and the target second, while subVec3 below changes its first
    // argument.
    vx::copyVec3(a, b);
    EXPECT_EQ(b, vx::alloc3(1, 2, 3));
    b = vx::alloc3(4, 5, 6);
    EXPECT_EQ(vx::addVec3Return(a, b), vx::alloc3(5, 7, 9));
    EXPECT_EQ(a, vx::alloc3(1, 2, 3));  // Return forms leave their arguments alone
    vx::subVec3(b, a);
    EXPECT_EQ(b, vx::alloc3(3, 3, 3));
    EXPECT_EQ(vx::crossVec3(vx::alloc3(1, 0, 0), vx::alloc3(0, 1, 0)), vx::alloc3(0, 0, 1));
    EXPECT_DOUBLE_EQ(vx::dotVec3(a, a), 14);
    EXPECT_DOUBLE_EQ(vx::distancesqr(vx::alloc3z(), a), 14);
    EXPECT_EQ(vx::tostringVec3(a), "[1.000000 2.000000 3.000000]");

    vx::Vec n = vx::alloc3(3, 0, 4);
    // The result is the length before scaling, here the root of 9 + 16, and the vector itself is
    // scaled in place.
    EXPECT_DOUBLE_EQ(vx::normalizeVec3(n), 5);
    EXPECT_DOUBLE_EQ(vx::magnitude(n), 1);
    vx::Vec z = vx::alloc3z();
    // A zero vector has no direction: the returned length is 0 and the first component turns into
    // NaN, so the result is what tells a caller not to use the vector.
    EXPECT_EQ(vx::normalizeVec3(z), 0);
    EXPECT_TRUE(std::isnan(z[0]));

    vx::Vec p = vx::alloc3(3, 4, 9);
    // A quarter turn in the x-y plane takes (x, y) to (-y, x) and keeps z. With 2 as the second
    // argument the Return form turns the other way, to (y, -x), and gives three components even
    // for a vector of four.
    vx::perpendicular2d(p);
    EXPECT_EQ(p, vx::alloc3(-4, 3, 9));
    EXPECT_EQ(vx::perpendicular2dReturn(vx::alloc4(3, 4, 9, 1), 2), vx::alloc3(4, -3, 9));
    vx::Vec r = vx::rotateVector(1, 0, 90);
    // Compared with a tolerance because the cosine of 90 degrees in radians doesn't come out as
    // exactly 0 in doubles.
    EXPECT_NEAR(r[0], 0, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-12);

    vx::Vec w = vx::alloc3(1, 2, 3);
    vx::Vec3ToVec4(w);
    EXPECT_EQ(w, vx::alloc4(1, 2, 3, 0));
    vx::Vec4ToVec3(w);
    EXPECT_EQ(w.size(), 3u);
}

TEST(VectorX, RowVectorTimesMatrix) {
    vx::Vec id(16, 0);
    // The matrix is a flat list of 16, row by row, so steps of 5 reach the diagonal at 0, 5, 10
    // and 15.
    for (int i = 0; i < 4; ++i) id[static_cast<size_t>(i * 5)] = 1;
    const vx::Vec v = vx::alloc4(1, 2, 3, 1);
    EXPECT_EQ(vx::mulVec4Matrix(v, id), v);
    vx::Vec move = id;
    // With a row vector on the left, the translation sits in the last row, at 12 to 14. It's
    // scaled by the vector's fourth component, here 1, so x becomes 1 + 10 = 11.
    move[12] = 10;
    move[13] = 20;
    move[14] = 30;
    EXPECT_EQ(vx::mulVec4Matrix(v, move), vx::alloc4(11, 22, 33, 1));
}

TEST(VectorX, RandomSpreads) {
    EXPECT_EQ(vx::getRandomValue(7).value(), 7);
    EXPECT_FALSE(vx::getRandomValueF(std::nullopt, 3).has_value());
    EXPECT_FALSE(vx::getRandomValue(std::nullopt, 3).has_value());
    // A base of 10 with a spread of 2 covers 8 to 12. The whole-number form may return both ends,
    // the fractional one stays below 12, and many draws are needed to get near the ends.
    for (int i = 0; i < 200; ++i) {
        const double g = vx::getRandomValue(10, 2).value();
        EXPECT_EQ(g, std::floor(g));
        EXPECT_GE(g, 8);
        EXPECT_LE(g, 12);
        const double f = vx::getRandomValueF(10, 2).value();
        EXPECT_GE(f, 8);
        EXPECT_LT(f, 12);
    }
    // The spreads use the platform's generator: they leave the game's sequence where it was.
    util::installRandom();
    util::randomseed(1);
    vx::getRandomValueF(1, 1);
    vx::random_1_to_1();
    EXPECT_EQ(util::scurr(), 1);
}

}  // namespace
