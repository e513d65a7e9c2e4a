// The front screens as a player meets them: a headless run of tools/scripts/front_title.json from
// the start of the game, on a save whose opening cinematic was seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "support/temp_dir.h"
#include "support/fresh_start.h"

namespace {

namespace fs = std::filesystem;

void resetAll() {
    testsupport::resetEngine();
}

std::string slurp(const fs::path& p) { return hwtest::readFile(p.string()); }

TEST(FrontScript, FromStartThroughSplashAndTitleToTheNursery) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "front_shots";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    fs::copy_file(fs::path(HW_SOURCE_DIR) / "tools/scripts/front_title.json", out / "front_title.json");

    // A save whose player has seen the opening cinematic (the tutorial is still under way).
    resetAll();
    platform::setDataDir((out / "data").string());
    {
        platform::app::CommandLine cl;
        cl.headless = true;
        cl.dataDir = (out / "data").string();
        cl.frames = 1;
        int code = platform::app::runHeadless(cl, [&cl] {
            ASSERT_TRUE(game::startApplication(cl));
            game::APP()->manager->sessionUser()->sess("tutIntro", "done");
        });
        ASSERT_EQ(code, 0);
    }
    resetAll();
    qvl1000::resetServices();

    platform::installRenderer();
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = (out / "data").string();
    cl.script = (out / "front_title.json").string();
    int code = platform::app::runHeadless(cl, [&cl] { ASSERT_TRUE(game::startApplication(cl)); });
    // Back on the nursery returns to the title; back on the title ends the game, saved: the
    // script's last step finds nothing on the stage.
    EXPECT_EQ(code, 0);
    EXPECT_NE(slurp(out / "front_back_tree.json").find("Tap to play!"), std::string::npos);
    EXPECT_EQ(slurp(out / "front_after_exit_tree.json").find("Tap to play!"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "data" / "session.dat"));
    for (const char* shot : {"front_title.png", "front_title_opening.png", "front_title_fading.png",
                             "front_nursery.png", "front_back.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    const std::string title = slurp(out / "front_title_tree.json");
    EXPECT_NE(title.find("Tap to play!"), std::string::npos);
    EXPECT_NE(title.find("v12556"), std::string::npos);
    // The nursery itself (its baskets), no longer a stand-in.
    EXPECT_NE(slurp(out / "front_nursery_tree.json").find("a basket: 1"), std::string::npos);
    resetAll();
    qvl1000::resetServices();
    platform::resetFolders();
}

}  // namespace

namespace {

TEST(FrontScript, ANewPlayerSeesTheStoryThenTheIntro) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "front_shots_first";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    fs::copy_file(fs::path(HW_SOURCE_DIR) / "tools/scripts/front_first_run.json", out / "front_first_run.json");
    resetAll();
    platform::installRenderer();
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = (out / "data").string();
    cl.script = (out / "front_first_run.json").string();
    int code = platform::app::runHeadless(cl, [&cl] { ASSERT_TRUE(game::startApplication(cl)); });
    EXPECT_EQ(code, 0);
    EXPECT_NE(slurp(out / "front_story_tree.json").find("Far away, above the clouds"), std::string::npos) << "the story's first page";
    // The opening cinematic flies down to the island of the first house.
    const std::string intro = slurp(out / "front_intro_tree.json");
    EXPECT_NE(intro.find("vTutorialIntro"), std::string::npos);
    EXPECT_NE(intro.find("art/neighborhood/houses/mushroom/island.png"), std::string::npos);
    resetAll();
    qvl1000::resetServices();
    platform::resetFolders();
}

}  // namespace
