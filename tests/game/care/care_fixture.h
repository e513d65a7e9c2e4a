#pragma once
// The game started for real over a documents folder of the test's own, with a returning player
// (every tutorial done) and one egg in the house: the care scene opens on it as in play.

#include "game/addons/addonTutorial.h"
#include "game/tutorial/tutorialrules.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
#include "game/comps/hud/superNav.h"
#include "game/data/eggs/eggmanager.h"
#include "game/dialogs/app_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "game/views/care/vGame.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "support/fresh_start.h"

namespace testcare {

using platform::tbl;
using platform::Value;

struct CareFixture : ::testing::Test {
    std::string docs;
    std::shared_ptr<game::Application> app;
    std::shared_ptr<data::models::modelEgg> egg;
    LogCapture log;

    // Flags of the player's session before the egg is made; tests that need others override it.
    virtual std::vector<std::pair<const char*, const char*>> flags() const {
        return {{"tutIntro", "done"}, {"tutNursery", "done"}, {"tutGame", "done"}, {"tutAll", "done"}, {"tutBackyard", "done"}};
    }

    // The shop-keeper's hints that come once (on a counted visit) have all been seen, so they do not
    // lock the controls while a test walks the rooms; tests of the hints turn this off.
    virtual bool quietHints() const { return true; }
    static void silenceHints() {
        const platform::Value rules = tutorial::tutorialrules::rules();
        for (size_t i = 1; i <= rules.length(); ++i) {
            const platform::Value r = rules[static_cast<int>(i)];
            if (r["count"].isTable() && r["name"].isString()) addons::addonTutorial::setProgress(r["name"].str(), 1000);
        }
    }

    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "care"));
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        app = game::APP();
        ASSERT_TRUE(app);
        auto u = app->manager ? app->manager->sessionUser() : nullptr;
        ASSERT_TRUE(u);
        for (const auto& [k, v] : flags()) u->sess(k, v);
        if (quietHints()) silenceHints();
        platform::engine().start();
        platform::engine().stepFrames(30);
        egg = makeEgg();
        ASSERT_TRUE(egg);
    }
    void TearDown() override {
        if (HasFailure() && getenv("HW_CARE_LOG"))
            for (const auto& l : log.lines) std::fprintf(stderr, "%s\n", l.c_str());
        egg = nullptr;
        app = nullptr;
        if (auto a = game::APP()) a->destroy();
        reset();
        testsupport::dropDocs(docs);
    }
    // The same fresh start as the dialog tests' game.
    static void reset() { testdialogs::AppFixture::reset(); }
    static void run(double ms) {
        platform::engine().stepFrames(static_cast<int64_t>(std::ceil(ms / platform::engine().frames.frameMs())) + 1);
    }
    std::shared_ptr<data::models::modelUser> user() const { return app->manager->currentuser; }
    std::shared_ptr<data::models::modelEgg> makeEgg(int basket = 1) {
        auto house = data::models::sessionHouse();
        EXPECT_TRUE(house);
        if (!house) return nullptr;
        std::shared_ptr<data::models::modelEgg> made;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        return made;
    }
    // Opens the care scene on the egg (or without one) and lets its start run.
    std::shared_ptr<game::views::vGame> open(const Value& options = {}, bool withEgg = true) {
        app->session.set("egg", withEgg ? Value(egg) : Value());
        app->gotoView("views.vGame", options);
        run(400);
        return scene();
    }
    std::shared_ptr<game::views::vGame> scene() const {
        return std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    }
    // The egg's record in the saved game (saved first unless the game has already ended).
    Value savedEgg(bool saveFirst = true) {
        if (saveFirst) {
            app->manager->saveAll(true);
            run(300);
        }
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        if (!ks) return {};
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        Value saved = reader->readfile("session.dat", platform::Folder::Documents);
        Value found;
        std::function<void(const Value&, int)> walk = [&](const Value& v, int depth) {
            if (!v.isTable() || depth > 6 || found.isTable()) return;
            if (v["_id"] == Value(egg->_id) && v["visuals"].isTable()) {
                found = v;
                return;
            }
            v.table()->forEach([&](const Value&, const Value& c) { walk(c, depth + 1); });
        };
        walk(saved, 0);
        return found;
    }
    static void backKey() {
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
    }
    static void touch(platform::display::TouchPhase phase, double x, double y) {
        platform::display::input().touch(phase, x, y);
    }
    static void tap(double x, double y) {
        touch(platform::display::TouchPhase::Began, x, y);
        touch(platform::display::TouchPhase::Ended, x, y);
    }
};

}  // namespace testcare
