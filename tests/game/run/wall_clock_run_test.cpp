// A child game's wall clock is the test's: hatchwell played twice in a row over one saved game,
// the test's own clock moved by a known time between the two runs. The second game finds just that
// time gone by since the first one saved, however long the first took on the machine.
#include <cmath>
#include <string>

#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"

namespace {

using platform::Value;

// The player's record's stamp of its last save (its "updated", the game's wall clock as it closed).
double savedAt(const Value& save) { return save["user"]["updated"].toNumber(std::nan("")); }

class HatchwellWallClock : public hwrun::HatchwellProcess {};

TEST_F(HatchwellWallClock, TheSecondRunFindsTheTimeTheTestMovedGoneBySinceTheFirstSaved) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    // Into the house for a few seconds of the game's time; the game saves as it closes.
    constexpr double kRunSeconds = 6;
    ASSERT_TRUE(platform::writeFile(path("visit.json"), R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"},
        {"touch": [480, 300], "phase": "ended"}, {"wait": 5500}])"));
    const std::vector<std::string> args = {"--headless", "--data-dir", path("data"), "--script", path("visit.json")};
    const hwrun::Result first = run(args);
    ASSERT_EQ(first.code, 0) << first.err;
    const double firstSaved = savedAt(readBack(path("data")));
    ASSERT_FALSE(std::isnan(firstSaved));

    // The player away for three hours and a half.
    constexpr double kAway = 3.5 * 3600;
    platform::engine().clock.advance(kAway * 1000);
    const hwrun::Result second = run(args);
    ASSERT_EQ(second.code, 0) << second.err;
    const double secondSaved = savedAt(readBack(path("data")));
    EXPECT_DOUBLE_EQ(secondSaved - firstSaved, kAway + kRunSeconds) << "the time away and the second run's own";
}

}  // namespace
