// Every test executable runs with the seam checks on (platform/core/seams.h): a payload, a read or
// an options table that does not fit its declaration fails the test it happens in, once per
// message, instead of ending the process.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/seams.h"

namespace {

#if HW_SEAM_CHECKS
const bool kInstalled = [] {
    platform::seams::setFaultHandler([](const std::string& message) {
        static std::set<std::string> seen;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string key = (info ? std::string(info->test_suite_name()) + "." + info->name() : "") + "|" + message;
        if (seen.insert(key).second) ADD_FAILURE() << "seam: " << message;
    });
    return true;
}();
#endif

}  // namespace
