// The neighbourhood reached from the start as a player reaches it: headless runs of the scripts in
// tools/scripts/ on saved games written here, with the wall clock at noon and at 22:00 of a
// full-moon date; the screenshots and tree dumps land in build/<dir>/nhood_shots/.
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
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/app/rendering.h"
#include "platform/value/json.h"
#include "game/run/care_save.h"
#include "support/temp_dir.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

void resetAll() { hwcare::resetGame(); }

std::string slurp(const fs::path& p) { return hwtest::readFile(p.string()); }

// A finished tutorial; `more` changes the user before the save.
void writeSave(const fs::path& dir, const char* startTime,
               const std::function<void(data::models::modelUser&)>& more = nullptr) {
    hwscript::writeSave(
        dir,
        [&](game::Application& app) {
            auto user = app.manager->sessionUser();
            for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutAll"}) user->sess(f, "done");
            user->unlockBasket(1);
            if (more) more(*user);
        },
        startTime);
}

int run(const fs::path& out, const char* script, const char* startTime) { return hwscript::runScript(out, script, startTime); }

// Every node of a dumped tree with that name, with its parent chain's offsets added up.
struct Found {
    Value node;
    double x = 0, y = 0, scale = 1;  // in content coordinates
};
void findNamed(const Value& node, const std::string& name, std::vector<Found>& out, double px = 0, double py = 0, double ps = 1) {
    if (!node.isTable()) return;
    const double x = px + node["x"].toNumber(0) * ps, y = py + node["y"].toNumber(0) * ps;
    const double s = ps * node["xScale"].toNumber(1);
    if (node["name"].toString() == name) out.push_back({node, x, y, s});
    Value kids = node["children"];
    for (size_t i = 1; i <= kids.length(); ++i) findNamed(kids[static_cast<int>(i)], name, out, x, y, s);
}
Found one(const Value& tree, const std::string& name) {
    std::vector<Found> f;
    findNamed(tree, name, f);
    EXPECT_EQ(f.size(), 1u) << name;
    return f.empty() ? Found{} : f[0];
}

TEST(NhoodScript, NoonAndNightFromTheTitleWithDragAndPinch) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "nhood_shots";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    writeSave(out / "data", "2026-07-29T12:00:00");
    ASSERT_EQ(run(out, "nhood_day.json", "2026-07-29T12:00:00"), 0);
    const Value day = platform::jsonDecode(slurp(out / "nhood_day_tree.json"));
    ASSERT_TRUE(day.isTable());
    // Both islands at the high limit (x = C at zoom 1): island 1 centred on the screen.
    const Found world = one(day, "world");
    EXPECT_NEAR(world.x, 480, 0.5);
    std::vector<Found> moons;
    findNamed(day, "moon", moons);
    EXPECT_TRUE(moons.empty()) << "the standard house has a moon only in a full-moon window";
    for (const char* n : {"house", "mailbox", "mailIcon", "store", "nestaraGate", "backyardBuilding", "bridge", "rainbow"})
        EXPECT_TRUE(one(day, n).node.isTable()) << n;
    std::vector<Found> docks;
    findNamed(one(day, "background").node, "dock", docks);
    EXPECT_EQ(docks.size(), 1u) << "the dock lies in the background group";
    // The house stands at its anchor: island 1's left edge + 0.5 of its width.
    const Found house = one(day, "house"), island = one(day, "island 1");
    EXPECT_NEAR(house.x - world.x, island.x - world.x + 0.5 * island.node["width"].toNumber(), 1);
    // The drag left reaches the low limit (C - W at zoom 1), no further once it springs back.
    const Value dragged = platform::jsonDecode(slurp(out / "nhood_dragged_tree.json"));
    const double W = island.node["width"].toNumber();
    EXPECT_NEAR(one(dragged, "world").x, 480 - W, 1);
    // The pinch shrinks the world, and it stays within its limits.
    const Value pinched = platform::jsonDecode(slurp(out / "nhood_pinched_tree.json"));
    const Found pw = one(pinched, "world");
    EXPECT_LT(pw.node["xScale"].toNumber(), 1);
    EXPECT_GE(pw.node["xScale"].toNumber(), 0.5);
    const double s = pw.node["xScale"].toNumber();
    const double high = 480 * s, low = 480 + 480 * (1 - s) - W * s;
    EXPECT_LE(pw.x, std::max(high, low) + 1);
    EXPECT_GE(pw.x, std::min(high, low) - 1);

    fs::remove_all(out / "data");
    fs::create_directories(out / "data");
    writeSave(out / "data", "2026-07-29T22:00:00");
    ASSERT_EQ(run(out, "nhood_night.json", "2026-07-29T22:00:00"), 0);
    const Value night = platform::jsonDecode(slurp(out / "nhood_night_tree.json"));
    const Found moon = one(night, "moon");
    ASSERT_TRUE(moon.node.isTable()) << "the full moon at night";
    EXPECT_NEAR(moon.node["alpha"].toNumber(), 1, 1e-6);
    platform::resetFolders();
}

}  // namespace

namespace {

// Opens the saved game of a data folder and hands its user to `look` (a reload).
void inspect(const fs::path& dir, const char* startTime, const std::function<void(game::Application&)>& look) {
    resetAll();
    platform::setDataDir(dir.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.frames = 1;
    cl.startTime = startTime;
    EXPECT_TRUE(platform::app::parseLocalIsoTime(startTime, cl.startSeconds));
    EXPECT_EQ(platform::app::runHeadless(cl, [&] {
                  ASSERT_TRUE(game::startApplication(cl));
                  look(*game::APP());
              }),
              0);
    resetAll();
    qvl1000::resetServices();
}

TEST(NhoodScript, DockBuysTheCastleAndTheMovePlaysToItsEnd) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "nhood_shots_move";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    writeSave(out / "data", "2026-07-29T12:00:00", [](data::models::modelUser& u) { u.adjustCharms(tbl({{"charms", 10000}})); });
    double charmsBefore = 0;
    inspect(out / "data", "2026-07-29T12:00:00", [&](game::Application& app) { charmsBefore = app.manager->sessionUser()->getCharms(); });
    ASSERT_EQ(run(out, "nhood_move.json", "2026-07-29T12:00:00"), 0);
    // The dock from the standard house: the enchanted castle centred.
    const Value dock = platform::jsonDecode(slurp(out / "move_dock_tree.json"));
    std::vector<Found> images;
    const std::string dockText = slurp(out / "move_dock_tree.json");
    EXPECT_NE(dockText.find("banner_enchanted_castle"), std::string::npos);
    // At 7 s the old house is being towed off and the new one hangs above.
    const Value seven = platform::jsonDecode(slurp(out / "move_7s_tree.json"));
    EXPECT_TRUE(one(seven, "oldHouseGroup").node.isTable());
    EXPECT_TRUE(one(seven, "currentHouseGroup").node.isTable());
    // After 20 s: the world at 1.1, the castle in place, the blocker gone.
    const Value end = platform::jsonDecode(slurp(out / "move_21s_tree.json"));
    const Found world = one(end, "world");
    EXPECT_NEAR(world.node["xScale"].toNumber(), 1.1, 0.01);
    const Found house = one(end, "house");
    EXPECT_NE(house.node["image"].toString().find("enchanted/house.png"), std::string::npos);
    const Found group = one(end, "currentHouseGroup");
    EXPECT_NEAR(group.node["x"].toNumber(), 0, 1.01) << "its last shake step ends one point left";
    EXPECT_NEAR(group.node["y"].toNumber(), 0, 0.5);
    // The first tap after the move enters the castle's nursery.
    EXPECT_NE(slurp(out / "move_nursery_tree.json").find("vNursery"), std::string::npos);
    // Reloaded: the castle is owned and current, paid once, its gifts given once, its first visit noted.
    inspect(out / "data", "2026-07-29T12:10:00", [&](game::Application& app) {
        auto user = app.manager->sessionUser();
        EXPECT_EQ(user->getHouseType(), "enchanted");
        auto castle = user->getHouseData();
        ASSERT_TRUE(castle);
        EXPECT_EQ(castle->data["state"].toString(), "normal");
        EXPECT_TRUE(castle->data["giftInventory"].isNil()) << "the gift marker is spent";
        EXPECT_DOUBLE_EQ(user->getCharms(), charmsBefore - 6000);
        EXPECT_EQ(app.manager->getLSItem("seenenchanted", Value(0)).toNumber(0), 1);
        int clothes = 0, twice = 0;
        // Inventory entries are {id, src, count, ...}.
        Value inv = user->data["inv"];
        ASSERT_TRUE(inv.isTable());
        inv.table()->forEach([&](const Value&, const Value& e) {
            if (e[2].toString() == "clothes") {
                ++clothes;
                if (e[3].toNumber(0) > 1) ++twice;
            }
            return true;
        });
        EXPECT_GT(clothes, 10) << "one of every clothing item";
        EXPECT_EQ(twice, 0) << "given once";
    });
    platform::resetFolders();
}

}  // namespace

namespace {

// A fresh folder of shots under the build, a save with the tutorial done, the script run on it at noon.
fs::path runOnFreshSave(const char* folder, const char* script) {
    const fs::path out = fs::path(HW_BUILD_DIR) / folder;
    fs::remove_all(out);
    fs::create_directories(out / "data");
    writeSave(out / "data", "2026-07-29T12:00:00");
    EXPECT_EQ(run(out, script, "2026-07-29T12:00:00"), 0);
    return out;
}

// Every building leads where it should: the nursery, the backyard, the mailbox, the shop and the
// online world's hub.
TEST(NhoodScript, TapsLeadToTheNurseryBackyardMailboxShopAndHub) {
    const fs::path out = runOnFreshSave("nhood_shots_taps", "nhood_taps.json");
    auto has = [&](const char* file, const char* text) { return slurp(out / file).find(text) != std::string::npos; };
    EXPECT_TRUE(has("taps_nursery_tree.json", "\"vNursery\""));
    EXPECT_TRUE(has("taps_nursery_exit_tree.json", "\"vNhood\"")) << "the nursery's exit returns";
    EXPECT_TRUE(has("taps_backyard_tree.json", "\"vBackyard\""));
    EXPECT_TRUE(has("taps_mailbox_tree.json", "\"vMailbox\""));
    EXPECT_TRUE(has("taps_store_tree.json", "\"vMrZaruStore\""));
    // Back from the shop the world opens moved towards the second island.
    EXPECT_NEAR(one(platform::jsonDecode(slurp(out / "taps_from_store_tree.json")), "world").x, -380, 0.5);
    EXPECT_TRUE(has("taps_hub_tree.json", "\"vNestaraCentral\""));
    platform::resetFolders();
}

}  // namespace

namespace {

// The settings shelf over the neighbourhood reached from the title: opened by the hamburger, music
// and sound switched off, scrolled, the notification shelf opened and one of its switches flipped,
// closed again by a tap outside and the back key; the reloaded save keeps every change.
TEST(NhoodScript, TheSettingsShelfFromTheTitleSwitchesMusicSoundAndANotification) {
    const fs::path out = runOnFreshSave("nhood_shots_shelf", "nhood_shelf.json");
    const std::string open = slurp(out / "nhood_shelf_open_tree.json");
    EXPECT_NE(open.find("\"vNhood\""), std::string::npos);
    EXPECT_NE(open.find("\"Settings\""), std::string::npos) << "the settings shelf is out";
    EXPECT_NE(slurp(out / "nhood_shelf_notifications_tree.json").find("\"Notifications\""), std::string::npos);
    inspect(out / "data", "2026-07-29T12:10:00", [&](game::Application& app) {
        auto& m = *app.manager;
        EXPECT_EQ(m.getLSItem("music", Value(1)).toNumber(-1), 0);
        EXPECT_EQ(m.getLSItem("sfx", Value(1)).toNumber(-1), 0);
        int off = 0;
        for (const char* k : {"notifEggCare", "notifEggFeral", "notifEggSick", "notifEggGrowHatch", "notifNhood", "notifMulti"})
            off += m.getLSItem(k, Value(1)).toNumber(1) == 0;
        EXPECT_EQ(off, 1) << "one notification switched off";
    });
    platform::resetFolders();
}

}  // namespace
