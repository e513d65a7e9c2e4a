#pragma once
// Helpers of the network tests: polling loops with a generous guard against hangs.

#include <chrono>
#include <thread>

namespace nettest {

// Calls step() until done() holds; false when the guard (far above any real wait) runs out.
template <class Step, class Done>
bool stepUntil(Step&& step, Done&& done, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nettest
