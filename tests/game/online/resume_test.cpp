// The resume's online refresh with the loopback server as the online world and the partner: the
// locks, then the invitations, then a forced update of the shared eggs, one request at a time; the
// partner's copy of the egg arrives and the wait for it ends.
#include <gtest/gtest.h>

#include "game/data/models/modelEgg.h"
#include "online_fixture.h"
#include "support/real_time.h"

namespace {

using testonline::OnlineFixture;
using platform::arr;
using platform::tbl;
using platform::Value;

struct ResumeTest : OnlineFixture {
    bool startsInCare() const override { return false; }
};

TEST_F(ResumeTest, LocksThenInvitationsThenAForcedUpdateAndThePartnersCopyEndsTheWait) {
    user()->data["nestara"].set("userName", "me");
    user()->sess("tutAll", "done");
    auto house = data::models::sessionHouse();
    std::shared_ptr<data::models::modelEgg> mine, theirs;
    for (int basket : {1, 2}) {
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", basket == 1 ? "Mine" : "Theirs"}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    (basket == 1 ? mine : theirs) = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
    }
    ASSERT_TRUE(mine && theirs);
    for (auto& [egg, ceid, holder] : {std::tuple{mine, 1, "me"}, std::tuple{theirs, 2, "pal"}}) {
        egg->data.set("isMultiplayer", true);
        egg->data.set("MultiplayerCreator", "me");
        egg->data.set("MultiplayerId", ceid);
        egg->data.set("currentOwner", holder);
        egg->data.set("owners", arr({"me", "pal"}));
    }
    // The partner fed their egg; the server keeps its copy and the time.
    world.answer("getmultiplayerinvites", R"({"resultcode":0,"resultdata":[{"currServerTime":1700000000}]})");
    world.answer("getmultiplayeregglist",
                 R"({"resultcode":0,"resultdata":[
                    {"UN":"me","CEID":"1","currentuser":"me"},
                    {"UN":"me","CEID":"2","currentuser":"pal","lasttransfertime":1699990000,
                     "MultiEggData":{"name":"Theirs","food":4321,"status":"normal","owners":["me","pal"]}},
                    {"currServerTime":1700000000}]})");
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{true, false, "test"});
    app->nestara->probeUrl = "http://127.0.0.1:" + std::to_string(world.port) + "/probe";
    app->suspendApp();
    app->resumeApp();
    EXPECT_TRUE(app->waitForMPEggUpdate);
    testsupport::waitFor([&] { return !app->waitForMPEggUpdate; }, [] {
        platform::net::http().poll();
        testsupport::runPaced(1000 / platform::engine().frames.fps());
    });
    platform::net::setNetworkStatusOverride(std::nullopt);
    EXPECT_FALSE(app->waitForMPEggUpdate) << "the nursery may open the shared eggs again";
    std::vector<std::string> order;
    for (const auto& p : world.posted) order.push_back(p["request"].str());
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "updatelocktimestamp");
    EXPECT_EQ(order[1], "getmultiplayerinvites");
    EXPECT_EQ(order[2], "getmultiplayeregglist");
    EXPECT_EQ(theirs->data["food"].toNumber(), 4321) << "the partner's copy";
    EXPECT_EQ(theirs->data["lastMultiplayerTransfer"].toNumber(), 1699990000);
}

}  // namespace
