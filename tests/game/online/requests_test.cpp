// The requests' checks before sending (what is refused, with which code, when) and what goes to
// the native library, through the real client core and dispatch with a test library.
#include <gtest/gtest.h>

#include <cmath>

#include "game/online/addonNestara.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/requests.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"
#include "support/online_test_library.h"

namespace {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

// Requests go through the real client code to a test library, so a test can compare what was sent
// with what the caller was told. lib->operations and lib->sentRecords hold what went out, and got
// collects the answers from listener(). An accepted request is answered within the call unless a
// test puts the library in Held mode, while a refusal arrives only after run() has moved time on.
// The lists pile up during a test, so the loops over cases clear them before each row.
struct RequestsTest : testdialogs::AppFixture {
    std::shared_ptr<testonline::TestLibrary> lib;
    std::vector<Value> got;
    void SetUp() override {
        AppFixture::SetUp();
        lib = testonline::answer([](const char*, const Value&) { return tbl({{"resultcode", 0}}); });
        // A named player is the starting point. The tests on sharing and on the shared-egg list
        // blank this name to reach the branch for a player without an account.
        user()->data["nestara"].set("userName", "me");
    }
    void TearDown() override {
        // A null answer leaves the client without a library, which
        // SwitchingOffTheStagingServerOrTheCredentialsForgetsTheKnownServer relies on too. It is
        // taken out while the app still stands, before the base class tears down.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    // The callback holds this and appends to got, so it must not be called after the fixture is
    // gone. Callbacks from separate calls share the one list.
    online::ResultFn listener() {
        return [this](const Value& r) { got.push_back(r); };
    }
};

TEST_F(RequestsTest, FieldChecksRefuseWithTheirCodeTwoSecondsLaterAndSendNothing) {
    using Call = std::function<void(online::ResultFn)>;
    struct Case {
        const char* what;
        Call call;
        const char* request;
        int code;  // 0: sent
    };
    // Rows come as near misses beside a request that passes: the spell with EP1 and EP2 is
    // refused, and the same spell with EP3 added is sent. That spell is also the row that expects
    // kResultMissingParameter, where the other refusals expect kResultInvalidParameter.
    const Case cases[] = {
        {"a spell without EP3", [](online::ResultFn l) { online::socialActionSendEvent(tbl({{"EID", "SP"}, {"RU", "a"}, {"SU", "b"}, {"EP1", 1}, {"EP2", 2}}), l); },
         "sendevent", nr::kResultMissingParameter},
        {"a Valentine without EP2", [](online::ResultFn l) { online::socialActionSendEvent(tbl({{"EID", "VG"}, {"RU", "a"}, {"SU", "b"}, {"EP1", 1}}), l); },
         "sendevent", nr::kResultInvalidParameter},
        {"an event without SU", [](online::ResultFn l) { online::socialActionSendEvent(tbl({{"EID", "HE"}, {"RU", "a"}}), l); },
         "sendevent", nr::kResultInvalidParameter},
        {"a complete spell", [](online::ResultFn l) { online::socialActionSendEvent(tbl({{"EID", "SP"}, {"RU", "a"}, {"SU", "b"}, {"EP1", 1}, {"EP2", 2}, {"EP3", 3}}), l); },
         "sendevent", 0},
        {"remove nothing", [](online::ResultFn l) { online::socialActionRemoveEvents(arr({}), l); }, "removeevents", nr::kResultInvalidParameter},
        {"a Valentine list with a spell lacking EP2",
         [](online::ResultFn l) {
             // One bad entry refuses the whole list: the Valentine is complete, but the spell
             // after it has EP1 and no EP2. The next row sends a lone spell with neither field, so
             // a spell entry does not need EP2 in itself.
             online::socialActionRemoveEvents(arr({tbl({{"EID", "VG"}, {"RU", "a"}, {"SU", "b"}, {"TS", 1}, {"EP1", 1}, {"EP2", 2}}),
                                                   tbl({{"EID", "SP"}, {"RU", "a"}, {"SU", "b"}, {"TS", 1}, {"EP1", 1}})}),
                                              l);
         },
         "removeevents", nr::kResultInvalidParameter},
        {"a spell list without EPs",
         [](online::ResultFn l) { online::socialActionRemoveEvents(arr({tbl({{"EID", "SP"}, {"RU", "a"}, {"SU", "b"}, {"TS", 1}})}), l); },
         "removeevents", 0},
        {"sync with UN and UID", [](online::ResultFn l) { online::socialActionSyncReferralCode(tbl({{"RC", "R"}, {"UN", "me"}, {"UID", "d"}}), l); },
         "syncreferralcode", nr::kResultInvalidParameter},
        {"sync with neither", [](online::ResultFn l) { online::socialActionSyncReferralCode(tbl({{"RC", "R"}}), l); }, "syncreferralcode",
         nr::kResultInvalidParameter},
        {"sync with the name", [](online::ResultFn l) { online::socialActionSyncReferralCode(tbl({{"RC", "R"}, {"UN", "me"}}), l); },
         "syncreferralcode", 0},
        {"configure without P, E or AI", [](online::ResultFn l) { online::socialActionConfigure(tbl({{"UN", "me"}}), l); }, "configure",
         nr::kResultInvalidParameter},
        {"find nobody", [](online::ResultFn l) { online::socialActionFindUser(tbl(), l); }, "finduser", nr::kResultInvalidParameter},
        {"feed of no friends", [](online::ResultFn l) { online::socialActionGetFeed(tbl({{"UN", "me"}, {"UL", arr({})}}), l); }, "getfeed",
         nr::kResultInvalidParameter},
        {"invite with an empty name", [](online::ResultFn l) { online::socialActionInvite(tbl({{"UN", ""}, {"INVITED", arr({})}, {"EXPIRY", 1}, {"D", 1}}), l); },
         "invite", nr::kResultInvalidParameter},
        {"a top egg without EID", [](online::ResultFn l) { online::socialActionGetTopEgg(tbl({{"UN", "x"}}), l); }, "topegg",
         nr::kResultInvalidParameter},
        {"register without the birthday", [](online::ResultFn l) { online::socialActionRegister(tbl({{"E", "e"}, {"UN", "u"}, {"AI", 1}, {"P", "p"}}), l); },
         "register", nr::kResultInvalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists outlive a row. Without clearing them, the checks for a size of 1 would count
        // answers and operations of earlier rows.
        got.clear();
        lib->operations.clear();
        c.call(listener());
        // No run() stands between the call and these checks, because the library's default mode
        // answers inside the call. The expected code also picks the branch: 0 takes this one, and
        // a refusal code goes on to the timed checks.
        if (c.code == 0) {
            ASSERT_EQ(lib->operations.size(), 1u);
            ASSERT_EQ(got.size(), 1u) << "answered by the library";
            EXPECT_EQ(got[0]["request"].str(), c.request);
            continue;
        }
        // Looked at before time moves, while the refusal is still waiting to be delivered. After
        // run() a slot that was taken just for the wait would go unnoticed.
        EXPECT_TRUE(lib->operations.empty()) << "nothing sent";
        EXPECT_FALSE(online::socialActionIsPending()) << "a refusal never takes the slot";
        // The two runs bracket the delay of two seconds: nothing may have arrived at 1900 ms, and
        // exactly one answer must be there at 2100 ms. An answer given inside the call would fail
        // the first check.
        run(1900);
        EXPECT_TRUE(got.empty());
        run(200);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["request"].str(), c.request);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), c.code);
    }
}

TEST_F(RequestsTest, TheOwnReferralCodeIsRefusedAfterOneSecond) {
    // RC and RCC hold the same text, which is what gets the request refused. The delay here is one
    // second, not two, so the bracket is 900 ms and 1100 ms.
    online::socialActionUseReferralCode(tbl({{"RC", "ABC"}, {"RCC", "ABC"}}), listener());
    run(900);
    EXPECT_TRUE(got.empty());
    run(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultReferralOwnCodeError);
    EXPECT_TRUE(lib->operations.empty());
}

TEST_F(RequestsTest, ANewerServerStopsTheSharedEggRequestsButNotTheLocks) {
    // Set once for the whole table, so the rows differ only in the request. With version 6 the
    // first three are refused as incompatible, while the three lock requests still go out.
    user()->data["nestara"].set("serverVersion", 6);
    struct Case {
        const char* what;
        std::function<void(online::ResultFn)> call;
        bool sent;
    } cases[] = {
        {"update", [](online::ResultFn l) { online::socialActionUpdateMultiplayerEgg(tbl({{"CEID", 1}}), l); }, false},
        {"delete", [](online::ResultFn l) { online::socialActionDeleteMultiplayerEgg(tbl({{"CEID", 1}}), l); }, false},
        {"accept", [](online::ResultFn l) { online::socialActionAcceptMultiplayerInvite(tbl({{"CEID", 1}}), l); }, false},
        {"lock", [](online::ResultFn l) { online::socialActionRequestMultiplayerLock(tbl({{"CEID", 1}}), l); }, true},
        {"check lock", [](online::ResultFn l) { online::socialActionCheckMultiplayerLock(tbl({{"CEID", 1}}), l); }, true},
        {"lock time", [](online::ResultFn l) { online::socialActionUpdateLockTimeStamp(tbl({{"CEID", 1}}), l); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        lib->operations.clear();
        c.call(listener());
        // One wait serves both kinds of row: a sent request has its answer already, and a refusal
        // needs the full two seconds.
        run(2100);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(lib->operations.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), c.sent ? nr::kResultSuccess : nr::kResultIncompatibleVersion);
    }
    // Without a listener a shared-egg request is dropped: nothing sent, nobody told.
    online::socialActionRequestMultiplayerLock(tbl({{"CEID", 1}}), nullptr);
    // The 1 is left over from the last row of the loop, "lock time", which was sent after the list
    // was cleared. The count staying at 1 shows that the call without a listener added nothing.
    EXPECT_EQ(lib->operations.size(), 1u);
}

TEST_F(RequestsTest, TheHeartsEventGoesAsSoonAsSentAndNotOnARefusal) {
    std::vector<Value> hearted;
    // The handler writes to a local vector by reference, so it is removed by its id at the end of
    // the test, before that vector goes away.
    const auto id = platform::runtime().addEventListener("evtEggHearted", [&](const Value& e) {
        hearted.push_back(e);
        return Value();
    });
    // Holding the answer back separates the two moments: the event must be there while got is
    // still empty. With the default mode both would happen inside the call and the order could not
    // be seen. The later run(7000) is long enough for the held answer to arrive.
    lib->mode = testonline::TestLibrary::Mode::Held;
    lib->heldChecks = 5;
    online::socialActionHeartEgg(tbl({{"UN", "rosa"}, {"B", 2}}), listener());
    ASSERT_EQ(hearted.size(), 1u) << "before any answer";
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(hearted[0]["username"].str(), "rosa");
    // The event reports 1 although the request carries 2 in B, so the number is not copied from
    // that field.
    EXPECT_EQ(hearted[0]["numHearts"].toNumber(), 1);
    run(7000);
    ASSERT_EQ(got.size(), 1u);
    // Without B the request is refused. The run outlasts the two seconds of a refusal, so an event
    // sent along with the late answer would be caught as well.
    online::socialActionHeartEgg(tbl({{"UN", "rosa"}}), listener());
    run(2100);
    EXPECT_EQ(hearted.size(), 1u);
    platform::runtime().removeEventListener(id);
}

TEST_F(RequestsTest, SentRecordsCarryTheWorldsFields) {
    // The event's time is the device's, whatever the caller put in.
    online::socialActionSendEvent(tbl({{"EID", "HE"}, {"RU", "a"}, {"SU", "b"}, {"TS", 5}}), listener());
    ASSERT_EQ(lib->sentRecords.size(), 1u);
    // The caller's 5 must be gone. The tolerance of 1 allows for the clock passing into the next
    // second between the sending and this check.
    EXPECT_NEAR(lib->sentRecords[0]["TS"].toNumber(), std::floor(platform::engine().clock.wallSeconds()), 1);
    // A shared egg's creation names the player once in the caller's own list, even on a retry.
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    Value args = tbl({{"ownerList", arr({"ann"})}, {"INVID", 1}, {"INVITEE", "ann"}});
    // The same args go in twice on purpose. The first call adds "me" after "ann" in the caller's
    // own list, and the second must find the name there and not add it again.
    online::socialActionCreateMultiplayerEgg(*egg, args, listener());
    online::socialActionCreateMultiplayerEgg(*egg, args, listener());
    EXPECT_EQ(platform::jsonEncode(args["ownerList"]), R"(["ann","me"])");
    // The heart event is record 0, so the two creations are records 1 and 2; the retry is sent
    // too, not swallowed.
    ASSERT_EQ(lib->sentRecords.size(), 3u);
    EXPECT_EQ(lib->sentRecords[1]["UN"].str(), "me");
    // The id is one above the player's egg total, with a missing total counted as 0, which would
    // give 1. The total is read after both calls, so this also fails if sending a creation raises
    // it.
    EXPECT_EQ(lib->sentRecords[1]["CEID"].toNumber(), user()->data["totaleggs"].toNumber(0) + 1);
    EXPECT_EQ(lib->sentRecords[1]["MultiEggData"]["_id"].str(), egg->_id);
    // The share sends the player's house snapshot.
    online::socialActionShare(tbl({{"UN", "me"}, {"AI", 3}}), listener());
    ASSERT_EQ(lib->sentRecords.size(), 4u);
    EXPECT_EQ(lib->operations.back(), "nestaraShare");
    EXPECT_EQ(lib->sentRecords[3]["sharedData"]["user"]["eggs"].length(), 6u);
}

}  // namespace

namespace {

TEST_F(RequestsTest, SwitchingOffTheStagingServerOrTheCredentialsForgetsTheKnownServer) {
    struct Case {
        const char* what;
        std::function<int(bool)> set;
        bool on;
        // The value expected in serverVersion afterwards. It also decides lastRefresh: 0 means
        // both are wiped, 6 means both stay, with lastRefresh at 1000.
        double kept;
    } cases[] = {{"staging off", online::socialActionSetUsingStagingServer, false, 0},
                 {"staging on", online::socialActionSetUsingStagingServer, true, 6},
                 {"credentials off", online::socialActionSetUsingEmbeddedCredentials, false, 0},
                 {"credentials on", online::socialActionSetUsingEmbeddedCredentials, true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, because the "off" rows wipe both values and the "on" row after
        // them would have nothing left to keep.
        user()->data["nestara"].set("serverVersion", 6);
        user()->data["nestara"].set("lastRefresh", 1000);
        EXPECT_EQ(c.set(c.on), nr::kResultSuccess);
        EXPECT_EQ(user()->data["nestara"]["serverVersion"].toNumber(), c.kept);
        EXPECT_EQ(user()->data["nestara"]["lastRefresh"].toNumber(), c.kept == 0 ? 0 : 1000);
    }
    // With no library the setter reports the failure through its return value, as there is no
    // listener to tell.
    testonline::answer(nullptr);
    EXPECT_EQ(online::socialActionSetUsingStagingServer(false), nr::kResultInvalidInitialization);
}

TEST_F(RequestsTest, SharingTheHouseAtStartGoesToTheWorldForANamedPlayerOnly) {
    // Counts by name instead of taking the size of the list, so other requests going out while
    // time runs do not disturb the result.
    auto shares = [&] {
        size_t n = 0;
        for (const auto& op : lib->operations) n += op == "nestaraShare";
        return n;
    };
    app->nestara->sendSharedData();
    run(200);
    ASSERT_EQ(shares(), 1u);
    // operations and sentRecords run in parallel: the record at index i belongs to the operation
    // at index i.
    for (size_t i = 0; i < lib->operations.size(); ++i)
        if (lib->operations[i] == "nestaraShare") {
            EXPECT_EQ(lib->sentRecords[i]["UN"].str(), "me");
            EXPECT_TRUE(lib->sentRecords[i]["sharedData"]["user"]["houses"].isTable());
        }
    // Without an online name there is no account to share with.
    user()->data["nestara"].set("userName", "");
    app->nestara->sendSharedData();
    run(200);
    // Still 1, the share made under the name "me"; the second call added none.
    EXPECT_EQ(shares(), 1u);
}

}  // namespace

namespace {

// Unlike the field checks, a missing name gives no late refusal: after 2100 ms got is still empty,
// so a caller cannot count on an answer here. The same request with isReferral set is sent without
// a name and answered within the call.
TEST_F(RequestsTest, TheSharedEggListNeedsAnOnlineNameUnlessItLooksUpAReferral) {
    user()->data["nestara"].set("userName", "");
    online::socialActionGetMultiplayerEggList(tbl({{"UN_1", "ann"}, {"CEID_1", 7}}), listener());
    run(2100);
    EXPECT_TRUE(lib->operations.empty());
    EXPECT_TRUE(got.empty()) << "nobody answered";
    online::socialActionGetMultiplayerEggList(tbl({{"UN_1", "ann"}, {"CEID_1", 7}, {"isReferral", true}}), listener());
    ASSERT_EQ(lib->operations.size(), 1u);
    EXPECT_EQ(lib->operations[0], "nestaraGetMultiplayerList");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["request"].str(), "getmultiplayeregglist");
}

}  // namespace
