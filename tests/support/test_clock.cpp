// Every test executable runs on one virtual clock: the engine's platform clock and the wall clock
// the game reads advance together, by the frames and the time the test runs, from one fixed moment
// (startSecond below). A test then asserts the same on a fast machine and a loaded one.
// Reading the machine's own clock (the system time, a real platform clock) fails the test it
// happens in, naming the place, unless the test holds a testsupport::RealTime (real_time.h).

#include <execinfo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/app/cli.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "support/real_time.h"

extern "C" int __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, size_t size) __attribute__((weak));

namespace {

std::atomic<int> gAllowed{0};

const std::string kSource = std::string(HW_SOURCE_DIR) + "/";

struct Place {
    std::string text = "an unknown place";  // "file:line (function)", and the test's line that led there
    std::string file;                        // of the first frame of a test, for the failure's own place
    int line = 0;
};

// The first frame of our own sources that read the clock, and the first frame of a test under it.
Place placeOfRead() {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::string place, test;
    Place out;
    // Each function at each address, those inlined there first: an optimised build inlines the
    // clock's read into the function that made it.
    std::vector<std::string> frameList;
    for (int i = 1; i < n; ++i) {
        char buf[2048] = {0};
        void* pc = static_cast<char*>(frames[i]) - 1;
        if (__sanitizer_symbolize_pc) {
            __sanitizer_symbolize_pc(pc, "%s:%l|%f", buf, sizeof buf);
            for (const char* p = buf; *p && p < buf + sizeof buf; p += std::strlen(p) + 1) frameList.emplace_back(p);
        } else if (char** names = ::backtrace_symbols(&frames[i], 1)) {
            frameList.emplace_back(names[0]);
            ::free(names);
        }
    }
    for (std::string frame : frameList) {
        // Sources are named from the build folder ("../../src/...") or in full.
        if (frame.rfind(kSource, 0) == 0) frame.erase(0, kSource.size());
        while (frame.rfind("../", 0) == 0) frame.erase(0, 3);
        if (frame.find("platform/core/clock.") != std::string::npos || frame.find("support/test_clock.") != std::string::npos)
            continue;
        const auto bar = frame.find('|');
        const std::string at = frame.substr(0, bar), fn = bar == std::string::npos ? "" : frame.substr(bar + 1);
        const bool ours = at.rfind("src/", 0) == 0 || at.rfind("tests/", 0) == 0 || at.rfind("tools/", 0) == 0;
        if (!ours) {
            if (!__sanitizer_symbolize_pc && place.empty()) place = frame;  // no symbols: module and offset
            continue;
        }
        if (place.empty()) place = at + " (" + fn + ")";
        if (at.rfind("tests/", 0) == 0) {
            const auto colon = at.rfind(':');
            out.file = std::string(HW_SOURCE_DIR) + "/" + at.substr(0, colon);
            out.line = colon == std::string::npos ? 0 : std::atoi(at.c_str() + colon + 1);
            if (place.rfind(at, 0) != 0) test = at;
            break;
        }
    }
    if (!place.empty()) out.text = test.empty() ? place : place + ", from " + test;
    return out;
}

void onMachineClock(const char* what) {
    if (gAllowed > 0) return;
    static std::mutex mu;
    static std::set<std::string> told;
    const Place place = placeOfRead();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    {
        std::lock_guard<std::mutex> lock(mu);
        if (!told.insert(test + "|" + place.text).second) return;
    }
    const std::string message =
        std::string("read the machine's clock (") + what + ") at " + place.text +
        ". Tests run on the virtual clock: read platform::engine().clock (wallSeconds(), platformMs()), move it "
        "with engine().stepFrames / clock.advance / clock.setWallSeconds, or give the code a clock function "
        "that reads it. A test that truly waits for something real holds a testsupport::RealTime in its "
        "fixture, with the reason (tests/support/real_time.h).";
    if (!info) {
        std::fprintf(stderr, "test clock: %s\n", message.c_str());
    } else if (!place.file.empty()) {
        ADD_FAILURE_AT(place.file.c_str(), place.line) << message;
    } else {
        ADD_FAILURE() << message;
    }
}

// One local moment, whatever the machine's date: the tests' saves and screens meet one season, one
// day's weather and one hour, and the saves a test writes come before the fixed start times its
// games are given (2027-03-01 and on). HW_TEST_START names another (2027-07-19T12:00:00), to see
// the suite in another season or at another hour.
constexpr const char* kSuiteStart = "2027-01-04T09:00:00";

double startSecond() {
    const char* at = std::getenv("HW_TEST_START");
    if (!at || !*at) at = kSuiteStart;
    double seconds = 0;
    if (!platform::app::parseLocalIsoTime(at, seconds)) {
        std::fprintf(stderr, "test clock: HW_TEST_START needs a local time like 2027-07-19T12:00:00, not '%s'\n", at);
        std::exit(2);
    }
    return seconds;
}

const bool kInstalled = [] {
    platform::setVirtualWallStart(startSecond());
    platform::engine().clock = platform::Clock(true);
    platform::setMachineClockHandler(&onMachineClock);
    return true;
}();

}  // namespace

namespace testsupport {

RealTime::RealTime(const char* why) : why_(why) { ++gAllowed; }
RealTime::~RealTime() { --gAllowed; }

}  // namespace testsupport
