// The nursery reached from the start as a player reaches it: a headless run of
// tools/scripts/nursery.json on a saved game whose player finished the tutorials and owns baskets
// 1 and 2 with an egg in basket 2: splash, title, the neighbourhood's house, the nursery,
// a tap on the egg, the care scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/data/nurseryCarousel.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"
#include "game/run/care_save.h"
#include "support/temp_dir.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

std::string slurp(const fs::path& p) { return hwtest::readFile(p.string()); }

// Writes a data folder: tutorials done, the given baskets owned, one egg per entry of `eggs`
// (basket, then the fields laid over the new record).
void writeNurserySave(const fs::path& dir, const std::vector<int>& baskets,
                      const std::vector<std::pair<int, Value>>& eggs,
                      const std::function<void(game::Application&)>& more = nullptr) {
    hwscript::writeSave(dir, [&](game::Application& app) {
        if (more) more(app);
        auto user = app.manager->sessionUser();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, "done");
        for (int b : baskets) user->unlockBasket(b);
        user->data.set("totaleggs", static_cast<double>(eggs.size()));
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        for (const auto& [basket, look] : eggs)
            app.manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                   [&look](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                       ASSERT_TRUE(e);
                                       if (look.isTable())
                                           for (const char* k : {"timeout", "status", "isMultiplayer", "currentOwner", "inLimbo", "eggtype"})
                                               if (!look[k].isNil()) e->data.set(k, look[k]);
                                   });
    });
}

// Every display object of a dumped tree with that name.
void findNamed(const Value& node, const std::string& name, std::vector<Value>& out) {
    if (!node.isTable()) return;
    if (node["name"].toString() == name) out.push_back(node);
    for (size_t i = 1; i <= node.length(); ++i) findNamed(node[static_cast<int>(i)], name, out);
    findNamed(node["children"], name, out);
}

TEST(NurseryScript, FromStartThroughTheNeighbourhoodToTheNurseryAndTheCareScene) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "nursery_shots";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    writeNurserySave(out / "data", {1, 2}, {{2, Value()}});

    EXPECT_EQ(hwscript::runScript(out, "nursery.json"), 0);
    for (const char* shot : {"nursery_nhood.png", "nursery.png", "nursery_care.png", "nursery_back.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    EXPECT_NE(slurp(out / "nursery_nhood_tree.json").find("\"house\""), std::string::npos) << "the neighbourhood's house";

    const Value tree = platform::jsonDecode(slurp(out / "nursery_tree.json"));
    ASSERT_TRUE(tree.isTable());
    const auto geo = *game::views::nursery::geometryFor("standard", 480, 320);
    for (int i = 1; i <= 6; ++i) {
        std::vector<Value> found;
        findNamed(tree, "a basket: " + std::to_string(i), found);
        ASSERT_EQ(found.size(), 1u) << i;
        const auto p = game::views::nursery::place(geo, 90 + 60 * (i - 1));
        EXPECT_NEAR(found[0]["x"].toNumber(), p.x, 0.01) << i;
        EXPECT_NEAR(found[0]["y"].toNumber(), p.y, 0.01) << i;
        const std::string sub = platform::jsonEncode(found[0]);
        if (i == 1) {
            EXPECT_NEAR(found[0]["y"].toNumber(), 320 + 143, 0.01);
            std::vector<Value> adopt;
            findNamed(found[0], "isSinglePlayerAdopt", adopt);
            ASSERT_EQ(adopt.size(), 1u);
            EXPECT_NEAR(adopt[0]["alpha"].toNumber(), 1, 1e-6);
        }
        if (i == 2) {
            EXPECT_NE(sub.find("eggmain"), std::string::npos) << "the egg in basket 2";
        }
        if (i == 3) {
            // For sale, right behind the egg's basket at the ring's left end: out of sight there.
            EXPECT_NE(sub.find("basketForSale"), std::string::npos);
            EXPECT_FALSE(found[0]["isVisible"].truthy());
        }
        if (i > 3) {
            EXPECT_FALSE(found[0]["isVisible"].truthy()) << i;
        }
    }
    EXPECT_NE(slurp(out / "nursery_tree.json").find("btn_exit"), std::string::npos);
    EXPECT_NE(slurp(out / "nursery_care_tree.json").find("sv_playroom"), std::string::npos) << "the care scene";
    // The care scene does not leave on the back key (only its bar or a visit's exit button do).
    EXPECT_NE(slurp(out / "nursery_back_tree.json").find("sv_playroom"), std::string::npos);
    platform::resetFolders();
}

// What a basket shows on the screen: the union of its shown pictures in a dumped tree.
void addShown(const Value& node, platform::Bounds& box) {
    if (!node["isVisible"].truthy() || node["alpha"].toNumber(1) <= 0.05) return;
    const Value kids = node["children"];
    if (kids.length() == 0) {
        const Value b = node["bounds"];
        if (b.length() == 4) box.add(platform::Bounds::box(b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()));
        return;
    }
    for (size_t i = 1; i <= kids.length(); ++i) addShown(kids[static_cast<int>(i)], box);
}

platform::Bounds shownBox(const Value& basket) {
    platform::Bounds box;
    addShown(basket, box);
    return box;
}

// The free golden egg comes down into basket 6 of a player whose egg lies in basket 1: three
// baskets on the ring, the golden one in front. None stands over another, and a tap on the
// player's egg, where the back door lies behind it, opens that egg.
TEST(NurseryScript, WithTheGoldenEggNoBasketStandsOverAnotherAndATapReachesTheEggInFront) {
    // One basket bought (the basket for sale comes beside the golden egg's) or two (both bought
    // baskets stand at one end of the ring, the one behind the other).
    for (const std::vector<int>& bought : {std::vector<int>{1}, std::vector<int>{1, 2}}) {
        SCOPED_TRACE(bought.size());
        const fs::path out = fs::path(HW_BUILD_DIR) / ("nursery_shots_golden" + std::to_string(bought.size()));
        fs::remove_all(out);
        fs::create_directories(out / "data");
        const std::string start = "2027-03-04T10:30:00";
        // A referral window long past and never seen: the egg comes at once.
        writeNurserySave(out / "data", bought, {{1, Value()}},
                         [](game::Application& app) { app.manager->sessionUser()->data.set("referralEggStart", 1000); });
        std::ofstream(out / "golden.json")
            << R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
     {"wait": 3500}, {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"},
     {"wait": 17000}, {"screenshot": "golden.png"}, {"dump-tree": "golden_tree.json"},
     {"touch": [220, 380], "phase": "began"}, {"touch": [220, 380], "phase": "ended"},
     {"wait": 2500}, {"screenshot": "golden_tapped.png"}, {"dump-tree": "golden_tapped_tree.json"}])";
        EXPECT_EQ(hwscript::runScript(out, "golden.json", start), 0);

        const Value tree = platform::jsonDecode(slurp(out / "golden_tree.json"));
        ASSERT_TRUE(tree.isTable());
        std::vector<std::pair<int, platform::Bounds>> shown;
        for (int i = 1; i <= 6; ++i) {
            std::vector<Value> found;
            findNamed(tree, "a basket: " + std::to_string(i), found);
            ASSERT_EQ(found.size(), 1u) << i;
            if (found[0]["isVisible"].truthy()) shown.emplace_back(i, shownBox(found[0]));
        }
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back().first, 6) << "the golden egg's basket";
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const auto &a = shown[i].second, &b = shown[j].second;
                const bool meet = std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
                EXPECT_FALSE(meet) << "basket " << shown[i].first << " [" << a.xMin << ".." << a.xMax << "] and basket "
                                   << shown[j].first << " [" << b.xMin << ".." << b.xMax << "]";
            }
        const std::string tapped = slurp(out / "golden_tapped_tree.json");
        EXPECT_NE(tapped.find("\"vGame\""), std::string::npos) << "the care scene of the egg tapped";
        EXPECT_EQ(tapped.find("\"vBackyard\""), std::string::npos) << "not the back door behind it";
        platform::resetFolders();
    }
}

// Six baskets, six looks: a caged egg, a ghost, a cut-out, a feral egg, an invitation, a sleeper.
TEST(NurseryScript, TheEggStatesAsAPlayerSeesThem) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "nursery_shots_states";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const double now = platform::engine().clock.wallSeconds();
    writeNurserySave(out / "data", {1, 2, 3, 4, 5, 6},
                     {{1, tbl({{"timeout", tbl({{"expiry", now + 3600}})}})},
                      {2, tbl({{"status", "dead"}})},
                      {3, tbl({{"isMultiplayer", true}, {"currentOwner", "partner"}})},
                      {4, tbl({{"status", "feral"}})},
                      {5, tbl({{"isMultiplayer", true}, {"inLimbo", true}, {"eggtype", "coral"}})},
                      {6, tbl({{"status", "sleeping"}})}});
    EXPECT_EQ(hwscript::runScript(out, "nursery_states.json"), 0);
    const std::string tree = slurp(out / "states_tree.json");
    for (const char* part : {"timeout_cagefront", "ghosty", "cutout_standin", "note_feral_small", "envelope_pending_invite"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
    EXPECT_TRUE(fs::exists(out / "states_turned.png"));
    platform::resetFolders();
}

}  // namespace
