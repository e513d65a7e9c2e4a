/*
 * Numbers each frame and passes one event table first to a private Runtime holding the driver's
 * own listeners, then to the shared runtime().
 */
#include "platform/core/frame.h"

#include <cmath>

namespace platform {

FrameDriver::FrameDriver() : listeners_(std::make_unique<Runtime>()) {}
FrameDriver::~FrameDriver() = default;

bool FrameDriver::setFps(double fps) {
    // NaN would pass both range comparisons, so isfinite is needed; a refused rate leaves the old
    // one in force.
    if (!std::isfinite(fps) || fps < 1 || fps > 1000) return false;
    fps_ = fps;
    return true;
}

ListenerId FrameDriver::addListener(EventFn fn) { return listeners_->addEventListener("enterFrame", std::move(fn)); }
ListenerId FrameDriver::addListener(const std::shared_ptr<EventListener>& obj) {
    return listeners_->addEventListener("enterFrame", obj);
}
bool FrameDriver::removeListener(ListenerId id) { return listeners_->removeEventListener(id); }
bool FrameDriver::removeListener(const std::shared_ptr<EventListener>& obj) {
    return listeners_->removeEventListener("enterFrame", obj);
}
bool FrameDriver::hasListeners() const { return listeners_->hasEventListener("enterFrame"); }

Value FrameDriver::dispatch(double nowMs) {
    // A skipped frame returns an empty Value and leaves the count and last time alone, so the
    // numbering goes on without a gap after a resume.
    if (suspended_) return {};
    ++frames_;
    lastMs_ = nowMs;
    Value event = tbl({{"name", "enterFrame"}, {"time", nowMs}, {"frame", frames_}});
    listeners_->dispatchEvent(event);
    // A frame listener may have suspended the application: the rest of this frame waits.
    if (!suspended_) runtime().dispatchEvent(event);
    return event;
}

void FrameDriver::reset() {
    listeners_->clear();
    fps_ = kDefaultFps;
    frames_ = 0;
    lastMs_ = 0;
    suspended_ = false;
}

}  // namespace platform
