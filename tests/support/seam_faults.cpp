// Every test executable runs with the seam checks on (platform/core/seams.h): a payload, a read or
// an options table of the game that does not fit its declaration fails the test it happens in, once
// per message, instead of ending the process. A payload a test built by hand fails the same way: a
// payload the game would never send proves nothing about its seam.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/seams.h"
#include "seam_faults.h"

namespace {

int gExpecting = 0;
int gExpected = 0;

#if HW_SEAM_CHECKS
const bool kInstalled = [] {
    platform::seams::setFaultHandler([](const std::string& message) {
        static std::set<std::string> seen;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string key = (info ? std::string(info->test_suite_name()) + "." + info->name() : "") + "|" + message;
        if (gExpecting > 0) {
            ++gExpected;
            return;
        }
        if (!seen.insert(key).second) return;
        ADD_FAILURE() << "seam: " << message;
    });
    return true;
}();
#endif

}  // namespace

namespace seamtest {

ExpectFaults::ExpectFaults() {
    ++gExpecting;
    gExpected = 0;
}
ExpectFaults::~ExpectFaults() { --gExpecting; }
int ExpectFaults::seen() const { return gExpected; }

}  // namespace seamtest
