/*
 * Checks how a user record comes into being, is brought up to date on loading, and is saved. Each
 * test gets a model either from the class default alone or from a stored record, and then inspects
 * the data table that loading leaves behind. Loading repairs amounts, stamps the version and fills
 * gaps, while values that are still usable stay as they were. The later tests call the session
 * flag and save methods, with the wall clock moved by hand so that time stamps can be told apart.
 * Tuning values and the store check are static members, so they must be set before the model is
 * created or loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/models/modelUser.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::modelUser;
using testdata::kNow;

namespace {

// Offers both ways to get a user. The difference matters: a new one takes everything from the
// default, while a loaded one has to keep what its record says.
struct ModelUserTest : testdata::DataFixture {
    // The first user of an installation: made with ornew and loaded from no data.
    std::shared_ptr<modelUser> newUser() {
        auto u = modelUser::create(tbl({{"ornew", true}, {"_id", "U1"}}));
        EXPECT_TRUE(u->loadFromTable());
        return u;
    }
    // A user loaded from a stored record (a copy of a fresh default with changes).
    std::shared_ptr<modelUser> loadedUser(const Value& stored) {
        // The model is created with the record's own id where that is a string, so the two agree;
        // other records fall back to U2.
        auto u = modelUser::create(tbl({{"_id", stored["_id"].isString() ? stored["_id"] : Value("U2")}}));
        EXPECT_TRUE(u->loadFromTable(tbl({{"data", stored}})));
        return u;
    }
    static Value storedRecord() {
        // The round trip through JSON makes a deep copy, so a test can damage nested tables
        // without changing the default that later users are built from.
        Value rec = jsonDecode(jsonEncode(modelUser::classDefault()));
        rec.set("_id", "U2");
        rec.set("nextAdTime", 5);
        return rec;
    }
};

}  // namespace

TEST_F(ModelUserTest, NewUserHasTheShippedStart) {
    auto u = newUser();
    const Value& d = u->data;
    EXPECT_EQ(u->name, "User Model");
    EXPECT_EQ(u->modelname, "user");
    EXPECT_EQ(d["_id"].str(), "U1");
    EXPECT_EQ(d["coins"].toNumber(), 1000);
    EXPECT_EQ(d["charms"].toNumber(), 0);
    EXPECT_EQ(d.path("nestara.tickets").toNumber(), 5);
    EXPECT_EQ(d.path("nestara.maximumTickets").toNumber(), 5);
    EXPECT_EQ(d.path("nestara.nextRandomUser").toNumber(), -1);
    EXPECT_EQ(d["lifePotions"].toNumber(), 1);
    ASSERT_EQ(d["backyard"].length(), 1u);
    EXPECT_EQ(d["backyard"][1]["template"].toNumber(), 1);
    EXPECT_TRUE(d["backyard"][1]["harvestObject"].isNil());
    EXPECT_EQ(d["baskets"].length(), 0u);
    EXPECT_EQ(d["version"].toNumber(), 1016);
    EXPECT_EQ(d["created"].toNumber(), kNow);
    EXPECT_EQ(d["houseType"].str(), "standard");
    EXPECT_EQ(d["pushId"].str(), "NO_PUSH_ID");
    EXPECT_EQ(d.path("sess.bank"), Value(true));
    EXPECT_EQ(d.path("requests.minigameStacks.dozodaderidav").toNumber(), 0);
    EXPECT_EQ(d.path("friendCode.lastSyncTimestamp").toNumber(), kNow);
    // Without a tuning value the delay is 300 seconds, counted from the start and not from zero.
    EXPECT_EQ(d["nextAdTime"].toNumber(), kNow + 300) << "the first ad waits after the first start";
    EXPECT_TRUE(u->dirty) << "a loaded model is saved at the next save";

    // The record keeps the default's order of fields.
    auto keys = d.table()->keys();
    // The loop below reads eight keys by index, so a shorter record has to end the test here.
    ASSERT_GE(keys.size(), 8u);
    const std::vector<std::string> first = {"_id", "id", "created", "updated", "version", "noteid", "houses", "purchases"};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(keys[i].str(), first[i]);
    EXPECT_EQ(keys.back().str(), "requests");

    // Two users never share a part of their records.
    auto other = newUser();
    // The change is made in a nested table on purpose: with a shallow copy of the default, both
    // users would hold the same table and the first would read 1 as well.
    other->data["nestara"].set("tickets", 1);
    EXPECT_EQ(d.path("nestara.tickets").toNumber(), 5);
}

TEST_F(ModelUserTest, TuningValuesAreReadWhenTheDefaultIsBuilt) {
    // This must come before the first user is made, because building the default fixes the values.
    // The coins are the sum of two settings, 50 + 200 = 250.
    modelUser::B = tbl({{"startUserCoins", 50}, {"startHouseCoins", 200}, {"startUserCharms", 7},
                        {"appLovinInitialAdDelay", 60}});
    auto u = newUser();
    EXPECT_EQ(u->data["coins"].toNumber(), 250);
    EXPECT_EQ(u->data["charms"].toNumber(), 7);
    EXPECT_EQ(u->data["nextAdTime"].toNumber(), kNow + 60);
    // With the default rebuilt, the next user would start with 50 + 5 = 55 coins. It still gets
    // 250, so later changes to the settings have no effect on the cached default.
    modelUser::B.set("startHouseCoins", 5);
    EXPECT_EQ(newUser()->data["coins"].toNumber(), 250) << "built once";
}

TEST_F(ModelUserTest, LoadingFixesTheWallet) {
    struct Case {
        Value coins, charms;
        double wantCoins, wantCharms;
    };
    // Amounts are cut down to whole numbers, so 3.99 becomes 3. Text that reads as a number is
    // converted first, "40.5" to 40. Negative amounts, nil, tables and booleans end as 0.
    const std::vector<Case> cases = {
        {12.7, 3.99, 12, 3},
        {Value("40.5"), 0, 40, 0},
        {-30, Value(), 0, 0},
        {tbl(), Value(true), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins.describe());
        Value rec = storedRecord();
        rec.set("coins", c.coins);
        rec.set("charms", c.charms);
        auto u = loadedUser(rec);
        // Comparing whole Values also checks the type: a balance left as the text "40" would not
        // pass.
        EXPECT_EQ(u->data["coins"], Value(c.wantCoins));
        EXPECT_EQ(u->data["charms"], Value(c.wantCharms));
    }
}

TEST_F(ModelUserTest, LoadingStampsTheVersion) {
    struct Case {
        Value stored;
        const char* line;  // nullptr: nothing logged
    };
    const std::vector<Case> cases = {
        {1010, "INFO: Upgrading user data from version 1010 to 1016."},
        {Value(), "INFO: Upgrading user data from version nil to 1016."},
        {1016, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.describe());
        // Lines from the previous row would otherwise still be there, and the row that expects no
        // message would find one.
        lines.clear();
        Value rec = storedRecord();
        rec.set("version", c.stored);
        auto u = loadedUser(rec);
        EXPECT_EQ(u->data["version"].toNumber(), 1016);
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        } else {
            EXPECT_FALSE(logged("Upgrading user data"));
        }
    }
}

TEST_F(ModelUserTest, LoadingFillsFieldsOfOlderRecords) {
    // Apart from a few fields this record is empty, like one from an early version. The fields
    // that are present serve as controls: loading must keep them, except for the version and the
    // dirty flag, which it sets itself.
    Value old = tbl({{"_id", "old"},
                     {"version", 1001},
                     {"coins", 10},
                     {"charms", 1},
                     {"nextAdTime", 99},
                     {"addRefFriend", "kept"},
                     {"nestara", tbl({{"userName", "pip"}, {"eventFilters", tbl({{"spellsDirty", false}})}})}});
    auto u = loadedUser(old);
    const Value& d = u->data;
    EXPECT_EQ(d["eggsAdopted"].toNumber(), 0);
    EXPECT_TRUE(d["messages"].isTable());
    EXPECT_TRUE(d["collectedGiftYears"].isTable());
    EXPECT_EQ(d["rewardVideosViewed"].toNumber(), 0);
    EXPECT_TRUE(d.path("nestara.myFeed").isTable());
    EXPECT_EQ(d.path("nestara.eventFilters.spells").toNumber(), 0);
    EXPECT_EQ(d.path("nestara.eventFilters.mpInvites").toNumber(), 0);
    EXPECT_EQ(d.path("nestara.eventFilters.mpInvitesBlockAllTimeStamp").toNumber(), 0);
    // The record says false here, so this value is overwritten and not merely filled in when
    // absent.
    EXPECT_EQ(d.path("nestara.eventFilters.spellsDirty"), Value(true)) << "dirty on every load";
    EXPECT_EQ(d.path("nestara.eventFilters.mpInvitesDirty"), Value(true));
    EXPECT_EQ(d.path("friendCode.lastUseCount").toNumber(), 0);
    EXPECT_TRUE(d["rentedBaskets"].isTable());
    EXPECT_TRUE(d["referralBaskets"].isTable());
    EXPECT_EQ(d.path("requests.minigameStacks.sleep").toNumber(), 0);
    // The stored time stays. The 300 second wait of a new user must not be applied to somebody who
    // already has a time.
    EXPECT_EQ(d["nextAdTime"].toNumber(), 99);
    EXPECT_EQ(d["addRefFriend"].str(), "kept");
    EXPECT_EQ(d.path("nestara.userName").str(), "pip");
    // The lists and maps the operations rely on are filled too, with one line naming them.
    EXPECT_EQ(d["houses"].length(), 0u);
    EXPECT_EQ(d["backyard"].length(), 1u) << "the free yard";
    EXPECT_EQ(d["houseType"].str(), "standard");
    EXPECT_TRUE(logged("INFO: USERMODEL: stored record lacked inv, unlocked, stickers, purchases, houses"));

    // A record without an online-world record (or with a damaged one) gets the default one.
    for (const Value& nestara : {Value(), Value("broken")}) {
        // Nil and a plain string both have to lead to the complete default table, after which the
        // filter flags are set as for any other record.
        Value rec = storedRecord();
        rec.set("nestara", nestara);
        auto v = loadedUser(rec);
        EXPECT_EQ(v->data.path("nestara.tickets").toNumber(), 5);
        EXPECT_EQ(v->data.path("nestara.eventFilters.spellsDirty"), Value(true));
    }
}

TEST_F(ModelUserTest, GoogleStoreGetsItsOwnRatingVisit) {
    for (bool google : {false, true}) {
        SCOPED_TRACE(google);
        // The store check is a replaceable function. Both passes load the same event name, so the
        // answer of this function alone decides whether it is changed.
        modelUser::isGoogleStore = [google] { return google; };
        Value rec = storedRecord();
        // Indexing yields a handle to the nested table and not a copy, so the new name lands in
        // rec itself.
        rec["pigWizardEvents"]["activeEvent"].set("name", "PigWizardRateUs");
        auto u = loadedUser(rec);
        EXPECT_EQ(u->data.path("pigWizardEvents.activeEvent.name").str(),
                  google ? "PigWizardRateUsGoogle" : "PigWizardRateUs");
    }
}

TEST_F(ModelUserTest, SessionFlags) {
    auto u = newUser();
    u->dirty = false;
    EXPECT_TRUE(u->sess("tutAll").isNil());
    EXPECT_FALSE(u->dirty) << "reading changes nothing";
    // With one argument sess reads; with a second it writes and returns the value now stored. A
    // write that changes nothing must not mark the model dirty.
    EXPECT_EQ(u->sess("tutAll", "done").str(), "done");
    EXPECT_TRUE(u->dirty);
    u->dirty = false;
    EXPECT_EQ(u->sess("tutAll", "done").str(), "done");
    EXPECT_FALSE(u->dirty) << "the same value again is no change";
    EXPECT_EQ(u->sess("tutAll").str(), "done") << "a missing value only reads";
    EXPECT_EQ(u->sess("siblingEvent").table()->size(), 0u);

    // clearSess removes the flag and saves at once.
    double before = u->data["updated"].toNumber();
    setWall(kNow + 50);
    // Set by hand so that the false expected after clearSess proves that a save took place. The
    // clock was moved for the same reason: the stamp must show the new time.
    u->dirty = true;
    u->clearSess("tutAll");
    EXPECT_TRUE(u->sess("tutAll").isNil());
    EXPECT_FALSE(u->dirty);
    EXPECT_EQ(u->data["updated"].toNumber(), kNow + 50);
    EXPECT_NE(before, kNow + 50);

    // A record without session flags gets them at the first write.
    u->data.set("sess", Value());
    // Reading must cope with the absent table and give nil; the write on the next line is what
    // creates it.
    EXPECT_TRUE(u->sess("tutHood").isNil());
    EXPECT_EQ(u->sess("tutHood", "enterhouse").str(), "enterhouse");

    // Without a record.
    u->dirty = false;
    u->destroy();
    ASSERT_TRUE(u->destroyed());
    // Without a record each flag reads as true, and a write returns true as well instead of the
    // value passed in.
    EXPECT_EQ(u->sess("tutAll"), Value(true));
    EXPECT_EQ(u->sess("tutAll", "done"), Value(true));
    u->clearSess("tutAll");
}

TEST_F(ModelUserTest, SaveStampsUpdatedUnlessTheClockWentBack) {
    auto u = newUser();
    setWall(kNow + 100);
    u->save(true);
    EXPECT_EQ(u->data["updated"].toNumber(), kNow + 100);
    // The clock now stands 90 seconds before the last save. The stamp must not move backwards, so
    // it stays at kNow + 100 although the model is saved again.
    setWall(kNow + 10);
    u->save(true);
    EXPECT_EQ(u->data["updated"].toNumber(), kNow + 100);
    EXPECT_EQ(u->data["created"].toNumber(), kNow);
}
