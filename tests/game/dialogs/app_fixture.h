#pragma once
// The game started for real over a documents folder of the test's own: the dialogs run on the
// application object, the saved game, the stat engine and the request engine as in play.

#include "game/addons/addonTutorial.h"
#include "game/tutorial/tutorialrules.h"
#include "game/views/care/vGame.h"
#include "game/popups/castSpell.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/app/Application.h"
#include "game/addons/addonDialog.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/popups/backKey.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "support/fresh_start.h"

namespace testdialogs {

using platform::tbl;
using platform::Value;

struct AppFixture : ::testing::Test {
    std::string docs;
    std::shared_ptr<game::Application> app;
    LogCapture log;

    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "dialogs"));
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        app = game::APP();
        ASSERT_TRUE(app);
        // A returning player: the splash leads to the title, with no story popup over the dialogs.
        if (auto user = app->manager ? app->manager->sessionUser() : nullptr) {
            user->sess("tutIntro", "done");
            // Past the first care too: the care scene opens without its tutorial machine.
            user->sess("tutGame", "done");
        }
        // The shop-keeper's hints that come once (on a counted visit) have been seen, so they do not
        // lock the controls while a test walks the scenes; the tutorial's own tests keep them.
        if (quietHints()) {
            const Value rules = tutorial::tutorialrules::rules();
            for (size_t i = 1; i <= rules.length(); ++i) {
                const Value r = rules[static_cast<int>(i)];
                if (r["count"].isTable() && r["name"].isString()) addons::addonTutorial::setProgress(r["name"].str(), 1000);
            }
        }
        platform::engine().start();
        platform::engine().stepFrames(30);
        ASSERT_TRUE(app->manager && app->manager->currentuser);
        // The dialogs open over the care scene, which stays put (the title leads on by itself); it
        // opens on an egg of the house.
        if (!startsInCare()) {
            app->gotoView("views.vNhood");
            platform::engine().stepFrames(30);
            return;
        }
        if (auto house = data::models::sessionHouse())
            app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 6}, {"name", "Dot"}, {"eggtype", "normal"}}),
                                    [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                        app->session.set("egg", Value(e));
                                    });
        app->gotoView("views.vGame");
        platform::engine().stepFrames(30);
    }
    // Saves, ends the game and starts it again on the same documents, as the next start does.
    void restart() {
        app->manager->saveAll(true);
        app->manager->waitForSaves();
        stopGame();
        startAgain();
    }
    // Ends the game as it stands, saving nothing more.
    void stopGame() {
        app = nullptr;
        if (auto a = game::APP()) a->destroy();
    }
    // Starts the game again on the same documents after stopGame, 30 frames on; afterReset runs once
    // the engine is fresh (a wall clock to set, say).
    void startAgain(const std::function<void()>& afterReset = {}) {
        reset();
        if (afterReset) afterReset();
        qvl1000::resetServices();
        platform::resetFolders();
        platform::setDataDir(docs);
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        app = game::APP();
        platform::engine().start();
        platform::engine().stepFrames(30);
        ASSERT_TRUE(app && app->manager && app->manager->currentuser);
    }
    // Fixtures of scenes that must start without an egg wait on the neighbourhood instead.
    virtual bool startsInCare() const { return true; }
    virtual bool quietHints() const { return true; }
    void TearDown() override {
        app = nullptr;
        if (auto a = game::APP()) a->destroy();
        reset();
        testsupport::dropDocs(docs);
    }
    static void reset() {
        testsupport::resetEngine();
        addons::addonDialog::reset();
        popups::resetEngine();
        popups::castSpell::reset();
        util::l10n::reset();
        util::shell::resetHooks();
        data::models::resetAppSession();
        // The care scene's idle behaviours would turn the face and lean the egg at random moments
        // of a test; the tests of the behaviours themselves take the hook away.
        game::views::vGame::idleHook() = [](game::views::vGame&) {};
    }
    // Runs the game for about ms milliseconds of frames.
    static void run(double ms) {
        platform::engine().stepFrames(static_cast<int64_t>(std::ceil(ms / platform::engine().frames.frameMs())));
    }
    std::shared_ptr<data::models::modelUser> user() const { return app->manager->currentuser; }
    // The session file as it is on disk after this frame.
    Value saved() {
        platform::engine().stepFrames(1);
        app->manager->waitForSaves();
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        EXPECT_TRUE(ks);
        if (!ks) return {};
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return reader->readfile("session.dat", platform::Folder::Documents);
    }
    // An egg of the player's house, under watch.
    std::shared_ptr<data::models::modelEgg> watchedEgg(const char* type = "normal") {
        auto house = data::models::sessionHouse();
        EXPECT_TRUE(house);
        std::shared_ptr<data::models::modelEgg> made;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", type}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        EXPECT_TRUE(made);
        if (made) {
            EXPECT_TRUE(made->watch());
        }
        return made;
    }
    static void tap(double x, double y) {
        platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
        platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
    }
    static void tapOn(const platform::DisplayObject& obj) {
        auto b = obj.contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // A press and release, as a device sends it; the game acts on the release.
    static void backKey() {
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
    }
    // With HW_SHOTS set, the screen as the player sees it, to look at (as the journeys take theirs).
    static void shot(const std::string& name) {
        const char* dir = std::getenv("HW_SHOTS");
        if (!dir || !*dir) return;
        static const bool drawn = [] {
            platform::installRenderer();
            return static_cast<bool>(platform::testing::captureScreenshot());
        }();
        std::string err;
        EXPECT_TRUE(drawn && platform::testing::captureScreenshot()(std::string(dir) + "/" + name + ".png", &err)) << err;
    }
};

}  // namespace testdialogs
