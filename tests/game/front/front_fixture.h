#pragma once

#include <functional>
// The whole game started as it starts, on a data folder of the test's own; popups recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/comps/loads/eggload.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/services/frontPopups.h"
#include "game/views/front/vSplash.h"
#include "game/views/front/vTitle.h"
#include "game/util/random.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"
#include <cctype>
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "support/fresh_start.h"

using platform::Value;

class FrontTest : public ::testing::Test {
protected:
    std::string docs;
    int exits = 0;
    std::vector<util::frontPopups::Message> popups;
    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "front"));
    }
    void TearDown() override {
        if (auto app = game::APP()) app->destroy();
        platform::shutdownServices();
        reset();
        testsupport::dropDocs(docs);
    }
    static void reset() {
        util::frontPopups::resetHooks();
        testsupport::resetEngine();
    }
    // Starts the game; with a returning player the intro is marked done before the splash advances.
    // The care scene opens on an egg of the player's house: one is made and becomes the session's.
    static void giveCareEgg(game::Application& app) {
        auto house = data::models::sessionHouse();
        if (!house || !app.manager) return;
        std::shared_ptr<data::models::modelEgg> made;
        app.manager->createEgg(platform::tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}}),
                               [&](const platform::Value&, const std::shared_ptr<data::models::modelBase>& e, const platform::Value&) {
                                   made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                               });
        if (made) app.session.set("egg", platform::Value(made));
    }
    // before runs on the made game before its first frame (tuning or local settings a test needs).
    std::shared_ptr<game::Application> start(bool returning, const std::string& language = "",
                                             const std::function<void(game::Application&)>& before = nullptr) {
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        platform::app::CommandLine cl;
        cl.language = language;
        EXPECT_TRUE(game::startApplication(cl));
        // The messages are recorded instead of drawn (a test of its own draws them).
        util::frontPopups::resetHooks();
        util::frontPopups::openHook() = [this](const util::frontPopups::Message& m) { popups.push_back(m); };
        auto app = game::APP();
        if (!app) return app;
        app->exitApp = [this] { ++exits; };
        if (returning) app->manager->sessionUser()->sess("tutIntro", "done");
        if (before) before(*app);
        platform::engine().start();
        platform::engine().stepFrames(30);
        return app;
    }
    static std::vector<std::string> history(const game::Application& app) {
        std::vector<std::string> out;
        for (const auto& e : app.history) out.push_back(e.path.substr(e.path.rfind('.') + 1));
        return out;
    }
    LogCapture log;
};

