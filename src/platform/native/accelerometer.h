#pragma once
// The accelerometer, fed by injected readings: the desktop runner's keys and the headless runner's
// scripts call tilt() and shake(). Listeners get an event at the set interval from update(nowMs),
// at most one per update.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/value/value.h"

namespace platform::native {

struct AccelerometerEvent {
    double xGravity = 0, yGravity = 0, zGravity = -1;  // gravity along each axis, in g
    double xInstant = 0, yInstant = 0, zInstant = 0;   // change since the previous event, in g
    bool isShake = false;
    double deltaTime = 0;  // seconds since the previous event

    // {name = "accelerometer", xGravity, yGravity, zGravity, xInstant, yInstant, zInstant, isShake,
    // deltaTime}
    Value toValue() const;
};

class Accelerometer {
public:
    using Listener = std::function<void(const AccelerometerEvent&)>;
    using ListenerId = uint64_t;  // 0 is never an id

    // Events per second, 10 to 100 (clamped); false for a value that is not a positive number.
    bool setInterval(double hz);
    double interval() const { return hz_; }

    ListenerId addListener(Listener fn);
    bool removeListener(ListenerId id);
    size_t listenerCount() const { return listeners_.size(); }

    // Gravity as the device now feels it (a phone flat on a table reads 0, 0, -1).
    void tilt(double x, double y, double z);
    // The next event reports a shake, with a jolt in its instant values.
    void shake();

    void update(double nowMs);
    // Back to a flat, still device with no listeners.
    void reset();

private:
    double hz_ = 10;
    double gx_ = 0, gy_ = 0, gz_ = -1;
    double lastX_ = 0, lastY_ = 0, lastZ_ = -1;
    bool shakePending_ = false;
    bool started_ = false;
    double nextDueMs_ = 0, lastEventMs_ = 0;
    ListenerId nextId_ = 1;
    std::vector<std::pair<ListenerId, Listener>> listeners_;
};

// The process-wide accelerometer.
Accelerometer& accelerometer();

}  // namespace platform::native
