// The rooms played from start by hatchwell: the scripts tools/scripts/rooms_*.json go from the title
// through the developer gallery's "Rooms" page; the saved game, loaded afresh, shows what happened
// (the egg rocked to sleep and shaken awake, the opened spell bottles gone, the bedroom's sleeper).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/spellRecords.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/util/require.h"

namespace {

using platform::Value;
using platform::tbl;

class HatchwellRooms : public hwrun::HatchwellProcess {
public:
    void play(const std::string& script, const std::vector<std::string>& shots,
              const std::function<void(data::models::modelEgg&, data::models::modelUser&)>& check,
              bool simulator = false) {
        ASSERT_TRUE(hwcare::writeCareSave(path("data")));
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
        std::filesystem::copy_file(std::string(HW_SOURCE_ASSETS) + "/../tools/scripts/" + script, path(script),
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("HW_ENV", "dev", 1);
        setenv("HW_GALLERY", "on", 1);
        // In the simulator the game exports its data mirrors into the data folder, never into
        // the resources this run reads (the test of the resources' state below).
        if (simulator) setenv("HW_SIMULATOR", "1", 1);
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path(script)});
        unsetenv("HW_SIMULATOR");
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        ASSERT_EQ(r.code, 0) << r.err;
        for (const auto& shot : shots) {
            EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
            if (const char* keep = std::getenv("HW_ROOMS_SHOTS"))
                std::filesystem::copy_file(path(shot), std::string(keep) + "/" + shot, std::filesystem::copy_options::overwrite_existing);
        }
        hwcare::resetGame();
        platform::setDataDir(path("data"));
        platform::app::CommandLine cl;
        ASSERT_TRUE(game::startApplication(cl));
        platform::engine().start();
        platform::engine().stepFrames(10);
        auto house = data::models::sessionHouse();
        auto user = data::models::sessionUser();
        ASSERT_TRUE(house && user);
        auto egg = house->getEggByIndex(1);
        ASSERT_TRUE(egg);
        check(*egg, *user);
        if (auto a = game::APP()) a->destroy();
        hwcare::resetGame();
        qvl1000::resetServices();
        platform::resetFolders();
    }
};

// Lamp off, rocked by tilts until asleep, shaken awake a second later: the saved egg is awake.
TEST_F(HatchwellRooms, RockedToSleepAndShakenAwake) {
    play("rooms_sleep.json", {"rooms_lights_out.png", "rooms_asleep.png", "rooms_shaken.png", "rooms_awake.png"},
         [](data::models::modelEgg& egg, data::models::modelUser&) {
             EXPECT_EQ(egg.getStatus(), "idle");
             EXPECT_GT(egg.data["sleepstart"].toNumber(), 0) << "it slept";
         });
}

// Seven records for the egg and a damaged one: the damaged one is dropped and each opened bottle's
// record is gone from the saved game; the unopened ones stay.
TEST_F(HatchwellRooms, OpenedSpellBottlesLeaveTheSavedGame) {
    play("rooms_spells.json", {"rooms_spells.png", "rooms_spell_open_1.png", "rooms_spells_after.png"},
         [](data::models::modelEgg& egg, data::models::modelUser& user) {
             Value spells = data::spellRecords::userSpells(user.data);
             EXPECT_GE(spells.length(), 2u) << "five bottles stood, so two records were never shown";
             EXPECT_LT(spells.length(), 7u) << "at least one bottle was opened";
             for (int i = 1; i <= static_cast<int>(spells.length()); ++i) {
                 EXPECT_FALSE(data::spellRecords::fault(spells[i])) << "the damaged record was dropped";
                 EXPECT_EQ(spells[i]["EP4"].toString(), egg._id);
             }
         });
}

TEST_F(HatchwellRooms, BathroomAndBedroomFromStart) {
    play("rooms_bathroom.json", {"rooms_bathroom.png"},
         [](data::models::modelEgg& egg, data::models::modelUser&) { EXPECT_EQ(egg.getStatus(), "idle"); });
    play("rooms_bedroom.json", {"rooms_bedroom.png", "rooms_bedroom_rocked.png"},
         [](data::models::modelEgg& egg, data::models::modelUser&) {
             EXPECT_EQ(egg.getStatus(), "idle") << "rocking in the bedroom never puts an awake egg to sleep";
         });
}

// The care scene's developer panel: the stat buttons starve the egg and fill it up again, the
// wallet and the mailbox get their gifts; the reload shows the full egg, the coins and the mail.
TEST_F(HatchwellRooms, TheCareScenesDeveloperPanel) {
    play("care_dev.json", {"care_dev_panel.png", "care_dev_starved.png", "care_dev_restored.png", "care_dev_hidden.png"},
         [](data::models::modelEgg& egg, data::models::modelUser& user) {
             for (const char* k : {"food", "mood", "energy"})
                 EXPECT_NEAR(egg.data[k].toNumber(), egg.bodydata[k]["max"].toNumber(), 600) << k;
             EXPECT_GE(user.getCharms(), 100000);
             EXPECT_GE(user.getCoins(), 100000) << "the house's coins go to the wallet";
             Value m = user.getMessage(tbl({{"index", 1}}));
             EXPECT_EQ(m["subject"].toString(), "Debug Message");
         });
}

// Rocked to sleep, the dream button leads into the sleep minigame; its end brings the playroom back
// behind the blocker.
TEST_F(HatchwellRooms, TheSleepMinigameFromTheDreamAndBack) {
    play("rooms_sleepmg.json", {"sleepmg_game.png", "sleepmg_back.png"},
         [](data::models::modelEgg& egg, data::models::modelUser&) {
             EXPECT_GT(egg.data["sleepstart"].toNumber(), 0) << "it slept";
         });
}

// Every data file the game ships, with its bytes.
std::map<std::string, std::string> shippedData() {
    std::map<std::string, std::string> out;
    const std::filesystem::path root = std::filesystem::path(HW_SOURCE_ASSETS) / "data";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string bytes;
        platform::readFile(e.path().string(), bytes);
        out[std::filesystem::relative(e.path(), root).string()] = bytes;
    }
    return out;
}

// In a development build in the simulator the wardrobe shows its developer row, which "SHOW" slides
// onto the screen. (What the buttons do to an item in edit mode is tested on the started game.)
// The simulator's data mirrors go into the data folder: the shipped data stays as it was (the
// mirrors once rewrote the text and sheet tables in place, nesting each in its own data).
TEST_F(HatchwellRooms, TheWardrobesDeveloperButtonsInTheSimulator) {
    const auto before = shippedData();
    play("wardrobe_dev.json", {"wardrobe_dev_closed.png", "wardrobe_dev_shown.png", "wardrobe_dev_hidden.png"},
         [](data::models::modelEgg&, data::models::modelUser&) {}, true);
    const auto after = shippedData();
    EXPECT_EQ(after.size(), before.size()) << "no file added to the resources";
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " was rewritten";
    }
    EXPECT_TRUE(std::filesystem::exists(path("data") + "/mirrors/data/eggs.json")) << "the export is in the data folder";
    std::string text;
    ASSERT_TRUE(platform::readFile(path("wardrobe_dev_tree.json"), text));
    EXPECT_NE(text.find("wardrobeDev_Scale +"), std::string::npos) << "the row is there";
    EXPECT_NE(text.find("\"HIDE\""), std::string::npos) << "the row came down";
}

}  // namespace
