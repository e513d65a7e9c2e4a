#pragma once
// The frame driver: "enterFrame" events {name = "enterFrame", time = ms, frame = n} at the
// configured rate. Its own listeners are called first, in the order added, then the runtime's
// "enterFrame" listeners get the same event table. Listeners added during a frame wait for the
// next one; listeners removed during a frame are not called. Nothing runs while suspended.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace platform {

class FrameDriver {
public:
    static constexpr double kDefaultFps = 30;  // the game's per-frame constants assume 30

    FrameDriver();
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Rates outside 1..1000 fps are refused (false).
    bool setFps(double fps);
    double fps() const { return fps_; }
    double frameMs() const { return 1000.0 / fps_; }

    ListenerId addListener(EventFn fn);
    ListenerId addListener(const std::shared_ptr<EventListener>& obj);
    bool removeListener(ListenerId id);
    bool removeListener(const std::shared_ptr<EventListener>& obj);
    bool hasListeners() const;

    void setSuspended(bool s) { suspended_ = s; }
    bool suspended() const { return suspended_; }

    // Sends one frame event for the time nowMs (nothing while suspended); returns the event.
    Value dispatch(double nowMs);
    int64_t frameCount() const { return frames_; }
    double lastFrameMs() const { return lastMs_; }

    // Fresh state: no listeners, 30 fps, frame count 0, not suspended.
    void reset();

private:
    std::unique_ptr<Runtime> listeners_;
    double fps_ = kDefaultFps;
    int64_t frames_ = 0;
    double lastMs_ = 0;
    bool suspended_ = false;
};

}  // namespace platform
