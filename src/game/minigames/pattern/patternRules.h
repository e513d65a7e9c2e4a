#pragma once
// The pattern-memory game's rules as plain functions and tables: the ten levels, the zones and
// their tints, the round's durations, anomaly rounds, how a pattern grows, how a touch is judged,
// the whole-second step clock, the final score, its coins and energy cost, the saved record, and
// which states a pause acts in. The view (svRirevIde) calls these; nothing here draws.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace minigames::pattern {

// Zones, as the tap zones' tags.
enum Zone { ZoneUp = 1, ZoneLeft = 2, ZoneCenter = 3, ZoneRight = 4 };
constexpr int kZones = 4;

// Play states; the number is written in the pause and resume log lines.
enum State {
    Presenting = 0,
    Opened = 1,
    Waiting = 2,
    Restart = 3,
    Input = 4,
    TapShown = 5,
    TimeUp = 6,
    Busy = 7,
    Paused = 8,
};

struct Level {
    int rounds;
    double rate, anomalyChance;
    int anomalyCap;
    double bonus;
};
constexpr int kLevels = 10;
const std::array<Level, kLevels>& levels();
// Level n (1 to 10; outside, the nearest).
const Level& level(int n);

struct Tint {
    const char* key;
    double r, g, b;
};
// Per zone (index zone - 1): red up, green left, yellow center, blue right.
const std::array<Tint, kZones>& zoneTints();
// "tap_up", "tap_left", "tap_center", "tap_right"; "" outside 1 to 4.
const char* zoneSound(int zone);

// The settings the game reads, checked where they load.
struct Tuning {
    double highlight = 700, delayNext = 300, delayStartHighlight = 800, showTapResult = 400, showEndResults = 1500;
    double levelWinSequenceTime = 2500, slideIn = 400, slideHold = 900, slideOut = 400;
    double timePerStep = 5;  // seconds
    double pointsPerMatch = 10, roundBonusPerZone = 25;
    int anomalyRoundMin = 2;
    double anomalyRateMin = 0.7, anomalyRateMax = 1.3;
    double persistentCircleAlpha = 0.35, jumpBaseImpulse = -14, jumpBaseGravity = 60, leanImpulse = 8;
    struct Pulse {
        double scale = 1.2, time = 300;
        int iterations = 1;
    } levelPulse, newLevelPulse, roundPulse;
    std::array<double, 3> tiers{100, 400, 1000};
    std::array<int, 3> charms{1, 2, 3};
    double coinsPerScore = 0.1, energyMultiplier = 30, energyMin = 1200, energyMax = 7200;
};
// A value that breaks its rule (times and counts positive, minimums at most maximums, an alpha in
// 0..1) keeps the shipped one, with a WARN line "pattern tuning: ...".
Tuning checkTuning(const platform::Value& table, const platform::Value& shipped);
// From the game's B against the shipped table.
Tuning tuning();

// The round's durations for its multiplier r (the level's rate times the anomaly rate): highlight
// H, gap G, tap feedback F in ms, the step time T in seconds.
struct Durations {
    double highlight, gap, feedback, stepSeconds;
};
Durations durations(const Tuning& t, double r);
// When input opens after playback begins, for a pattern of n steps: (n - 1)(H + G) + H.
double inputOpensAfter(int steps, const Durations& d);

using Unit = std::function<double()>;           // a draw in [0, 1)
using Draw = std::function<int(int a, int b)>;  // a whole number from a to b

// The anomaly rate of a round about to be set up, or nothing for a plain round. A round counts only
// past anomalyRoundMin and while the level has had fewer than its cap; then one unit draw below
// the level's chance makes it one, at a rate of a whole hundredth from min to max.
std::optional<double> anomalyRate(int round, int anomaliesThisLevel, const Level& level, const Tuning& t, const Unit& unit,
                                  const Draw& draw);

// Round 1 starts a new pattern; then zones are appended until it has `round` steps, so a round set
// up again keeps its pattern.
void growPattern(std::vector<int>& pattern, int round, const Draw& draw);

// Which touch counts: one that began on a zone while taps are judged and ended on that same zone.
class TapJudge {
public:
    void began(State state, int zone);
    // The zone of a counted tap, or nothing; the touch is forgotten either way.
    std::optional<int> ended(State state, int zone);
    void clear() { tapped_.reset(); }
    std::optional<int> tapped() const { return tapped_; }

private:
    std::optional<int> tapped_;
};
bool judgesTaps(State s);

enum class Verdict { Ignored, Correct, Wrong };
// A counted tap against the pattern with `nextStep` (1-based) expected: ignored once every step is
// tapped.
Verdict judge(const std::vector<int>& pattern, int nextStep, int zone);

// The step clock counts whole seconds of the wall clock while input is open; it stands still while
// a tap's feedback shows.
struct StepClock {
    double left = 0;
    long long last = 0;
    void arm(double seconds, long long now) {
        left = seconds;
        last = now;
    }
    // One frame at the whole second now: true when the step time has just run out (left is then 0).
    bool tick(State s, long long now);
};

// The final score: the correct taps' points and a bonus for every round completed.
double finalScore(double cumulative, int currentRound, double bonusPerZone);
// Tiers reached, each tested on its own (score at or above it).
int rankOf(double score, const std::array<double, 3>& tiers);

// The saved record "mgRirevIde" {highScore, roundsCompleted, highestRank}: the larger of its own and
// the new values for each (defaults 0 for a missing or broken one).
platform::Value mergeRecord(const platform::Value& saved, double highScore, int roundsCompleted, int highestRank);
platform::Value defaultRecord();

// Whether a pause (suspend, replay preview) takes the game into Paused. Not while busy (a round
// end, a wrong tap's wait, the celebration, the ending), and not before a game has started
// (opened, waiting behind the how-to page, replay chosen): that game starts as it would have.
bool pauseActs(State s);

}  // namespace minigames::pattern
