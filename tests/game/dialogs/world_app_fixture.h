#pragma once
// The started game against the test online world, through the game's own client and library.

#include "game/addons/stubMatLibrary.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/addonNestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "support/online_world.h"

namespace testdialogs {

struct WorldAppFixture : AppFixture {
    testonline::World world;
    bool startsInCare() const override { return false; }
    // The registration password the client sends with a sign-up.
    virtual std::string password() const { return ""; }
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(world.seeded());
        ASSERT_TRUE(world.start());
        util::setOnlineSettings({world.address(), "", password()});
        app->matLibrary = util::loadNativeLibrary();
        ASSERT_TRUE(app->matLibrary);
        app->nestara->socialSetCallback(app->nestara->callback);
        online::socialActionSetClientVersion();
    }
    void TearDown() override {
        world.stop();
        app->matLibrary = nullptr;
        util::setOnlineSettings({});
        AppFixture::TearDown();
    }
};

}  // namespace testdialogs
