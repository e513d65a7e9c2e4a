// The game starts its application object on the boot view and runs frames until exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/Application.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonserverconfig.h"
#include "game/config.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/Lumarind/log_capture.h"
#include "game/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/random.h"
#include "game/views/vBoot.h"
#include "game/views/vSplash.h"

using platform::Value;

namespace {

class BootTest : public ::testing::Test {
protected:
    // The game opens its saved game at start: a folder of the test's own, never the player's.
    std::string docs;
    void SetUp() override {
        reset();
        char templ[] = "/tmp/hw-boot-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        docs = templ;
        platform::setDataDir(docs);
    }
    void TearDown() override {
        if (auto app = game::APP()) app->destroy();
        reset();
        qvl1000::resetServices();
        platform::resetFolders();
        std::filesystem::remove_all(docs);
    }
    static void reset() {
        qvl1000::resetGlobals();
        platform::engine().reset();
        platform::display::reset();
        platform::modules().reset();
        qvl1000::qvAppSize::configLoader() = nullptr;
        qvl1000::AppSize().forget();
    }
    LogCapture log;
};

TEST_F(BootTest, BootsIntoTheEntryViewRunsFramesAndExits) {
    platform::app::CommandLine cl;
    ASSERT_TRUE(game::startApplication(cl));
    auto app = game::APP();
    ASSERT_TRUE(app);
    EXPECT_TRUE(log.has("Log initialized at level"));
    EXPECT_EQ(qvl1000::global("AS").object(), qvl1000::AppSizePtr());
    EXPECT_TRUE(qvl1000::global("CONST").as<qvl1000::qvAppConsts>());
    EXPECT_EQ(AS().width, 960);  // landscape
    EXPECT_EQ(AS().height, 640);
    // The game's generator (the saved game's first ids were drawn from it).
    EXPECT_TRUE(std::dynamic_pointer_cast<util::Random>(qvl1000::services().rng));
    // Particles fall at the game's gravity, and the application has its own particle engine.
    EXPECT_EQ(qvl1000::appField(app, "gravity"), platform::Value(600));
    EXPECT_FALSE(qvl1000::appField(app, "PE").isNil());

    platform::engine().start();
    platform::engine().stepFrames(60);
    ASSERT_TRUE(app->currentView);
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");
    EXPECT_EQ(app->view, app->currentView);
    EXPECT_EQ(app->currentView->viewState, "ON");
    EXPECT_EQ(app->history.size(), 1u);
    // A new player: the splash advanced at once (no logo screen on the desktop) to the story.
    auto splash = std::dynamic_pointer_cast<game::views::vSplash>(app->currentView);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->advancing);
    EXPECT_NEAR(app->gtime, 2000, 1e-6);
    EXPECT_FALSE(platform::engine().failed());

    int suspends = 0;
    platform::runtime().addEventListener("evtSuspend", [&](const platform::Value&) {
        ++suspends;
        return platform::Value();
    });
    platform::engine().suspend();
    platform::engine().resume();
    EXPECT_EQ(suspends, 1);
    platform::runtime().dispatchEvent(platform::display::content().orientationEvent());
    EXPECT_EQ(app->orientation, "landscapeRight");

    platform::engine().exit();
    EXPECT_TRUE(app->isExiting);
    EXPECT_TRUE(boot->destroyed());
}

// The chain publishes its options and applies the five addons; a downloaded tuning override is in
// B before the saved game is made, so a new player's first house gets its coins.
TEST_F(BootTest, StartUpPublishesTheOptionsAndAppliesTheAddons) {
    std::filesystem::create_directories(docs + "/data");
    ASSERT_TRUE(platform::writeFile(docs + "/data/balancing.json", R"({"version": 9, "data": {"startHouseCoins": 500}})"));
    platform::app::CommandLine cl;
    ASSERT_TRUE(game::startApplication(cl));
    auto app = game::APP();
    ASSERT_TRUE(app);
    const Value B = qvl1000::global("B");
    EXPECT_EQ(B["startHouseCoins"], Value(500));
    EXPECT_EQ(B["startUserCharms"], Value(0));  // the rest as shipped
    EXPECT_EQ(B["stopBGAlpha"], Value(0.706));
    EXPECT_TRUE(qvl1000::global("REMOTE").as<addons::addonserverconfig>());
    EXPECT_TRUE(qvl1000::global("SD").isTable());
    EXPECT_TRUE(qvl1000::global("HouseData").isTable());
    auto l10n = qvl1000::appField(app, "l10n").as<util::qvLocalizer>();
    ASSERT_TRUE(l10n);
    EXPECT_TRUE(l10n->loaded);
    EXPECT_EQ(util::localizer(), l10n);
    EXPECT_EQ(qvl1000::appField(app, "gravity"), Value(600));
    EXPECT_FALSE(qvl1000::appField(app, "PE").isNil());
    EXPECT_TRUE(qvl1000::appField(app, "_dg")["dialogs"].isTable());
    EXPECT_TRUE(data::stats::eggtimer());
    EXPECT_EQ(qvl1000::appField(app, "fonts")["Andes"], Value("Andes"));
    EXPECT_TRUE(util::displayHelpers::wrappedGroupsInstalled());
    // The content version is the build's digest of the shipped content.
    const std::string cv = game::config::contentVersion();
    EXPECT_EQ(cv.size(), 32u);
    EXPECT_EQ(cv.find_first_not_of("0123456789abcdef"), std::string::npos);

    platform::engine().start();
    platform::engine().stepFrames(30);
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");
    ASSERT_TRUE(app->manager && app->manager->currentuser);
    EXPECT_EQ(app->manager->currentuser->getCoins(), 500);
}

// The dialog record in its first form: closing an open dialog destroys it once, says so and opens
// the first one waiting.
TEST_F(BootTest, ClosingADialogOpensTheNextInTheQueue) {
    platform::app::CommandLine cl;
    ASSERT_TRUE(game::startApplication(cl));
    Value dg = addons::addonDialog::dialogRecord();
    ASSERT_TRUE(dg["dialogs"].isTable());
    std::vector<std::string> seen;
    auto dialog = [&](const char* id) {
        std::string name = id;
        return platform::tbl({{"id", id},
                              {"destroy", platform::fn([&seen, name](const platform::Args&) {
                                   seen.push_back("destroy " + name);
                                   return Value();
                               })},
                              {"open", platform::fn([&seen, name](const platform::Args&) {
                                   seen.push_back("open " + name);
                                   return Value();
                               })}});
    };
    dg["dialogs"].table()->append(dialog("first"));
    dg["queue"].table()->append(dialog("second"));
    int closed = 0;
    platform::runtime().addEventListener(addons::addonDialog::kClosedEvent, [&](const Value& e) {
        closed += e["dialog"]["id"] == Value("first");
        return Value();
    });
    EXPECT_TRUE(addons::addonDialog::closeDialog(Value("first")));
    EXPECT_FALSE(addons::addonDialog::closeDialog(Value("first")));  // only once
    EXPECT_EQ(seen, (std::vector<std::string>{"destroy first", "open second"}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dg["dialogs"].length(), 1u);
    EXPECT_EQ(dg["dialogs"][1]["id"], Value("second"));
    EXPECT_EQ(dg["queue"].length(), 0u);
}

// With other audio playing at launch the game's sounds mix with it; with none the mix stays.
TEST_F(BootTest, OtherAudioAtLaunchMakesTheMixAmbient) {
    for (bool other : {true, false}) {
        if (auto app = game::APP()) app->destroy();
        reset();
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        auto* audio = platform::gameAudio();
        ASSERT_TRUE(audio);
        audio->setMixMode(platform::audio::MixMode::Solo);
        audio->setOtherAudioPlaying(other);
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        EXPECT_EQ(audio->mixMode(), other ? platform::audio::MixMode::Ambient : platform::audio::MixMode::Solo) << other;
        audio->setOtherAudioPlaying(false);
        if (auto app = game::APP()) app->destroy();
        platform::shutdownServices();
    }
}

TEST_F(BootTest, CommandLineRunBootsAndExitsCleanly) {
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.frames = 60;
    int code = platform::app::runHeadless(cl, [&cl] { ASSERT_TRUE(game::startApplication(cl)); });
    EXPECT_EQ(code, 0);
    auto app = game::APP();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");
    EXPECT_EQ(app->view, app->currentView);
    EXPECT_NEAR(app->gtime, 2000, 1e-6);
    EXPECT_TRUE(app->isExiting);  // the run's exit took it down
    EXPECT_TRUE(app->ui->isRemoved());
}

}  // namespace
