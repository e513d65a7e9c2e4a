/*
 * Checks how a pending request comes to its end and that the built-in tuning agrees with the
 * balancing table. Requests are written straight into an egg's stored record, then ended by a
 * rebuild of the timers, by a timer that runs out, or by a dismissal. A listener collects each
 * expiry event, and tests compare that list with the state left on the egg. Because stored records
 * have no timers of their own, createPreferencesTimers must run before time can end them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/egg_fixture.h"
#include "platform/core/modules.h"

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
    // Fills the record without activating it, so no timer starts and no activation is reported.
    // That is why a single analytics entry is expected after one expiry.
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
    // Teardown destroys whatever prefs holds, so it has to be the instance now installed and not
    // the one already destroyed.
    prefs = second;
}

TEST_F(EggPrefsTest, TheCheckLeavesPendingRequestsToTheirTimers) {
    // A pending request ends by its timer (which asks the care scene) or when the timers are
    // rebuilt, never by the per-update check: the care scene may be holding it back.
    auto due = newEgg("A");
    auto later = newEgg("B");
    ask(due, "fdapple", kNow - 1);
    ask(later, "fdpear", kNow + 100);
    user->data.path("sess").set("tutAll", "done");
    prefs->updateCheckRequests();
    EXPECT_TRUE(expired.empty());
    EXPECT_TRUE(due->getActiveRequest().isTable());
    // A's expiry lies a second in the past, so the rebuild ends it immediately, while B with 100 s
    // left gets a timer.
    prefs->createPreferencesTimers();
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0]["eggid"].str(), "A");
    EXPECT_EQ(expired[0]["name"].str(), "fdapple");
    EXPECT_EQ(expired[0]["dismissed"], Value(false));
    EXPECT_TRUE(due->getActiveRequest().isNil());
    EXPECT_EQ(due->data.path("request.expiry").toNumber(), 0);
    EXPECT_TRUE(later->getActiveRequest().isTable());
    EXPECT_EQ(prefs->timers.count("B"), 1u);
    ASSERT_EQ(mgr->analytics.size(), 1u);
    EXPECT_EQ(mgr->analytics[0].second["result"].str(), "expired");
}

TEST_F(EggPrefsTest, TimersFromStoredExpiries) {
    auto egg = newEgg("A");
    ask(egg, "fdapple", kNow + 2);
    prefs->createPreferencesTimers();
    EXPECT_EQ(prefs->timers.size(), 1u);
    step(30 * 3);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_TRUE(prefs->timers.empty());
    // Counted from the current wall time, since the steps above have moved it past kNow + 2.
    ask(egg, "fdpear", wall() + 2);
    prefs->createPreferencesTimers();
    // Cancelling drops the timers but leaves the request pending, so the same steps now end
    // nothing and it can still be dismissed below.
    prefs->cancelPreferencesTimers();
    step(30 * 3);
    EXPECT_EQ(expired.size(), 1u);
    // A dismissal says so.
    prefs->expirePreference(egg, 0, true);
    ASSERT_EQ(expired.size(), 2u);
    EXPECT_EQ(expired[1]["dismissed"], Value(true));
}

// Until the tuning table is loaded at start-up the engine falls back to its shipped values; they
// must be the ones the balancing table ships.
TEST_F(EggPrefsTest, ShippedTuningMatchesTheBalancingTable) {
    std::string err;
    Value b = platform::modules().require("data.balancing", &err)["data"];
    ASSERT_TRUE(b.isTable()) << err;
    int known = 0;
    b.table()->forEach([&](const Value& k, const Value& v) {
        Value shipped = addons::eggprefTuning(k.str());
        // A key the engine has no built-in value for is passed over. The count checked afterwards
        // keeps the test from succeeding with hardly anything compared.
        if (shipped.isNil()) return;
        ++known;
        if (shipped.isNumber()) {
            EXPECT_EQ(shipped.toNumber(), v.toNumber()) << k.str();
        } else {
            EXPECT_EQ(shipped.truthy(), v.truthy()) << k.str();
            EXPECT_EQ(shipped.toString(""), v.toString("")) << k.str();
        }
    });
    EXPECT_GT(known, 90);
    // The walk above visits only keys the table has, so it could not notice one that is absent.
    // These are looked up by name.
    for (const char* k : {"EGGPREF_REQUEST_DURATION", "MP_ACTIVITY_FERAL", "MP_ACTIVITY_UNFERAL", "EGGPREF_TANTRUM_DURATION"})
        EXPECT_FALSE(b[k].isNil()) << k;
    EXPECT_EQ(b["MP_ACTIVITY_FERAL"].toNumber(), 10);
    EXPECT_EQ(b["MP_ACTIVITY_UNFERAL"].toNumber(), 11);
}
