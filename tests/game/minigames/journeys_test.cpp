// The minigame journeys played from start by hatchwell (tests/journeys/minigames/*.json): the title,
// the house, the basket, the care scene, the shelf's minigame tab, the game and its first-play
// page, a game, the results and the quit. The saved game, loaded afresh, holds what the results
// popup showed: the record, the coins, the charms of the tiers lit, and the egg's energy less the
// game's cost; a second run at the same start time ends the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/data/tuning/balancing.h"
#include "game/data/models/modelOwner.h"
#include "game/minigames/eggbalance/ebRules.h"
#include "game/run/hatchwell_process.h"
#include "game/util/require.h"
#include "mg_save.h"
#include "platform/value/format.h"
#include "platform/value/json.h"

namespace {

using platform::Value;

struct Outcome {
    Value record, person;
    std::string status;
    double coins = 0, charms = 0, energy = 0, energyMax = 0;
    std::string shownScore, shownCoins;
    int lit = 0;  // tier boxes shown earned
    bool comboShown = false;  // the sleep game's combo text in the dump
    std::array<double, 3> tierCharms{};
    double costMin = 0, costMax = 0, costMultiplier = 0;
};

class MinigameJourneys : public hwrun::HatchwellProcess {
public:
    int runs = 0;
    // The egg's energy in the save (below 0: rested).
    double saveEnergy = -1;
    // Tuning laid over the shipped balancing in the run's data folder (empty: none).
    std::string balancing;
    static Value findNamed(const Value& node, const std::string& name) {
        if (!node.isTable()) return {};
        if (node["name"] == Value(name)) return node;
        Value kids = node["children"];
        for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
            if (Value f = findNamed(kids[static_cast<int>(i)], name); f.isTable()) return f;
        return {};
    }
    Outcome play(const std::string& journey, const std::string& recordKey, const std::string& upper,
                 const std::vector<std::string>& shots, const std::string& resultsDump, const std::string& codeSeed = {}) {
        Outcome o;
        const std::string dir = path(journey + "-run" + std::to_string(++runs));
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(hwmg::writeMinigameSave(dir + "/data", saveEnergy));
        if (!balancing.empty()) {
            std::filesystem::create_directories(dir + "/data/data");
            std::ofstream(dir + "/data/data/balancing.json") << balancing;
        }
        std::string why;
        EXPECT_TRUE(util::installRequire(&why)) << why;
        const std::string script = dir + "/" + journey + ".json";
        std::filesystem::copy_file(std::string(HW_SOURCE_DIR) + "/tests/journeys/minigames/" + journey + ".json", script);
        // The code game's draws fixed by a development run's seed, so the script knows its code.
        if (!codeSeed.empty()) {
            setenv("HW_ENV", "dev", 1);
            setenv("HW_MG_CODE_SEED", codeSeed.c_str(), 1);
            setenv("HW_MG_FASHION_SEED", codeSeed.c_str(), 1);
            setenv("HW_MG_PATTERN_SEED", codeSeed.c_str(), 1);
        }
        // The pictures land beside the script, where the test reads them, whatever $HW_SHOTS says;
        // they are copied there afterwards.
        const char* shotsEnv = std::getenv("HW_SHOTS");
        const std::string shotsDir = shotsEnv ? shotsEnv : "";
        unsetenv("HW_SHOTS");
        hwrun::Result r = run({"--headless", "--data-dir", dir + "/data", "--start-time", hwmg::kStartTime, "--script", script});
        if (!shotsDir.empty()) setenv("HW_SHOTS", shotsDir.c_str(), 1);
        unsetenv("HW_MG_CODE_SEED");
        unsetenv("HW_MG_FASHION_SEED");
        unsetenv("HW_MG_PATTERN_SEED");
        unsetenv("HW_ENV");
        EXPECT_EQ(r.code, 0) << r.err;
        for (const auto& shot : shots) EXPECT_TRUE(std::filesystem::exists(dir + "/" + shot)) << shot;
        // Every picture and tree dump the run took, to look at.
        for (const char* var : {"HW_MG_SHOTS", "HW_SHOTS"})
            if (const char* keep = std::getenv(var); keep && std::filesystem::is_directory(keep))
                for (const auto& e : std::filesystem::directory_iterator(dir))
                    if (e.path().extension() == ".png" || (e.path().extension() == ".json" && e.path().stem() != journey))
                        std::filesystem::copy_file(e.path(), std::string(keep) + "/" + e.path().filename().string(),
                                                   std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(dir + "/" + resultsDump);
        std::stringstream text;
        text << in.rdbuf();
        Value tree = platform::jsonDecode(text.str());
        EXPECT_TRUE(tree.isTable()) << resultsDump;
        o.shownScore = findNamed(tree, "scoreVal")["text"].toString();
        o.shownCoins = findNamed(tree, "coinVal")["text"].toString();
        o.comboShown = findNamed(tree, "smgComboText").isTable();
        // The sleep game's script dumps the tree after each stroke: a combo shown after any of them.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (!o.comboShown && e.path().filename().string().rfind("sm-stroke-", 0) == 0) {
                std::ifstream stroke(e.path());
                std::stringstream st;
                st << stroke.rdbuf();
                o.comboShown = findNamed(platform::jsonDecode(st.str()), "smgComboText").isTable();
            }
        for (int i = 1; i <= 3; ++i) {
            Value box = findNamed(tree, "box" + std::to_string(i));
            Value check = findNamed(box, "check");
            if (check["isVisible"].truthy() && check["alpha"].toNumber() > 0.5) ++o.lit;
        }
        // The saved game as the game itself loads it.
        hwcare::resetGame();
        platform::setDataDir(dir + "/data");
        platform::app::CommandLine cl;
        EXPECT_TRUE(game::startApplication(cl));
        platform::engine().start();
        platform::engine().stepFrames(5);
        auto user = data::models::sessionUser();
        auto house = data::models::sessionHouse();
        if (user && house) {
            o.record = user->getDataTable(recordKey);
            o.coins = user->getCoins();
            o.charms = user->getCharms();
            if (auto egg = house->getEggByIndex(1)) {
                o.energy = egg->data["energy"].toNumber();
                o.person = egg->data["person"];
                o.status = egg->getStatus();
                o.energyMax = egg->bodydata["energy"]["max"].toNumber(64800);
            }
            for (int i = 1; i <= 3; ++i)
                o.tierCharms[static_cast<size_t>(i - 1)] = data::models::tuning((upper + "_CHARMS_" + std::to_string(i)).c_str(), -1);
            const std::string game = upper.substr(0, upper.find('_') == std::string::npos ? upper.size() : upper.find('_'));
            o.costMin = data::models::tuning((game + "_ENERGY_COST_MIN").c_str(), -1);
            o.costMax = data::models::tuning((game + "_ENERGY_COST_MAX").c_str(), -1);
            o.costMultiplier = data::models::tuning((game + "_ENERGY_COST_MULTIPLIER").c_str(), -1);
        }
        if (auto a = game::APP()) a->destroy();
        hwcare::resetGame();
        qvl1000::resetServices();
        platform::resetFolders();
        return o;
    }
    // The same start time, the same game.
    static void expectRepeats(const Outcome& o, const Outcome& again) {
        EXPECT_EQ(platform::jsonEncode(again.record), platform::jsonEncode(o.record));
        EXPECT_EQ(again.coins, o.coins);
        EXPECT_EQ(again.charms, o.charms);
        EXPECT_EQ(again.energy, o.energy);
    }
    static void expectPaidAsShown(const Outcome& o) {
        const double coins = std::stod(o.shownCoins);
        EXPECT_EQ(o.coins, 1000 + coins) << "the starting coins and the game's";
        double charms = 0;
        for (int i = 0; i < o.lit; ++i) charms += o.tierCharms[static_cast<size_t>(i)];
        EXPECT_EQ(o.charms, charms) << "the charms of the tiers lit, once";
        const double cost = std::clamp(coins * o.costMultiplier, o.costMin, o.costMax);
        EXPECT_LE(o.energy, o.energyMax - cost + 1) << "the game's energy cost";
        EXPECT_GE(o.energy, o.energyMax - cost - 600) << "and the little the run's minutes took";
    }
};

TEST_F(MinigameJourneys, TheCodeBreakingGameWonFromTheShelfPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"rz-difficulty.png", "rz-wheel-open.png", "rz-marked-row.png", "rz-results.png", "rz-back.png"};
    Outcome o = play("rorarizariz", "mgRorarizariz", "RORARIZARIZ_EASY", shots, "rz-results.json", "1");
    ASSERT_TRUE(o.record.isTable());
    Value easy = o.record["stats"][1];
    // Won with the last of its eight guesses: the seed fixes the code whatever else drew before.
    const bool won = easy["gamesCompleted"].toNumber() == 1;
    EXPECT_TRUE(won) << "the journey's last guess is the seeded code: see make_minigame_journeys.py";
    if (won) {
        EXPECT_EQ(easy["fewestGuesses"].toNumber(), 8);
    }
    EXPECT_EQ(platform::format("%d", {easy["highScore"]}), o.shownScore);
    EXPECT_EQ(easy["highestRank"].toNumber(), o.lit);
    EXPECT_EQ(o.lit > 0, won) << "a win lights its tier, a loss none";
    expectPaidAsShown(o);
    // The same start time, the same game.
    Outcome again = play("rorarizariz", "mgRorarizariz", "RORARIZARIZ_EASY", {}, "rz-results.json", "1");
    expectRepeats(o, again);
}

TEST_F(MinigameJourneys, TheTileGameSwipedThenQuitPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"dv-board.png", "dv-merged.png", "dv-results.png", "dv-back.png"};
    Outcome o = play("dovovazadev", "mgDovovazadev", "DOVOVAZADEV", shots, "dv-results.json");
    ASSERT_TRUE(o.record.isTable());
    EXPECT_EQ(platform::format("%d", {o.record["highScore"]}), o.shownScore);
    EXPECT_EQ(o.record["highestRank"].toNumber(), o.lit);
    EXPECT_GT(o.lit, 0) << "the swipes reach the first tier";
    expectPaidAsShown(o);
    Outcome again = play("dovovazadev", "mgDovovazadev", "DOVOVAZADEV", {}, "dv-results.json");
    expectRepeats(o, again);
}

// The first game runs the tutorial (the clock stands still, nothing is scored), then the real game
// plays three outfits and runs out of time; the record keeps the best score and the finished
// tutorial.
TEST_F(MinigameJourneys, TheFashionGameFromItsTutorialToTheClocksEndPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"fz-hint.png",  "fz-curtain.png", "fz-found.png", "fz-sign.png",
                                            "fz-level.png", "fz-results.png", "fz-back.png"};
    Outcome o = play("dozodaderidav", "mgDozodaderidav", "DOZODADERIDAV", shots, "fz-results.json", "1");
    ASSERT_TRUE(o.record.isTable());
    EXPECT_EQ(o.record["tutorialCompleted"].toNumber(), 1);
    EXPECT_EQ(platform::format("%d", {o.record["highScore"]}), o.shownScore);
    // Three outfits of the first tiers: 5 + 5 + 10.
    EXPECT_EQ(o.record["highScore"].toNumber(), 20) << "the journey's taps: see make_minigame_journeys.py";
    EXPECT_EQ(o.lit, 0) << "20 points reach no tier";
    expectPaidAsShown(o);
    Outcome again = play("dozodaderidav", "mgDozodaderidav", "DOZODADERIDAV", {}, "fz-results.json", "1");
    expectRepeats(o, again);
}

TEST_F(MinigameJourneys, TheEggBalanceRunDrivenByTiltPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"eb-difficulty.png", "eb-countdown.png", "eb-road.png", "eb-stands.png", "eb-results.png",
                                            "eb-back.png"};
    auto fix = [](Outcome& o) {
        // The charms of its tiers come with its difficulty tables, the energy cost from B.
        const auto tables = minigames::eggbalance::loadTables();
        const auto& easy = tables.difficulties.at("easy");
        for (int i = 0; i < 3; ++i) o.tierCharms[static_cast<size_t>(i)] = easy.charms[static_cast<size_t>(i)];
        o.costMin = data::models::tuning("EGG_BALANCE_ENERGY_COST_MIN", -1);
        o.costMax = data::models::tuning("EGG_BALANCE_ENERGY_COST_MAX", -1);
        o.costMultiplier = data::models::tuning("EGG_BALANCE_ENERGY_COST_MULTIPLIER", -1);
        if (o.costMin < 0) {
            const platform::Value b = data::balancing::load();
            o.costMin = b["EGG_BALANCE_ENERGY_COST_MIN"].toNumber();
            o.costMax = b["EGG_BALANCE_ENERGY_COST_MAX"].toNumber();
            o.costMultiplier = b["EGG_BALANCE_ENERGY_COST_MULTIPLIER"].toNumber();
        }
    };
    Outcome o = play("eggbalance", "mgEggBalance", "EGG_BALANCE", shots, "eb-results.json");
    fix(o);
    ASSERT_TRUE(o.record.isTable());
    const double distance = o.record["mgebBestDistance_easy"].toNumber();
    EXPECT_GT(distance, 0) << "the run walked";
    EXPECT_GT(o.record["mgebBestTime_easy"].toNumber(), 0);
    std::string shown = o.shownScore;
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_EQ(platform::format("%d", {o.record["mgebBestScore_easy"]}), shown);
    EXPECT_EQ(o.record["mgebHighestRank_easy"].toNumber(), o.lit);
    EXPECT_EQ(o.record["mgebBestScore_medium"].toNumber(), 0) << "only the difficulty played";
    EXPECT_EQ(o.record["tutorialCompleted"].toNumber(), 0);
    expectPaidAsShown(o);
    // The same start time: the same wind, props and run.
    Outcome again = play("eggbalance", "mgEggBalance", "EGG_BALANCE", {}, "eb-results.json");
    EXPECT_EQ(platform::jsonEncode(again.record), platform::jsonEncode(o.record));
    EXPECT_EQ(again.coins, o.coins);
    EXPECT_EQ(again.charms, o.charms);
    EXPECT_EQ(again.energy, o.energy);
}

// Level 1 of the pattern game with its draws seeded: two rounds tapped back, a suspend in the third
// (its point taken back) resumed through the countdown, the third played again and tapped back,
// then a wrong tap. Three rounds completed: 6 taps of 10 points and 3 round bonuses of 25.
TEST_F(MinigameJourneys, ThePatternGameSuspendedMidRoundPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"pe-tap.png", "pe-lit-floor.png", "pe-countdown.png", "pe-results.png", "pe-back.png"};
    auto fix = [](Outcome& o) {
        // The game's prefix is two words.
        o.costMin = data::models::tuning("PATTY_EGG_ENERGY_COST_MIN", -1);
        o.costMax = data::models::tuning("PATTY_EGG_ENERGY_COST_MAX", -1);
        o.costMultiplier = data::models::tuning("PATTY_EGG_ENERGY_COST_MULTIPLIER", -1);
        EXPECT_GT(o.costMin, 0);
    };
    Outcome o = play("rirevide", "mgRirevIde", "PATTY_EGG", shots, "pe-results.json", "1");
    fix(o);
    ASSERT_TRUE(o.record.isTable());
    EXPECT_EQ(o.record["roundsCompleted"].toNumber(), 3) << "the journey's taps: see make_minigame_journeys.py";
    EXPECT_EQ(o.record["highScore"].toNumber(), 6 * 10 + 3 * 25) << "the suspended round's point counted once";
    EXPECT_EQ(platform::format("%d", {o.record["highScore"]}), o.shownScore);
    EXPECT_EQ(o.record["highestRank"].toNumber(), o.lit);
    EXPECT_EQ(o.lit, 1) << "135 points reach the first tier";
    expectPaidAsShown(o);
    Outcome again = play("rirevide", "mgRirevIde", "PATTY_EGG", {}, "pe-results.json", "1");
    expectRepeats(o, again);
}

// The sleep game from the dream button: rocked to sleep in the playroom, its tutorial bundle cut,
// the popup closed, strokes across the ropes, then quit. The reload holds the finished tutorial,
// the egg still asleep with the energy the cuts gave back, and the personality points; the coins
// and charms are untouched (the game pays none); a second run ends the same.
TEST_F(MinigameJourneys, TheSleepGameFromTheDreamButtonGivesRestAndPersonality) {
    saveEnergy = 20000;
    // No bombs: the strokes are fixed while the bundles come from draws every other part of the game
    // shares, and a bomb cut by chance would end the game before the combo and the quit.
    balancing = R"({"version": 99, "data": {)";
    const int smallRest[7] = {70, 55, 50, 45, 40, 35, 30}, bombs[7] = {0, 5, 10, 13, 15, 18, 20};
    for (int k = 1; k <= 7; ++k)
        balancing += (k > 1 ? ", " : "") + std::string("\"SLEEPMG_WAVE_CHANCE_SMALL_REST_") + std::to_string(k) + "\": " +
                     std::to_string(smallRest[k - 1] + bombs[k - 1]) + ", \"SLEEPMG_WAVE_CHANCE_BOMB_" + std::to_string(k) + "\": 0";
    balancing += "}}";
    const std::vector<std::string> shots = {"sm-asleep.png", "sm-tutorial.png", "sm-popup.png", "sm-play.png", "sm-combo.png", "sm-result.png"};
    Outcome o = play("sleepmg", "Sleepmg", "SLEEPMG", shots, "sm-combo.json");
    EXPECT_EQ(platform::jsonEncode(o.record), R"({"tutorialCompleted":1})");
    EXPECT_EQ(o.coins, 1000) << "the game pays no coins";
    EXPECT_EQ(o.charms, 0);
    EXPECT_EQ(o.status, "sleeping") << "a quit leaves the egg asleep";
    EXPECT_TRUE(o.comboShown) << "a stroke ended with a combo text";
    // The tutorial took a perfect cut's worth; the cuts gave back more.
    EXPECT_GT(o.energy, 20000);
    EXPECT_LE(o.energy, o.energyMax);
    double points = 0;
    for (const char* p : {"normal", "athletic", "pretty", "nerdy", "cute", "dark"}) points += o.person[p].toNumber();
    EXPECT_GT(points, 1) << "a personality bundle was cut: " << platform::jsonEncode(o.person);
    Outcome again = play("sleepmg", "Sleepmg", "SLEEPMG", {}, "sm-combo.json");
    expectRepeats(o, again);
    EXPECT_EQ(platform::jsonEncode(again.person), platform::jsonEncode(o.person));
}

// Swipes between the lanes until the ship crashes: the record keeps the best score, the results pay
// the score's coins and the coins picked up, and the energy cost comes from the score's coins alone.
TEST_F(MinigameJourneys, TheSpaceFlyerSwipedUntilItCrashesPaysWhatItsResultsShow) {
    const std::vector<std::string> shots = {"vz-intro.png", "vz-star.png", "vz-results.png", "vz-back.png"};
    Outcome o = play("vuvirezu", "mgVuvirEzu", "SPACE_EGG", shots, "vz-results.json");
    ASSERT_TRUE(o.record.isTable());
    std::string shown = o.shownScore;
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    ASSERT_FALSE(shown.empty()) << "the results were shown";
    const double score = std::stod(shown);
    EXPECT_GE(score, 10000) << "the journey's run reaches the first tier before its crash";
    EXPECT_EQ(o.record["highScore"].toNumber(), score);
    EXPECT_EQ(o.record["roundsCompleted"].toNumber(), 0);
    EXPECT_EQ(o.lit, 1);
    const platform::Value b = data::balancing::load();
    const double coins = std::stod(o.shownCoins);
    const double scoreCoins = std::floor(score * b["SPACE_EGG_COIN_MULTIPLIER"].toNumber() + 0.5);
    EXPECT_EQ(coins, scoreCoins) << "the journey picks up no coin";
    EXPECT_EQ(o.coins, 1000 + coins);
    EXPECT_EQ(o.charms, o.tierCharms[0]);
    const double cost = std::clamp(scoreCoins * b["SPACE_EGG_ENERGY_COST_MULTIPLIER"].toNumber(), b["SPACE_EGG_ENERGY_COST_MIN"].toNumber(),
                                   b["SPACE_EGG_ENERGY_COST_MAX"].toNumber());
    EXPECT_LE(o.energy, o.energyMax - cost + 1) << "the energy cost of the score's coins";
    EXPECT_GE(o.energy, o.energyMax - cost - 600);
    Outcome again = play("vuvirezu", "mgVuvirEzu", "SPACE_EGG", {}, "vz-results.json");
    expectRepeats(o, again);
}

}  // namespace
