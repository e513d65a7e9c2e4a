#pragma once
// The egg's idle behaviours: a few blinks, then a sequence of expressions and tilts chosen from the
// data "data.behaviors" (assets/data/behaviors.json) by the meter the face expresses and its tier.
//
// The egg actor takes part through IdleActor: its flag, its mood and pose queues on the game clock,
// its eyes and its stats. The care scene is the IdleHost.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util::behaviors {

constexpr const char* kModule = "data.behaviors";

// Entries applied one after another on the game clock: each waits its time after the previous
// entry of the queue was applied (after the push, for the first entry of an empty queue).
class FaceQueue {
public:
    std::function<void(const platform::Value&)> apply;
    void push(const platform::Value& value, double waitMs, double now);
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // Applies every entry that is due at game time now.
    void step(double now);

private:
    struct Entry {
        platform::Value value;
        double wait;
    };
    std::vector<Entry> entries_;
    double since_ = 0;  // game time the front entry counts from
};

// What the idle behaviours need of the egg actor.
class IdleActor {
public:
    virtual ~IdleActor() = default;
    bool idleBehavior = false;  // true while an idle behaviour plays
    FaceQueue engine;           // moods (mood names; "default" returns to the meter's face)
    FaceQueue pengine;          // poses (tilt in degrees, 0 upright)

    virtual platform::Value stats() const = 0;  // {food, mood, energy}
    virtual std::string eggtype() const = 0;
    // Sets both eyes to a state; false when the actor has no eyes that can change.
    virtual bool setEyes(const std::string& state) = 0;
    virtual void setMood(const std::string& mood) = 0;
    virtual void setPose(double tilt) = 0;

    // Wires both queues to setMood / setPose. Call once the actor is made.
    void bindQueues();
    // Steps both queues (the actor calls it every frame with the game time).
    void stepQueues(double now);
    // "evtActivityReset": the behaviour stops at once, the face returns to default and upright.
    void activityReset();
};

// Listens for "evtActivityReset" for the actor (held weakly); returns the runtime listener id the
// actor removes when it goes.
uint64_t watchActivityReset(const std::shared_ptr<IdleActor>& actor);

// What the idle behaviours need of the care scene.
class IdleHost {
public:
    virtual ~IdleHost() = default;
    std::shared_ptr<IdleActor> actor;
    double inactiveTimer = 0;  // game time of the last activity (ms)

    virtual bool hasActiveRequest() const = 0;
    virtual bool riskyPopupOpen() const = 0;
    // The egg's personality with the greatest weight above 0.
    virtual std::optional<std::string> strongestPersonality() const = 0;
};

// A range {low, high}; low == high always gives low.
struct Range {
    double low = 0, high = 0;
};
struct Action {
    std::vector<std::string> expression;
    std::vector<Range> expressionHold, position, positionHold;
};
struct Chance {
    std::string behavior;
    double chance = 0;
};
struct Data {
    std::map<std::string, std::vector<Action>> behaviors;
    // meter -> tier -> list in data order
    std::map<std::string, std::map<std::string, std::vector<Chance>>> tiers;
};

// The mood names an expression may use (the actor's mood table). The actor replaces the shipped
// names with its own table's when it has one.
const std::vector<std::string>& moodNames();
void setMoodNames(std::vector<std::string> names);

// Reads a behaviour record; a behaviour with an unknown mood, a bad range or too few holds, and a
// chance entry naming an unknown behaviour, are dropped with a log line.
Data parse(const platform::Value& record);
// The shipped data (with any override), read on first use.
const Data& data();
void reset();

// Starts n blinks (n drawn from least to greatest) on the actor's eyes through platform timers,
// 300 ms apart, each 100 ms closed; returns n * 300.
double preBlink(int least, int greatest, const std::shared_ptr<IdleActor>& actor);

// The behaviour the host's egg would play now, or "" when none; r is the roll from 1 to 100 (drawn
// when absent).
std::string chooseBehavior(const IdleHost& host, std::optional<int> roll = std::nullopt);

// How long (ms) the care scene waits after the last activity before the next idle behaviour:
// IDLE_BEHAVIOR_TIME ms; while a request is active PREF_BEHAVIOR_TIME (RISKY_REQUEST_BEHAVIOR_TIME
// with a risky popup open) plus 0 to its _VARIANCE seconds, drawn on every call.
double idleInterval(bool activeRequest, bool riskyPopupOpen);

// Starts at most one idle behaviour on the host's actor and returns at once; now is the game time.
void showBehavior(const std::shared_ptr<IdleHost>& host);

}  // namespace util::behaviors
