#pragma once
// Transitions (tweens) of numeric properties of any Tweenable target.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/tweenable.h"
#include "platform/value/value.h"

namespace platform {

// Caller curves take (elapsed, duration, start, change), as the game's own easings do.
using EasingFn = std::function<double(double t, double d, double b, double c)>;

// The easing of a name ("linear", "inOutQuad", "outBounce", "continuousLoop" ...); null for an
// unknown name.
EasingFn easingByName(std::string_view name);

struct TransitionOptions {
    double time = 500;          // ms
    double delay = 0;           // ms
    std::string easing = "linear";
    EasingFn easingFn;          // wins over the name when set
    bool delta = false;         // property values are relative to the start values
    int64_t iterations = 1;     // 0 (or negative) = for ever
    std::string tag;
    std::function<void(const TweenablePtr&)> onStart, onComplete, onCancel, onRepeat, onPause, onResume;

    // From a game options table {time, delay, transition = easing name or function, delta,
    // iterations, tag, onStart, onComplete, onCancel, onRepeat, onPause, onResume}; property names
    // are the other numeric keys, returned in props in the table's order. Callbacks receive the
    // target: the record of a ValueTweenable, an Object when the target is one, else nil.
    static TransitionOptions fromValue(const Value& options, std::vector<std::pair<std::string, double>>* props);
};

using TweenProps = std::vector<std::pair<std::string, double>>;

class TransitionRecord;
using TransitionHandle = std::shared_ptr<TransitionRecord>;

// Timing: a transition created during step(now) starts at now; one created outside a step starts
// at the clock's time when a clock is set, else at the next step. Iterations restart from the same
// start values; onRepeat is called as each iteration after the first begins (at most
// kMaxRepeatsPerStep times in one step, so a long stall with a short loop stays cheap), onComplete
// after the last. A transition of time <= 0 ends at its first step after the delay.
// Every callback may start, cancel, pause or resume transitions, its own included.
class Transitions {
public:
    static constexpr int kMaxRepeatsPerStep = 64;

    Transitions();
    ~Transitions();
    // Where transitions created outside a step take their start time from (platform ms).
    void setClock(std::function<double()> nowMs);
    // Targets are held weakly: a target that died ends its transitions silently. Properties the
    // target lacks are skipped. A null target gives a null handle.
    TransitionHandle to(const TweenablePtr& target, TweenProps props, TransitionOptions opts = {});
    TransitionHandle from(const TweenablePtr& target, TweenProps props, TransitionOptions opts = {});
    void cancel(const TransitionHandle& h);
    void cancel(const std::string& tag);
    void cancel(const TweenablePtr& target);
    void cancelAll();
    void pause(const TransitionHandle& h);
    void pause(const std::string& tag);
    void pause(const TweenablePtr& target);
    void pauseAll();
    void resume(const TransitionHandle& h);
    void resume(const std::string& tag);
    void resume(const TweenablePtr& target);
    void resumeAll();
    // Advances every running transition to the platform time nowMs.
    void step(double nowMs);
    // Transitions not yet ended or cancelled (paused and waiting ones included).
    size_t activeCount() const;
    bool isActive(const TransitionHandle& h) const;
    bool isPaused(const TransitionHandle& h) const;
    // Drops every transition without callbacks.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
