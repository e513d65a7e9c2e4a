// The egg-type unlocks on the started game: each hatch after the tutorial's first counts towards
// every unlock of the shipped table, and an unlock reached gives its egg type, in the saved game too.
#include <gtest/gtest.h>

#include "game/addons/addonProgression.h"
#include "game/care/care_fixture.h"

namespace {

using platform::tbl;
using platform::Value;

struct Unlocks : testcare::CareFixture {
    // The session's record of hatched eggs holds n eggs.
    void hatched(int n) {
        Value map = tbl();
        for (int i = 1; i <= n; ++i) map.set("H" + std::to_string(i), tbl({{"_id", "H" + std::to_string(i)}}));
        app->manager->session().set("hatched", map);
    }
    double progress(const char* unlock) const { return app->achievements->getProgress(unlock).toNumber(-1); }
    bool owns(const char* product) const { return user()->isItemUnlocked(product); }
    static void hatch() { platform::runtime().dispatchEvent(tbl({{"name", "evtEggHatched"}})); }
};

TEST_F(Unlocks, HatchesCountTowardsEachUnlockAndAReachedOneGivesItsEggType) {
    ASSERT_TRUE(app->achievements);
    hatched(1);  // the tutorial's egg does not count
    app->achievements->refreshBadgeData();
    EXPECT_FALSE(owns("PZ_PID_Sprout"));
    hatch();
    EXPECT_TRUE(owns("PZ_PID_Sprout")) << "one hatch after the tutorial's";
    EXPECT_EQ(user()->data.path("achievements.unlockSproutEgg.state").toString(""), "collected");
    EXPECT_EQ(progress("unlockCircuitEgg"), 1);
    EXPECT_FALSE(owns("PZ_PID_Circuit"));
    hatch();
    hatch();
    EXPECT_TRUE(owns("PZ_PID_Circuit"));
    EXPECT_FALSE(owns("PZ_PID_Ember"));
    EXPECT_EQ(progress("unlockEmberEgg"), 3);
    // A complete unlock counts no more.
    hatch();
    EXPECT_EQ(progress("unlockSproutEgg"), 1);
}

TEST_F(Unlocks, AtStartTheProgressFollowsTheHatchedEggs) {
    struct Case {
        int hatched;
        std::vector<const char*> owned, locked;
    } cases[] = {
        {0, {}, {"PZ_PID_Sprout", "PZ_PID_Circuit"}},
        {2, {"PZ_PID_Sprout"}, {"PZ_PID_Circuit"}},
        {7, {"PZ_PID_Sprout", "PZ_PID_Circuit", "PZ_PID_Ember"}, {"PZ_PID_Coral"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hatched);
        user()->data.set("achievements", tbl());
        hatched(c.hatched);
        app->achievements->refreshBadgeData();
        for (const char* p : c.owned) EXPECT_TRUE(owns(p)) << p;
        for (const char* p : c.locked) EXPECT_FALSE(owns(p)) << p;
    }
}

TEST_F(Unlocks, NothingCountsDuringTheFirstRunTutorial) {
    user()->sess("tutAll", "started");
    hatched(3);
    app->achievements->refreshBadgeData();
    hatch();
    EXPECT_FALSE(owns("PZ_PID_Sprout"));
    EXPECT_TRUE(app->achievements->getProgress("unlockSproutEgg").isNil());
}

}  // namespace
