// The space flyer's rules without a display: the dimension table, the weighted choice with its
// caps, waves (no obstacles side by side, no pickup beside one, no meteor among several), the
// meteors' sides, the hit test, the score by whole ticks and the crash pieces by the tick.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "game/minigames/flyer/flyerRules.h"
#include "game/minigames/flyer/flyerTuning.h"
#include "platform/value/value.h"

namespace {

namespace fl = minigames::flyer;

// A generator of whole numbers from a to b, seeded.
struct Seeded {
    std::mt19937 g;
    explicit Seeded(unsigned s) : g(s) {}
    fl::Draw draw() {
        return [this](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    }
};

TEST(FlyerRules, TheDimensionTableIsAsGiven) {
    struct Row {
        const char* bg;
        double length, speedTime, speedAmount;
        std::array<int, 4> counts;
        fl::Range obstacle, pickup;
        int weight;
        // weight, spawnMax, screenMax of asteroid, cloud, meteor, star, coin
        std::array<std::array<int, 3>, 5> kinds;
        int meteorStart;
    } rows[] = {
        {"bg_1", 15, 1500, 30, {50, 40, 10, 0}, {250, 400}, {0, 400}, 110, {{{0, 0, -1}, {80, -1, -1}, {0, 30, 5}, {0, -1, -1}, {30, 2, 1}}}, 2},
        {"bg_2", 25, 2100, 35, {50, 40, 10, 0}, {200, 400}, {0, 400}, 64, {{{40, -1, -1}, {0, 0, -1}, {0, 0, -1}, {4, -1, 1}, {20, 10, 3}}}, 4},
        {"bg_3", 20, 1900, 20, {10, 5, 4, 2}, {250, 400}, {0, 200}, 67, {{{30, -1, -1}, {0, -1, -1}, {15, 10, 1}, {2, -1, 1}, {20, 10, 3}}}, 4},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].bg);
        const auto& d = fl::dimensions()[i];
        EXPECT_EQ(d.background, rows[i].bg);
        EXPECT_EQ(d.length, rows[i].length);
        EXPECT_EQ(d.speedIncreaseTime, rows[i].speedTime);
        EXPECT_EQ(d.speedIncreaseAmount, rows[i].speedAmount);
        EXPECT_EQ(d.spawnCountWeights, rows[i].counts);
        EXPECT_FALSE(d.allowAdjacent);
        EXPECT_EQ(d.obstacleDistance.min, rows[i].obstacle.min);
        EXPECT_EQ(d.obstacleDistance.max, rows[i].obstacle.max);
        EXPECT_EQ(d.pickupDistance.min, rows[i].pickup.min);
        EXPECT_EQ(d.pickupDistance.max, rows[i].pickup.max);
        EXPECT_EQ(d.maxLaneObstacles, 3);
        EXPECT_EQ(d.obstacleWeight(), rows[i].weight);
        for (int k = 0; k < fl::kKinds; ++k) {
            SCOPED_TRACE(fl::kindName(static_cast<fl::Kind>(k)));
            const auto& r = d.kinds[static_cast<size_t>(k)];
            EXPECT_EQ(r.weight, rows[i].kinds[static_cast<size_t>(k)][0]);
            EXPECT_EQ(r.spawnMax, rows[i].kinds[static_cast<size_t>(k)][1]);
            EXPECT_EQ(r.screenMax, rows[i].kinds[static_cast<size_t>(k)][2]);
        }
        EXPECT_EQ(d.kinds[fl::Meteor].spawnStart, rows[i].meteorStart);
        EXPECT_EQ(d.kinds[fl::Asteroid].vx, -2);
        EXPECT_EQ(d.kinds[fl::Asteroid].rotation, 1.5);
        EXPECT_EQ(d.kinds[fl::Cloud].vx, -1);
        EXPECT_EQ(d.kinds[fl::Meteor].vy, 5);
        EXPECT_EQ(d.kinds[fl::Star].vx + d.kinds[fl::Coin].vx + d.kinds[fl::Star].vy + d.kinds[fl::Coin].vy, 0);
    }
}

// Every draw from 1 to the total, once: each kind is chosen as often as its weight, a capped kind
// never, and the rest share the total without it.
TEST(FlyerRules, TheWeightedChoiceFollowsTheWeightsAndTheCaps) {
    struct Case {
        const char* what;
        int dim;
        std::map<fl::Kind, int> spawned, onScreen, overrides;
        std::map<fl::Kind, int> expected;  // times chosen over every draw
    } cases[] = {
        {"the first dimension", 0, {}, {}, {}, {{fl::Cloud, 80}, {fl::Coin, 30}}},
        {"a coin on screen", 0, {}, {{fl::Coin, 1}}, {}, {{fl::Cloud, 80}}},
        {"two coins spawned", 0, {{fl::Coin, 2}}, {}, {}, {{fl::Cloud, 80}}},
        {"the third", 2, {}, {}, {}, {{fl::Asteroid, 30}, {fl::Meteor, 15}, {fl::Star, 2}, {fl::Coin, 20}}},
        {"no meteors inside a wave", 2, {}, {}, {{fl::Meteor, 0}}, {{fl::Asteroid, 30}, {fl::Star, 2}, {fl::Coin, 20}}},
        {"ten meteors spawned", 2, {{fl::Meteor, 10}}, {}, {}, {{fl::Asteroid, 30}, {fl::Star, 2}, {fl::Coin, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fl::Counts counts;
        for (auto [k, n] : c.spawned) counts.spawn[k] = n;
        for (auto [k, n] : c.onScreen) counts.screen[k] = n;
        int total = 0;
        for (auto [k, n] : c.expected) total += n;
        std::map<fl::Kind, int> seen;
        int bound = 0;
        for (int r = 1; r <= total; ++r) {
            auto k = fl::chooseKind(fl::dimensions()[static_cast<size_t>(c.dim)], counts, c.overrides, [&](int a, int b) {
                bound = b;
                EXPECT_EQ(a, 1);
                return r;
            });
            ASSERT_TRUE(k);
            ++seen[*k];
        }
        EXPECT_EQ(bound, total) << "the draw's range is the total left";
        EXPECT_EQ(seen, c.expected);
    }
    fl::Counts none;
    none.spawn[fl::Coin] = 2;
    fl::Dimension cloudless = fl::dimensions()[0];
    cloudless.kinds[fl::Cloud].weight = 0;
    EXPECT_FALSE(fl::chooseKind(cloudless, none, {}, [](int, int) { return 1; })) << "nothing left to choose";
}

// Many waves of each dimension, planned back to back while the lanes fill: never two obstacles
// side by side, a meteor only alone, no lane past
// three obstacles, and the first dimension's clouds and at most two coins.
TEST(FlyerRules, WavesKeepTheirLanesApartAndTheirKindsWithinTheCaps) {
    Seeded rng(7);
    for (size_t di = 0; di < 3; ++di) {
        SCOPED_TRACE(di + 1);
        const auto& d = fl::dimensions()[di];
        fl::Counts c;
        int coins = 0, multi = 0;
        for (int w = 0; w < 400; ++w) {
            auto before = c.laneObstacles;
            auto wave = fl::planWave(d, c, 960, 100, rng.draw());
            for (size_t i = 1; i < wave.size(); ++i) EXPECT_GE(wave[i - 1].xThresh, wave[i].xThresh) << "largest first";
            if (wave.size() > 1) ++multi;
            std::map<int, fl::Kind> lanes;
            for (const auto& e : wave) {
                if (e.kind == fl::Meteor) {
                    EXPECT_EQ(wave.size(), 1u) << "a meteor comes alone";
                    EXPECT_EQ(e.lane, 0);
                    continue;
                }
                ASSERT_GE(e.lane, 1);
                ASSERT_LE(e.lane, fl::kLanes);
                EXPECT_FALSE(lanes.count(e.lane)) << "one object a lane";
                lanes[e.lane] = e.kind;
                if (!fl::isPickup(e.kind)) { EXPECT_LT(before[static_cast<size_t>(e.lane - 1)], 3) << "a full lane takes nothing"; }
                if (e.kind == fl::Coin) ++coins;
                if (di == 0) { EXPECT_TRUE(e.kind == fl::Cloud || e.kind == fl::Coin) << fl::kindName(e.kind); }
            }
            for (auto [lane, kind] : lanes) {
                // A pickup planned first may still get an obstacle beside it: only the lanes
                // beside the wave's obstacles are closed (see the lane table below).
                if (fl::isPickup(kind)) continue;
                for (int n : {lane - 1, lane + 1}) EXPECT_FALSE(lanes.count(n) && !fl::isPickup(lanes[n])) << "obstacles side by side";
            }
            for (int l : c.laneObstacles) EXPECT_LE(l, 3);
            // Objects leave the screen now and then, so the lanes empty again.
            if (w % 3 == 2) {
                c.laneObstacles.fill(0);
                c.screen.fill(0);
                c.meteorDirections.clear();
            }
        }
        EXPECT_GT(multi, 0);
        if (di == 0) { EXPECT_LE(coins, 2) << "at most two coins in the first dimension"; }
    }
}

// A lane's neighbours are out only for the obstacles of the wave itself.
TEST(FlyerRules, ALaneIsChosenAmongThoseLeftOpen) {
    const auto& d = fl::dimensions()[1];
    struct Case {
        const char* what;
        std::map<int, int> wave;
        std::array<int, 4> lanes;
        bool pickup;
        std::vector<int> open;
    } cases[] = {
        {"an empty wave", {}, {0, 0, 0, 0}, false, {1, 2, 3, 4}},
        {"an obstacle in lane 2", {{2, 1}}, {0, 1, 0, 0}, false, {4}},
        {"a pickup beside nothing", {{2, 2}}, {0, 0, 0, 0}, true, {1, 3, 4}},
        {"a pickup after an obstacle", {{3, 1}}, {0, 0, 1, 0}, true, {1}},
        {"a full lane 4", {}, {0, 0, 0, 3}, true, {1, 2, 3}},
        {"three obstacles", {{1, 1}, {3, 1}, {4, 1}}, {0, 0, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> got;
        for (int pick = 1; pick <= 4; ++pick) {
            fl::Counts counts;
            counts.laneObstacles = c.lanes;
            int range = 0;
            auto lane = fl::chooseLane(d, c.wave, counts, c.pickup, [&](int, int b) {
                range = b;
                return std::min(pick, b);
            });
            if (!lane) break;
            if (pick <= range) got.push_back(*lane);
            if (!c.pickup) { EXPECT_EQ(counts.laneObstacles[static_cast<size_t>(*lane - 1)], c.lanes[static_cast<size_t>(*lane - 1)] + 1); }
            if (pick >= range) break;
        }
        EXPECT_EQ(got, c.open);
    }
}

TEST(FlyerRules, MeteorsEnterFromTheirSideHeadingAlongTheirWay) {
    struct Case {
        int start;
        std::deque<int> queue;
        double fraction;
        int side;
    } cases[] = {{1, {}, 0.9, -1}, {2, {}, 0.1, 1}, {3, {-1}, 0.5, 1}, {3, {}, 0.4, -1}, {4, {-1, 1}, 0.9, -1}, {4, {}, 0.7, 1}};
    for (const auto& c : cases) EXPECT_EQ(fl::meteorSide(c.start, c.queue, c.fraction), c.side) << c.start;
    const double pool = fl::meteorPoolRotation(5, fl::kBaseSpeed, 0);
    EXPECT_NEAR(fl::meteorRotation(pool, 1), 116.57, 0.01) << "from the bottom";
    EXPECT_NEAR(fl::meteorRotation(pool, -1), 63.43, 0.01) << "from the top";
}

TEST(FlyerRules, TouchingEdgesCollide) {
    const fl::Box box{100, 100, 190, 148};
    struct Case {
        double cx, cy;
        bool hit;
    } cases[] = {{145, 124, true}, {240, 124, true}, {240.01, 124, false}, {145, 48, true}, {145, 47.9, false}, {50, 200, true}, {49, 200, false}};
    for (const auto& c : cases) EXPECT_EQ(fl::overlaps(box, c.cx, c.cy, 100, 104), c.hit) << c.cx << ", " << c.cy;
}

// A second at any frame rate scores what 30 frames give: 11 a tick at 11.5 points a tick. The
// score once grew once a frame, so 15 frames a second scored half.
TEST(FlyerRules, TheScoreOfASecondIsTheSameAtAnyFrameRate) {
    for (double fps : {30.0, 60.0, 20.0, 15.0, 24.0, 144.0, 7.0}) {
        SCOPED_TRACE(fps);
        fl::ScoreClock clock;
        double score = 0;
        for (int f = 0; f < static_cast<int>(fps); ++f) score = clock.advance(score, -11.5, 1 / fps);
        EXPECT_EQ(score, 330);
    }
    fl::ScoreClock clock;
    double score = clock.advance(0, -10, 1.0 / 60);
    EXPECT_EQ(score, 0) << "half a tick scores nothing yet";
    EXPECT_EQ(clock.advance(score, -10, 1.0 / 60), 10);
    EXPECT_EQ(clock.advance(0, -10, -1), 0) << "a frame backwards";
}

// A second of flight moves a piece the same at any frame rate and slows it by 0.999 a tick; the
// step once multiplied the speed each frame, so below 30 frames a second it grew without bound.
TEST(FlyerRules, CrashPiecesSlowByTheTickAtAnyFrameRate) {
    fl::Piece at30;
    at30.vx = 10, at30.vy = -8, at30.spin = 20;
    for (int f = 0; f < 30; ++f) at30.fly(1);
    for (double fps : {10.0, 15.0, 20.0, 60.0}) {
        SCOPED_TRACE(fps);
        fl::Piece p;
        p.vx = 10, p.vy = -8, p.spin = 20;
        for (int f = 0; f < static_cast<int>(fps); ++f) p.fly(30 / fps);
        EXPECT_NEAR(p.vx, 10 * std::pow(0.999, 30), 1e-9);
        EXPECT_NEAR(p.vy, -8 * std::pow(0.999, 30), 1e-9);
        EXPECT_LE(std::fabs(p.vx), 10);
        EXPECT_NEAR(p.x, at30.x, 0.5) << "the same way in a second";
        EXPECT_EQ(p.spin, 20);
    }
    fl::Piece back;
    back.spin = -12;
    back.fly(2);
    EXPECT_EQ(back.spin, 0.25) << "the spin stays at least a quarter degree a tick";
    EXPECT_EQ(back.rotation, -24);
}

// A downloaded setting the game cannot use keeps the shipped one: negative coins, charms or cost,
// tiers that do not rise (all three shipped), a cost minimum above its maximum (both shipped).
TEST(FlyerRules, DownloadedSettingsTheGameCannotUseKeepTheShippedOnes) {
    using platform::tbl;
    using platform::Value;
    const Value shipped = tbl({{"SPACE_EGG_COIN_MULTIPLIER", 0.002}, {"SPACE_EGG_TIER_1", 10000}, {"SPACE_EGG_TIER_2", 25000},
                               {"SPACE_EGG_TIER_3", 45000}, {"SPACE_EGG_CHARMS_1", 1}, {"SPACE_EGG_CHARMS_2", 2}, {"SPACE_EGG_CHARMS_3", 3},
                               {"SPACE_EGG_ENERGY_COST_MULTIPLIER", 30}, {"SPACE_EGG_ENERGY_COST_MIN", 1200}, {"SPACE_EGG_ENERGY_COST_MAX", 7200}});
    struct Case {
        const char* what;
        Value table;
        double coins;
        std::array<double, 3> tiers;
        int charms1;
        double min, max;
    } cases[] = {
        {"the shipped table", shipped, 0.002, {10000, 25000, 45000}, 1, 1200, 7200},
        {"good downloads", tbl({{"SPACE_EGG_COIN_MULTIPLIER", 0.01}, {"SPACE_EGG_TIER_1", 100}, {"SPACE_EGG_TIER_2", 200}, {"SPACE_EGG_TIER_3", 300},
                                {"SPACE_EGG_CHARMS_1", 4}, {"SPACE_EGG_ENERGY_COST_MIN", 0}, {"SPACE_EGG_ENERGY_COST_MAX", 10}}),
         0.01, {100, 200, 300}, 4, 0, 10},
        {"negative values", tbl({{"SPACE_EGG_COIN_MULTIPLIER", -1}, {"SPACE_EGG_CHARMS_1", -2}, {"SPACE_EGG_ENERGY_COST_MAX", -5}}),
         0.002, {10000, 25000, 45000}, 1, 1200, 7200},
        {"falling tiers", tbl({{"SPACE_EGG_TIER_1", 500}, {"SPACE_EGG_TIER_2", 400}}), 0.002, {10000, 25000, 45000}, 1, 1200, 7200},
        {"a text", tbl({{"SPACE_EGG_TIER_3", "lots"}}), 0.002, {10000, 25000, 45000}, 1, 1200, 7200},
        {"a minimum above the maximum", tbl({{"SPACE_EGG_ENERGY_COST_MIN", 9000}, {"SPACE_EGG_ENERGY_COST_MAX", 100}}), 0.002,
         {10000, 25000, 45000}, 1, 1200, 7200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Value table = c.table;
        shipped.table()->forEach([&](const Value& k, const Value& v) {
            if (table[k.str()].isNil()) table.set(k.str(), v);
        });
        const fl::Tuning t = fl::checkTuning(table, shipped);
        EXPECT_EQ(t.coinMultiplier, c.coins);
        EXPECT_EQ(t.tiers, c.tiers);
        EXPECT_EQ(t.charms[0], c.charms1);
        EXPECT_EQ(t.energyMin, c.min);
        EXPECT_EQ(t.energyMax, c.max);
    }
}

}  // namespace
