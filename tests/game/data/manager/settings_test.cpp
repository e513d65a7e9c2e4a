// Local settings, the run counter, and the reset after a damaged file.
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"

using namespace testmanager;
using platform::arr;

namespace {

using SettingsTest = ManagerFixture;

TEST_F(SettingsTest, LocalSettingsReadWithTheReadersDefault) {
    auto& mgr = open();
    struct Case {
        const char* name;
        Value stored;  // nil: absent
        Value fallback;
        Value expect;
    };
    // A stored false counts as absent and gives way to the default, so a setting that defaults to
    // true has to be switched off with 0, which is kept as a value.
    const Case cases[] = {
        {"false reads as the default", false, true, true},
        {"0 is a value", 0, 1, 0},
        {"absent", Value(), "dflt", "dflt"},
        {"absent without a default", Value(), Value(), Value()},
        {"a text", "show", "none", "show"},
        {"true", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mgr.setLSItem("probe", c.stored);
        EXPECT_EQ(mgr.getLSItem("probe", c.fallback), c.expect);
    }
    // Storing nil removes the key, so a later read gets the default again.
    mgr.setLSItem("reviewed", Value());
    EXPECT_TRUE(record()["reviewed"].isNil());
    EXPECT_EQ(mgr.getLSItem("reviewed", "d"), Value("d"));
}

TEST_F(SettingsTest, SettingsBeforeTheSessionOpensChangeNothing) {
    auto& mgr = make();
    EXPECT_EQ(mgr.getLSItem("music", 1), Value(1));
    // Dropped without effect, as there is no record yet to hold it. The last line proves it: music
    // reads as 1 from the new record, neither the 0 set here nor the fallback 7.
    mgr.setLSItem("music", 0);
    mgr.updateRun();
    mgr.saveAll();
    EXPECT_FALSE(exists("session.dat") || exists("session.dattmp"));
    mgr.loadLocalSession();
    EXPECT_EQ(mgr.getLSItem("music", 7), Value(1));  // the default record's value
}

TEST_F(SettingsTest, SettingsNeverReplaceTheRecordsOwnKeys) {
    auto& mgr = open();
    for (const char* key : {"user", "houses", "eggs", "store", "hatched", "died", "version"}) {
        SCOPED_TRACE(key);
        Value before = record()[key];
        // Storing nil would remove an ordinary setting; for these keys the call must change
        // nothing, or the models would lose the tables they share with the record.
        mgr.setLSItem(key, Value());
        EXPECT_EQ(record()[key], before);
    }
    EXPECT_EQ(record()["user"].table(), mgr.currentuser->data.table());
}

TEST_F(SettingsTest, SettingsReachTheFileWithTheNextSave) {
    auto& mgr = open();
    mgr.setLSItem("notifNhood", 0);
    // Opening has already written a default record, so this reads a real file that does not have
    // the setting yet.
    EXPECT_TRUE(readBack()["notifNhood"].isNil());
    mgr.saveLocalSession();
    EXPECT_EQ(readBack()["notifNhood"], Value(0));
}

TEST_F(SettingsTest, UpdateRunCountsUpTo500) {
    auto& mgr = open();
    struct Case {
        Value stored;
        Value expect;
    };
    // Counting stops at 500. Values that are no proper count start over, so nil, -4 and a text all
    // give 1, while 2.5 gives 3 because the result is a whole number.
    const Case cases[] = {{Value(), 1}, {0, 1}, {41, 42}, {499, 500}, {500, 500}, {-4, 1}, {"x", 1}, {2.5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.describe());
        record().set("runs", c.stored);
        mgr.updateRun();
        EXPECT_EQ(record()["runs"], c.expect);
    }
}

TEST_F(SettingsTest, ModelFileNamesAreTheOnlyOnesClearUserDataRemoves) {
    struct Case {
        const char* name;
        bool model;
    };
    // A model file has a lowercase egg, user or house in front, at least one id character after
    // it, then .pzd, optionally followed by tmp or tmp.new. So egg.pzd fails for want of an id,
    // and a name with .damaged- at its end is left alone.
    const Case cases[] = {
        {"eggAb3x_.pzd", true},
        {"eggAb3x_.pzdtmp", true},
        {"eggAb3x_.pzdtmp.new", true},
        {"userQ1-!z.pzd", true},
        {"houseenchantedAbcde.pzd", true},
        {"session.dat", false},
        {"session.dattmp", false},
        {"eggs.txt", false},
        {"user_notes.md", false},
        {"housewarming.png", false},
        {"egg.pzd", false},
        {"eggAb3x_.pzd.damaged-20240101-000000", false},
        {"egg a.pzd", false},
        {"Egg1.pzd", false},
        {"eggX.pzdx", false},
        {"egg_contentupdate.md5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(data::eggmanager::isModelFileName(c.name), c.model) << c.name;
}

TEST_F(SettingsTest, ClearUserDataKeepsWalletPurchasesAndOtherDocuments) {
    auto& mgr = open();
    mgr.appsession.set("user", Value(mgr.currentuser));
    // Holding the old user keeps its address in use, so the later check for a different user
    // cannot be fooled by reused memory.
    auto old = mgr.currentuser;
    old->data.set("coins", 777);
    old->data.set("charms", 12);
    old->data.set("purchases", arr({tbl({{"iap_id", "PZ_PID_EnchantedCastle"}, {"date", 5}})}));
    mgr.setLSItem("cloudsave", "mine");
    mgr.setLSItem("disablesignin", true);
    mgr.setLSItem("music", 0);
    mgr.createEgg(tbl({{"houseid", ids(old->data["houses"])[2]}, {"basketid", 1}}), {});
    ASSERT_EQ(mgr.eggs.size(), 1u);
    // Copied now, since clearing empties the map of eggs.
    std::string eggId = mgr.eggs.begin()->first;
    size_t housesBefore = record()["houses"].table()->size();

    const std::vector<std::string> kept = {"session.dat.damaged-20240101-000000", "eggs.txt", "user_notes.md",
                                           "housewarming.png", "egg.pzd", "eggAb3x_.pzd.damaged-20240101-000000"};
    const std::vector<std::string> gone = {"eggAb3x_.pzd", "eggAb3x_.pzdtmp", "userQ1.pzd", "houseenchantedAbcde.pzd"};
    for (const auto& f : kept) writeDoc(f, "x");
    for (const auto& f : gone) writeDoc(f, "x");
    // A folder whose name fits the model pattern; clearing has to leave folders alone.
    std::filesystem::create_directories(doc("eggdir.pzd"));

    bool called = false;
    mgr.clearUserData([&] { called = true; });
    EXPECT_FALSE(called);  // answered from a timer
    step(2);
    EXPECT_TRUE(called);

    for (const auto& f : kept) EXPECT_TRUE(exists(f)) << f;
    for (const auto& f : gone) EXPECT_FALSE(exists(f)) << f;
    EXPECT_TRUE(exists("eggdir.pzd"));
    EXPECT_TRUE(exists("session.dattmp"));

    auto user = mgr.currentuser;
    ASSERT_TRUE(user);
    EXPECT_NE(user, old);
    // The application's table held the old user and must be pointed at the new one as well.
    EXPECT_EQ(mgr.appsession["user"].as<data::models::modelUser>(), user);
    EXPECT_EQ(record()["user"].table(), user->data.table());
    EXPECT_EQ(user->data["coins"], Value(777));
    EXPECT_EQ(user->data["charms"], Value(12));
    EXPECT_EQ(user->data["purchases"][1]["iap_id"], Value("PZ_PID_EnchantedCastle"));
    EXPECT_TRUE(mgr.eggs.empty());
    EXPECT_EQ(user->data["eggs"].length(), 0u);
    EXPECT_TRUE(record()["eggs"][eggId.c_str()].isTable());  // records stay
    EXPECT_GT(record()["houses"].table()->size(), housesBefore);  // the new user's houses are added
    // The two sign-in and cloud settings are dropped, while an ordinary preference such as music
    // is kept.
    EXPECT_TRUE(mgr.getLSItem("cloudsave").isNil());
    EXPECT_TRUE(mgr.getLSItem("disablesignin").isNil());
    EXPECT_EQ(mgr.getLSItem("music", 1), Value(0));
    EXPECT_TRUE(mgr.currentstore);
    EXPECT_TRUE(record()["store"].isTable());
}

TEST_F(SettingsTest, ClearUserDataWithoutAUserStartsFromTheTuning) {
    auto& mgr = open();
    data::models::modelUser::B = tbl({{"startUserCoins", 5}, {"startUserCharms", 2}});
    // Both the map and the current pointer are emptied, so there is no wallet to carry over and
    // the amounts must come from the table B set above.
    mgr.users.clear();
    mgr.currentuser.reset();
    mgr.clearUserData();
    // Checked without stepping the clock: the new user is in place as soon as clearUserData
    // returns.
    ASSERT_TRUE(mgr.currentuser);
    EXPECT_EQ(mgr.currentuser->data["coins"], Value(5));
    EXPECT_EQ(mgr.currentuser->data["charms"], Value(2));
    EXPECT_EQ(mgr.currentuser->data["purchases"].length(), 0u);
}

}  // namespace
