#pragma once
// Real time in tests. Tests run on the virtual clock (test_clock.cpp); what still waits for
// something real (a loopback server's answer, a child process, a file reaching the disk) waits for
// that thing itself, with a generous bound that only a hang reaches, never a fixed delay.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/http.h"

namespace testsupport {

// Held by a fixture (or a test) that needs the machine's own clock (a real platform clock under
// test, a runner that paces itself by real time): reads of it in its lifetime are allowed. Say why.
class RealTime {
public:
    explicit RealTime(const char* why);
    ~RealTime();
    RealTime(const RealTime&) = delete;
    RealTime& operator=(const RealTime&) = delete;
    const char* why() const { return why_; }

private:
    const char* why_;
};

// How long a wait for something real may take before the test calls it a hang. Only for waits
// inside the test's own process (a loopback socket on 127.0.0.1, a thread of the test): what is
// waited for runs beside the waiting code, so a machine slow enough to stretch it stretches the
// test alike, and there is no child whose progress could tell slowness from a hang. A wait on a
// child process is judged by the child's progress instead (support/child_watch.h).
inline constexpr std::chrono::seconds kRealBound{60};

// Calls step until done holds or bound of real time went by, pausing between looks; true when
// done held.
inline bool waitFor(const std::function<bool()>& done, const std::function<void()>& step = {},
                    std::chrono::milliseconds bound = kRealBound,
                    std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (step) step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// Steps ms of the engine's frames; while a request to a real server is out, each frame takes at
// least its own length of real time (as the headless runner's frames do with HW_NETWORK_TIME=real), so what the game gives the
// server (a time-out, a retry) is what the server gets, however slow the machine is.
inline void runPaced(double ms) {
    auto& e = platform::engine();
    const double frame = e.frames.frameMs();
    for (double done = 0; done < ms; done += frame) {
        const auto started = std::chrono::steady_clock::now();
        const bool waiting = platform::net::http().pacedPending() > 0;
        e.stepFrame();
        if (waiting) std::this_thread::sleep_until(started + std::chrono::duration<double, std::milli>(frame));
    }
}

// Game time with real time for a loopback server's answers: the engine's frames step (at the
// server's pace while it is asked) and the network is polled, until a condition holds.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kRealBound) {
    return waitFor(done, [] {
        platform::net::http().poll();
        runPaced(50);
    }, bound);
}

}  // namespace testsupport
