#pragma once
// Pieces the framework's touch controls share: the application's frame time, the touch listener
// that forwards to a control held weakly, and the watch that ends a drag when another control
// takes (or frees) the input focus.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/object.h"
#include "platform/value/value.h"

namespace qvl1000::controls {

// Seconds since the previous frame of the published application (`APP.fdiff`); 0 without one.
double appFrameSeconds();

// Adds a "touch" listener to obj that calls handler while owner lives; its answer is the handler's
// (true consumes the touch, nil lets it pass).
template <class T>
platform::ListenerId listenTouch(const platform::DisplayObjectPtr& obj, const std::shared_ptr<T>& owner,
                                 platform::Value (T::*handler)(const platform::Value&)) {
    std::weak_ptr<T> weak = owner;
    return obj->addEventListener("touch", [weak, handler](const platform::Value& e) -> platform::Value {
        auto self = weak.lock();
        return self ? ((*self).*handler)(e) : platform::Value();
    });
}

// The mean of a list of numbers (0 for an empty one).
double mean(const std::vector<double>& values);
// Puts v at the front and keeps the newest n entries.
void pushRecent(std::vector<double>& values, double v, size_t n = 3);

// Calls onFocusGone when anyone but `owner` takes the input focus, and on every release of it. A
// control that clears its drag flag before it releases the focus itself can then tell: a call
// while it still drags means the focus was taken from it, and a drag without the focus would
// otherwise wait for an end it never gets.
class FocusWatch {
public:
    FocusWatch() = default;
    ~FocusWatch() { stop(); }
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    void start(const std::shared_ptr<platform::Object>& owner, std::function<void()> onFocusGone);
    void stop();

private:
    platform::ListenerId gained_ = 0, lost_ = 0;
};

}  // namespace qvl1000::controls
