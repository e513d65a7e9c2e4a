// The native library's services beside the online world, as the desktop library and its stub
// answer them: files and the disk, the achievements screen, the cloud's platform and fields, ads
// called on a stub the application does not hold, the companion watch through the library's
// watch operations, the simulator's substitute ad SDK, and the replays' questions while the
// application exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/addons/addonWatch.h"
#include "game/data/adService.h"
#include "game/dialogs/app_fixture.h"
#include "game/widgets/popups/base.h"
#include "game/util/downloadedFiles.h"
#include "game/uiservices/replays.h"
#include "game/uiservices/stubAdSdk.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/files.h"
#include "platform/core/system.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/display/display.h"

namespace {

using platform::tbl;
using platform::Value;
namespace ad = data::adService;

// The environment variable and the simulator switch belong to the whole process, so TearDown must
// reset both or later tests would inherit them.
struct NativeServices : testdialogs::AppFixture {
    std::string external;
    void SetUp() override {
        AppFixture::SetUp();
        // Built from docs once the base SetUp has run. The directory itself is not created here,
        // which lets a test prove that nothing was copied.
        external = docs + "/external";
        setenv("HW_EXTERNAL_STORAGE", external.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("HW_EXTERNAL_STORAGE");
        platform::setSimulator(false);
        app->adSdk = nullptr;
        AppFixture::TearDown();
    }
    // A failed ASSERT leaves only this function, not the test that called it; the failure is still
    // recorded. ASSERT also needs the function to return void.
    static void press(const std::string& button) {
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(p && p->button(button)) << button;
        tapOn(*p->button(button));
    }
};

TEST_F(NativeServices, TheDesktopLibraryCountsItsOpenFilesAndCopiesADocumentToExternalStorage) {
    util::matLibrary lib;
    const Value before = lib.getOpenFileHandles();
    ASSERT_TRUE(before.isNumber()) << "the process's descriptors are readable";
    EXPECT_GE(before.toNumber(), 3) << "stdin, stdout and stderr at least";
    // Kept open across the second count, so the count must be exactly one higher: if 5 handles
    // were open before, 6 are now.
    std::FILE* f = std::fopen((docs + "/held.txt").c_str(), "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(lib.getOpenFileHandles().toNumber(), before.toNumber() + 1);
    std::fclose(f);

    ASSERT_TRUE(platform::writeFile(platform::pathFor("savegame_001.zip", platform::Folder::Documents), "the save"));
    // The result is the path of the copy, or nil when nothing was copied. The file name is looked
    // up in the Documents folder, where the line above wrote it.
    const Value to = lib.copyToExternalStorage(tbl({{"filename", "savegame_001.zip"}}));
    ASSERT_TRUE(to.isString());
    std::string copied;
    ASSERT_TRUE(platform::readFile(to.str(), copied));
    EXPECT_EQ(copied, "the save");
    EXPECT_EQ(std::filesystem::path(to.str()).parent_path(), std::filesystem::path(external));
    // No name, a step out of the folder, an absolute path and a file that does not exist: each
    // gives nil.
    for (const char* bad : {"", "../session.dat", "/etc/passwd", "missing.zip"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(lib.copyToExternalStorage(tbl({{"filename", bad}})).isNil());
    }
    // Also rules out that the absolute path was cut down to its last part and copied under that
    // name.
    EXPECT_FALSE(std::filesystem::exists(external + "/passwd"));

    EXPECT_FALSE(lib.showAchievements()) << "no platform achievements screen on a desktop";
    EXPECT_FALSE(lib.watchIsSupported()) << "no watch paired with a desktop";
    // An empty platform is refused and the reason logged, so a caller sees false and the log says
    // why.
    EXPECT_FALSE(lib.cloudsaveSetPlatform(""));
    EXPECT_TRUE(log.has("Must provide a platform for the cloud saves!"));
    EXPECT_TRUE(lib.cloudsaveSetPlatform("googleplay"));
}

TEST_F(NativeServices, TheStubAnswersFilesWithNothingNamesAMissingCloudFieldAndRefusesAdsOutsideTheApp) {
    // The stub is not given to the application yet. The file and cloud calls below work without
    // that; the ad calls depend on it.
    auto stub = std::make_shared<util::stubMatLibrary>();
    EXPECT_TRUE(stub->getOpenFileHandles().isNil());
    ASSERT_TRUE(platform::writeFile(platform::pathFor("savegame_001.zip", platform::Folder::Documents), "the save"));
    EXPECT_TRUE(stub->copyToExternalStorage(tbl({{"filename", "savegame_001.zip"}})).isNil());
    EXPECT_FALSE(std::filesystem::exists(external)) << "the stub copies nothing";
    EXPECT_FALSE(stub->showAchievements());
    struct Case {
        Value record;
        const char* told;
    } cases[] = {{tbl({{"savename", "s"}, {"savedesc", "d"}}), "Caller must provide args.filename"},
                 {tbl({{"filename", "f"}, {"savedesc", "d"}}), "Caller must provide args.savename"},
                 {tbl({{"filename", "f"}, {"savename", "s"}}), "Caller must provide args.savedesc"}};
    // Each record lacks exactly one field, so the logged text must name that field. The messages
    // speak of args, the record the caller passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_FALSE(stub->cloudsaveUploadData(c.record));
        EXPECT_TRUE(log.has(c.told));
    }
    // A stub the application does not hold holds nothing and refuses.
    app->matLibrary = nullptr;
    EXPECT_EQ(stub->adsShowVideo(tbl()), ad::kResultPluginError);
    EXPECT_EQ(stub->adsInitialize(tbl({{"UID", "x"}})), ad::kResultPluginError);
    // Longer than the 3100 ms within which a held stub finishes its video below, so a nil result
    // shows that no video was started.
    run(3500);
    EXPECT_TRUE(stub->adsGetResult().isNil());
    // Held by the application, the video plays.
    app->matLibrary = stub;
    EXPECT_EQ(stub->adsShowVideo(tbl()), ad::kResultSuccess);
    // The result can be read at once and reports progress; the viewed code appears only after the
    // video's time has passed.
    EXPECT_EQ(stub->adsGetResult()["resultcode"].toNumber(), ad::kResultInProgress);
    run(3100);
    EXPECT_EQ(stub->adsGetResult()["resultdata"]["showVideoResult"].toNumber(), ad::kResultVideoAdViewed);
    app->matLibrary = nullptr;
}

// The simulator's paired watch through the library's watch operations: the table reaches the
// watch, a picture comes back as delivered, and the watch's own request is answered.
TEST_F(NativeServices, TheWatchTalksThroughTheLibrarysWatchOperations) {
    // The unpaired pass runs first and checks that nothing is sent. The paired pass then goes on
    // to pictures and requests.
    for (const bool paired : {false, true}) {
        SCOPED_TRACE(paired);
        platform::setSimulator(paired);
        auto stub = std::make_shared<util::stubMatLibrary>();
        EXPECT_EQ(stub->watchIsSupported(), paired) << "the simulator plays a paired watch";
        // Set before the watch is created and loaded, because the care prices sent at load go
        // through the application's library.
        app->matLibrary = stub;
        auto watch = addons::addonWatch::create();
        watch->load();
        run(1200);
        EXPECT_EQ(stub->watchData["careCosts"].isTable(), paired) << "the care prices sent at load";
        // An unpaired watch gets no table, so there is nothing more to check in this pass.
        if (!paired) continue;
        auto picture = platform::display::newRect(nullptr, 100, 100, 40, 40);
        ASSERT_TRUE(watch->sendImage(*picture, "egg42", true));
        // The entry for a picture goes from truthy while it is under way to false once the watch
        // has answered. False therefore means delivered, not failed.
        EXPECT_TRUE(stub->watchData["fileTransfer"]["egg42"].truthy()) << "marked while under way";
        run(600);
        EXPECT_EQ(stub->watchData["fileTransfer"]["egg42"], Value(false)) << "the watch's answer marks it delivered";
        picture->removeSelf();
        // Emptied first, so the coins found below can only come from the answer to the watch's
        // request.
        stub->watchData = Value();
        stub->watchAsks(tbl({{"request", "needsSync"}}));
        EXPECT_TRUE(stub->watchData["coins"].isTable()) << "the whole table again";
        app->matLibrary = nullptr;
    }
}

// Two conditions must hold together: the application holds this object as its adSdk, and the
// simulator is on. Each step adds one of them and checks that the first alone does nothing.
TEST_F(NativeServices, TheSubstituteAdSdkActsOnlyWhenSetInTheSimulator) {
    auto sdk = std::make_shared<util::stubAdSdk>();
    std::vector<std::string> phases;
    auto listen = [&phases](const Value& e) { phases.push_back(e["phase"].toString("")); };
    // Unset (as the game leaves it), or on a device: idle.
    sdk->init(listen);
    sdk->showVideo();
    run(300);
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_TRUE(sdk->getLastAdEventResult().isNil());
    app->adSdk = sdk;
    sdk->showVideo();
    run(300);
    EXPECT_FALSE(popups::getActivePopup()) << "set, but not in the simulator";

    platform::setSimulator(true);
    // init is called again because the first call was made while the substitute was idle.
    sdk->init(listen);
    sdk->preloadVideo();
    run(2100);
    // The whole list is compared, so this also shows that the earlier idle calls reported no
    // phase.
    EXPECT_EQ(phases, (std::vector<std::string>{"loaded"}));
    sdk->showVideo();
    run(500);
    // Confirming the popup counts as a watched video and reaches the listener given to init.
    press("ok");
    run(700);
    EXPECT_EQ(phases, (std::vector<std::string>{"loaded", "videoWatched"}));
    sdk->show();
    run(500);
    // Read while the ad is still open: waiting is 1 now and 0 after the close.
    EXPECT_EQ(sdk->getLastAdEventResult()["waiting"].toNumber(), 1);
    press("cancel");
    run(500);
    // Kept in a variable because reading takes the phase away: this read gives "closed", the next
    // one nil.
    const Value r = sdk->getLastAdEventResult();
    EXPECT_EQ(r["phase"].toString(""), "closed");
    EXPECT_EQ(r["waiting"].toNumber(), 0);
    EXPECT_TRUE(sdk->getLastAdEventResult()["phase"].isNil()) << "the phase is told once";
}

TEST_F(NativeServices, ReplaysAnswerNoWhileTheApplicationExits) {
    auto stub = std::make_shared<util::stubMatLibrary>();
    app->matLibrary = stub;
    // Shows first that this library supports replays, so the refusals below can only come from
    // isExiting.
    EXPECT_TRUE(util::replays::isSupported());
    EXPECT_TRUE(util::replays::isAvailable());
    app->isExiting = true;
    EXPECT_FALSE(util::replays::isSupported());
    EXPECT_FALSE(util::replays::isAvailable());
    Value began;
    app->replays->startRecording([&began](const Value& e) { began = e; });
    // The listener is answered during the call, with no time played, so a caller learns at once
    // that nothing was started.
    EXPECT_EQ(began["result"].toNumber(), util::replays::kReplayResultUnsupported) << "no recording starts";
    EXPECT_FALSE(stub->replayIsActive());
    // Cleared before the last check, so that "no" is due to the missing library and not to the
    // exit.
    app->isExiting = false;
    app->matLibrary = nullptr;
    EXPECT_FALSE(util::replays::isSupported()) << "nor without a library";
}

// The loaders' developer diagnostics: off in the build; switched on in a development run, a scene
// switch starts the count afresh and each file is named once.
TEST_F(NativeServices, TheAssetDiagnosticsCountLoadsPerSceneInDevelopmentOnly) {
    namespace dl = util::downloadedFiles;
    EXPECT_FALSE(dl::buildDiagnostics().outputReferencedAssets || dl::buildDiagnostics().outputCountedAssets)
        << "both off in the build";
    // Switched on for both passes, so the empty count in the live pass is due to the environment
    // and not to the switches.
    dl::setDiagnostics({true, true, true});
    const auto env = app->env;
    const int level = Log::debugLevel;
    Log::debugLevel = Log::LEVEL_DEBUG;  // a development run's level
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development);
        app->env = development ? qvl1100::qvApplicationBase::ENV_DEV : qvl1100::qvApplicationBase::ENV_LIVE;
        app->gotoView("views.vNhood");
        run(400);
        // Drops what the scene's own loading wrote, so the lines counted below come from the three
        // images.
        log.lines.clear();
        // Each image is removed as soon as it is made, and the count still reaches 3: loads are
        // counted, not objects on display.
        for (int i = 0; i < 3; ++i) platform::display::newImage(nullptr, "art/global_assets/icon/icon_coin.png")->removeSelf();
        const auto& counts = dl::countedAssets();
        if (!development) {
            EXPECT_TRUE(counts.empty());
            continue;
        }
        // Stops here if no image was counted, because at() below would throw on a missing key.
        ASSERT_TRUE(counts.count("image"));
        EXPECT_EQ(counts.at("image").at("art/global_assets/icon/icon_coin.png"), 3);
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& l) { return l.find("** ASSET REFERENCE ** art/global_assets/icon/icon_coin.png") != std::string::npos; }),
                  1) << "named once";
        // A type with no loads is still listed, once with a count of 0 and once with a notice of
        // its own.
        const auto lines = dl::printTypeCount();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "-- >> 0 unique assets loaded of type: mask <<"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "-- >> Type: mask      , No assets were loaded for this type!!!<<"), lines.end());
        app->gotoView("views.vNursery");
        run(100);
        // The count() test comes first because at("image") would throw if the new scene had loaded
        // no image yet.
        EXPECT_FALSE(dl::countedAssets().count("image") && dl::countedAssets().at("image").count("art/global_assets/icon/icon_coin.png"))
            << "a scene switch starts afresh";
    }
    // Environment, log level and switches are put back by hand, since this fixture's TearDown does
    // not touch them.
    app->env = env;
    Log::debugLevel = level;
    dl::setDiagnostics(dl::buildDiagnostics());
}

}  // namespace
