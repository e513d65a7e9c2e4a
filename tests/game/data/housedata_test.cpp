#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/egg_fixture.h"
#include "platform/core/modules.h"

using namespace platform;
namespace hd = data::HouseData;

namespace {

using HouseDataTest = eggtest::EggFixture;

}  // namespace

TEST_F(HouseDataTest, HouseTypes) {
    struct Case {
        const char* type;
        const char* title;
        double multiplier;
        bool gift;
    };
    const std::vector<Case> cases = {{"standard", "Standard House", 1, false},
                                     {"enchanted", "Enchanted Castle", 1.05, true},
                                     {"haunted", "Haunted House", 1, true}};
    for (const auto& c : cases) {
        Value e = hd::getType(c.type);
        ASSERT_TRUE(e.isTable()) << c.type;
        EXPECT_EQ(e.path("create.title").str(), c.title);
        EXPECT_EQ(e.path("create.coinMultiplier").toNumber(), c.multiplier);
        EXPECT_EQ(e.path("create.giftInventory").isTable(), c.gift) << c.type;
        EXPECT_EQ(e.path("normal.price"), Value(0)) << c.type;
        EXPECT_EQ(hd::typeOfEntry(e), c.type);
    }
    EXPECT_TRUE(hd::getType("expanded").isTable());
    EXPECT_TRUE(hd::getType("castle").isNil());
    // The castle's gift: one of each clothing item but three; nothing else.
    Value gift = hd::getType("enchanted").path("create.giftInventory");
    for (const char* t : {"food", "clothes", "hygene", "medicine", "books"}) {
        ASSERT_TRUE(gift[t].isTable()) << t;
        EXPECT_EQ(gift[t]["count"].toNumber(), std::string(t) == "clothes" ? 1 : 0) << t;
        EXPECT_EQ(gift[t]["items"].length(), 0u) << t;
    }
    EXPECT_EQ(gift["clothes"]["excluded"].table()->size(), 3u);
    Value haunted = hd::getType("haunted").path("create.giftInventory");
    for (const char* t : {"food", "clothes", "hygene", "medicine", "books"}) EXPECT_EQ(haunted[t]["count"].toNumber(), 0);
}

TEST_F(HouseDataTest, LookupsAndProducts) {
    EXPECT_EQ(hd::HouseTypeLookup().length(), 3u);
    EXPECT_EQ(hd::houseTypeFromNumber(1), "standard");
    EXPECT_EQ(hd::houseTypeFromNumber(3), "haunted");
    EXPECT_EQ(hd::houseTypeFromNumber(4), "");
    EXPECT_EQ(hd::houseTypeNumber("enchanted"), 2);
    EXPECT_EQ(hd::houseTypeNumber("expanded"), 0);
    Value pre = hd::HPREMADE();
    ASSERT_EQ(pre.length(), 2u);
    EXPECT_EQ(pre[1]["name"].str(), "enchanted");
    EXPECT_EQ(pre[2]["name"].str(), "haunted");
    EXPECT_TRUE(pre[1]["from"].isNil());
    EXPECT_EQ(hd::getHouseForIAPID("PZ_PID_HauntedHouse"), hd::getType("haunted"));
    EXPECT_EQ(hd::getHouseForIAPID("PZ_PID_EnchantedCastle"), hd::getType("enchanted"));
    EXPECT_TRUE(hd::getHouseForIAPID("PZ_PID_Tickets").isNil());
    EXPECT_TRUE(hd::getHouseForIAPID("").isNil());
    Value g = hd::asValue();
    EXPECT_EQ(g["HTYPES"], hd::HTYPES());
}

TEST_F(HouseDataTest, DamagedTable) {
    hd::reset();
    platform::modules().setLoaded(hd::kModule, tbl({{"HTYPES", tbl({{"standard", tbl({{"normal", tbl({{"price", 0}})}})},
                                                                     {"broken", 5}})},
                                                     {"HouseTypeLookup", arr({"standard", 7})},
                                                     {"HPREMADE", arr({tbl({{"name", "standard"}}), "x"})}}));
    EXPECT_TRUE(hd::getType("standard")["create"].isTable());  // an empty creation record
    EXPECT_TRUE(hd::getType("broken").isNil());
    EXPECT_EQ(hd::HouseTypeLookup().length(), 1u);
    EXPECT_EQ(hd::HPREMADE().length(), 1u);
    hd::reset();
    platform::modules().setLoaded(hd::kModule, Value("nothing"));
    EXPECT_TRUE(hd::HTYPES().table()->empty());
    EXPECT_TRUE(hd::getHouseForIAPID("PZ_PID_HauntedHouse").isNil());
}
