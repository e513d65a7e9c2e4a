#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/egg_fixture.h"

using namespace platform;
using addons::addonEggPrefs;
using testdata::kNow;

namespace {

struct EggPrefsTest : eggtest::EggFixture {
    std::shared_ptr<addonEggPrefs> prefs;
    std::vector<Value> expired;
    void SetUp() override {
        EggFixture::SetUp();
        prefs = addonEggPrefs::apply(mgr);
        runtime().addEventListener(addonEggPrefs::kExpiredEvent, [this](const Value& e) {
            // The record is still whole while the event runs.
            expired.push_back(tbl({{"eggid", e["eggid"]}, {"dismissed", e["dismissed"]}, {"name", e["request"]["name"]}}));
            return Value();
        });
    }
    void TearDown() override {
        if (prefs) prefs->destroy();
        prefs.reset();
        EggFixture::TearDown();
    }
    static void ask(const std::shared_ptr<data::models::modelEgg>& egg, const char* name, double expiry) {
        Value r = egg->data["request"];
        r.set("name", name);
        r.set("kind", "food");
        r.set("expiry", expiry);
    }
};

}  // namespace

TEST_F(EggPrefsTest, InstalledOnTheManager) {
    EXPECT_EQ(mgr->eggPrefs, prefs);
    auto second = addonEggPrefs::apply(mgr);
    EXPECT_EQ(mgr->eggPrefs, second);
    EXPECT_TRUE(prefs->destroyed());
    prefs = second;
}

TEST_F(EggPrefsTest, StaleRequestsEnd) {
    auto due = newEgg("A");
    auto later = newEgg("B");
    auto none = newEgg("C");
    ask(due, "fdapple", kNow - 1);
    ask(later, "fdpear", kNow + 100);
    prefs->updateCheckRequests();
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0]["eggid"].str(), "A");
    EXPECT_EQ(expired[0]["name"].str(), "fdapple");
    EXPECT_EQ(expired[0]["dismissed"], Value(false));
    EXPECT_TRUE(due->getActiveRequest().isNil());
    EXPECT_EQ(due->data.path("request.expiry").toNumber(), 0);
    EXPECT_TRUE(later->getActiveRequest().isTable());
    ASSERT_EQ(mgr->analytics.size(), 1u);
    EXPECT_EQ(mgr->analytics[0].second["result"].str(), "expired");
    // Paused or visiting: nothing.
    setWall(kNow + 200);
    prefs->paused = true;
    prefs->updateCheckRequests();
    prefs->paused = false;
    mgr->visiting = true;
    prefs->updateCheckRequests();
    EXPECT_EQ(expired.size(), 1u);
    mgr->visiting = false;
    prefs->updateCheckRequests();
    EXPECT_EQ(expired.size(), 2u);
}

TEST_F(EggPrefsTest, TimersFromStoredExpiries) {
    auto egg = newEgg("A");
    ask(egg, "fdapple", kNow + 2);
    prefs->createPreferencesTimers();
    EXPECT_EQ(prefs->timers.size(), 1u);
    step(30 * 3);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_TRUE(prefs->timers.empty());
    ask(egg, "fdpear", wall() + 2);
    prefs->createPreferencesTimers();
    prefs->cancelPreferencesTimers();
    step(30 * 3);
    EXPECT_EQ(expired.size(), 1u);
    // A dismissal says so.
    prefs->expirePreference(egg, 0, true);
    ASSERT_EQ(expired.size(), 2u);
    EXPECT_EQ(expired[1]["dismissed"], Value(true));
}
