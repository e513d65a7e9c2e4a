// The stub library where no native library loads: where it may stand in, its held record, its
// round trips on the engine clock, and the sample answers the online scenes run on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/online/addonNestara.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/requests.h"
#include "game/util/datatable.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/value/json.h"

namespace {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

// Each row pairs an environment number with a value of HW_SIMULATOR. In environment 0 the stub
// comes only when the variable is "1": unset and "0" both yield null. Environments 1 and 2 yield
// it with the variable unset. The second half drives the native loader by the address in the
// online settings alone.
TEST(StubChoice, TheStubStandsInOnlyOutsideLiveOrInTheSimulatorAndTheLibraryNeedsAnAddress) {
    struct Case {
        int env;
        const char* simulator;
        bool stub;
    } cases[] = {{0, nullptr, false}, {0, "0", false}, {0, "1", true}, {1, nullptr, true}, {2, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.env) + (c.simulator ? c.simulator : "-"));
        // The variable outlives a pass of the loop, so a null case has to unset it. Otherwise the
        // row for environment 1 would still run under the "1" of the row before it and prove
        // nothing about the environment.
        if (c.simulator) setenv("HW_SIMULATOR", c.simulator, 1);
        else unsetenv("HW_SIMULATOR");
        auto lib = util::loadStubLibrary(c.env);
        EXPECT_EQ(lib != nullptr, c.stub);
        if (lib) {
            EXPECT_TRUE(lib->isStub());
        }
    }
    unsetenv("HW_SIMULATOR");
    // An empty address and plain http to a named host load nothing. Https loads, and so does plain
    // http to the loopback address 127.0.0.1.
    struct Address {
        const char* address;
        bool loads;
    } addresses[] = {{"", false}, {"http://world.example/api", false}, {"https://world.example/api", true}, {"http://127.0.0.1:9/api", true}};
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.address);
        util::setOnlineSettings({a.address, "", ""});
        auto lib = util::loadNativeLibrary();
        EXPECT_EQ(lib != nullptr, a.loads);
        if (lib) {
            EXPECT_FALSE(lib->isStub());
        }
    }
    // The settings set in the loop outlast this test's body, so they go back to their defaults for
    // the tests that run after it in the same process.
    util::setOnlineSettings({});
}

// The stub is both the app's library and a member here. Tests can therefore go through the client,
// as the visit does, or call the stub directly and read its held record without the client in
// between.
struct StubTest : testdialogs::AppFixture {
    std::shared_ptr<util::stubMatLibrary> stub;
    std::vector<Value> got;
    void SetUp() override {
        AppFixture::SetUp();
        stub = std::make_shared<util::stubMatLibrary>();
        app->matLibrary = stub;
        app->nestara->socialSetCallback(app->nestara->callback);
    }
    // The visit test ends while still visiting and the delay test changes the app's timer, so both
    // are undone here, while the app is still up, before the base fixture's own teardown.
    void TearDown() override {
        if (app->manager->isVisiting()) app->manager->leaveVisitMode();
        app->nestaraDelayTimer = 0;
        app->matLibrary = nullptr;
        AppFixture::TearDown();
    }
    static Value samples() { return util::loadDataTable("data.nestara.stubAnswers").data; }
    // Calls the operation and reads the final record once the delay has run.
    Value answerOf(const std::string& operation, const Value& record, double wait = 3100) {
        // The default wait of 3100 ms lies just past the longest round trip of 3 s. Reading a
        // final record also takes it, so a caller must get every field from the one returned
        // value: a second read would find nil.
        stub->nestara(operation, record);
        run(wait);
        return stub->nestaraGetLastResultData();
    }
};

// The override of 500 ms shortens only the first three operations. The other four keep their 3 s
// although it is set, which is why each row carries its own delay.
TEST_F(StubTest, TheHeldRecordIsInProgressUntilTheDelayThenFinalOnce) {
    app->nestaraDelayTimer = 500;
    struct Case {
        const char* operation;
        double delay;
    } cases[] = {{"nestaraGetTopLists", 500}, {"nestaraGetContentVersion", 500}, {"nestaraShare", 500},
                 {"nestaraVisit", 3000},      {"nestaraSendEvent", 3000},      {"nestaraCountEvents", 3000},
                 {"nestaraCheckGiveaway", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        stub->nestara(c.operation, tbl({{"UN", "rosa"}}));
        // Two reads in a row show that looking at a record in progress does not use it up; only
        // the final one goes after a single read.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(stub->nestaraGetLastResultData()["resultcode"].toNumber(), nr::kResultInProgress);
        // The two runs bracket the delay. For 500 ms the reads fall at 400 and 600 ms, for 3000 ms
        // at 2900 and 3100 ms.
        run(c.delay - 100);
        EXPECT_EQ(stub->nestaraGetLastResultData()["resultcode"].toNumber(), nr::kResultInProgress);
        run(200);
        const Value r = stub->nestaraGetLastResultData();
        EXPECT_EQ(r["resultcode"].toNumber(), nr::kResultSuccess);
        EXPECT_EQ(r["request"].str(), nr::requestOfOperation(c.operation));
        EXPECT_TRUE(stub->nestaraGetLastResultData().isNil()) << "once";
    }
    // Without its override the round trip is 2 s or 3 s.
    app->nestaraDelayTimer = 0;
    stub->nestara("nestaraGetContentVersion", Value());
    run(1900);
    EXPECT_EQ(stub->nestaraGetLastResultData()["resultcode"].toNumber(), nr::kResultInProgress);
    run(200);
    EXPECT_EQ(stub->nestaraGetLastResultData()["resultdata"]["CONTENT"].str().size(), 32u);
}

TEST_F(StubTest, AVisitThroughTheClientShowsTheSampleHouseOfTheKnownUsersType) {
    // The request below names only the player, so the house type must come from this list: HT 3
    // returns as activeHouse 3 and becomes "haunted" in the visiting session.
    user()->data["nestara"].set("topUsers", arr({tbl({{"UN", "Juniper"}, {"HT", 3}})}));
    online::socialActionVisit(tbl({{"UN", "Juniper"}}), [this](const Value& r) { got.push_back(r); });
    // The stub needs 3000 ms for a visit; the rest leaves the client time to pick the record up
    // and enter visit mode.
    run(4100);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultSuccess);
    EXPECT_EQ(got[0]["resultdata"]["UN"].str(), "Juniper");
    EXPECT_EQ(got[0]["resultdata"]["H"].toNumber(), 1219);
    EXPECT_EQ(got[0]["resultdata"]["sharedData"]["activeHouse"].toNumber(), 3);
    ASSERT_TRUE(app->manager->isVisiting());
    EXPECT_EQ(data::models::appSession()["visiting"]["houseType"].str(), "haunted");
    // The sample backyard's shiny 1 reads back as shiny.
    EXPECT_EQ(data::models::appSession()["visiting"]["backyard"][1]["critters"][1]["shiny"], Value(true));
}

TEST_F(StubTest, RegisterFindAndRedeemAnswerAsTheirSamplesSay) {
    // The names hold their first "inv" after 0, 3, 2 and 4 characters. Only the two with at least
    // three characters before it are answered with an INVITEE text.
    struct Reg {
        const char* name;
        bool invitee;
    } regs[] = {{"invader", false}, {"abcinv", true}, {"abinv", false}, {"abcdinvinv", true}};
    for (const Reg& r : regs) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(answerOf("nestaraRegister", tbl({{"UN", r.name}}))["resultdata"]["INVITEE"].isString(), r.invitee);
    }
    const Value f = samples()["findUser"];
    // The rows also fix which field wins. The nobody address finds no one even with continueScan
    // set, and continueScan turns the five users found by name into a last page of four. A request
    // with neither name nor address finds no one, yet still reports that it can continue.
    struct Find {
        const char* what;
        Value req;
        size_t users;
        double cancontinue;
    } finds[] = {{"the address that finds nobody", tbl({{"E", f["nobodyAddress"]}, {"continueScan", 1}}), 0, 0},
                 {"the next page", tbl({{"continueScan", 1}, {"UN", "kai"}}), 4, 0},
                 {"by name", tbl({{"UN", "kai"}}), 5, 1},
                 {"by name and address", tbl({{"UN", "kai"}, {"E", "x@y.z"}}), 1, 1},
                 {"neither", tbl(), 0, 1}};
    for (const Find& c : finds) {
        SCOPED_TRACE(c.what);
        Value r = answerOf("nestaraFindUser", c.req);
        EXPECT_EQ(r["resultdata"].length(), c.users);
        EXPECT_EQ(r["cancontinue"].toNumber(), c.cancontinue);
    }
    EXPECT_NE(answerOf("nestaraFindUser", tbl({{"UN", "kai"}}))["resultdata"][1]["UN"].str().find("kai"), std::string::npos);
    const Value words = samples()["redeem"];
    // Here word is a key into the samples, and the code actually sent is looked up under it. A
    // null field marks a refused code, for which only the result code and the echoed CIC are
    // checked.
    struct Redeem {
        const char* word;
        int code;
        const char* field;
    } redeems[] = {{"coins", 0, "coins"},    {"transfer", 0, "zariri"},        {"books", 0, "books"},
                   {"products", 0, "iap"},     {"invalid", -501, nullptr}, {"redeemed", -503, nullptr}, {"unreachable", -2, nullptr}};
    for (const Redeem& c : redeems) {
        SCOPED_TRACE(c.word);
        Value r = answerOf("nestaraRedeemCode", tbl({{"CIC", words[c.word]["word"]}}));
        EXPECT_EQ(r["resultcode"].toNumber(), c.code);
        EXPECT_EQ(r["resultdata"]["CIC"], words[c.word]["word"]);
        if (c.field) {
            EXPECT_FALSE(r["resultdata"][c.field].isNil());
        }
    }
    EXPECT_EQ(answerOf("nestaraRedeemCode", tbl({{"CIC", "no such word"}}))["resultcode"].toNumber(), nr::kResultCICInvalid);
}

TEST_F(StubTest, TheShareReadsTheHeartsWhenItAnswersAndSpellsNeedEggs) {
    Value n = user()->data["nestara"];
    n.set("hearts", 4);
    stub->nestara("nestaraShare", tbl({{"UN", "me"}}));
    // The hearts change while the share is under way. The answer is 10, one more than the 9 stored
    // when it is due; a count taken at the call would have made it 5.
    n.set("hearts", 9);
    run(3100);
    EXPECT_EQ(stub->nestaraGetLastResultData()["resultdata"]["H"].toNumber(), 10);
    // With no eggs the spell query has nothing to aim at and must answer an empty table. The VG
    // query below still returns its four events, so it does not depend on the player's eggs.
    user()->data.set("eggs", arr({}));
    Value r = answerOf("nestaraQueryEvents", tbl({{"RU", "me"}, {"EID", "SP"}}));
    ASSERT_TRUE(r["resultdata"].isTable()) << "an empty list, not no data";
    EXPECT_EQ(r["resultdata"].length(), 0u);
    EXPECT_EQ(answerOf("nestaraQueryEvents", tbl({{"RU", "me"}, {"EID", "VG"}}))["resultdata"].length(), 4u);
    EXPECT_EQ(answerOf("nestaraDeleteMultiplayerEgg", tbl({{"CEID", 4}}))["resultcode"].toNumber(), nr::kResultMultiplayerEggDeleted);
}

// Configure differs from the other operations tested here: its answer is pushed to the callback
// after about 2 s, and polling finds nil instead of a record in progress.
TEST_F(StubTest, ConfigureAnswersMaintenanceThroughTheCallback) {
    std::vector<Value> pushed;
    stub->nestaraSetCallback([&](const Value& r) { pushed.push_back(r); });
    stub->nestara("nestaraConfigure", tbl({{"UN", "me"}, {"AI", 1}}));
    EXPECT_TRUE(stub->nestaraGetLastResultData().isNil()) << "no held record";
    run(2100);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0]["resultcode"].toNumber(), nr::kResultUnavailableMaintenance);
    EXPECT_EQ(pushed[0]["resultavail"], Value(false));
}

}  // namespace

namespace {

TEST_F(StubTest, SharedEggListsCarryTheSampleEggsOrTheReferralEggAndInvitesReadTheirTestForms) {
    user()->data.set("referralEggInvitedCode", "");
    user()->data["nestara"].set("userName", "me");
    // Without a referral code: four eggs and the server time (or, 5 times in 100, nothing).
    Value list;
    // Asks up to five times and stops at the first table. With 5 empty answers in 100, all five
    // fail about 3 times in 10 million.
    for (int i = 0; i < 5 && !list.isTable(); ++i) list = answerOf("nestaraGetMultiplayerList", tbl())["resultdata"];
    ASSERT_TRUE(list.isTable());
    // Lists count from 1, and the server time follows the eggs as an entry of its own: four eggs
    // make a length of 5, with the time at index 5.
    ASSERT_EQ(list.length(), 5u);
    EXPECT_TRUE(list[5]["currServerTime"].isNumber());
    EXPECT_EQ(list[1]["CEID"].toNumber(), 88);
    EXPECT_EQ(list[1]["MultiEggData"]["eggtype"].str(), "sugar");
    EXPECT_EQ(list[1]["MultiEggData"]["timeout"].toNumber(), 0) << "the list's first egg";
    EXPECT_EQ(list[1]["MultiEggFeed"].length(), 15u);
    EXPECT_EQ(list[2]["MultiEggData"]["status"].str(), "hatched");
    EXPECT_EQ(list[2]["MultiEggData"]["_id"], list[4]["MultiEggData"]["_id"]) << "samples 2 to 4 share an id";
    EXPECT_EQ(list[4]["currentuser"], list[4]["UN"]) << "the creator holds sample 4";
    EXPECT_EQ(list[1]["MultiEggData"]["owners"][2].str(), "me");
    Value invites;
    for (int i = 0; i < 5 && !invites.isTable(); ++i) invites = answerOf("nestaraGetMultiplayerInvites", tbl())["resultdata"];
    ASSERT_TRUE(invites.isTable());
    // The same position holds timeout 0 in the egg list above, so the first egg's timeout depends
    // on which request was made.
    EXPECT_EQ(invites[1]["MultiEggData"]["timeout"].toNumber(), 500) << "the invitation's first egg";
    // With a referral code: the referral egg alone, owned with the code.
    user()->data.set("referralEggInvitedCode", "code_egg_share_1");
    Value ref = answerOf("nestaraGetMultiplayerList", tbl())["resultdata"];
    // One egg and the time entry. The invited code stands as second owner, where the list without
    // a code had the player's name, and the time is a fixed sample value.
    ASSERT_EQ(ref.length(), 2u);
    EXPECT_EQ(ref[1]["MultiEggData"]["eggtype"].str(), "golden");
    EXPECT_EQ(ref[1]["MultiEggData"]["owners"][2].str(), "code_egg_share_1");
    EXPECT_TRUE(ref[1]["eggCreatedTime"].isNil());
    EXPECT_EQ(ref[2]["currServerTime"].toNumber(), 1444450325);
    user()->data.set("referralEggInvitedCode", "");
    // An invitee registered with three names, one sent an hour ago, and a plain address.
    Value inv = answerOf("nestaraInvite", tbl({{"UN", "me"}, {"D", 10000}, {"INVITED", arr({"pal+reg+3@home", "old+exp+3600", "kim@home"})}}))["resultdata"];
    // In "pal+reg+3@home" the part before the first plus becomes E, and the 3 asks for three
    // names, made by adding 1, 2 and 3 to "pal+reg+3". In "old+exp+3600" the number is taken off
    // the D sent: 10000 - 3600 = 6400. A plain address stays whole in E and carries the sender's
    // name.
    ASSERT_EQ(inv.length(), 3u);
    EXPECT_EQ(inv[1]["E"].str(), "pal");
    EXPECT_EQ(platform::jsonEncode(inv[1]["UN"]), R"(["pal+reg+31","pal+reg+32","pal+reg+33"])");
    EXPECT_EQ(platform::jsonEncode(inv[1]["AI"]), "[1,2,3]");
    EXPECT_EQ(inv[1]["D"].toNumber(), 0);
    EXPECT_EQ(inv[2]["E"].str(), "old");
    EXPECT_EQ(inv[2]["D"].toNumber(), 10000 - 3600);
    EXPECT_EQ(inv[3]["E"].str(), "kim@home");
    EXPECT_EQ(inv[3]["UN"].str(), "me");
}

}  // namespace
