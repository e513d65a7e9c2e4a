#pragma once
// A delayed step on an object that may be gone, or destroyed, by the time it falls due.

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/engine.h"

namespace util {

// Runs fn(*obj) after ms unless the object is gone or destroyed by then; the timer's handle, for
// the owner to cancel with its other timers.
template <class T>
platform::TimerHandle later(const std::shared_ptr<T>& obj, double ms, std::type_identity_t<std::function<void(T&)>> fn) {
    std::weak_ptr<T> weak = obj;
    return platform::engine().timers.performWithDelay(ms, [weak, fn = std::move(fn)](const platform::Value&) {
        auto s = weak.lock();
        if (s && !s->destroyed()) fn(*s);
    });
}

}  // namespace util
