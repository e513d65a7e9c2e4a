// The care scene reached from start, as a player would: a saved game with every tutorial done, an
// egg and a few items, written by the game itself; then hatchwell runs a script from the title
// through the neighbourhood and the nursery's basket into the care scene, double-taps the room,
// picks the kitchen on the bar and looks at each room.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/addons/addonDialog.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/widgets/popups/base.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

using platform::tbl;
using platform::Value;

namespace {

using hwcare::writeCareSave;

class HatchwellCare : public hwrun::HatchwellProcess {};

TEST_F(HatchwellCare, FromStartIntoTheCareSceneAndToTheKitchen) {
    ASSERT_TRUE(writeCareSave(path("data")));
    std::string why;
    ASSERT_TRUE(util::installRequire(&why)) << why;
    // The title's play area, the neighbourhood's house, the nursery's basket, then two taps on the
    // room (the bar opens) and the kitchen's button on the bar (-120, -20 from the centre).
    ASSERT_TRUE(platform::writeFile(path("care.json"), R"([{"wait": 3500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 2000},
        {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 2500},
        {"screenshot": "playroom.png"}, {"dump-tree": "playroom.json"},
        {"touch": [200, 330], "phase": "began"}, {"touch": [200, 330], "phase": "ended"}, {"wait": 100},
        {"touch": [205, 332], "phase": "began"}, {"touch": [205, 332], "phase": "ended"}, {"wait": 800},
        {"screenshot": "bar.png"},
        {"touch": [360, 300], "phase": "began"}, {"touch": [360, 300], "phase": "ended"}, {"wait": 1200},
        {"screenshot": "kitchen.png"}, {"dump-tree": "kitchen.json"}])"));
    setenv("HW_ENV", "dev", 1);  // development builds log at debug level
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("care.json")});
    unsetenv("HW_ENV");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string t1, t2;
    ASSERT_TRUE(platform::readFile(path("playroom.json"), t1));
    ASSERT_TRUE(platform::readFile(path("kitchen.json"), t2));
    Value before = platform::jsonDecode(t1), after = platform::jsonDecode(t2);
    EXPECT_TRUE(hwrun::findNode(before, "vGame").isTable()) << "not in the care scene";
    EXPECT_TRUE(hwrun::findNode(before, "sv_playroom").isTable());
    EXPECT_TRUE(hwrun::findNode(before, "eui").isTable()) << "no egg";
    EXPECT_TRUE(hwrun::findNode(before, "banner").isTable());
    EXPECT_TRUE(hwrun::findNode(before, "navButton").isTable());
    EXPECT_TRUE(hwrun::findNode(after, "sv_kitchen").isTable()) << "the kitchen did not open";
    EXPECT_FALSE(hwrun::findNode(after, "sv_playroom").isTable());
    EXPECT_EQ(count(r.err, "room opened: kitchen"), 1u) << r.err;
    for (const char* shot : {"playroom.png", "bar.png", "kitchen.png"}) EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
    if (const char* keep = std::getenv("HW_CARE_SHOTS"))
        for (const char* shot : {"playroom.png", "bar.png", "kitchen.png"})
            std::filesystem::copy_file(path(shot), std::string(keep) + "/" + shot, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace


// Writes the returning player's save into the folder asked for (HW_CARE_SAVE, for running
// tools/scripts/care_rooms.json by hand, docs/care.md; a fresh folder of its own otherwise), where
// the game finds it: its session file in that folder.
TEST(HatchwellCareSave, WritesTheSaveWhereAsked) {
    const char* asked = std::getenv("HW_CARE_SAVE");
    std::string dir;
    if (asked && *asked) {
        dir = asked;
    } else {
        char templ[] = "/tmp/hw-care-save-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = std::string(templ) + "/nested/folder";
    }
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(writeCareSave(dir));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "session.dat"));
    if (!(asked && *asked)) std::filesystem::remove_all(std::filesystem::path(dir).parent_path().parent_path());
}
