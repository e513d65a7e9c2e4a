// The egg-balance rules on given readings, frame times and the shipped tables: the tilt reader,
// the forces, the lean and walk, the wind, the end tests, the score and the saved best values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/minigames/eggbalance/ebRules.h"
#include "platform/value/value.h"

namespace {

namespace eb = minigames::eggbalance;
using platform::Value;

// The tables are loaded once, on first use, and the one const copy serves every test here. A test
// that needs other numbers takes a copy by value and changes that, so nothing it does reaches the
// tests after it.
const eb::Tables& shipped() {
    static const eb::Tables t = eb::loadTables();
    return t;
}
// The name must be one of the shipped keys: at() fails on an unknown one instead of making up an
// empty table whose zeros would look like results.
const eb::Difficulty& diff(const char* n) { return shipped().difficulties.at(n); }
const eb::Constants& consts() { return shipped().constants; }

TEST(EggBalanceTables, ShippedTablesHoldTheGivenValues) {
    const auto& e = diff("easy");
    const auto& m = diff("medium");
    const auto& h = diff("hard");
    EXPECT_EQ(e.implement, "mg_eb_implement_easy_spoon");
    EXPECT_EQ(m.implement, "mg_eb_implement_med_starwand");
    EXPECT_EQ(h.implement, "mg_eb_implement_hard_wand");
    EXPECT_EQ(m.bonus[0], 1000);  // not 10000
    EXPECT_EQ(h.bonus, (std::array<double, 3>{50000, 100000, 150000}));
    EXPECT_EQ(m.timeToBeat, (std::array<double, 3>{20000, 12000, 6000}));
    EXPECT_EQ(h.wind.increment, 1.5);
    EXPECT_EQ(h.wind.low, 2.5);
    EXPECT_EQ(m.wind.timeInterval, 7.5);
    EXPECT_EQ(e.deadZone, 6);
    EXPECT_EQ(h.gravityForce, 93);
    EXPECT_EQ(h.controlForce, 175);
    EXPECT_EQ(h.speedMultiplier, 0.13);
    EXPECT_EQ(e.posFactor, 101);
    EXPECT_EQ(m.eggOffsetY, -640);
    EXPECT_EQ(h.minSpeed, 7);
    EXPECT_EQ(m.tiers, (std::array<double, 3>{5000, 20000, 40000}));
    EXPECT_EQ(h.scorePerYard, 300);
    EXPECT_EQ(consts().walkPixelsPerCycle, 675);
    EXPECT_EQ(consts().floorTiltRotationDivisor, -9);
    EXPECT_FALSE(consts().useEggSpring);
    // Each table repeats its own key as its name, which the code that gets only the Difficulty can
    // rely on. checkTable answers with an empty string when a table is in order and with a message
    // otherwise.
    for (const auto& [name, d] : shipped().difficulties) {
        EXPECT_EQ(d.name, name);
        EXPECT_GT(d.coinsPerScore, 0) << name;  // from B
        EXPECT_EQ(eb::checkTable(d, consts()), "") << name;
        // A finished run reaches the top tier on every table.
        EXPECT_EQ(eb::rank(eb::score(20000, 1e9, true, d, consts()), d), 3) << name;
    }
    EXPECT_EQ(shipped().road["propSets"].length(), 5u);
}

// One value at a time is put out of range on a fresh copy, so each message can come only from that
// change. Only the presence of a message is tested, not its wording, which may change freely.
TEST(EggBalanceTables, BrokenInvariantsAreReported) {
    eb::Difficulty d = diff("easy");
    // On easy the control ratio climbs from 3 to 45 degrees of side tilt. A start of 50 lies past
    // the end, and the span the ratio divides by would turn negative.
    d.minRotationForceAngle = 50;
    EXPECT_NE(eb::checkTable(d, consts()), "");
    d = diff("easy");
    // Easy's pace runs from 5 to 15 mph, so a least pace of 20 would stand above the greatest.
    d.minSpeed = 20;
    EXPECT_NE(eb::checkTable(d, consts()), "");
    d = diff("easy");
    d.maxRotation = 100;
    EXPECT_NE(eb::checkTable(d, consts()), "");
    eb::Constants c = consts();
    // The pace climbs between 35 and 70 degrees of forward tilt; a start at 80 would again reverse
    // the range.
    c.controlTiltAngleMin = 80;
    EXPECT_NE(eb::checkTable(diff("easy"), c), "");
}

TEST(EggBalanceTilt, SteadyReadingsGiveTheirAngles) {
    struct Case {
        double gx, gy, gz, degX, degY;
    } cases[] = {
        {1, 0, 0, 0, 0},                            // upright: least pace
        {0, 0, -1, 0, -90},                         // flat on its back: greatest pace
        {1, 0, -1, 0, -45},
        {1, 0.5, 0, 26.565051, 0},                  // the sign of y flips when x is not negative
        {-1, 0.5, 0, -26.565051, 0},                // x is mirrored, y kept
        {1, 0, 1, 0, 0},                            // forward tilt never above 0
        {0.2, 5, 0, 87.709, 0},                     // side tilt clamped within 90
    };
    for (const auto& c : cases) {
        eb::Tilt t;
        // Every reading moves the smoothed force halfway to the new one, so after 80 equal
        // readings the start's share is 2^-80 and the angles are those of the reading itself. With
        // far fewer the 1e-3 tolerance would not hold: after 5 readings 1/32 of the start is still
        // there.
        for (int i = 0; i < 80; ++i) eb::readTilt(t, c.gx, c.gy, c.gz);
        EXPECT_NEAR(t.degX, c.degX, 1e-3) << c.gx << "," << c.gy << "," << c.gz;
        EXPECT_NEAR(t.degY, c.degY, 1e-3) << c.gx << "," << c.gy << "," << c.gz;
    }
}

TEST(EggBalanceTilt, ReadingsAreSmoothedAndAZeroReadingKeepsTheAngles) {
    eb::Tilt t;
    // The device's x feeds forceY, the share that points down the upright screen. From 0 a first
    // reading of 1 gives (0 + 1) / 2 = 0.5.
    ASSERT_TRUE(eb::readTilt(t, 1, 0, 0));
    EXPECT_DOUBLE_EQ(t.forceY, 0.5);  // halfway from the start
    for (int i = 0; i < 40; ++i) eb::readTilt(t, 1, 0.5, -1);
    // A whole copy is kept because a refused reading must leave the smoothed force alone as well
    // as the angles; a zero mixed in would halve the force.
    const eb::Tilt before = t;
    EXPECT_FALSE(eb::readTilt(t, 0, 0, 0));  // free fall or a script's [0, 0, 0]
    EXPECT_EQ(t.degX, before.degX);
    EXPECT_EQ(t.degY, before.degY);
    EXPECT_EQ(t.forceX, before.forceX);
    // Opposite readings that smooth to nothing keep the angles too.
    eb::Tilt z;
    // The old force of -1 and a reading of 1 average to 0. A zero vector has no direction to take
    // an angle from, so readTilt returns false and the 12 and -40 set by hand survive.
    z.forceY = -1;
    z.degX = 12, z.degY = -40;
    EXPECT_FALSE(eb::readTilt(z, 1, 0, 0));
    EXPECT_EQ(z.degX, 12);
    EXPECT_EQ(z.degY, -40);
}

TEST(EggBalanceForces, ControlAndPaceRatios) {
    struct Case {
        double angle, ratio;
    } control[] = {{0, 0}, {3, 0}, {-3, 0}, {2.9, 0}, {24, 0.5}, {-24, -0.5}, {45, 1}, {80, 1}, {-45, -1}};
    // Between the two ends the ratio is linear and keeps the sign of the tilt: 24 degrees gives
    // (24 - 3) / (45 - 3) = 0.5. Up to 3 degrees it is 0, which lets the player hold the device
    // slightly askew, and beyond 45 it stays at 1.
    for (const auto& c : control) EXPECT_NEAR(eb::controlRatio(c.angle, diff("easy")), c.ratio, 1e-12) << c.angle;
    struct Pace {
        const char* d;
        double degY, speed;
    } pace[] = {{"easy", 0, 244.444}, {"easy", -35, 244.444}, {"easy", -52.5, 488.889}, {"easy", -70, 733.333},
                {"easy", -90, 733.333}, {"medium", -10, 293.333}, {"hard", 0, 342.222}, {"hard", -70, 733.333}};
    // Speeds are in points a second, where 1 mph is 48.889. On easy -52.5 degrees is midway
    // between -35 and -70, so the pace is midway between 5 and 15 mph: 10 mph, or 488.889. The
    // difficulties differ at the slow end (5, 6 and 7 mph) and share the top of 733.333.
    for (const auto& p : pace) {
        const auto f = eb::playForces(diff(p.d), consts(), 0, p.degY, 0, 0, 0, 16, 0);
        EXPECT_NEAR(f.speed, p.speed, 1e-3) << p.d << " " << p.degY;
        EXPECT_NEAR(f.speedRatio, std::abs(eb::speedRatio(p.degY, consts())), 1e-12);
    }
}

// The three turns are tested apart, mostly over a full second so that the expected figures are
// plain rates. Gravity is the table's force times the sine of the lean: on hard 93 * sin(70) =
// 87.39. The wind counts by its sideways part, speed * sin(direction). Control grows with the pace
// by 1 + mph * speedMultiplier, on hard at 15 mph 1 + 15 * 0.13 = 2.95.
TEST(EggBalanceForces, GravityWindAndControlTurns) {
    struct Case {
        const char* d;
        double degX, degY, lean, windSpeed, windDir, dt;
        double gravity, wind, control;
    } cases[] = {
        {"easy", 0, 0, 6, 0, 0, 1000, 0, 0, 0},                 // exactly the dead zone: no gravity
        {"easy", 0, 0, 70, 0, 0, 1000, 63.899, 0, 0},           // the fall angle
        {"hard", 0, 0, -70, 0, 0, 1000, -87.392, 0, 0},
        {"medium", 0, 0, 5, 0, 0, 1000, 0, 0, 0},
        {"easy", 0, 0, 0, 3, 90, 1000, 0, 3, 0},                // the lateral wind counts as degrees a second
        {"easy", 0, 0, 0, 3, 270, 500, 0, -1.5, 0},
        {"easy", 0, 0, 0, 4, 0, 1000, 0, 0, 0},                 // head and tail winds push neither way
        {"easy", 0, 0, 0, 4, 180, 1000, 0, 0, 0},
        {"easy", 45, 0, 0, 0, 0, 1000, 0, 0, 170 * 1.575},      // 5 mph
        {"medium", -45, -70, 0, 0, 0, 1000, 0, 0, -170 * 2.725},  // 15 mph
        {"hard", 45, -90, 0, 0, 0, 1000, 0, 0, 175 * 2.95},
        {"easy", 3, 0, 0, 0, 0, 1000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto f = eb::playForces(diff(c.d), consts(), c.degX, c.degY, c.lean, c.windSpeed, c.windDir, c.dt, 0);
        const std::string what = std::string(c.d) + " lean " + std::to_string(c.lean) + " x " + std::to_string(c.degX);
        EXPECT_NEAR(f.gravity, c.gravity, 1e-3) << what;
        EXPECT_NEAR(f.wind, c.wind, 1e-9) << what;
        EXPECT_NEAR(f.control, c.control, 1e-6) << what;
        // The new lean is the old one plus the three turns, with no clamping at this step; leanOf
        // does that for what is drawn.
        EXPECT_NEAR(f.lean, c.lean + c.gravity + c.wind + c.control, 1e-3) << what;
        // lastForce is the whole turn of the frame brought to a second, so it doesn't depend on
        // the frame length: -1.5 degrees in 500 ms is -3.
        EXPECT_NEAR(f.lastForce, (f.lean - c.lean) * 1000 / c.dt, 1e-6) << what;
    }
    // Just above the dead zone gravity pulls.
    EXPECT_GT(eb::gravityTurn(6.01, 16, diff("easy")), 0);
    // The saved control angle is clamped; the indicators take the ratios.
    const auto f = eb::playForces(diff("easy"), consts(), -60, -52.5, 0, 0, 0, 16, 0);
    // A tilt of -60 is past the 45 degrees that give full control, so the angle is kept as -45 and
    // its ratio is -1. The pace tilt of -52.5 gives 0.5, positive although the angle is negative.
    EXPECT_EQ(f.controlAngle, -45);
    EXPECT_EQ(f.forceX, -1);
    EXPECT_NEAR(f.forceY, 0.5, 1e-12);
    eb::Constants off = consts();
    // With the forces switched off the lean of 30 comes back unchanged, though the tilt, gravity
    // and a side wind would each have moved it.
    off.disableEggForces = true;
    EXPECT_EQ(eb::playForces(diff("easy"), off, 45, 0, 30, 5, 90, 16, 0).lean, 30);
}

TEST(EggBalanceForces, AFrameWithoutTimeKeepsTheLastForce) {
    // With a frame time of 0 the lean can't change, and the rate would be 0 / 0, which is not a
    // number. The force handed in as the last argument is passed on instead, so one empty frame
    // can't spoil the frames after it.
    const auto f = eb::playForces(diff("easy"), consts(), 45, -50, 40, 3, 90, 0, 123.5);
    EXPECT_EQ(f.lean, 40);
    EXPECT_EQ(f.lastForce, 123.5);
    EXPECT_TRUE(std::isfinite(f.lastForce));
}

TEST(EggBalanceLean, TheEggRisesPerDegreeAndIsClamped) {
    struct Case {
        const char* d;
        double lean, rotation, rise;
    } cases[] = {{"easy", 0, 0, 0},        {"easy", 70, 70, 157.111}, {"medium", -70, -70, 133.778},
                 {"hard", 70, 70, 62.222}, {"easy", 95, 90, 202},     {"easy", -120, -90, 202},
                 {"easy", 45, 45, 101}};
    for (const auto& c : cases) {
        // The second argument is the egg's resting y. The egg rises by posFactor at 45 degrees and
        // in proportion elsewhere: easy at 70 gives 101 * 70 / 45 = 157.111. The lean is clamped
        // to 90 before the rise is taken, so 95 degrees gives 202 and not 213.2.
        const auto l = eb::leanOf(c.lean, 300, diff(c.d));
        EXPECT_EQ(l.rotation, c.rotation) << c.d << " " << c.lean;
        // Up is towards smaller y on the screen, so the rise is the resting 300 less the new y,
        // and it is positive for a lean to either side.
        EXPECT_NEAR(300 - l.y, c.rise, 1e-3) << c.d << " " << c.lean;
    }
}

TEST(EggBalanceLean, TheWalkSwaysOnceAndDipsTwiceACycle) {
    struct Case {
        double distance, x, y;
    } cases[] = {{0, 0, 28}, {168.75, -4, 0}, {337.5, 0, 28}, {506.25, 4, 0}, {675, 0, 28}, {675 * 3 + 168.75, -4, 0}};
    // The rows step through a 675-point cycle by quarters. The last row, three cycles and a
    // quarter, must equal the first quarter: the distance is never reset during a run, so the
    // offset has to repeat by itself.
    for (const auto& c : cases) {
        const auto [x, y] = eb::walkOffset(c.distance, consts());
        EXPECT_NEAR(x, c.x, 1e-9) << c.distance;
        EXPECT_NEAR(y, c.y, 1e-9) << c.distance;
    }
}

// A draw as the game's generator makes it, from a given u.
double drawWith(double u, double a, double b) { return std::floor(u * (b - a + 1)) + a; }

TEST(EggBalanceWind, BaseSpeedsComeOnlyFromTheListedDraws) {
    const std::pair<const char*, std::set<double>> expected[] = {
        {"easy", {1, 2, 3}}, {"medium", {2, 3, 4}}, {"hard", {2.5, 3.5, 4.5}}};
    for (const auto& [name, bases] : expected) {
        std::set<double> seen, dirs;
        // u goes from 0 to 0.999 and never reaches 1, as a generator's value does; at 1 the
        // formula would give b + 1, outside the range. A thousand steps are fine enough to meet
        // each of the three bases and both ends of the directions.
        for (int i = 0; i < 1000; ++i) {
            const double u = i / 1000.0;
            eb::Wind w;
            const auto ch = eb::changeWind(w, diff(name), 0, [u](double a, double b) { return drawWith(u, a, b); });
            seen.insert(ch.base);
            dirs.insert(ch.direction);
            EXPECT_EQ(w.targetSpeed, ch.base);  // multiplier 1 at the start
        }
        // The sets must be equal, so a base that never comes up fails as surely as one that
        // shouldn't.
        EXPECT_EQ(seen, bases) << name;
        EXPECT_EQ(*dirs.begin(), 0) << name;
        // The set is sorted, so its last element is the greatest direction drawn. Hard's 358.5 is
        // the last multiple of 1.5 below a full turn; 360 itself must not appear, as it would be a
        // second name for 0.
        EXPECT_EQ(*dirs.rbegin(), std::string(name) == "hard" ? 358.5 : 359) << name;
    }
    struct Mult {
        const char* d;
        double m;
    } mults[] = {{"easy", 11}, {"medium", 17}, {"hard", 1 + 60.0 / 7 * 2}};
    // After 60 s the wind has grown by the time passed over the table's interval: medium gives 1 +
    // 60 / 7.5 * 2 = 17. Hard's 60 / 7 is not whole, which shows that part intervals count and the
    // growth has no steps.
    for (const auto& m : mults) {
        eb::Wind w;
        w.speed = 1;
        // A draw that returns its lower end gives the lowest base, so the target is wind.low times
        // the multiplier. On hard that is 2.5 * 18.143 = 45.36, while the change of speed is still
        // 2.5 - 1 = 1.5.
        const auto ch = eb::changeWind(w, diff(m.d), 60000, [](double a, double) { return a; });
        EXPECT_NEAR(ch.multiplier, m.m, 1e-9) << m.d;
        EXPECT_NEAR(w.targetSpeed, diff(m.d).wind.low * m.m, 1e-9) << m.d;
        EXPECT_EQ(w.changeSpeed, diff(m.d).wind.low - 1);  // from the base, before the multiplier
    }
}

TEST(EggBalanceWind, TheWindTurnsTheShortWay) {
    struct Case {
        double from, to, change;
    } cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {90, 300, -150}, {300, 90, 150}, {45, 46, 1}};
    for (const auto& c : cases) {
        eb::Wind w;
        w.direction = c.from;
        // The generator serves two draws and the upper bound tells them apart: only the
        // direction's range reaches past 100. The speed draw takes its lower end.
        eb::changeWind(w, diff("easy"), 0, [&](double a, double b) { return b > 100 ? c.to : a; });
        EXPECT_EQ(w.changeDirection, c.change) << c.from << " -> " << c.to;
        // Frame by frame the direction stays on the short arc and lands on the target.
        double travelled = 0, prev = w.direction;
        // The 200 frames are a bound, so that a wind that never lands fails the test instead of
        // hanging it. The loop ends by exact equality, which requires the last step to be set to
        // the target and not left near it.
        for (int i = 0; i < 200 && w.direction != w.targetDirection; ++i) {
            eb::updateWind(w, 16, consts());
            double step = w.direction - prev;
            // A step across north looks like nearly a full turn, from 1 to 359 as +358. Taking off
            // 360 makes it the -2 that was really travelled.
            if (step > 180) step -= 360;
            if (step < -180) step += 360;
            travelled += step;
            prev = w.direction;
            EXPECT_GE(w.direction, 0);
            EXPECT_LT(w.direction, 360);
        }
        EXPECT_EQ(w.direction, c.to) << c.from << " -> " << c.to;
        // Landing on the target alone would also pass for a wind that went the long way round; the
        // sum of the signed steps rules that out.
        EXPECT_NEAR(travelled, c.change, 1e-9) << c.from << " -> " << c.to;
    }
}

TEST(EggBalanceWind, SpeedStepsAndAnAboveTargetWithALowerBaseIsReachedAtOnce) {
    eb::Wind w;
    w.speed = 1;
    eb::changeWind(w, diff("easy"), 0, [](double, double b) { return b; });  // base 3
    ASSERT_EQ(w.changeSpeed, 2);
    // The change of 2 is spread over 750 ms, so half of that time adds 1 to the speed of 1. The
    // next call's 750 ms would add 2 more and reach 4, and has to stop at 3.
    eb::updateWind(w, 375, consts());  // half of 0.75 s
    EXPECT_DOUBLE_EQ(w.speed, 2);
    eb::updateWind(w, 750, consts());
    EXPECT_EQ(w.speed, 3);  // not past the target
    EXPECT_EQ(w.changeSpeed, 0);
    // The base is below the speed, the multiplied target above it.
    eb::Wind v;
    v.speed = 5;
    // The base of 3 lies below the speed of 5, so the change is -2, yet after 60 s the target is 3
    // * 11 = 33. Stepping by a negative change would move away from that target for good; the
    // update sets the speed to it in a single frame instead.
    eb::changeWind(v, diff("easy"), 60000, [](double a, double b) { return b > 100 ? 0 : 3.0; });
    ASSERT_LT(v.changeSpeed, 0);
    ASSERT_GT(v.targetSpeed, 5);
    EXPECT_TRUE(eb::updateWind(v, 16, consts()).speedMoved);
    EXPECT_EQ(v.speed, v.targetSpeed);
}

TEST(EggBalanceWind, ForceSideAndGusts) {
    struct Case {
        double speed, dir, force;
    } cases[] = {{3, 90, 1}, {1.5, 90, 0.5}, {0.1, 90, 0.3}, {3, 0, 0.3}, {30, 270, 1}};
    for (const auto& c : cases) {
        eb::Wind w;
        w.speed = c.speed, w.direction = c.dir;
        // The force is the sideways wind over easy's highest base of 3, held between 0.3 and 1. So
        // 1.5 gives 0.5, while 0.1 and a pure head wind are lifted to 0.3 and 30 is cut to 1.
        EXPECT_NEAR(eb::windForce(w, diff("easy")), c.force, 1e-9) << c.speed << "@" << c.dir;
    }
    EXPECT_STREQ(eb::windSide(0), "right");
    EXPECT_STREQ(eb::windSide(179.9), "right");
    EXPECT_STREQ(eb::windSide(180), "left");
    // Each band includes its lower limit, so 2, 5 and 10 already belong to the next one up.
    const std::pair<double, int> bands[] = {{0, 0}, {1.99, 0}, {2, 1}, {4.9, 1}, {5, 2}, {9.9, 2}, {10, 3}, {40, 3}};
    for (auto [s, b] : bands) EXPECT_EQ(eb::gustBand(s, consts()), b) << s;
}

TEST(EggBalanceEnd, FallComesFirstThenTheFinish) {
    struct Case {
        double lean, distance;
        const char* next;
    } cases[] = {{70, 20000, "ending"}, {-70, 5, "ending"},       {69.99, 20000, "finishing"},
                 {0, 19999, ""},        {-69.99, 20099, "finishing"}, {75, 0, "ending"}};
    // The egg falls at 70 degrees to either side, the limit included. Reaching 20000 with the egg
    // at 70 is therefore a fall and not a finish, and an empty string means that play goes on.
    for (const auto& c : cases) EXPECT_EQ(eb::playCheck(c.lean, c.distance, diff("easy"), consts()), c.next) << c.lean << " " << c.distance;
}

TEST(EggBalanceEnd, ScoresBonusesRanksAndCoins) {
    struct Case {
        const char* d;
        double distance, time;
        bool finished;
        double score;
        int rank;
    } cases[] = {
        {"easy", 12345, 40000, false, 12345, 2},
        {"hard", 12345, 40000, false, 37035, 2},
        {"medium", 12345, 40000, false, 24690, 2},
        {"easy", 20000, 2000, false, 20000, 3},       // unfinished runs earn no bonus
        {"easy", 20000, 27273, true, 20000, 3},       // no bonus within reach on easy
        {"hard", 20000, 29000, true, 110000, 3},      // hard's first bonus
        {"hard", 20000, 30000, true, 110000, 3},      // the limit counts
        {"hard", 20000, 30001, true, 60000, 3},
        {"medium", 20000, 6000, true, 90000, 3},
        {"medium", 20000, 12000, true, 65000, 3},
        {"medium", 20000, 20000, true, 41000, 3},
        {"easy", 2999, 1000, false, 2999, 0},
        {"easy", 3000, 1000, false, 3000, 1},
        {"easy", 0, 0, false, 0, 0},
        {"easy", 150.7, 0, false, 150, 0},            // part yards count, the score is floored
    };
    for (const auto& c : cases) {
        // A yard is 100 points of distance. Hard's full run is 200 yards * 300 = 60000, and 50000
        // more for a finish within its first time limit makes 110000; one millisecond over that
        // limit the bonus is gone.
        const double s = eb::score(c.distance, c.time, c.finished, diff(c.d), consts());
        EXPECT_EQ(s, c.score) << c.d << " " << c.distance;
        // The rank counts the tiers reached, and a score equal to a tier reaches it: on easy 2999
        // is rank 0 and 3000 is rank 1.
        EXPECT_EQ(eb::rank(s, diff(c.d)), c.rank) << c.d << " " << c.distance;
    }
    eb::Difficulty d = diff("easy");
    // The rate is set by hand on a copy, so the figures below hold whatever rate the shipped table
    // has.
    d.coinsPerScore = 0.004;
    EXPECT_EQ(eb::coins(12345, d), 49);  // 49.38
    EXPECT_EQ(eb::coins(12375, d), 50);  // 49.5 rounds up
    // The flag chooses between whole yards, rounded down, and yards with their part.
    EXPECT_EQ(eb::yardsOf(12399, false, consts()), 123);
    EXPECT_DOUBLE_EQ(eb::yardsOf(12399, true, consts()), 123.99);
}

TEST(EggBalanceRecord, BestValuesKeepTheGreaterAndTheLongestTime) {
    Value rec = eb::emptyRecord();
    ASSERT_TRUE(rec.isTable());
    EXPECT_EQ(rec.table()->size(), 13u);
    // The arguments after the difficulty are distance, time, score and rank. The answer holds the
    // best values from before this run, here the zeros of an empty record, so that a caller can
    // tell whether the run beat them after the record has already been raised.
    auto b = eb::keepBest(rec, "easy", 12000, 50000, 12000, 2);
    EXPECT_EQ(b.bestScore, 0);
    EXPECT_EQ(b.highestRank, 0);
    // A shorter, better run: the time stays the longest, the distance the greatest.
    b = eb::keepBest(rec, "easy", 20000, 30000, 20000, 3);
    EXPECT_EQ(b.bestScore, 12000);
    EXPECT_EQ(b.highestRank, 2);
    EXPECT_EQ(rec["mgebBestTime_easy"].toNumber(), 50000);
    EXPECT_EQ(rec["mgebBestDistance_easy"].toNumber(), 20000);
    EXPECT_EQ(rec["mgebBestScore_easy"].toNumber(), 20000);
    EXPECT_EQ(rec["mgebHighestRank_easy"].toNumber(), 3);
    // A worse, longer run raises only the time.
    eb::keepBest(rec, "easy", 500, 90000, 500, 0);
    // Each field is raised on its own. The record may therefore join the time of one run with the
    // score of another.
    EXPECT_EQ(rec["mgebBestTime_easy"].toNumber(), 90000);
    EXPECT_EQ(rec["mgebBestScore_easy"].toNumber(), 20000);
    EXPECT_EQ(rec["mgebHighestRank_easy"].toNumber(), 3);
    EXPECT_EQ(rec["mgebBestScore_hard"].toNumber(), 0);  // other difficulties untouched
    // A record without the fields takes them.
    Value bare = platform::tbl({});
    eb::keepBest(bare, "hard", 100, 200, 300, 0);
    EXPECT_EQ(bare["mgebBestScore_hard"].toNumber(), 300);
    EXPECT_EQ(bare["mgebHighestRank_hard"].toNumber(), 0);
}

TEST(EggBalanceIndicators, TimePaceNeedleCheerFallAndFace) {
    const std::pair<double, const char*> times[] = {{83456, "1:23.4"}, {0, "0:00.0"}, {9600, "0:09.6"}, {59999, "0:59.9"}, {600000, "10:00.0"}};
    // The tenths are cut off, not rounded: 59999 ms rounded would read as 60 seconds.
    for (auto [ms, text] : times) EXPECT_EQ(eb::timeText(ms), text) << ms;
    struct Needle {
        const char* d;
        double mph, rot;
    } needles[] = {{"easy", 5, -80}, {"easy", 15, 90}, {"easy", 10, 5}, {"hard", 7, -80}, {"hard", 20, 90}, {"easy", 0, -80}};
    // The needle covers 170 degrees between the table's least and greatest mph, so 10 mph on easy,
    // midway, gives -80 + 85 = 5. A pace below the least leaves it at -80.
    for (const auto& n : needles)
        EXPECT_NEAR(eb::paceNeedle(eb::mphToPoints(n.mph, consts()), diff(n.d), consts()), n.rot, 1e-9) << n.d << " " << n.mph;
    const auto start = eb::cheerAt(0, consts()), end = eb::cheerAt(1, consts());
    EXPECT_EQ(start.standY, 480);
    EXPECT_DOUBLE_EQ(start.scale, 0.1);
    EXPECT_EQ(end.standY, 270);
    EXPECT_EQ(end.confettiY, 300);
    EXPECT_DOUBLE_EQ(end.scale, 1);
    struct Fall {
        double lean, force, rot;
    } falls[] = {{70, 500, 85}, {70, 0, 70}, {90, 0, 85}, {-70, 0, -85}, {-70, -100, -140}, {-80, -50, -122.5}};
    // The two sides have limits of their own: the falls to the right stop at 85, those to the left
    // lie between -85 and -140. A force in the direction of the fall carries the egg further over,
    // which is why -80 with -50 ends at -122.5.
    for (const auto& f : falls) EXPECT_NEAR(eb::fallRotation(f.lean, f.force), f.rot, 1e-9) << f.lean << " " << f.force;
    struct Mood {
        const char* state;
        double lean;
        const char* mood;
    } moods[] = {{"playing", 0, "ebZone0"},      {"playing", -14.9, "ebZone0"}, {"readywait", 15, "ebZone1"},
                 {"playing", 45, "ebZone2"},     {"playing", -70, "ebZone3"},   {"playing", 90, "ebLose"},
                 {"finishwait", 60, "ebWin"},    {"falling", 0, "ebLose"},      {"overwait", 0, "ebFallen"},
                 {"select", 0, "ebDefault"},     {"prepare", 80, "ebDefault"}};
    // The lean decides the face only in the countdown and in play, by its size and with each
    // zone's lower limit included. In the other states the state alone decides: 60 degrees after
    // the finish is still a win, and 80 in prepare shows the default.
    for (const auto& m : moods) EXPECT_EQ(eb::moodFor(m.state, m.lean, diff("easy")), m.mood) << m.state << " " << m.lean;
}

}  // namespace
