#pragma once
// The space flyer's rules as plain functions: the three dimensions and their kinds, the weighted
// choice of a kind, the lane of a wave's object (no obstacles side by side, no pickup beside one),
// planning a wave, the meteors' entry side and heading, the hit test, the score's whole ticks and
// the crash pieces' flight. Nothing here draws; the sub-view svVuvirEzu calls these with its own
// generator.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace minigames::flyer {

constexpr int kTicksPerSecond = 30;
constexpr int kLanes = 4;
constexpr double kBaseSpeed = -300.0 / kTicksPerSecond;      // points a tick
constexpr double kApproachSpeed = -300.0 * 0.5 / kTicksPerSecond;
constexpr double kSpeedBound = 400;                          // points a tick, magnitude

enum Kind { Asteroid = 0, Cloud, Meteor, Star, Coin };
constexpr int kKinds = 5;
const char* kindName(Kind k);
bool isPickup(Kind k);

struct KindRecord {
    int weight = 0, spawnMax = -1, screenMax = -1;
    double vx = 0, vy = 0, rotation = 0;
    int spawnStart = 0;  // meteors: 1 top, 2 bottom, 3 either, else the oldest meteor's side
};

struct Range {
    int min = 0, max = 0;
};

struct Dimension {
    std::string background;
    double length = 0;              // seconds of spawning
    double speedIncreaseTime = 0;   // ms between speed-ups
    double speedIncreaseAmount = 0; // points a second added at each
    std::array<KindRecord, kKinds> kinds{};
    std::array<int, 4> spawnCountWeights{};
    bool allowAdjacent = false;
    Range obstacleDistance, pickupDistance;
    int maxLaneObstacles = 3;
    int obstacleWeight() const;     // the five kinds' weights
};

// The three rows, played in order (index 0 is the first dimension).
const std::array<Dimension, 3>& dimensions();

// A whole number from a to b (the game's generator in play, a script in tests).
using Draw = std::function<int(int a, int b)>;

// What the waves of a dimension have taken so far.
struct Counts {
    std::array<int, kKinds> spawn{}, screen{};
    std::array<int, kLanes> laneObstacles{};  // per lane, obstacles planned or on screen
    std::deque<int> meteorDirections;         // +1 bottom, -1 top, oldest first
    void reset();
};

// The weighted choice of a kind: kinds past their spawn or screen cap weigh 0; an override
// replaces a kind's weight. Nothing when every weight is 0.
std::optional<Kind> chooseKind(const Dimension& d, const Counts& c, const std::map<Kind, int>& overrides, const Draw& draw);

// The lane of an object of the wave (laneObjects: lane -> 1 obstacle, 2 pickup). Lanes already in
// the wave and lanes full of obstacles are out; a fourth obstacle gets none; without neighbours
// allowed, the lanes beside the wave's obstacles are out. An obstacle's lane counts it.
std::optional<int> chooseLane(const Dimension& d, const std::map<int, int>& laneObjects, Counts& c, bool pickup, const Draw& draw);

struct Entry {
    Kind kind;
    int lane = 0;  // 0: none (meteors)
    double xThresh = 0;
};

// A planned wave, largest xThresh first: a meteor alone, or n objects drawn by the count weights
// (no meteors among them), each with its lane and gap after the last object of the previous wave
// (right: the screen's right edge; lastWidth: that object's width). Raises the counts of what
// it plans.
std::vector<Entry> planWave(const Dimension& d, Counts& c, double right, double lastWidth, const Draw& draw);

// The side a meteor enters from: +1 bottom, -1 top (fraction: a draw in [0, 1)).
int meteorSide(int spawnStart, const std::deque<int>& directions, double fraction);
// A meteor's heading in degrees when it comes out of its pool, then after its side is known.
double meteorPoolRotation(double vy, double speed, double vx);
double meteorRotation(double poolRotation, int side);

// Whether an axis-aligned box and a hitbox centred on (cx, cy) overlap; touching edges do.
struct Box {
    double xMin, yMin, xMax, yMax;
};
bool overlaps(const Box& box, double cx, double cy, double w, double h);

// The score by whole ticks of 1/30 s: each tick adds the whole part of the speed, so the score at
// any frame rate is what 30 frames a second gives. `carry` keeps the part of a tick not yet run.
struct ScoreClock {
    double carry = 0;
    // The score after a frame of `seconds` at `speed` points a tick.
    double advance(double score, double speed, double seconds);
};

// A crash piece in flight (points and degrees a tick). Each frame it moves by the step, then its
// speed keeps 0.999 a tick (0.999 to the power of the step) and its spin stays at least 0.25.
struct Piece {
    double x = 0, y = 0, rotation = 0, vx = 0, vy = 0, spin = 0;
    void fly(double step);
};

}  // namespace minigames::flyer
