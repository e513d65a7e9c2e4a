#pragma once
// The egg's timed queues: `moodengine` holds moods for its host's setMood, `poseengine` tilt angles
// for its host's setPose. Each entry waits its time (ms of the game clock) from the moment the
// entry before it was applied, or from the first update after it was added when nothing waited; at
// most one entry is applied per update, never in the update that took it.

#include <deque>
#include <functional>
#include <string>

#include "platform/value/value.h"

namespace comps {

class timedqueue {
public:
    using Apply = std::function<void(const platform::Value& data)>;
    timedqueue(std::string name, Apply apply) : name(std::move(name)), apply_(std::move(apply)) {}

    struct Entry {
        double time = 0;
        platform::Value data;
    };
    const std::string name;
    std::deque<Entry> q;
    Entry active;
    double next = 0;  // game time at which `active` is applied; 0 when nothing waits

    timedqueue& add(double time, const platform::Value& data);
    timedqueue& clear();
    void update();
    // Forgets the host and the entries.
    void destroy();

private:
    Apply apply_;
};

// Host operation setMood(name).
class moodengine : public timedqueue {
public:
    explicit moodengine(Apply setMood) : timedqueue("MoodEngine", std::move(setMood)) {}
};

// Host operation setPose(angle).
class poseengine : public timedqueue {
public:
    explicit poseengine(Apply setPose) : timedqueue("PoseEngine", std::move(setPose)) {}
};

}  // namespace comps
