#pragma once
// Game time with real time for a loopback server's answers: the engine's frames step while the
// network is polled, until a condition holds (10 s of real time at most).

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/http.h"

namespace testsupport {

inline void runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        platform::net::http().poll();
        platform::engine().stepFrames(static_cast<int64_t>(50 / platform::engine().frames.frameMs()) + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
