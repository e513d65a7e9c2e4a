/*
 * Plans waves, turns meteors, tests overlaps, counts the score and moves wreck pieces as plain
 * arithmetic, with no display object involved. planWave leads: it asks chooseKind what comes and
 * chooseLane where it goes, and the answers raise the caller's Counts, so later picks in the same
 * wave see the earlier ones. Chance comes in through the caller's Draw or as a ready fraction, so
 * the same counts and draws give the same wave. The caller lowers the screen and lane counts as
 * objects leave.
 */
#include "game/minigames/flyer/flyerRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace minigames::flyer {

namespace {
// Velocities and spins are alike in every row: asteroids drift and spin, clouds drift, meteors fall.
KindRecord asteroid(int w, int spawnMax, int screenMax) { return {w, spawnMax, screenMax, -2, 0, 1.5, 0}; }
KindRecord cloud(int w, int spawnMax, int screenMax) { return {w, spawnMax, screenMax, -1, 0, 0, 0}; }
KindRecord meteor(int w, int spawnMax, int screenMax, int start) { return {w, spawnMax, screenMax, 0, 5, 0, start}; }
KindRecord still(int w, int spawnMax, int screenMax) { return {w, spawnMax, screenMax, 0, 0, 0, 0}; }
}  // namespace

const char* kindName(Kind k) {
    // The order must follow the enum Kind, because the kind's value is the index.
    static const char* const names[kKinds] = {"asteroid", "cloud", "meteor", "star", "coin"};
    return names[k];
}

bool isPickup(Kind k) { return k == Star || k == Coin; }

int Dimension::obstacleWeight() const {
    // Sums pickups along with obstacles, because chooseKind starts from this total and takes away
    // what is capped. The first dimension gives 80 + 30 = 110.
    int w = 0;
    for (const auto& k : kinds) w += k.weight;
    return w;
}

const std::array<Dimension, 3>& dimensions() {
    // In a kind's record a cap of -1 means no limit, while 0 is a limit reached before anything
    // has spawned: such a kind cannot be chosen whatever its weight.
    static const std::array<Dimension, 3> rows{{
        {"bg_1", 15, 1500, 30,
         {asteroid(0, 0, -1), cloud(80, -1, -1), meteor(0, 30, 5, 2), still(0, -1, -1), still(30, 2, 1)},
         {50, 40, 10, 0}, false, {250, 400}, {0, 400}, 3},
        {"bg_2", 25, 2100, 35,
         {asteroid(40, -1, -1), cloud(0, 0, -1), meteor(0, 0, -1, 4), still(4, -1, 1), still(20, 10, 3)},
         {50, 40, 10, 0}, false, {200, 400}, {0, 400}, 3},
        {"bg_3", 20, 1900, 20,
         {asteroid(30, -1, -1), cloud(0, -1, -1), meteor(15, 10, 1, 4), still(2, -1, 1), still(20, 10, 3)},
         {10, 5, 4, 2}, false, {250, 400}, {0, 200}, 3},
    }};
    return rows;
}

void Counts::reset() {
    spawn.fill(0);
    screen.fill(0);
    laneObstacles.fill(0);
    meteorDirections.clear();
}

std::optional<Kind> chooseKind(const Dimension& d, const Counts& c, const std::map<Kind, int>& overrides, const Draw& draw) {
    // The total must stay equal to the sum of the weights pushed below, so each change to a weight
    // is made to the total as well.
    int total = d.obstacleWeight();
    std::vector<std::pair<Kind, int>> weights;
    for (int i = 0; i < kKinds; ++i) {
        const Kind k = static_cast<Kind>(i);
        const KindRecord& r = d.kinds[static_cast<size_t>(i)];
        int w = r.weight;
        if (auto o = overrides.find(k); o != overrides.end()) {
            total = total - w + o->second;
            w = o->second;
        }
        // Setting w to 0 here also makes the next test subtract nothing, so a kind past both caps
        // is taken off the total once.
        if (r.spawnMax >= 0 && c.spawn[static_cast<size_t>(i)] >= r.spawnMax) total -= w, w = 0;
        if (r.screenMax >= 0 && c.screen[static_cast<size_t>(i)] >= r.screenMax) total -= w, w = 0;
        weights.emplace_back(k, w);
    }
    if (total < 1) return std::nullopt;
    // Sorting fixes which draw means which kind without changing the odds. In a fresh second
    // dimension the order is cloud 0, meteor 0, star 4, coin 20, asteroid 40: draws 1 to 4 give a
    // star, 5 to 24 a coin and 25 to 64 an asteroid. A weight of 0 cannot match, since r is at
    // least 1.
    std::stable_sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    int r = draw(1, total);
    for (const auto& [k, w] : weights) {
        if (r <= w) return k;
        r -= w;
    }
    return std::nullopt;
}

std::optional<int> chooseLane(const Dimension& d, const std::map<int, int>& laneObjects, Counts& c, bool pickup, const Draw& draw) {
    std::array<bool, kLanes + 1> open{};
    for (int l = 1; l <= kLanes; ++l) open[static_cast<size_t>(l)] = true;
    int obstacles = 0;
    for (const auto& [lane, what] : laneObjects) {
        if (lane >= 1 && lane <= kLanes) open[static_cast<size_t>(lane)] = false;
        if (what == 1) ++obstacles;
    }
    // A lane at its obstacle limit is closed to pickups too.
    for (int l = 1; l <= kLanes; ++l)
        if (c.laneObstacles[static_cast<size_t>(l - 1)] >= d.maxLaneObstacles) open[static_cast<size_t>(l)] = false;
    if (obstacles >= 3 && !pickup) return std::nullopt;
    if (!d.allowAdjacent)
        for (const auto& [lane, what] : laneObjects) {
            if (what != 1) continue;
            // An obstacle in lane 2 closes lanes 1 and 3 as well as its own, which leaves lane 4.
            if (lane - 1 >= 1) open[static_cast<size_t>(lane - 1)] = false;
            if (lane + 1 <= kLanes) open[static_cast<size_t>(lane + 1)] = false;
        }
    std::vector<int> candidates;
    for (int l = 1; l <= kLanes; ++l)
        if (open[static_cast<size_t>(l)]) candidates.push_back(l);
    if (candidates.empty()) return std::nullopt;
    const int lane = candidates[static_cast<size_t>(draw(1, static_cast<int>(candidates.size())) - 1)];
    // The lane is counted when the wave is planned, before the object is on screen, so the next
    // plan already sees it.
    if (!pickup) ++c.laneObstacles[static_cast<size_t>(lane - 1)];
    return lane;
}

std::vector<Entry> planWave(const Dimension& d, Counts& c, double right, double lastWidth, const Draw& draw) {
    std::vector<Entry> wave;
    std::map<int, int> laneObjects;
    auto gap = [&](const Range& r) { return static_cast<double>(draw(r.min, r.max)); };
    auto add = [&](Kind k) {
        Entry e{k, 0, 0};
        if (k == Meteor) {
            // The threshold is the x the previous wave's last object must reach before this one
            // enters. With right 1000, lastWidth 100 and a gap of 300 it is 650. Objects in lanes
            // get up to 70 more, which staggers a wave.
            e.xThresh = right - lastWidth * 0.5 - gap(d.obstacleDistance);
        } else {
            const bool pickup = isPickup(k);
            auto lane = chooseLane(d, laneObjects, c, pickup, draw);
            // Without a lane the object is dropped and no count goes up, so a wave may hold fewer
            // than n objects.
            if (!lane) return;
            e.lane = *lane;
            laneObjects[*lane] = pickup ? 2 : 1;
            e.xThresh = right - lastWidth * 0.5 - gap(pickup ? d.pickupDistance : d.obstacleDistance) - gap({0, 70});
        }
        ++c.spawn[k];
        ++c.screen[k];
        wave.push_back(e);
    };
    auto first = chooseKind(d, c, {}, draw);
    if (!first) return wave;
    if (*first == Meteor) {
        add(Meteor);
    } else {
        int sum = 0;
        for (int w : d.spawnCountWeights) sum += w;
        int n = 1;
        if (sum > 0) {
            // With weights 50, 40, 10, 0 a draw of 60 passes the first (60 > 50), leaves 10, and
            // 10 <= 40 gives two objects.
            int r = draw(1, sum);
            for (size_t i = 0; i < d.spawnCountWeights.size(); ++i) {
                if (r <= d.spawnCountWeights[i]) {
                    n = static_cast<int>(i) + 1;
                    break;
                }
                r -= d.spawnCountWeights[i];
            }
        }
        for (int i = 1; i <= n; ++i) {
            // Meteors are overridden to 0 because they come alone. The choice is made anew for
            // each object, since add has raised the counts and a cap may now be reached.
            auto k = i == 1 ? first : chooseKind(d, c, {{Meteor, 0}}, draw);
            if (k) add(*k);
        }
    }
    // The spawner looks at the front entry alone, so the one that falls due first, with the
    // largest threshold, has to stand there.
    std::stable_sort(wave.begin(), wave.end(), [](const Entry& a, const Entry& b) { return a.xThresh > b.xThresh; });
    return wave;
}

int meteorSide(int spawnStart, const std::deque<int>& directions, double fraction) {
    // Values other than 1, 2 and 3 follow the oldest meteor still flying, so meteors on screen
    // together share a side; with none flying the fraction decides.
    if (spawnStart == 1) return -1;
    if (spawnStart == 2) return 1;
    if (spawnStart == 3 || directions.empty()) return fraction >= 0.5 ? 1 : -1;
    return directions.front();
}

double meteorPoolRotation(double vy, double speed, double vx) {
    // With vy 5, speed -10 and vx 0, atan2 gives about 153.4 degrees and the result is about
    // 116.6.
    return 360 - (std::atan2(vy, speed + vx) * 180 / std::numbers::pi + 90);
}

// Side 1 leaves the angle as it is; side -1 mirrors it to 180 minus the angle, so 116.6 becomes
// 63.4.
double meteorRotation(double poolRotation, int side) { return poolRotation * side + (side - 1) * -90.0; }

bool overlaps(const Box& box, double cx, double cy, double w, double h) {
    const double left = cx - w / 2, right = cx + w / 2, top = cy - h / 2, bottom = cy + h / 2;
    return !(box.xMax < left || box.xMin > right || box.yMax < top || box.yMin > bottom);
}

double ScoreClock::advance(double score, double speed, double seconds) {
    // A frame time is rarely an exact multiple of a tick: a hair short of a whole tick counts.
    constexpr double kEpsilon = 1e-6;
    // At 0.05 seconds a frame carry gains 1.5: one tick is scored and 0.5 waits for the next
    // frame. Negative time counts as none.
    carry += std::max(0.0, seconds) * kTicksPerSecond;
    while (carry + kEpsilon >= 1) {
        score = std::floor(score + std::fabs(speed));
        carry -= 1;
    }
    // A tick granted by the epsilon leaves carry a hair below zero; it starts again from 0 so that
    // the shortfall is not passed on.
    if (carry < 0) carry = 0;
    return score;
}

void Piece::fly(double step) {
    x += vx * step;
    y += vy * step;
    rotation += spin * step;
    const double keep = std::pow(0.999, step);
    vx *= keep;
    vy *= keep;
    spin = std::max(0.25, spin);
}

}  // namespace minigames::flyer
