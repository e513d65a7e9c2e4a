/*
 * Checks the easing curves, which take elapsed time, duration, start value and change, and return
 * the eased value. Names are built from the family table and looked up through easingRawByName, so
 * the string lookup is tested along with the maths. General properties come first (exact ends,
 * symmetry, mirroring), then single known values, overshoot, refused names and the optional
 * parameters of the back and elastic curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/easing.h"
#include "platform/core/transition.h"

using namespace platform;

namespace {

const char* const kFamilies[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Back", "Elastic", "Bounce"};

std::vector<std::string> allNames() {
    std::vector<std::string> out = {"linear", "continuousLoop"};
    // Ten families times four kinds plus the two plain names make the 42 names the first test
    // expects.
    for (const char* f : kFamilies)
        for (const char* kind : {"in", "out", "inOut", "outIn"}) out.push_back(std::string(kind) + f);
    return out;
}

// Runs a curve over duration 1 from 0 to 1, so the result is plain progress. An unknown name
// records a failure and gives NAN, so the caller's comparison does not call a null pointer.
double ease(const std::string& name, double p) {
    EasingRaw f = easingRawByName(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? f(p, 1, 0, 1) : NAN;
}

}  // namespace

TEST(Easing, EveryNameHasExactEnds) {
    auto names = allNames();
    EXPECT_EQ(names.size(), 42u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EasingRaw f = easingRawByName(name);
        ASSERT_NE(f, nullptr);
        // continuousLoop goes out and comes back, so it ends on its start value.
        double end = name == "continuousLoop" ? 0 : 1;
        EXPECT_EQ(f(0, 1, 0, 1), 0);
        EXPECT_EQ(f(1, 1, 0, 1), end);
        // Same in milliseconds with an offset start and a negative change, and past either end.
        EXPECT_EQ(f(0, 500, 0.1, -0.7), 0.1);
        // Time outside the duration is held at the nearer end: -5 gives the start 0.1, and 900 of
        // 500 gives 3 + 4 = 7.
        EXPECT_EQ(f(-5, 500, 0.1, -0.7), 0.1);
        EXPECT_EQ(f(900, 500, 3, 4), name == "continuousLoop" ? 3 : 7);
        // Zero duration counts as over.
        EXPECT_EQ(f(0, 0, 2, 5), name == "continuousLoop" ? 2 : 7);
        // easingByName gives the same curve.
        EasingFn g = easingByName(name);
        ASSERT_TRUE(g);
        EXPECT_EQ(g(0.3, 1, 0, 1), f(0.3, 1, 0, 1));
    }
}

TEST(Easing, DoubleFamiliesPassHalfWayAtHalfTimeAndArePointSymmetric) {
    for (const char* fam : kFamilies)
        for (const char* kind : {"inOut", "outIn"}) {
            std::string name = std::string(kind) + fam;
            SCOPED_TRACE(name);
            EXPECT_NEAR(ease(name, 0.5), 0.5, 1e-12);
            // Point symmetry about (0.5, 0.5): the values at 0.2 and 0.8 must add up to 1.
            for (double p : {0.1, 0.2, 0.3, 0.45}) EXPECT_NEAR(ease(name, p) + ease(name, 1 - p), 1, 1e-9) << p;
        }
}

TEST(Easing, OutIsTheMirrorOfIn) {
    for (const char* fam : kFamilies) {
        SCOPED_TRACE(fam);
        for (double p : {0.1, 0.25, 0.6, 0.9})
            EXPECT_NEAR(ease(std::string("out") + fam, p), 1 - ease(std::string("in") + fam, 1 - p), 1e-9) << p;
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        const char* name;
        double p, want;
    } cases[] = {
        {"linear", 0.3, 0.3},
        {"inQuad", 0.5, 0.25},
        {"outQuad", 0.5, 0.75},
        {"inOutQuad", 0.25, 0.125},
        {"outInQuad", 0.25, 0.375},
        {"inCubic", 0.5, 0.125},
        {"outCubic", 0.5, 0.875},
        {"inQuart", 0.5, 0.0625},
        {"inQuint", 0.5, 0.03125},
        {"inSine", 0.5, 1 - std::sqrt(0.5)},
        {"outSine", 0.5, std::sqrt(0.5)},
        {"inExpo", 0.5, 1.0 / 32},
        {"outExpo", 0.5, 1 - 1.0 / 32},
        {"inCirc", 0.5, 1 - std::sqrt(0.75)},
        {"inBack", 0.5, 0.25 * (2.70158 * 0.5 - 1.70158)},
        {"outBounce", 0.5, 0.765625},
        {"outBounce", 1 / 2.75, 1.0},
        {"inBounce", 0.5, 0.234375},
        {"continuousLoop", 0.25, 0.5},
        {"continuousLoop", 0.5, 1.0},
        {"continuousLoop", 0.75, 0.5},
    };
    // The double kinds squeeze two halves into one: inOutQuad at 0.25 is half of inQuad at 0.5,
    // 0.25 / 2 = 0.125, while outInQuad is half of outQuad there, 0.75 / 2 = 0.375.
    for (const auto& c : cases) EXPECT_NEAR(ease(c.name, c.p), c.want, 1e-12) << c.name << " at " << c.p;
}

TEST(Easing, OvershootingCurvesLeaveTheUnitRange) {
    auto extreme = [](const char* name, bool lowest) {
        double best = lowest ? 1e9 : -1e9;
        // Samples 0.001 to 0.999; the ends are left out because they are exact and would hide
        // nothing.
        for (int i = 1; i < 1000; ++i) {
            double v = ease(name, i / 1000.0);
            best = lowest ? std::min(best, v) : std::max(best, v);
        }
        return best;
    };
    // The usual overshoot of 1.70158 dips about 10 % below the start.
    EXPECT_NEAR(extreme("inBack", true), -0.1, 0.001);
    EXPECT_NEAR(extreme("outBack", false), 1.1, 0.001);
    EXPECT_LT(extreme("inElastic", true), -0.01);
    EXPECT_GT(extreme("outElastic", false), 1.01);
    // Bounce and the plain powers stay inside.
    EXPECT_GE(extreme("outBounce", true), 0);
    EXPECT_LE(extreme("outBounce", false), 1);
    EXPECT_LE(extreme("inOutQuint", false), 1);
}

TEST(Easing, UnknownNames) {
    for (const char* n : {"", "InQuad", "easeInQuad", "inquad", "inOutQuadx"}) {
        // The lookup is case-sensitive and matches the whole name, so a prefix or a trailing
        // letter is refused.
        EXPECT_EQ(easingRawByName(n), nullptr) << n;
        EXPECT_FALSE(easingByName(n)) << n;
    }
}

TEST(Easing, BackAndElasticParameters) {
    // Overshoot 0 is a plain cubic.
    EXPECT_NEAR(easing::inBack(0.5, 1, 0, 1, 0), 0.125, 1e-12);
    // A larger amplitude swings further than the default.
    double def = easing::outElastic(0.1, 1, 0, 1);
    double big = easing::outElastic(0.1, 1, 0, 1, 2, 0.3);
    // The curve swings around its end value 1, so the swing is measured as the distance from 1.
    EXPECT_GT(std::fabs(big - 1), std::fabs(def - 1));
    EXPECT_EQ(easing::outElastic(0.4, 1, 5, 0), 5);  // no change, no swing
}
