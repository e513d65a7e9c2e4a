// The world script tools/scripts/world_lake.json played by hatchwell from the hub of a named player
// (a row of the gallery page "Online 2"): the saved game, loaded afresh, holds the lake's gift taken
// today and the avatar chosen in the chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/data/icons.h"
#include "game/data/models/modelUser.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "game/util/require.h"
#include "platform/value/json.h"

namespace {

using platform::Value;

class HatchwellLake : public hwrun::HatchwellProcess {};

double inventoryCount(const Value& inv, const std::string& id) {
    double n = 0;
    for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
        if (inv[static_cast<int>(i)][1].toString("") == id) n += inv[static_cast<int>(i)][3].toNumber(0);
    return n;
}

TEST_F(HatchwellLake, TheWorldScriptTakesTheGiftAndChoosesAnAvatar) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    std::string why;
    ASSERT_TRUE(util::installRequire(&why)) << why;
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/../tools/scripts/world_lake.json");
    std::stringstream text;
    text << in.rdbuf();
    Value world;
    ASSERT_TRUE(platform::jsonDecode(text.str(), world));
    ASSERT_GT(world.length(), 0u);
    Value script = platform::jsonDecode(R"([{"wait": 1500}, {"key": "f9"}, {"wait": 800},
        {"tap-text": "Online 2 >"}, {"wait": 800}, {"tap-text": "Hub, named player"}, {"wait": 4000}])");
    for (size_t i = 1; i <= world.length(); ++i) script.table()->append(world[static_cast<int>(i)]);
    script.table()->append(platform::jsonDecode(R"({"system": "exit"})"));
    {
        std::ofstream out(path("world_lake_run.json"));
        out << platform::jsonEncode(script);
    }
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    setenv("HW_SHOTS", path("").c_str(), 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("world_lake_run.json")});
    unsetenv("HW_SHOTS");
    unsetenv("HW_GALLERY");
    unsetenv("HW_ENV");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* shot : {"world-lake-gift.png", "world-lake-taken.png", "world-profile.png", "world-avatar-chosen.png"})
        EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;

    const Value user = readBack(path("data"))["user"];
    ASSERT_TRUE(user.isTable());
    const Value gift = user["nestara"]["rainbowGift"];
    EXPECT_GT(gift["lastCollected"].toNumber(0), 0) << "the gift was taken";
    EXPECT_TRUE(gift["unclaimedGift"].isNil());
    double pooled = 0;
    for (const char* id : {"fdcupcake", "fdgrapes", "fdcheese", "fdstarfruit", "cleraser", "bkcosmic"})
        pooled += inventoryCount(user["inv"], id);
    EXPECT_GE(pooled, 1) << "a free pool item reached the inventory";
    // The gallery's player hatched a normal and a cute normal egg; the last one tried is chosen.
    EXPECT_DOUBLE_EQ(user["nestara"]["avatarIcon"].toNumber(0), data::icons::avatarForCreature("normalnormal"));
    EXPECT_EQ(user["nestara"]["shareRequired"], Value(true));
}

}  // namespace
