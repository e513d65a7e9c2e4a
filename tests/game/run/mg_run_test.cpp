// The care microgames and gauges played from start by hatchwell: the scripts of
// tools/scripts/mg_*.json and care_*.json go from the title through the developer gallery's
// "Microgames" or "Gauges" page into the care scene, play by touches and suspend; the saved game,
// loaded afresh, shows what the care did.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/util/require.h"

namespace {

using platform::tbl;
using platform::Value;

class HatchwellMicrogames : public hwrun::HatchwellProcess {
public:
    // HW_MG_SEED tries another seed.
    const char* kSeed = std::getenv("HW_MG_SEED") ? std::getenv("HW_MG_SEED") : "20261231";
    // The day's weather and the hour's light play their sounds and effects from the same
    // generator, so one seed plays one way only at one moment: every run starts there, whatever
    // the machine's clock says. HW_MG_AT tries another.
    const char* kPlayedAt = std::getenv("HW_MG_AT") ? std::getenv("HW_MG_AT") : "2027-03-02T12:00:00";
    using Check = std::function<void(data::models::modelEgg&, data::models::modelUser&)>;
    // Runs the script on a fresh returning player's save, then loads that save and hands the egg
    // and the player to check. `before` sees the save as the script finds it.
    void play(const std::string& script, const std::vector<std::string>& shots, const Check& check, const Check& before = nullptr) {
        startClockAt(kPlayedAt);
        ASSERT_TRUE(hwcare::writeCareSave(path("data")));
        if (before) withSave(before);
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
        std::filesystem::copy_file(std::string(HW_SOURCE_ASSETS) + "/../tools/scripts/" + script, path(script),
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("HW_ENV", "dev", 1);
        setenv("HW_GALLERY", "on", 1);
        // The tickle spot and the other draws are the game's generator's: one seed, one play.
        setenv("HW_RANDOM_SEED", kSeed, 1);
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path(script)});
        unsetenv("HW_RANDOM_SEED");
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        ASSERT_EQ(r.code, 0) << r.err;
        for (const auto& shot : shots) {
            EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
            if (const char* keep = std::getenv("HW_MG_SHOTS"))
                std::filesystem::copy_file(path(shot), std::string(keep) + "/" + shot, std::filesystem::copy_options::overwrite_existing);
        }
        withSave(check);
    }
    // Starts the game on the save, hands its first egg and the player to fn, and shuts it down.
    void withSave(const Check& fn) {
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
        comps::dbmanager::instance()->load(std::vector<std::string>{"food", "hygene", "medicine", "books"});
        fn(*egg, *user);
        if (auto a = game::APP()) a->destroy();
        hwcare::resetGame();
        qvl1000::resetServices();
        platform::resetFolders();
    }
    static double count(data::models::modelUser& u, const char* src, const char* id) {
        for (const auto& it : u.getInv(platform::arr({src})))
            if (it->id == id) return it->getCount();
        return 0;
    }
};

// Fed once (the food tracker counts it), one splat (a dirtier egg), and a dizzy egg that kept its
// food: of the tangelos the player had (at least the three the gallery row tops up to) one eaten,
// one splatted.
TEST_F(HatchwellMicrogames, FeedingInTheKitchen) {
    double had = 0, food = 0;
    play(
        "mg_feeding.json", {"mg_feeding_open.png", "mg_feeding_eat.png", "mg_feeding_splat.png", "mg_feeding_dizzy.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            EXPECT_EQ(egg.data["foodTracker"]["fdtangelo"]["count"].toNumber(), 1);
            EXPECT_EQ(count(u, "food", "fdtangelo"), std::max(had, 3.0) - 2);
            EXPECT_GT(egg.data["food"].toNumber(), food) << "fed";
        },
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            had = count(u, "food", "fdtangelo");
            food = egg.data["food"].toNumber();
        });
}

TEST_F(HatchwellMicrogames, MedicineCuresTheSickEgg) {
    play("mg_medicine.json", {"mg_medicine.png"}, [](data::models::modelEgg& egg, data::models::modelUser& u) {
        const std::string sickness = egg.data["sickness"].toString();
        EXPECT_TRUE(sickness.empty() || sickness == "none") << sickness << " " << egg.getStatus();
        EXPECT_EQ(count(u, "medicine", "mdblanky"), 2);
    });
}

// Rubbed with the sock on a stick: the item worn and the rubbed zones cleaner.
TEST_F(HatchwellMicrogames, CleaningWearsTheItem) {
    auto zones = [](data::models::modelEgg& egg) {
        double sum = 0;
        for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) sum += egg.data[z].toNumber();
        return sum;
    };
    double clean = 0;
    play(
        "mg_cleaning.json", {"mg_cleaning.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            double durability = 0, max = 0;
            for (const auto& it : u.getInv(platform::arr({"hygene"})))
                if (it->id == "clsockstick") {
                    durability = it->getDurability();
                    max = it->getMaxDurability().value_or(0);
                }
            EXPECT_GT(max, 0);
            EXPECT_LT(durability, max) << "rubbed";
            EXPECT_GT(zones(egg), clean) << "the rubbed zones are cleaner";
        },
        [&](data::models::modelEgg& egg, data::models::modelUser&) {
            // A grubby egg, so the rub has something to clean.
            for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) egg.data.set(z, 2000);
            egg.dirty = true;
            egg.save(true);
            platform::engine().stepFrames(5);
            clean = zones(egg);
        });
}

// Three pokes within a few seconds irritate the egg: its mood drops.
TEST_F(HatchwellMicrogames, PokingIrritatesTheEgg) {
    double mood = 0;
    play(
        "mg_poke.json", {"mg_poke.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser&) { EXPECT_LT(egg.data["mood"].toNumber(), mood - 1800); },
        [&](data::models::modelEgg& egg, data::models::modelUser&) { mood = egg.data["mood"].toNumber(); });
}

// Tickled to laughter and beyond: the laughs raised the mood and paid coins, each counted in the
// egg's tickle record; the coins still flying at the suspend were credited before the save.
TEST_F(HatchwellMicrogames, TicklingToLaughterPaysCoins) {
    double coins = 0, mood = 0;
    play(
        "mg_tickle.json", {"mg_tickle_1.png", "mg_tickle_4.png", "mg_tickle_after.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            Value rec = egg.data["session"]["tickle"];
            ASSERT_TRUE(rec.isTable()) << "the tickle record is saved";
            const double paid = rec["coins"].toNumber(0);
            EXPECT_GT(paid, 0);
            EXPECT_LE(paid, 25) << "the session's cap";
            EXPECT_EQ(u.getCoins(), coins + paid) << "every coin counted was credited, once";
            EXPECT_GT(egg.data["mood"].toNumber(), mood);
            EXPECT_TRUE(rec["sessionstart"].isNumber());
            EXPECT_TRUE(rec["annoytime"].isNumber()) << "the stopped game wrote its annoyance back";
        },
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            coins = u.getCoins();
            mood = egg.data["mood"].toNumber();
        });
}

// Quitting the game with laugh coins still in the air: every coin the tickle record counted is in
// the purse after the restart.
TEST_F(HatchwellMicrogames, CoinsInTheAirAtAnExitAreCredited) {
    double coins = 0;
    play(
        "mg_tickle_exit.json", {"mg_tickle_8.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            const double paid = egg.data["session"]["tickle"]["coins"].toNumber(0);
            EXPECT_GT(paid, 0);
            EXPECT_EQ(u.getCoins(), coins + paid);
        },
        [&](data::models::modelEgg&, data::models::modelUser& u) { coins = u.getCoins(); });
}

// A tickle session that already paid all but one coin of its cap goes on after a restart: one more
// coin, then no more.
TEST_F(HatchwellMicrogames, TheTickleCoinCapHoldsAcrossARestart) {
    double coins = 0;
    play(
        "mg_tickle.json", {"mg_tickle_4.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            EXPECT_EQ(egg.data["session"]["tickle"]["coins"].toNumber(), 25);
            EXPECT_EQ(u.getCoins(), coins + 1);
        },
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            coins = u.getCoins();
            if (!egg.data["session"].isTable()) egg.data.set("session", tbl({}));
            egg.data["session"].set("tickle", tbl({{"sessionstart", platform::engine().clock.wallSeconds()}, {"coins", 24}, {"annoys", 0}}));
            egg.dirty = true;
            egg.save(true);
            platform::engine().stepFrames(5);
        });
}

// A combo of a jump and a rock, scored when its window closed: the player's counters and the
// egg's growth are in the save.
TEST_F(HatchwellMicrogames, AComboGrowsTheEgg) {
    double growth = 0;
    play(
        "mg_combos.json", {"mg_combos_jump.png", "mg_combos_window.png", "mg_combos_chain.png", "mg_combos_ended.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            Value rec = u.sess("mgCombos");
            ASSERT_TRUE(rec.isTable());
            EXPECT_EQ(rec["completed"][1].toNumber(), 1) << "one combo of one chained move";
            EXPECT_EQ(rec["completed"][2].toNumber(), 0);
            EXPECT_GE(egg.data["growthLevel"].toNumber(), growth + 300);
        },
        [&](data::models::modelEgg& egg, data::models::modelUser&) { growth = egg.data["growthLevel"].toNumber(); });
}

// The book taken from the playroom's shelf and read to the end, page 1 failed on purpose: the
// book the gallery row added is spent, the egg grew by 13 of 14 shares of the book's growth and
// its book request is fulfilled.
TEST_F(HatchwellMicrogames, ABookReadToTheEnd) {
    double had = 0, growth = 0;
    play(
        "care_reading.json", {"read_1_open.png", "read_2_early.png", "read_3_last_word.png", "read_5_closed.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            EXPECT_EQ(count(u, "books", "bkborelog"), had) << "one given, one spent";
            EXPECT_GE(egg.data["growthLevel"].toNumber(), growth + 5400.0 * 13 / 14 - 1);
            EXPECT_FALSE(egg.getActiveRequest().isTable()) << "the book request is fulfilled";
        },
        [&](data::models::modelEgg& egg, data::models::modelUser& u) {
            had = count(u, "books", "bkborelog");
            growth = egg.data["growthLevel"].toNumber();
        });
}

// The tangelo the egg asks for, fed in the kitchen: eaten, the request fulfilled and its growth
// granted on top of the meal's own.
TEST_F(HatchwellMicrogames, TheAskedForFoodFulfilsTheRequest) {
    double growth = 0;
    play(
        "care_gauges_fulfil.json", {"fulfil_0_request.png", "fulfil_1_fading.png", "fulfil_2_cloud.png", "fulfil_4_after.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser&) {
            EXPECT_EQ(egg.data["foodTracker"]["fdtangelo"]["count"].toNumber(), 1);
            EXPECT_FALSE(egg.getActiveRequest().isTable()) << "the food request is fulfilled";
            EXPECT_GT(egg.data["growthLevel"].toNumber(), growth);
        },
        [&](data::models::modelEgg& egg, data::models::modelUser&) { growth = egg.data["growthLevel"].toNumber(); });
}

// A full stage's grow button grows the egg to the next stage.
TEST_F(HatchwellMicrogames, AFullStageGrowsByItsButton) {
    double stage = 0;
    play(
        "care_gauges_requests.json", {"req_1_kitchen.png", "req_2_full_stage.png", "req_4_grown.png"},
        [&](data::models::modelEgg& egg, data::models::modelUser&) { EXPECT_EQ(egg.data["growthStage"].toNumber(1), stage + 1); },
        [&](data::models::modelEgg& egg, data::models::modelUser&) { stage = egg.data["growthStage"].toNumber(1); });
}

}  // namespace
