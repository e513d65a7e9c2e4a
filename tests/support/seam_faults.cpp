// Every test executable runs with the seam checks on (platform/core/seams.h): a payload, a read or
// an options table of the game that does not fit its declaration fails the test it happens in, once
// per message, instead of ending the process. A payload a test built by hand (sent, given or read
// in tests/) that the game would never send is reported on stderr: such a test proves nothing about
// its seam and is to be rewritten through the real sender.

#include <gtest/gtest.h>

#include <iostream>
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
        for (const char* by : {"sent at tests/", "given at tests/", "read at tests/", "listened at tests/"})
            if (message.find(by) != std::string::npos) {
                std::cerr << "seam (a hand-built payload): " << message << "\n";
                return;
            }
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
