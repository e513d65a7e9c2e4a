/*
 * Computes the egg-balance game's numbers without drawing anything: tables go in, and tilt, wind,
 * lean, score and mood come out. readTilt yields the angles that playForces takes along with the
 * wind, which updateWind moves toward the targets set by changeWind. playForces returns the new
 * lean, which leanOf turns into a pose and playCheck tests for the end of the run. The caller owns
 * Tilt, Wind and the record and passes them in again on each call.
 */
#include "game/minigames/eggbalance/ebRules.h"

#include <algorithm>
#include <cmath>

#include "game/data/tuning/balancing.h"
#include "game/minigames/rules.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"

namespace minigames::eggbalance {

using platform::Value;

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180; }
double deg(double r) { return r * 180 / kPi; }
double sgn(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
// A missing table, a missing field and a value that isn't a number all give the fallback, so
// callers can pass an absent sub-table such as wind without a check.
double num(const Value& t, const char* key, double fallback) {
    const Value v = t.isTable() ? t[key] : Value();
    return v.isNumber() ? v.toNumber() : fallback;
}
const char* const kFields[] = {"mgebBestDistance_", "mgebBestTime_", "mgebBestScore_", "mgebHighestRank_"};
}  // namespace

Constants constantsFrom(const Value& t) {
    Constants c;
    c.pixelsPerYard = num(t, "pixelsPerYard", c.pixelsPerYard);
    c.yardsPerMile = num(t, "yardsPerMile", c.yardsPerMile);
    c.eggScale = num(t, "eggScale", c.eggScale);
    if (t.isTable() && t["bUseEggSpring"].isBool()) c.useEggSpring = t["bUseEggSpring"].toBool();
    if (t.isTable() && t["bDisableEggForces"].isBool()) c.disableEggForces = t["bDisableEggForces"].toBool();
    c.windSpeedLow = num(t, "windSpeedLow", c.windSpeedLow);
    c.windSpeedMedium = num(t, "windSpeedMedium", c.windSpeedMedium);
    c.windSpeedHigh = num(t, "windSpeedHigh", c.windSpeedHigh);
    c.windChangeDuration = num(t, "windChangeDuration", c.windChangeDuration);
    c.implementRotationDivisor = num(t, "implementRotationDivisor", c.implementRotationDivisor);
    c.floorTiltRotationDivisor = num(t, "floorTiltRotationDivisor", c.floorTiltRotationDivisor);
    c.walkMaxOffsetX = num(t, "walkEffectMaxOffsetX", c.walkMaxOffsetX);
    c.walkMaxOffsetY = num(t, "walkEffectMaxOffsetY", c.walkMaxOffsetY);
    c.walkPixelsPerCycle = num(t, "walkEffectScrollPixelsPerCycle", c.walkPixelsPerCycle);
    c.controlTiltAngleMin = num(t, "controlTiltAngleMin", c.controlTiltAngleMin);
    c.controlTiltAngleMax = num(t, "controlTiltAngleMax", c.controlTiltAngleMax);
    c.cheerStartingScale = num(t, "cheerStartingScale", c.cheerStartingScale);
    c.confettiStartingScale = num(t, "confettiStartingScale", c.confettiStartingScale);
    c.cheerStartingY = num(t, "cheerStartingY", c.cheerStartingY);
    c.confettiStartingY = num(t, "confettiStartingY", c.confettiStartingY);
    c.cheerRiseDistance = num(t, "cheerRiseDistance", c.cheerRiseDistance);
    c.confettiRiseDistance = num(t, "confettiRiseDistance", c.confettiRiseDistance);
    return c;
}

Difficulty difficultyFrom(const std::string& name, const Value& t, const std::function<double(const std::string&)>& tuning) {
    Difficulty d;
    d.name = name;
    if (!t.isTable()) return d;
    if (t["implement"].isString()) d.implement = t["implement"].toString();
    d.implementOffsetY = num(t, "implementOffsetY", d.implementOffsetY);
    d.eggOffsetY = num(t, "eggOffsetY", d.eggOffsetY);
    const Value w = t["wind"];
    d.wind.increment = num(w, "increment", d.wind.increment);
    d.wind.low = num(w, "low", d.wind.low);
    d.wind.high = num(w, "high", d.wind.high);
    d.wind.update = num(w, "update", d.wind.update);
    d.wind.conversion = num(w, "conversion", d.wind.conversion);
    d.wind.timeInterval = num(w, "timeInterval", d.wind.timeInterval);
    d.wind.timeMultiplier = num(w, "timeMultiplier", d.wind.timeMultiplier);
    d.deadZone = num(t["gravity"], "deadZone", d.deadZone);
    d.gravityForce = num(t["gravity"], "force", d.gravityForce);
    const Value c = t["control"];
    d.minRotationForceAngle = num(c, "minRotationForceAngle", d.minRotationForceAngle);
    d.maxRotationForceAngle = num(c, "maxRotationForceAngle", d.maxRotationForceAngle);
    d.controlForce = num(c, "force", d.controlForce);
    d.speedInterval = num(c, "speedInterval", d.speedInterval);
    d.speedMultiplier = num(c, "speedMultiplier", d.speedMultiplier);
    const Value e = t["egg"];
    for (int i = 0; i < 4; ++i) d.zones[i] = num(e, ("zone" + std::to_string(i)).c_str(), d.zones[i]);
    d.fall = num(e, "fall", d.fall);
    d.maxRotation = num(e, "maxRotation", d.maxRotation);
    d.posFactor = num(e, "posFactor", d.posFactor);
    d.minSpeed = num(t, "minSpeed", d.minSpeed);
    d.maxSpeed = num(t, "maxSpeed", d.maxSpeed);
    const Value r = t["reward"];
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        d.tiers[i] = num(r, ("tier" + n).c_str(), d.tiers[i]);
        d.charms[i] = static_cast<int>(num(r, ("charms" + n).c_str(), d.charms[i]));
        d.bonus[i] = num(r, ("scoreBonusBeat" + n).c_str(), d.bonus[i]);
        d.timeToBeat[i] = num(r, ("timeToBeat" + n).c_str(), d.timeToBeat[i]);
    }
    d.scorePerYard = num(r, "scorePerYard", d.scorePerYard);
    // The coins per score are a tuning value, named by the table.
    const Value cps = r.isTable() ? r["coinsPerScore"] : Value();
    // A string is the key of a tuning value, looked up through the callback; a number is taken as
    // it is, and with neither the default stays.
    if (cps.isString() && tuning) d.coinsPerScore = tuning(cps.toString());
    else if (cps.isNumber()) d.coinsPerScore = cps.toNumber();
    d.finishDistance = num(t, "finishDistance", d.finishDistance);
    return d;
}

Tables loadTables() {
    Tables t;
    const Value data = util::loadDataTable("data.eggbalance").data;
    t.constants = constantsFrom(data["constants"]);
    Value b = data::balancing::B();
    if (!b.isTable()) b = data::balancing::load();
    // A key absent from the balancing table gives 0, not the difficulty's default.
    auto tuning = [b](const std::string& key) { return num(b, key.c_str(), 0); };
    for (const char* n : {"easy", "medium", "hard"}) t.difficulties[n] = difficultyFrom(n, data["difficulties"][n], tuning);
    t.road = data["road"];
    return t;
}

// Returns the first broken rule as text, or an empty string when all hold. Each condition is
// negated as a whole so that NaN fails it too, and min <= max is what std::clamp needs in
// controlRatio and speedRatio.
std::string checkTable(const Difficulty& d, const Constants& c) {
    if (!(0 <= d.minRotationForceAngle && d.minRotationForceAngle <= d.maxRotationForceAngle && d.maxRotationForceAngle <= 90))
        return "control angles must satisfy 0 <= min <= max <= 90";
    if (!(0 <= c.controlTiltAngleMin && c.controlTiltAngleMin <= c.controlTiltAngleMax && c.controlTiltAngleMax <= 90))
        return "control tilt angles must satisfy 0 <= min <= max <= 90";
    if (!(0 <= d.minSpeed && d.minSpeed <= d.maxSpeed)) return "speeds must satisfy 0 <= min <= max";
    if (!(0 <= d.maxRotation && d.maxRotation <= 90)) return "the greatest rotation must lie in 0..90";
    return {};
}

// Miles per hour to points per second. With 1760 yards to the mile and 45 points to the yard, 10
// mph is 10 * 1760 * 45 / 3600 = 220.
double mphToPoints(double mph, const Constants& c) { return mph * c.yardsPerMile * c.pixelsPerYard / 3600; }
double pointsToMph(double points, const Constants& c) { return points * 3600 / (c.yardsPerMile * c.pixelsPerYard); }

// The new reading counts half and the smoothed past the other half, so a sudden change arrives
// over several calls. An all-zero reading is refused before it touches t, and on false the angles
// keep their last values. From zeroed forces, (-1, 1, 0) gives forces (0.5, 0.5, 0) and degX -45.
bool readTilt(Tilt& t, double gx, double gy, double gz) {
    if (gx == 0 && gy == 0 && gz == 0) return false;
    // Turning the device by half a turn in its own plane negates gx and gy, and this step maps
    // both holds to the same pair: (-1, 1) and (1, -1) each give (1, 1).
    if (gx < 0) gx = -gx;
    else gy = -gy;
    t.forceX = (gy + t.forceX) / 2;
    t.forceY = (gx + t.forceY) / 2;
    t.forceZ = (gz + t.forceZ) / 2;
    const double len = std::sqrt(t.forceX * t.forceX + t.forceY * t.forceY + t.forceZ * t.forceZ);
    if (!(len > 0)) return false;
    const double nx = t.forceX / len, ny = t.forceY / len, nz = t.forceZ / len;
    t.degX = deg(std::clamp(-std::atan2(nx, ny), -kPi / 2, kPi / 2));
    t.degY = deg(std::clamp(kPi / 2 - std::atan2(ny, nz), -kPi / 2, 0.0));
    return true;
}

// 0 up to the smallest angle, full from the greatest on, and linear between with the tilt's sign:
// limits 10 and 30 turn -20 into -0.5.
double controlRatio(double degX, const Difficulty& d) {
    const double lo = d.minRotationForceAngle, hi = d.maxRotationForceAngle;
    const double a = std::clamp(std::abs(degX), lo, hi);
    if (hi <= lo) return a > lo ? sgn(degX) : 0;
    return sgn(degX) * (a - lo) / (hi - lo);
}

double speedRatio(double degY, const Constants& c) {
    const double lo = c.controlTiltAngleMin, hi = c.controlTiltAngleMax;
    const double a = std::clamp(std::abs(degY), lo, hi);
    if (hi <= lo) return a > lo ? sgn(degY) : 0;
    return sgn(degY) * (a - lo) / (hi - lo);
}

// The turn in degrees for this step, in the direction of the lean, so a positive force tips a
// leaning egg further. Force 20 over 50 ms at a lean of 30 gives 50 * 20 / 1000 * 0.5 = 0.5; a
// lean equal to the dead zone still gives 0.
double gravityTurn(double lean, double dtMs, const Difficulty& d) {
    if (std::abs(lean) <= d.deadZone) return 0;
    return sgn(lean) * dtMs * d.gravityForce / 1000 * std::abs(std::sin(rad(lean)));
}

// cos(a + 270) equals sin(a), so 90 gives the full speed to the right, 270 the full speed to the
// left, and 0 or 180 practically nothing.
double lateralWind(double speed, double directionDeg) { return speed * std::cos(rad(directionDeg + 270)); }

Forces playForces(const Difficulty& d, const Constants& c, double degX, double degY, double lean, double windSpeed, double windDir,
                  double dtMs, double previousForce) {
    Forces f;
    const double cr = controlRatio(degX, d), sr = speedRatio(degY, c);
    f.forceX = cr;
    f.forceY = -sr;
    f.angleX = degX;
    f.angleY = degY;
    const double vmin = mphToPoints(d.minSpeed, c), vmax = mphToPoints(d.maxSpeed, c);
    f.speed = vmin + std::abs(sr) * (vmax - vmin);
    f.gravity = gravityTurn(lean, dtMs, d);
    f.wind = dtMs * lateralWind(windSpeed, windDir) / 1000;
    // The control's strength follows the speed: with interval 10 and multiplier 0.5, 20 mph gives
    // k = 1 + 20 / 10 * 0.5 = 2.
    const double k = 1 + pointsToMph(f.speed, c) / d.speedInterval * d.speedMultiplier;
    f.control = dtMs * cr * d.controlForce / 1000 * k;
    // The parts are still reported in f when the forces are switched off; only the lean stands
    // still.
    const double turn = c.disableEggForces ? 0 : f.gravity + f.wind + f.control;
    f.lean = lean + turn;
    f.controlAngle = std::clamp(degX, -d.maxRotationForceAngle, d.maxRotationForceAngle);
    f.speedRatio = std::abs(sr);
    // A frame without time has no rate of turn: the last one stands.
    f.lastForce = dtMs > 0 ? turn * 1000 / dtMs : previousForce;
    return f;
}

// The rotation is capped, and y drops by p for each half of maxRotation: with rest 100, maximum 40
// and factor 10, leans of 0, 20 and 40 give y 100, 90 and 80.
Lean leanOf(double lean, double restY, const Difficulty& d) {
    Lean l;
    l.rotation = std::clamp(lean, -d.maxRotation, d.maxRotation);
    const double h = d.maxRotation / 2, p = d.posFactor;
    l.y = h > 0 ? restY + ((h - std::abs(l.rotation)) / h) * p - p : restY;
    return l;
}

std::pair<double, double> walkOffset(double distance, const Constants& c) {
    const double cycle = c.walkPixelsPerCycle;
    if (!(cycle > 0)) return {0, 0};
    // The quarter cycle starts the swing in the middle: with a cycle of 400, distance 0 gives 90
    // degrees, so x is 0 and y at its full offset, and distance 100 gives 180 degrees, so x is at
    // its far end and y is 0.
    const double d = distance + cycle / 4;
    double a = 360 * std::fmod(d, cycle) / cycle;
    if (a < 0) a += 360;
    if (a > 180) a = 360 - a;
    return {std::cos(rad(a)) * c.walkMaxOffsetX, std::sin(rad(a)) * c.walkMaxOffsetY};
}

WindChange changeWind(Wind& w, const Difficulty& d, double elapsedMs, const std::function<double(double, double)>& draw) {
    WindChange ch;
    const double t = elapsedMs / 1000;
    ch.multiplier = d.wind.timeInterval > 0 ? 1 + t / d.wind.timeInterval * d.wind.timeMultiplier : 1;
    ch.base = draw(d.wind.low, d.wind.high);
    const double inc = d.wind.increment > 0 ? d.wind.increment : 1;
    // An increment of 45 gives an upper limit of 7 and so at most 315, which leaves out 360 as a
    // second name for 0.
    ch.direction = draw(0, (360 - inc) / inc) * inc;
    w.changeSpeed = ch.base - w.speed;
    double turn = ch.direction - w.direction;
    // The wind turns the short way round.
    if (std::abs(turn) > 180) turn += turn > 0 ? -360 : 360;
    w.changeDirection = turn;
    w.targetDirection = ch.direction;
    w.targetSpeed = ch.base * ch.multiplier;
    return ch;
}

WindStep updateWind(Wind& w, double dtMs, const Constants& c) {
    WindStep s;
    const double span = c.windChangeDuration * 1000;
    if (w.speed != w.targetSpeed) {
        const double step = dtMs * w.changeSpeed / span;
        w.speed += step;
        if ((step > 0 && w.speed > w.targetSpeed) || (step <= 0 && w.speed < w.targetSpeed)) {
            w.speed = w.targetSpeed;
            w.changeSpeed = 0;
        }
        s.speedMoved = true;
    }
    if (w.direction != w.targetDirection) {
        const double step = dtMs * w.changeDirection / span;
        w.direction = std::fmod(w.direction + step, 360.0);
        if (w.direction < 0) w.direction += 360;
        // Snaps once the rest is less than the turn made in a third of a second: 90 degrees over
        // 3000 ms gives a limit of 10 degrees. Without it the direction could step over the target
        // again and again, since a step rarely lands on it exactly.
        if (std::abs(w.direction - w.targetDirection) < (1000.0 / 3) * std::abs(w.changeDirection) / span) {
            w.direction = w.targetDirection;
            w.changeDirection = 0;
        }
        s.directionMoved = true;
    }
    return s;
}

double windForce(const Wind& w, const Difficulty& d) {
    const double high = d.wind.high != 0 ? d.wind.high : 1;
    // Only the sideways part counts, and 0.3 is the least even in a calm: speed 10 at 90 degrees
    // with high 20 gives 0.5, direction 0 gives 0.3.
    return std::clamp(std::abs(w.speed * std::sin(rad(w.direction))) / high, 0.3, 1.0);
}

const char* windSide(double direction) { return direction < 180 ? "right" : "left"; }

int gustBand(double speed, const Constants& c) {
    if (speed < c.windSpeedLow) return 0;
    if (speed < c.windSpeedMedium) return 1;
    return speed < c.windSpeedHigh ? 2 : 3;
}

std::string playCheck(double lean, double distance, const Difficulty& d, const Constants& c) {
    // The fall is tested first, so an egg that tips over in the very frame that reaches the finish
    // has not finished.
    if (std::abs(lean) >= d.fall) return "ending";
    if (std::floor(distance / c.pixelsPerYard) >= d.finishDistance) return "finishing";
    return {};
}

double yardsOf(double distance, bool fractional, const Constants& c) {
    const double y = distance / c.pixelsPerYard;
    return fractional ? y : std::floor(y);
}

double score(double distance, double timeMs, bool finished, const Difficulty& d, const Constants& c) {
    // Multiplied before dividing, so whole points give whole scores (12345 points on hard: 37035).
    const double base = distance * d.scorePerYard / c.pixelsPerYard;
    double bonus = 0;
    // Tested from the last entry down and only the first match counts, so bonuses don't add up; an
    // unfinished run gets none.
    if (finished) {
        if (timeMs <= d.timeToBeat[2]) bonus = d.bonus[2];
        else if (timeMs <= d.timeToBeat[1]) bonus = d.bonus[1];
        else if (timeMs <= d.timeToBeat[0]) bonus = d.bonus[0];
    }
    return std::floor(base + bonus);
}

int rank(double s, const Difficulty& d) {
    int r = 0;
    for (double t : d.tiers)
        if (s >= t) ++r;
    return r;
}

double coins(double s, const Difficulty& d) { return rules::coinsFor(s, d.coinsPerScore); }

Value emptyRecord() {
    Value r = platform::tbl({{"tutorialCompleted", 0}});
    for (const char* f : kFields)
        for (const char* n : {"easy", "medium", "hard"}) r.set(std::string(f) + n, 0);
    return r;
}

// Each field of this difficulty keeps the larger of old and new, while the result holds the score
// and rank from before, with 0 for a missing one. A record that isn't a table is replaced in
// place.
Before keepBest(Value& record, const std::string& difficulty, double distance, double timeMs, double sc, int rk) {
    if (!record.isTable()) record = emptyRecord();
    Before b;
    auto keep = [&](const char* field, double value) {
        const std::string key = field + difficulty;
        const Value old = record[key];
        if (!old.isNumber() || old.toNumber() < value) record.set(key, value);
        return old.isNumber() ? old.toNumber() : 0.0;
    };
    keep(kFields[0], distance);
    keep(kFields[1], timeMs);
    b.bestScore = keep(kFields[2], sc);
    b.highestRank = static_cast<int>(keep(kFields[3], rk));
    return b;
}

std::string timeText(double ms) {
    // Negative times count as 0 and the digits are cut, not rounded: 61234 ms gives 1:01.2, and so
    // does 61299.
    const long long t = static_cast<long long>(std::floor(std::max(0.0, ms)));
    return util::formatv("%d:%02d.%1d", static_cast<double>(t / 60000), static_cast<double>((t / 1000) % 60),
                         static_cast<double>((t / 100) % 10));
}

double paceNeedle(double speedPoints, const Difficulty& d, const Constants& c) {
    if (d.minSpeed == d.maxSpeed) return 90;
    const double mph = pointsToMph(speedPoints, c);
    // Maps the lowest speed to -80 degrees and the highest to 90: with speeds 5 and 15, 10 mph
    // gives -17 * 5 + 90 = 5. Equal speeds have returned above, as they would divide by zero here.
    const double k = 170 / (d.minSpeed - d.maxSpeed);
    return std::clamp(k * (d.maxSpeed - mph) + 90, -80.0, 90.0);
}

Cheer cheerAt(double p, const Constants& c) {
    Cheer ch;
    ch.standY = c.cheerStartingY - c.cheerRiseDistance * p;
    ch.confettiY = c.confettiStartingY - c.confettiRiseDistance * p;
    // Reaches full size exactly at p = 1: a starting scale of 0.5 is 0.75 half way.
    ch.scale = c.cheerStartingScale + (1 - c.cheerStartingScale) * p;
    return ch;
}

double fallRotation(double lean, double lastForce) {
    const double s = lean >= 0 ? 1 : -1;
    // 850 * lastForce / 1000 is the turn the last rate would make in 850 ms: 40 degrees a second
    // adds 34, so a lean of 30 becomes 64.
    return std::max(std::min(s * 85, lean + 850 * lastForce / 1000), -140.0);
}

// The limits are exclusive, so a lean equal to zones[0] is already past ebZone0. They are tested
// in index order, so the zones must rise for each mood to be reachable. A state not named here
// gets ebDefault.
std::string moodFor(const std::string& state, double lean, const Difficulty& d) {
    if (state == "playing" || state == "readywait") {
        const double a = std::abs(lean);
        if (a < d.zones[0]) return "ebZone0";
        if (a < d.zones[1]) return "ebZone1";
        if (a < d.zones[2]) return "ebZone2";
        if (a < d.zones[3]) return "ebZone3";
        return "ebLose";
    }
    if (state == "finishing" || state == "finishwait") return "ebWin";
    if (state == "falling") return "ebLose";
    if (state == "over" || state == "overwait") return "ebFallen";
    return "ebDefault";
}

}  // namespace minigames::eggbalance
