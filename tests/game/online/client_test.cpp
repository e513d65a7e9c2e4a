// The client core over the game's own native library and a loopback server: one request at a
// time, its checks at 1 s and then each second, the time-out, refusals of answers that are not
// the online world's, and a result that arrives while the game is suspended.
#include "online_fixture.h"

using namespace testonline;

namespace {

// Adds nothing to OnlineFixture; a type of its own gives these tests their own suite name.
struct ClientTest : OnlineFixture {};

TEST_F(ClientTest, TwoRequestsInOneFrameSendTheFirstAndFloodTheSecondAfterTwoSeconds) {
    std::vector<Value> second;
    world.answer("getnews", R"({"resultcode":0,"resultdata":{"NT":"curated"}})");
    online::socialActionGetNews(Value(), listener());
    // The second listener writes to its own vector, so a flood answer handed to the wrong listener
    // would show up in got.
    online::socialActionGetTopLists([&](const Value& r) { second.push_back(r); });
    EXPECT_TRUE(online::socialActionIsPending());
    // The answer has already arrived before time is played, so an empty got at 900 ms shows that
    // delivery waits for the check and not for the network.
    waitForAnswer();
    EXPECT_EQ(world.postedCount(), 1u) << "the second never reaches the library";
    run(900);
    EXPECT_TRUE(got.empty()) << "no check before 1 s";
    run(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["request"].str(), "getnews");
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultSuccess);
    EXPECT_EQ(got[0]["resultdata"]["NT"].str(), "curated");
    EXPECT_FALSE(online::socialActionIsPending()) << "the slot is free once answered";
    EXPECT_TRUE(second.empty());
    // 900 + 200 + 1000 ms makes 2100 ms, just past the two seconds after which the refused call
    // hears its flood code.
    run(1000);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["request"].str(), "toplists");
    EXPECT_EQ(second[0]["resultcode"].toNumber(), nr::kResultFloodProtection);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(world.postedCount(), 1u);
}

TEST_F(ClientTest, TheRequestIsCheckedAtOneSecondThenEachSecond) {
    // A held answer stays with the server until world.released is set, which lets the test choose
    // the moment it arrives.
    world.answer("toplists", "<held>");
    online::socialActionGetTopLists(listener());
    // No answer can come while it is held, so the test waits for the request to reach the server
    // instead.
    waitForPosts(1);
    run(1100);  // the first check: still in progress
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(online::socialActionIsPending());
    world.released = true;
    waitForAnswer();
    run(800);  // 1.9 s: no check between the seconds
    EXPECT_TRUE(got.empty());
    // 1100 + 800 + 200 ms makes 2100 ms. The answer was there before 1900 ms but is read only at
    // the second check.
    run(200);  // the check at 2 s reads the answer
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultSuccess);
}

TEST_F(ClientTest, NoAnswerEndsAsUnavailableAfterTheTimeOutsChecksAndFreesTheSlot) {
    // With a limit of 3: checks at 1, 2, 3, 4 s; the record of the 4th re-check ends it at 5 s.
    world.answer("toplists", "<held>");
    online::socialActionGetTopLists(listener());
    waitForPosts(1);
    // 4900 ms is past the check at 4 s and short of the end at 5 s; the next 200 ms cross it.
    run(4900);
    EXPECT_TRUE(got.empty());
    run(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["request"].str(), "toplists");
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultUnavailableMaintenance);
    EXPECT_FALSE(online::socialActionIsPending());
    // The late answer reaches nobody, and the next request goes out.
    world.released = true;
    // The late answer is let in before the next request is sent, so it cannot be taken for that
    // request's answer.
    waitForAnswer();
    run(2000);
    EXPECT_EQ(got.size(), 1u);
    online::socialActionGetNews(Value(), listener());
    waitForAnswer();
    run(1100);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["request"].str(), "getnews");
}

// A malformed answer is replaced as a whole: -1.5 is not rounded to a code, and the data 7 is not
// handed on beside a good code. A well-formed -501 passes through as kResultCICInvalid.
TEST_F(ClientTest, AnswersThatAreNotTheWorldsRecordsAreUnreachable) {
    struct Case {
        const char* what;
        const char* body;
        int code;
    } cases[] = {{"not JSON", "<html>502</html>", nr::kResultUnavailableUnreachable},
                 {"a code with a fraction", R"({"resultcode":-1.5})", nr::kResultUnavailableUnreachable},
                 {"result data a number", R"({"resultcode":0,"resultdata":7})", nr::kResultUnavailableUnreachable},
                 {"the world's own code", R"({"resultcode":-501})", nr::kResultCICInvalid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared on each pass, so the size of 1 below counts this case's result alone.
        got.clear();
        world.answer("redeemcode", c.body);
        online::socialActionRedeemCode(tbl({{"CIC", "abc"}}), listener());
        waitForAnswer();
        run(1100);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), c.code);
        EXPECT_TRUE(got[0]["resultdata"].isNil());
    }
    // A visit answered with no house the game can show is that house's fault ("House not ready"),
    // not a world out of reach; a visit nobody answers still is.
    struct Visit {
        const char* what;
        const char* body;
    } visits[] = {{"result data a word", R"({"resultcode":0,"resultdata":"house"})"},
                  {"no record", "[1,2,3]"},
                  {"a code that is no number", R"({"resultcode":"0","resultdata":{"UN":"Pipkin"}})"}};
    // The same kinds of malformed answer give a different code here, because the request is a
    // visit. Even the third body, which names a user, is refused since its code is the text "0"
    // and not a number.
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.what);
        got.clear();
        world.answer("visit", v.body);
        online::socialActionVisit(tbl({{"UN", "Pipkin"}}), listener());
        waitForAnswer();
        run(1100);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultProfileDataError);
    }
    // Refused: nobody listens on the address any more.
    world.stop();
    got.clear();
    // The same visit now ends as unreachable, not as a profile error: what counts is whether an
    // answer came at all.
    online::socialActionVisit(tbl({{"UN", "Pipkin"}}), listener());
    waitForAnswer();
    run(1100);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultUnavailableUnreachable);
    got.clear();
    online::socialActionGetTopLists(listener());
    waitForAnswer();
    run(1100);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultUnavailableUnreachable);
}

// Both refused calls pass no listener while getnews still waits in the slot. Their failures must
// be dropped and not fall to the listener that happens to be registered.
TEST_F(ClientTest, AFailureOfACallWithoutAListenerNeverReachesThePendingListener) {
    world.answer("getnews", "<held>");
    online::socialActionGetNews(Value(), listener());
    waitForPosts(1);
    online::socialActionGetTopLists(nullptr);  // refused (the slot), and nobody to tell
    online::socialActionVisit(Value(), nullptr);  // refused (no UN), and nobody to tell
    // Longer than the two seconds after which a refused call is told, so a failure sent to the
    // wrong listener would already be in got.
    run(2500);
    EXPECT_TRUE(got.empty()) << "the pending listener hears only its own result";
    world.released = true;
    waitForAnswer();
    run(1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["request"].str(), "getnews");
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultSuccess);
}

TEST_F(ClientTest, AResultThatArrivesWhileSuspendedIsDeliveredOnceAtResume) {
    world.answer("getnews", "<held>");
    online::socialActionGetNews(Value(), listener());
    waitForPosts(1);
    // Suspending moves the pending request out of the slot, yet its answer is still awaited and
    // later stored in the session.
    app->onSuspendApp();
    EXPECT_FALSE(online::socialActionIsPending()) << "parked outside the slot";
    world.released = true;
    waitForAnswer();
    // Past the first check at 1 s, so the answer has had its chance to be delivered and was stored
    // instead.
    run(1100);
    EXPECT_TRUE(got.empty()) << "kept for the resume";
    EXPECT_TRUE(app->session["qvNestaraListenerQueuedEvent"].isTable());
    app->onResumeApp();
    // No time is played after onResumeApp, so the delivery happens inside that call.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["request"].str(), "getnews");
    EXPECT_FALSE(online::socialActionIsPending());
    // Several further check times pass, so a second delivery of the stored result would be seen.
    run(3000);
    EXPECT_EQ(got.size(), 1u) << "once";
}

// Without a library the failure still comes late, not inside the call: nothing at 1900 ms, the
// code at 2100 ms. The two invite calls stay silent even after 5100 ms in all.
TEST_F(ClientTest, WithoutALibraryRequestsAnswerNotInitialisedAndTheFiveListSendsAnswerNobody) {
    app->matLibrary = nullptr;
    std::vector<Value> silent;
    online::socialActionGetTopLists(listener());
    online::socialActionGetMultiplayerInvites(tbl({{"UN", "me"}}), [&](const Value& r) { silent.push_back(r); });
    online::socialActionCheckNumMultiplayerInvites(tbl({{"username", "me"}}), [&](const Value& r) { silent.push_back(r); });
    run(1900);
    EXPECT_TRUE(got.empty());
    run(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultcode"].toNumber(), nr::kResultInvalidInitialization);
    // This call gives its code as the return value, so no listener and no waiting are involved.
    EXPECT_EQ(online::socialActionSetClientVersion(), nr::kResultInvalidInitialization);
    EXPECT_TRUE(online::socialActionGetLastResultData().isNil());
    run(3000);
    EXPECT_TRUE(silent.empty());
}

// The player's share, read back by a visit from the same world: the visited eggs start idle,
// with their dirt, clothes and the backyard's creatures.
TEST_F(ClientTest, AShareReadBackByAVisitGivesTheEggsDirtVisualsAndBackyard) {
    // The world keeps the house it is sent and answers the later visit from it, so one test covers
    // both writing and reading the format.
    world.keepShares = true;
    auto u = user();
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    // Set to something other than idle, so the "idle" found after the visit must come from the
    // visit and not from the shared value.
    egg->data.set("status", "sick");
    egg->data.set("slot", 2);
    Value dirts = egg->data["dirts"].isTable() ? egg->data["dirts"] : tbl();
    // Seven numbers make one dirt. Lists count from 1, so the visit reads back 3 at [1][1], 12 at
    // [1][2] and 2 at [1][7].
    dirts.set(1, platform::arr({3, 12, -20, 45, 0, 0, 2}));
    egg->data.set("dirts", dirts);
    egg->data.set("visuals", platform::arr({platform::arr({"acbatwings", 0, 10, 0, 1})}));
    Value yard = u->data["backyard"][1];
    ASSERT_TRUE(yard.isTable());
    // A list of one creature whose slot is 2. The share spreads it over six places with the
    // creature at index 2, and the visit packs it again, so it is found at index 1 with its slot
    // still 2.
    yard.set("critters", platform::arr({tbl({{"id", "sproutcute"}, {"slot", 2}, {"offset", tbl({{"x", 4}, {"y", 5}})}, {"shiny", true}})}));
    online::socialActionShare(tbl({{"UN", "me"}}), listener());
    waitForAnswer();
    run(1100);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(world.keptHouse.isTable());
    // The egg's slot is its index in the shared list: slot 2 is entry 2 of six.
    const Value sentEgg = world.keptHouse["eggs"][2];
    EXPECT_EQ(sentEgg["_id"].str(), egg->_id);
    EXPECT_EQ(world.keptHouse["eggs"].length(), 6u);
    EXPECT_EQ(world.keptHouse["backyard"][1]["critters"].length(), 6u);
    EXPECT_EQ(world.keptHouse["backyard"][1]["critters"][2]["shiny"], Value(true));

    online::socialActionVisit(tbl({{"UN", "me"}}), listener());
    waitForAnswer();
    run(1100);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["resultcode"].toNumber(), nr::kResultSuccess);
    ASSERT_TRUE(app->manager->isVisiting());
    std::shared_ptr<data::models::modelEgg> visited;
    // The visited egg keeps the _id of the player's own egg, so it is looked up by that id among
    // the manager's eggs while visiting.
    for (const auto& [id, e] : app->manager->eggs)
        if (e && id == egg->_id) visited = e;
    ASSERT_TRUE(visited);
    EXPECT_EQ(visited->data["status"].str(), "idle");
    EXPECT_EQ(visited->data["dirts"][1][1].toNumber(), 3);
    EXPECT_EQ(visited->data["dirts"][1][2].toNumber(), 12);
    EXPECT_EQ(visited->data["dirts"][1][7].toNumber(), 2);
    EXPECT_EQ(visited->data["visuals"][1][1].str(), "acbatwings");
    const Value critter = data::models::appSession()["visiting"]["backyard"][1]["critters"][1];
    EXPECT_EQ(critter["id"].str(), "sproutcute");
    EXPECT_EQ(critter["slot"].toNumber(), 2);
    EXPECT_EQ(critter["offset"]["x"].toNumber(), 4);
    EXPECT_EQ(critter["shiny"], Value(true));
    // Ends the visit here, so the fixture's teardown meets the player's own house again.
    app->manager->leaveVisitMode();
}

}  // namespace
