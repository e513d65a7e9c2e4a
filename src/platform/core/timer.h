#pragma once
// One-shot and repeating timers, driven by step(nowMs) from the frame loop.
//
// Rules:
//  - A timer is due at its start time + delay; each step fires the due timers in order of due
//    time, ties in the order they were made (so 1 ms deferrals made in one frame run in order).
//  - A timer fires at most once per step. A repeating timer keeps its phase: its next due time is
//    the next multiple of the delay after the last one that lies beyond the step's time; firings
//    missed during a long step are dropped rather than run in a burst (count counts firings).
//  - A timer made during a step (in a timer callback or elsewhere) waits for the next step.
//  - Cancel, pause and resume work from anywhere, the timer's own callback included.
//  - Pause keeps the remaining time; resume restarts the countdown from then.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace platform {

class Timers;

// The handle of a timer; also the `source` of its timer events.
class TimerRecord : public Object {
public:
    const char* typeName() const override { return "timer"; }
    int64_t count() const { return count_; }
    int64_t iterations() const { return iterations_; }
    double delay() const { return delay_; }
    bool cancelled() const { return cancelled_; }
    bool paused() const { return paused_; }
    bool finished() const { return finished_; }
    bool running() const { return !cancelled_ && !finished_ && !paused_; }

private:
    friend class Timers;
    std::function<void(const Value&)> fn_;
    double delay_ = 0;
    double due_ = 0;
    double remaining_ = 0;  // while paused
    int64_t iterations_ = 1;
    int64_t count_ = 0;
    uint64_t seq_ = 0;
    bool cancelled_ = false;
    bool paused_ = false;
    bool finished_ = false;
};

using TimerHandle = std::shared_ptr<TimerRecord>;
using TimerFn = std::function<void(const Value& event)>;

class Timers {
public:
    Timers();
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Where "now" comes from when a timer is made, paused or resumed (the engine's clock).
    // Without one, the time of the last step is used.
    void setTimeSource(std::function<double()> now);
    double now() const;

    // iterations: 1 = once, n = n times, 0 (or negative) = for ever. The callback gets the event
    // {name = "timer", source = handle, count = n, time = ms}. A negative or non-finite delay is 0.
    TimerHandle performWithDelay(double delayMs, TimerFn fn, int64_t iterations = 1);
    // Listener as a Value: a function (called with the event), a table with a "timer" field
    // (called with the table and the event) or an EventListener object (onEvent("timer", ...)).
    // Null when the listener is none of these.
    TimerHandle performWithDelay(double delayMs, const Value& listener, int64_t iterations = 1);

    // False when the timer had already ended or been cancelled.
    bool cancel(const TimerHandle& h);
    // Remaining ms of the current countdown; -1 when the timer is not running / not paused.
    double pause(const TimerHandle& h);
    double resume(const TimerHandle& h);
    void cancelAll();
    void pauseAll();
    void resumeAll();

    void step(double nowMs);
    size_t activeCount() const;  // running or paused timers
    void clear();                // drops every timer (they count as cancelled)

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
