// The repeating connection check while a shared egg's care scene is open, with the loopback server
// as the probe's host and the online world: one warning when the network goes, more only while a
// care room is open, and the locks refreshed once it comes back.
#include <gtest/gtest.h>

#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/base.h"
#include "online_fixture.h"
#include "support/real_time.h"

namespace {

using testonline::OnlineFixture;
using platform::tbl;
using platform::Value;

struct ConnectionTest : OnlineFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        OnlineFixture::SetUp();
        user()->data["nestara"].set("userName", "me");
        user()->sess("tutAll", "done");
        egg = app->session["egg"].as<data::models::modelEgg>();
        ASSERT_TRUE(egg);
        for (auto [k, v] : {std::pair{"MultiplayerCreator", Value("me")}, std::pair{"MultiplayerId", Value(7)}, std::pair{"currentOwner", Value("me")}})
            egg->data.set(k, v);
        egg->data.set("isMultiplayer", true);
        app->nestara->probeUrl = "http://127.0.0.1:" + std::to_string(world.port) + "/probe";
    }
    void TearDown() override {
        platform::net::setNetworkStatusOverride(std::nullopt);
        OnlineFixture::TearDown();
    }
    int popupsOpen() { return popups::activeLayer()->numChildren() + popups::queueLayer()->numChildren(); }
    void tick(bool online) {
        platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{online, false, "test"});
        app->nestara->connectionTick();
        testsupport::waitFor([] { return platform::net::http().pending() == 0; }, [] { platform::net::http().poll(); });
        run(100);
    }
};

TEST_F(ConnectionTest, OneWarningWhenTheNetworkGoesMoreOnlyInACareRoomAndTheLocksRefreshedWhenItComesBack) {
    ASSERT_EQ(app->getCurrentViewName().value_or(""), "vGame");
    app->session.set("room", Value());
    const int before = popupsOpen();
    tick(false);
    EXPECT_EQ(popupsOpen(), before + 1) << "the first failure warns";
    tick(false);
    EXPECT_EQ(popupsOpen(), before + 1) << "no second warning outside a care room";
    app->session.set("room", "kitchen");
    tick(false);
    EXPECT_EQ(popupsOpen(), before + 2) << "in a care room it warns again";
    EXPECT_EQ(world.postedCount(), 0u);
    tick(true);
    waitForPosts(1);
    ASSERT_GE(world.posted.size(), 1u);
    EXPECT_EQ(world.posted.back()["request"].str(), "updatelocktimestamp");
    EXPECT_EQ(app->nestara->timeoutCounter, 0);
    const size_t sent = world.postedCount();
    tick(true);
    EXPECT_EQ(world.postedCount(), sent) << "the locks are refreshed once, when the network came back";
}

// The game's start sends one probe and starts the repeating check: a shared egg's care scene
// hears of a lost network without any suspend and resume first.
TEST_F(ConnectionTest, TheCheckRunsFromTheStartNotOnlyAfterAResume) {
    egg->save();
    restart();
    // The start's probe (to the online world's host here), answered; nobody waits for it.
    testsupport::waitFor([&] { return app->nestara->connected; }, [] {
        platform::net::http().poll();
        testsupport::runPaced(20);
    });
    EXPECT_TRUE(app->nestara->connected);
    EXPECT_TRUE(app->nestara->internetConnection.isNil()) << "the start's probe is no tick";
    auto mine = app->manager->eggs[egg->_id];
    ASSERT_TRUE(mine && mine->data["isMultiplayer"].truthy());
    user()->sess("tutAll", "done");
    app->session.set("egg", Value(mine));
    app->gotoView("views.vGame");
    run(1000);
    ASSERT_EQ(app->getCurrentViewName().value_or(""), "vGame");
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{false, false, "test"});
    const int before = popupsOpen();
    run(data::models::tuning("INTERNET_CONNECTION_CHECK_TIMER", 60000) + 500);
    EXPECT_EQ(popupsOpen(), before + 1) << "the check was running from the start";
    EXPECT_EQ(app->nestara->internetConnection, Value(false));
}

}  // namespace
