#include "platform/native/accelerometer.h"

#include <algorithm>
#include <cmath>

#include "platform/native/log.h"

namespace platform::native {
namespace {
constexpr double kShakeJolt = 2.5;  // g; well past what tilting alone gives
}

Value AccelerometerEvent::toValue() const {
    return tbl({{"name", "accelerometer"},
                {"xGravity", xGravity},
                {"yGravity", yGravity},
                {"zGravity", zGravity},
                {"xInstant", xInstant},
                {"yInstant", yInstant},
                {"zInstant", zInstant},
                {"isShake", isShake},
                {"deltaTime", deltaTime}});
}

bool Accelerometer::setInterval(double hz) {
    if (!(hz > 0) || !std::isfinite(hz)) {
        log("accelerometer: bad interval " + numberToString(hz));
        return false;
    }
    hz_ = std::clamp(hz, 10.0, 100.0);
    // The next event comes one new period after the last one.
    if (started_) nextDueMs_ = lastEventMs_ + 1000.0 / hz_;
    return true;
}

Accelerometer::ListenerId Accelerometer::addListener(Listener fn) {
    if (!fn) return 0;
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

bool Accelerometer::removeListener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void Accelerometer::tilt(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        log("accelerometer: reading is not a number");
        return;
    }
    gx_ = x;
    gy_ = y;
    gz_ = z;
}

void Accelerometer::shake() { shakePending_ = true; }

void Accelerometer::update(double nowMs) {
    if (!started_) {
        started_ = true;
        lastEventMs_ = nowMs;
        nextDueMs_ = nowMs + 1000.0 / hz_;
        return;
    }
    if (nowMs < nextDueMs_) return;
    double period = 1000.0 / hz_;
    // Slots missed during a long frame are skipped, not delivered in a burst.
    while (nextDueMs_ <= nowMs) nextDueMs_ += period;
    AccelerometerEvent e;
    e.xGravity = gx_;
    e.yGravity = gy_;
    e.zGravity = gz_;
    e.xInstant = gx_ - lastX_;
    e.yInstant = gy_ - lastY_;
    e.zInstant = gz_ - lastZ_;
    e.isShake = shakePending_;
    if (e.isShake) e.xInstant += kShakeJolt;
    e.deltaTime = (nowMs - lastEventMs_) / 1000.0;
    lastX_ = gx_;
    lastY_ = gy_;
    lastZ_ = gz_;
    lastEventMs_ = nowMs;
    // A shake with nobody listening is kept for the first listener.
    if (listeners_.empty()) return;
    shakePending_ = false;
    // Listeners may add or remove listeners; removed ones are not called, added ones wait.
    std::vector<ListenerId> ids;
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; });
        if (it == listeners_.end()) continue;
        Listener fn = it->second;  // the listener may remove itself
        fn(e);
    }
}

void Accelerometer::reset() { *this = Accelerometer(); }

Accelerometer& accelerometer() {
    static Accelerometer a;
    return a;
}

}  // namespace platform::native
