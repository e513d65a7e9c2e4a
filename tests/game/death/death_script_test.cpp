// The death screen and the graveyard reached from the start as a player reaches them: headless
// runs of tools/scripts/death_screen.json and graveyard.json on saved games with a dead egg in
// the nursery's front basket, or with a lost egg in the graveyard (screenshots in
// build/dev/death_shots/).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/galleries/places/deathGallery.h"
#include "game/views/care/deathRules.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "game/run/care_save.h"
#include "support/temp_dir.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

std::string slurp(const fs::path& p) { return hwtest::readFile(p.string()); }

// A saved game made by `make` on the started game, then saved.
void writeSave(const fs::path& dir, const std::function<void()>& make) {
    hwscript::writeSave(dir, [&](game::Application&) { make(); });
}

// Runs the script on the saved game in out/data.
void runScript(const fs::path& out, const char* script) {
    EXPECT_EQ(hwscript::runScript(out, script), 0);
    platform::resetFolders();
}

fs::path freshFolder(const char* name) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "death_shots" / name;
    fs::remove_all(out);
    fs::create_directories(out / "data");
    return out;
}

TEST(DeathScript, FromStartTheNurserysDeadEggOpensTheDeathScreenAndItsOffer) {
    const fs::path out = freshFolder("screen");
    writeSave(out / "data", [] { ASSERT_TRUE(game::views::deathGallery::makeDeadEgg("Pudding")); });
    runScript(out, "death_screen.json");
    for (const char* shot : {"death_nursery.png", "death_screen.png", "death_offer.png", "death_after.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    const std::string screen = slurp(out / "death_screen_tree.json");
    for (const char* part : {"bg_death", "ghosty", "frame_death_info", "tombstone_short", "btn_continue", "Pudding"})
        EXPECT_NE(screen.find(part), std::string::npos) << part;
    EXPECT_NE(slurp(out / "death_offer_tree.json").find("icon_cosmic_life_elixir"), std::string::npos) << "the offer";
    EXPECT_NE(slurp(out / "death_after_tree.json").find("isSinglePlayerAdopt"), std::string::npos) << "the nursery after the choice";
}

TEST(DeathScript, FromStartTheBackyardFountainLeadsToTheGraveyard) {
    const fs::path out = freshFolder("graveyard");
    writeSave(out / "data", [] {
        game::views::deathGallery::fillGraveyard();
        ASSERT_TRUE(game::death::graveyardHasEggs());
    });
    runScript(out, "graveyard.json");
    for (const char* shot : {"graveyard_backyard.png", "graveyard.png"}) EXPECT_TRUE(fs::exists(out / shot)) << shot;
    const std::string tree = slurp(out / "graveyard_tree.json");
    for (const char* part : {"bg_graveyard", "bx_memory", "btn_exit", "Bramble"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
}

}  // namespace
