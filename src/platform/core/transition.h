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
    // iterations, tag, onStart, onComplete, onCancel, onRepeat}; property names are the other
    // numeric keys, returned in props.
    static TransitionOptions fromValue(const Value& options, std::vector<std::pair<std::string, double>>* props);
};

using TweenProps = std::vector<std::pair<std::string, double>>;

class TransitionRecord;
using TransitionHandle = std::shared_ptr<TransitionRecord>;

class Transitions {
public:
    Transitions();
    ~Transitions();
    // Targets are held weakly: a target that died ends its transitions silently.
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
    size_t activeCount() const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
