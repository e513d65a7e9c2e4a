#pragma once
// The egg-balance game's rules as plain functions on given readings, frame times and tables: the
// tilt reading, the forces that turn the egg, the lean and the walk, the wind, the end tests, the
// score, rank and coins, the saved best values, and the numbers the indicators show. Nothing here
// draws; the sub-view (svEggBalance) calls these each frame.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/value/value.h"

namespace minigames::eggbalance {

// The game's constants (the "constants" table of data/eggbalance).
struct Constants {
    double pixelsPerYard = 100, yardsPerMile = 1760, eggScale = 0.85;
    bool useEggSpring = false, disableEggForces = false;
    double windSpeedLow = 2, windSpeedMedium = 5, windSpeedHigh = 10, windChangeDuration = 0.75;
    double implementRotationDivisor = 3, floorTiltRotationDivisor = -9;
    double walkMaxOffsetX = 4, walkMaxOffsetY = 28, walkPixelsPerCycle = 675;
    double controlTiltAngleMin = 35, controlTiltAngleMax = 70;
    double cheerStartingScale = 0.1, confettiStartingScale = 0.1, cheerStartingY = 480, confettiStartingY = 480;
    double cheerRiseDistance = 210, confettiRiseDistance = 180;
};

struct WindTable {
    double increment = 1, low = 1, high = 3, update = 5, conversion = 1, timeInterval = 9, timeMultiplier = 1.5;
};

// One difficulty ("easy", "medium", "hard").
struct Difficulty {
    std::string name, implement;
    double implementOffsetY = 25, eggOffsetY = -440;
    WindTable wind;
    double deadZone = 6, gravityForce = 68;
    double minRotationForceAngle = 3, maxRotationForceAngle = 45, controlForce = 170, speedInterval = 1, speedMultiplier = 0.115;
    std::array<double, 4> zones{15, 45, 70, 90};
    double fall = 70, maxRotation = 90, posFactor = 101;
    double minSpeed = 5, maxSpeed = 15;
    std::array<double, 3> tiers{3000, 10000, 20000};
    std::array<int, 3> charms{1, 3, 5};
    double scorePerYard = 100;
    std::array<double, 3> bonus{3000, 6000, 10000};
    std::array<double, 3> timeToBeat{10000, 6000, 3000};
    double coinsPerScore = 0;
    double finishDistance = 200;
};

// Reads the tables from a value shaped as data/eggbalance ({constants, difficulties}); coins per
// score from the tuning names each table gives. A field left out keeps its default.
Constants constantsFrom(const platform::Value& table);
Difficulty difficultyFrom(const std::string& name, const platform::Value& table, const std::function<double(const std::string&)>& tuning);
// The shipped tables (data.eggbalance, with its downloaded override): the constants, the three
// difficulties with the coins per score from B, and the road configuration.
struct Tables {
    Constants constants;
    std::map<std::string, Difficulty> difficulties;
    platform::Value road;
};
Tables loadTables();

// The table's invariants; an empty text when they hold, else what breaks.
std::string checkTable(const Difficulty& d, const Constants& c);

// Miles per hour to world points per second.
double mphToPoints(double mph, const Constants& c);
double pointsToMph(double points, const Constants& c);

// ---- Tilt ----

// The smoothed reading and the two tilt angles, in degrees.
struct Tilt {
    double forceX = 0, forceY = 0, forceZ = 0;
    double degX = 0, degY = 0;
};
// One accelerometer reading (gravity along the device's axes). A reading of zero length, or one
// that smooths to zero length, says nothing about the tilt: the previous values stay (false).
bool readTilt(Tilt& t, double gx, double gy, double gz);

// ---- Forces ----

// Side correction from the side tilt: 0 up to the least angle, +-1 from the greatest on.
double controlRatio(double degX, const Difficulty& d);
// Pace ratio from the forward tilt, -1 to 0.
double speedRatio(double degY, const Constants& c);
double gravityTurn(double lean, double dtMs, const Difficulty& d);
// Lateral wind: speed times sin(direction).
double lateralWind(double speed, double directionDeg);

struct Forces {
    double lean = 0;          // the new lean before clamping
    double speed = 0;         // walking speed, world points per second
    double controlAngle = 0;  // side tilt clamped to the greatest control angle
    double speedRatio = 0;    // |pace ratio|
    double forceX = 0, forceY = 0, angleX = 0, angleY = 0;
    double lastForce = 0;     // degrees per second of this step's turn
    double gravity = 0, wind = 0, control = 0;
};
// One play step. A frame of 0 ms turns nothing and keeps `previousForce` as the last force.
Forces playForces(const Difficulty& d, const Constants& c, double degX, double degY, double lean, double windSpeed, double windDir,
                  double dtMs, double previousForce);

// The lean as drawn: clamped to the greatest rotation, and the inner group's y for it (the egg
// rises posFactor / 45 points a degree).
struct Lean {
    double rotation = 0, y = 0;
};
Lean leanOf(double lean, double restY, const Difficulty& d);
// The play group's offset from its rest position at a distance along the road.
std::pair<double, double> walkOffset(double distance, const Constants& c);

// ---- Wind ----

struct Wind {
    double speed = 0, direction = 0;
    double targetSpeed = 0, targetDirection = 0;
    double changeSpeed = 0, changeDirection = 0;
};
// What a change drew, for the log line.
struct WindChange {
    double base = 0, direction = 0, multiplier = 1;
};
// Draws a new target: `draw(a, b)` gives floor(u * (b - a + 1)) + a.
WindChange changeWind(Wind& w, const Difficulty& d, double elapsedMs, const std::function<double(double, double)>& draw);
// Moves the wind toward its target by a frame of dtMs; the flags tell what moved.
struct WindStep {
    bool speedMoved = false, directionMoved = false;
};
WindStep updateWind(Wind& w, double dtMs, const Constants& c);
// Lateral strength, 0.3 to 1.
double windForce(const Wind& w, const Difficulty& d);
// The side the petals blow to: "right" below 180 degrees, else "left".
const char* windSide(double direction);
// The gust band of a wind speed: 0 none (below the least), 1 light, 2 heavy, 3 heaviest.
int gustBand(double speed, const Constants& c);

// ---- End, score and best values ----

// "ending" (a fall), "finishing" or "" after a play step; the fall is tested first.
std::string playCheck(double lean, double distance, const Difficulty& d, const Constants& c);
double yardsOf(double distance, bool fractional, const Constants& c);
double score(double distance, double timeMs, bool finished, const Difficulty& d, const Constants& c);
int rank(double score, const Difficulty& d);
double coins(double score, const Difficulty& d);

// The record "mgEggBalance": thirteen numbers.
platform::Value emptyRecord();
struct Before {
    double bestScore = 0;
    int highestRank = 0;
};
// Keeps the greater distance, the longer time, the better score and the higher rank of the
// difficulty; answers the score and rank before.
Before keepBest(platform::Value& record, const std::string& difficulty, double distance, double timeMs, double score, int rank);

// ---- Indicators ----

// "m:ss.t" (minutes, seconds, tenths) of an elapsed time; "m:ss:t" read as hours.
std::string timeText(double ms);
// The pace needle's rotation: -80 at the least pace, 90 at the greatest.
double paceNeedle(double speedPoints, const Difficulty& d, const Constants& c);
// The cheering stands at a share p (0 to 1) of the course: y of the stands, y of the confetti,
// scale (positive; the right ones are mirrored).
struct Cheer {
    double standY = 480, confettiY = 480, scale = 0.1;
};
Cheer cheerAt(double p, const Constants& c);
// The target rotation of the falling egg's group for a lean and its last force.
double fallRotation(double lean, double lastForce);
// The face for a state and a lean.
std::string moodFor(const std::string& state, double lean, const Difficulty& d);

}  // namespace minigames::eggbalance
