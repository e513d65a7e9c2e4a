// The egg-type unlocks on the started game: at start the hatched eggs but the tutorial's first count
// towards every unlock of the shipped table, and an unlock reached gives its egg type.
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
};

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
    EXPECT_EQ(user()->data.path("achievements.unlockSproutEgg.state").toString(""), "collected");
    EXPECT_EQ(progress("unlockCoralEgg"), 6);
}

TEST_F(Unlocks, NothingCountsDuringTheFirstRunTutorial) {
    user()->sess("tutAll", "started");
    hatched(3);
    app->achievements->refreshBadgeData();
    EXPECT_FALSE(owns("PZ_PID_Sprout"));
    EXPECT_TRUE(app->achievements->getProgress("unlockSproutEgg").isNil());
}

}  // namespace
