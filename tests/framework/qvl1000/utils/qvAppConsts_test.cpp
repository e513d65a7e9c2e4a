// Platform flags from what the platform reports.
#include <gtest/gtest.h>

#include "framework/qvl1000/utils/qvAppConsts.h"

using platform::tbl;
using platform::Value;
using qvl1000::qvAppConsts;

namespace {

// One row: what the platform reports and the options given, then the flags and audio extension
// expected. The three flags are independent, so more than one may be true.
struct FlagCase {
    const char* platform;
    bool sim;
    Value options;
    bool ios, android, windows;
    const char* audio;
};

class AppConstsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(AppConstsTest, Flags) {
    const FlagCase& c = GetParam();
    // The facts are passed in, so a row can play a platform other than the one running the test.
    qvAppConsts::Facts f;
    f.platformName = c.platform;
    f.simulator = c.sim;
    f.deviceName = "box";
    f.deviceId = "0123456789abcdef0123456789abcdef";
    auto k = qvAppConsts::create(c.options, f);
    EXPECT_EQ(k->SIM, c.sim);
    EXPECT_EQ(k->IOS, c.ios);
    EXPECT_EQ(k->ANDROID, c.android);
    EXPECT_EQ(k->WINDOWS, c.windows);
    EXPECT_EQ(k->AUDIOEXT, c.audio);
    EXPECT_EQ(k->DEVICENAME, "box");
    EXPECT_EQ(k->DEVICEID, f.deviceId);
}

// Linux raises none of the three flags. forceAndroid adds ANDROID but keeps the platform's own
// flag and extension, so the forced iPhone row has both IOS and ANDROID with ".aac". The text
// "yes" does not count as true here.
INSTANTIATE_TEST_SUITE_P(
    Platforms, AppConstsTest,
    ::testing::Values(FlagCase{"Linux", false, Value(), false, false, false, ".ogg"},
                      FlagCase{"iPhone OS", false, Value(), true, false, false, ".aac"},
                      FlagCase{"Android", false, Value(), false, true, false, ".ogg"},
                      FlagCase{"Win", false, Value(), false, false, true, ".ogg"},
                      FlagCase{"iPhone OS", true, Value(), true, false, false, ".wav"},  // the simulator wins
                      FlagCase{"Linux", true, Value(), false, false, false, ".wav"},
                      FlagCase{"iPhone OS", false, tbl({{"forceAndroid", true}}), true, true, false, ".aac"},
                      FlagCase{"Win", false, tbl({{"forceAndroid", true}}), false, true, true, ".ogg"},
                      FlagCase{"Linux", false, tbl({{"forceAndroid", "yes"}}), false, false, false, ".ogg"}));

}  // namespace
