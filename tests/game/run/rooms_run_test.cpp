// The rooms played from start by hatchwell: the scripts tools/scripts/rooms_*.json go from the title
// through the developer gallery's "Rooms" page; the saved game, loaded afresh, shows what happened
// (the egg rocked to sleep and shaken awake, the opened spell bottles gone, the bedroom's sleeper).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
        if (simulator) {
            // In the simulator the game writes its data mirrors into its resources: a copy of the
            // data beside links to the pictures and sounds takes them, never the project's own.
            const std::filesystem::path src = std::filesystem::path(HW_SOURCE_ASSETS), res = path("res");
            std::filesystem::create_directories(res);
            for (const auto& e : std::filesystem::directory_iterator(src)) {
                const auto name = e.path().filename();
                if (name == "art" || name == "sound") std::filesystem::create_directory_symlink(e.path(), res / name);
                else std::filesystem::copy(e.path(), res / name, std::filesystem::copy_options::recursive);
            }
            setenv("HW_ASSETS", res.c_str(), 1);
            setenv("HW_SIMULATOR", "1", 1);
        }
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path(script)});
        unsetenv("HW_SIMULATOR");
        unsetenv("HW_ASSETS");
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
             auto house = data::models::sessionHouse();
             ASSERT_TRUE(house);
             EXPECT_GE(house->getCoins(), 100000);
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

// In the simulator the wardrobe's developer buttons scale and turn the bat wings in edit mode; the
// record keeps what they set.
TEST_F(HatchwellRooms, TheWardrobesDeveloperButtonsInTheSimulator) {
    play("wardrobe_dev.json", {"wardrobe_dev_shown.png", "wardrobe_dev_stepped.png", "wardrobe_dev_done.png"},
         [](data::models::modelEgg& egg, data::models::modelUser&) {
             Value rec;
             Value v = egg.data["visuals"];
             for (size_t i = 1; v.isTable() && i <= v.length(); ++i)
                 if (v[static_cast<int>(i)][1].toString() == "acbatwings") rec = v[static_cast<int>(i)];
             ASSERT_TRUE(rec.isTable()) << "the wings are on";
             EXPECT_DOUBLE_EQ(rec[5].toNumber(), 1.3);
             EXPECT_DOUBLE_EQ(rec[4].toNumber(), 10);
         },
         true);
}

}  // namespace
