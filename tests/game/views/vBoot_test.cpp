// The game starts its application object on the boot view and runs frames until exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/app/Application.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonserverconfig.h"
#include "game/config.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/Lumarind/log_capture.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/random.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggtimer.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/views/front/vBoot.h"
#include "game/views/front/vSplash.h"
#include "game/galleries/vDevGallery.h"
#include "game/comps/dialogs/dialogBase.h"
#include "support/fresh_start.h"

using platform::Value;

namespace {

class BootTest : public ::testing::Test {
protected:
    // The game opens its saved game at start: a folder of the test's own, never the player's.
    std::string docs;
    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "boot"));
    }
    void TearDown() override {
        if (auto app = game::APP()) app->destroy();
        reset();
        testsupport::dropDocs(docs);
    }
    static void reset() {
        testsupport::resetEngine();
        addons::addonDialog::reset();
        popups::resetEngine();
        util::l10n::reset();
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
    // The dialog stack is applied before the stat engine; the texts are loaded.
    std::vector<std::string> keys;
    for (const auto& [k, v] : app->addons.table()->entries()) keys.push_back(k.toString(""));
    auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    ASSERT_LT(at(addons::addonDialog::kDefaultKey), at(addons::addonEggtimer::kDefaultKey));
    ASSERT_LT(at(addons::addonEggtimer::kDefaultKey), static_cast<long>(keys.size()));
    EXPECT_EQ(app->addons["_dg"].object(), addons::addonDialog::registry());
    EXPECT_TRUE(util::l10n::initialized());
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
    EXPECT_TRUE(splash->destroyed());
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
    EXPECT_EQ(qvl1000::appField(app, "_dg").object(), addons::addonDialog::registry());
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

// The dialog stack start-up applies: it is APP._dg; closing an open dialog destroys it once, says so
// and opens the first one waiting.
TEST_F(BootTest, ClosingADialogOpensTheNextInTheQueue) {
    platform::app::CommandLine cl;
    ASSERT_TRUE(game::startApplication(cl));
    auto r = addons::addonDialog::registry();
    ASSERT_TRUE(r);
    EXPECT_EQ(qvl1000::appField(game::APP(), "_dg").object(), r);
    auto first = addons::addonDialog::openDialog(platform::tbl({{"title", "first"}}));
    auto second = addons::addonDialog::queueDialog(platform::tbl({{"title", "second"}}));
    ASSERT_TRUE(first.dialog && second.dialog);
    EXPECT_FALSE(comps::dialogOf(second.dialog)->ui->isVisible());
    int closed = 0;
    platform::runtime().addEventListener(popups::kClosedEvent, [&](const Value&) {
        ++closed;
        return Value();
    });
    EXPECT_TRUE(addons::addonDialog::closeDialog(Value(first.id)));
    EXPECT_FALSE(addons::addonDialog::closeDialog(Value(first.id)));  // only once
    EXPECT_TRUE(comps::dialogOf(first.dialog)->destroyed());
    EXPECT_EQ(r->dialogs, (std::vector<addons::addonDialog::DialogPtr>{second.dialog}));
    EXPECT_TRUE(r->queue.empty());
    EXPECT_TRUE(comps::dialogOf(second.dialog)->ui->isVisible());
    EXPECT_FALSE(comps::dialogOf(second.dialog)->destroyed());
    EXPECT_EQ(closed, 2);  // a close of what is not open still says so, as the stack always has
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

namespace {

// HW_RANDOM_SEED holds the platform's generator as well as the game's (the weather draws from
// it), so two starts meet the same draws, in the development environment and in the live one the
// exerciser and the journeys play (it was ignored there, so a seed they reported did not replay);
// a seed that is no whole number below 2^31 is ignored. (The game's own draws over whole runs:
// `HatchwellRepeat.ANamedSeedHoldsALiveRunsDraws`.)
TEST_F(BootTest, ANamedSeedHoldsBothGeneratorsInEveryEnvironment) {
    auto draws = [&](const char* env, const char* seed) {
        if (env) setenv("HW_ENV", env, 1);
        setenv("HW_RANDOM_SEED", seed, 1);
        platform::app::CommandLine cl;
        const bool started = game::startApplication(cl);
        unsetenv("HW_RANDOM_SEED");
        unsetenv("HW_ENV");
        EXPECT_TRUE(started);
        std::vector<double> out{platform::platformRandom(), platform::platformRandom()};
        if (auto app = game::APP()) app->destroy();
        reset();
        return out;
    };
    const auto first = draws("dev", "4242");
    EXPECT_EQ(first, draws("dev", "4242"));
    EXPECT_EQ(first, draws("live", "4242")) << "the live environment takes the seed too";
    EXPECT_EQ(first, draws(nullptr, "4242")) << "and so does a start that names no environment";
    platform::platformRandomSeed(4242);
    const double seeded = platform::platformRandom();
    EXPECT_EQ(first[0], seeded) << "the platform's generator starts from the named seed";
    for (const char* bad : {"4242x", "-1", "2147483648"}) EXPECT_NE(draws(nullptr, bad), first) << bad << " is no seed";
}

// From start, in development with HW_GALLERY on: F9 enters the gallery, a row opens its popup, the
// back key presses its cancel, and a popup asked for under a dialog opens once the dialog closed.
TEST_F(BootTest, TheGalleryOpensTemplatesAndDialogsFromStart) {
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    platform::app::CommandLine cl;
    bool started = game::startApplication(cl);
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    ASSERT_TRUE(started);
    auto app = game::APP();
    ASSERT_TRUE(app && app->galleryEntry);
    // A returning player, so that no story popup opens over the splash.
    app->manager->sessionUser()->sess("tutIntro", "done");
    auto& input = platform::display::input();
    auto tapRow = [&](size_t i) {
        auto c = game::views::vDevGallery::rowCentre(i);
        input.touch(platform::display::TouchPhase::Began, c.x, c.y);
        input.touch(platform::display::TouchPhase::Ended, c.x, c.y);
        platform::engine().stepFrames(30);
    };
    platform::engine().start();
    // The splash hands over to the title some 40 frames in.
    platform::engine().stepFrames(60);
    ASSERT_EQ(app->getCurrentViewName(), "vTitle");
    input.key("f9", "down");
    platform::engine().stepFrames(30);
    ASSERT_EQ(app->getCurrentViewName(), "vDevGallery");

    tapRow(0);  // Messages >
    ASSERT_EQ(app->getCurrentViewName(), "vDevGallery");
    tapRow(1);  // OkCancel
    auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->button("cancel") && popup->button("ok"));
    EXPECT_TRUE(popup->enabled);
    input.key("back", "down");
    input.key("back", "up");
    platform::engine().stepFrames(30);
    EXPECT_TRUE(popup->destroyed);

    input.key("f9", "down");  // the main page again, then the dialogs' page
    platform::engine().stepFrames(30);
    tapRow(1);  // Dialogs >
    auto rows = game::views::vDevGallery::rows(game::views::vDevGallery::kDialogsPage);
    size_t under = 0;
    while (under < rows.size() && rows[under].name != "Ok under dialog") ++under;
    ASSERT_LT(under, rows.size());
    tapRow(under);
    auto dialog = comps::dialogOf(addons::addonDialog::topDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(popups::queueLayer()->numChildren(), 1u);
    input.key("back", "down");  // the dialog's only button
    input.key("back", "up");
    platform::engine().stepFrames(30);
    EXPECT_TRUE(dialog->destroyed());
    auto waited = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->args["title"]["text"].str(), L("galleryWaitingTitle"));
}

}  // namespace
