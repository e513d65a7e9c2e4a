#pragma once
// The game started as it starts, on a data folder of its own, with a returning player's egg (the
// session's), the recording audio backend and the cinematic's scene built over the shipped
// description. Frames run on the engine's virtual clock (30 a second).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/intro/introdata.h"
#include "game/intro/introscene.h"
#include "game/app/main_app.h"
#include "game/services/frontPopups.h"
#include "platform/app/cli.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "support/fresh_start.h"

class IntroTest : public ::testing::Test {
protected:
    std::string docs;
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<intro::Scene> scene;
    std::vector<std::pair<std::string, double>> raised;  // event, scene time
    LogCapture log;

    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "intro"));
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        util::frontPopups::resetHooks();
        util::frontPopups::openHook() = [](const util::frontPopups::Message&) {};
        auto app = game::APP();
        ASSERT_TRUE(app);
        app->manager->sessionUser()->sess("tutIntro", "done");
        platform::engine().start();
        platform::engine().stepFrames(30);
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        app->manager->createEgg(platform::tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}}),
                                [&](const platform::Value&, const std::shared_ptr<data::models::modelBase>& e,
                                    const platform::Value&) { egg = std::dynamic_pointer_cast<data::models::modelEgg>(e); });
        ASSERT_TRUE(egg);
        app->session.set("egg", platform::Value(egg));
        Log::debugLevel = Log::LEVEL_DEBUG;  // the verbs' warnings are what some tests read
        log.lines.clear();
    }
    void TearDown() override {
        if (scene) scene->destroy();
        scene = nullptr;
        egg = nullptr;
        if (auto app = game::APP()) app->destroy();
        platform::shutdownServices();
        reset();
        testsupport::dropDocs(docs);
    }
    static void reset() {
        util::frontPopups::resetHooks();
        testsupport::resetEngine();
    }
    // A scene on the stage whose events are recorded with their scene time.
    std::shared_ptr<intro::Scene> makeScene() {
        intro::SceneOptions o;
        o.raise = [this](const std::string& e) { raised.emplace_back(e, scene ? scene->sceneTimer : -1); };
        o.egg = egg;
        o.debug = false;
        scene = intro::Scene::create(o);
        return scene;
    }
    // The shipped description loaded.
    std::shared_ptr<intro::Scene> shippedScene() {
        makeScene();
        scene->loadScene(intro::introdata::sceneRecords());
        return scene;
    }
    // Frames of the engine, each followed by the scene's frame step, until scene time t.
    void runTo(double t) {
        while (scene->sceneTimer + 1e-9 < t) {
            platform::engine().stepFrame();
            scene->update();
        }
    }
    platform::audio::SilentBackend* backend() {
        auto* a = platform::gameAudio();
        return a ? dynamic_cast<platform::audio::SilentBackend*>(&a->backend()) : nullptr;
    }
    intro::SceneObjectPtr object(const std::string& name) const { return scene->getObjectByName(name).object; }
};
