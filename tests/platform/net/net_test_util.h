#pragma once
// Helpers of the network tests: polling loops with a generous guard against hangs.

#include <chrono>

#include "support/real_time.h"

namespace nettest {

// Calls step() until done() holds; false when the guard (far above any real wait) runs out.
template <class Step, class Done>
bool stepUntil(Step&& step, Done&& done, std::chrono::milliseconds guard = testsupport::kRealBound) {
    return testsupport::waitFor(done, step, guard);
}

}  // namespace nettest
