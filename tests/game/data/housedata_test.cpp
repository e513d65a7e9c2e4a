/*
 * Checks the table of house types and the lookups built on it, both with the shipped data and with
 * damaged data put in its place. Most tests read a type's record by name and compare fields in it,
 * then go the other way, from a number or a product id back to the type. Art is picked from month
 * maps by keys such as "m07", and creature positions are computed from the size of the area. The
 * loaded table is shared state, so the test that replaces it calls reset before each replacement.
 */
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

// Each record has a create part, with title, coin multiplier and gift, and a normal part with the
// price. typeOfEntry goes back from a record to its name, which the record lookups by product rely
// on to be unambiguous.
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
    // Types are found by key and not by title: the Enchanted Castle is "enchanted", so "castle"
    // finds nothing.
    EXPECT_TRUE(hd::getType("castle").isNil());
    // The castle's gift: one of each clothing item but three; nothing else.
    Value gift = hd::getType("enchanted").path("create.giftInventory");
    for (const char* t : {"food", "clothes", "hygene", "medicine", "books"}) {
        ASSERT_TRUE(gift[t].isTable()) << t;
        EXPECT_EQ(gift[t]["count"].toNumber(), std::string(t) == "clothes" ? 1 : 0) << t;
        EXPECT_EQ(gift[t]["items"].length(), 0u) << t;
    }
    // The excluded items are keyed by item id, so the size of the table is taken and not a list
    // length.
    EXPECT_EQ(gift["clothes"]["excluded"].table()->size(), 3u);
    Value haunted = hd::getType("haunted").path("create.giftInventory");
    // The haunted house does have a gift table, as the first case list demands, but its counts are
    // all 0.
    for (const char* t : {"food", "clothes", "hygene", "medicine", "books"}) EXPECT_EQ(haunted[t]["count"].toNumber(), 0);
}

TEST_F(HouseDataTest, LookupsAndProducts) {
    EXPECT_EQ(hd::HouseTypeLookup().length(), 3u);
    // Numbers start at 1, in the order standard, enchanted, haunted. Out of range gives an empty
    // name and an unlisted type gives 0; "expanded" has a record but no number, so having a record
    // does not mean having a place in this list.
    EXPECT_EQ(hd::houseTypeFromNumber(1), "standard");
    EXPECT_EQ(hd::houseTypeFromNumber(3), "haunted");
    EXPECT_EQ(hd::houseTypeFromNumber(4), "");
    EXPECT_EQ(hd::houseTypeNumber("enchanted"), 2);
    EXPECT_EQ(hd::houseTypeNumber("expanded"), 0);
    Value pre = hd::HPREMADE();
    // The standard house is not among the premade ones, so positions here are one less than the
    // type numbers: enchanted is 1 here and 2 there.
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
    // One sound and one broken member in each part: the broken one is dropped and the sound one
    // stays. The type that is the number 5 reads as nil, and both lists shrink from two entries to
    // one.
    platform::modules().setLoaded(hd::kModule, tbl({{"HTYPES", tbl({{"standard", tbl({{"normal", tbl({{"price", 0}})}})},
                                                                     {"broken", 5}})},
                                                     {"HouseTypeLookup", arr({"standard", 7})},
                                                     {"HPREMADE", arr({tbl({{"name", "standard"}}), "x"})}}));
    EXPECT_TRUE(hd::getType("standard")["create"].isTable());  // an empty creation record
    EXPECT_TRUE(hd::getType("broken").isNil());
    EXPECT_EQ(hd::HouseTypeLookup().length(), 1u);
    EXPECT_EQ(hd::HPREMADE().length(), 1u);
    hd::reset();
    // When the whole module is text, HTYPES is still a table, only empty, so callers can walk it
    // without a check of their own.
    platform::modules().setLoaded(hd::kModule, Value("nothing"));
    EXPECT_TRUE(hd::HTYPES().table()->empty());
    EXPECT_TRUE(hd::getHouseForIAPID("PZ_PID_HauntedHouse").isNil());
}

TEST_F(HouseDataTest, ArtByMonthIndexesAndProducts) {
    struct Island {
        const char* month;
        const char* file;
    };
    // One month from each season. The summer picture has no suffix, while the other three carry
    // theirs.
    for (const Island& c : std::vector<Island>{{"m07", "island.png"}, {"m12", "island_winter.png"},
                                               {"m03", "island_spring.png"}, {"m11", "island_fall.png"}})
        EXPECT_EQ(hd::monthEntry(hd::getType("standard")["bgs"], c.month)["img"].str(),
                  std::string("art/neighborhood/houses/mushroom/") + c.file)
            << c.month;
    // This detail has two looks, not four: February takes the winter frame and sheet, March is
    // already back to the plain frame.
    Value rock = hd::getType("haunted")["stationdetails"][1];
    EXPECT_EQ(hd::monthEntry(rock, "m02")["frame"].str(), "feral_rock_1_winter");
    EXPECT_EQ(hd::monthEntry(rock, "m02")["sheet"].str(), "art/backyard/backyard_winter.png");
    EXPECT_EQ(hd::monthEntry(rock, "m03")["frame"].str(), "feral_rock_1");
    EXPECT_EQ(hd::monthEntry(rock, "m03")["table"].str(), "backyard");
    for (const char* t : {"standard", "enchanted", "haunted"}) {
        Value w = hd::getType(t)["islandWidgets"]["winter"];
        EXPECT_EQ(w["sheet"].str(), "art/nestara/online/islandssmall_winter.png") << t;
        EXPECT_EQ(w["table"].str(), "islandssmall_winter") << t;
        for (const char* b : {"backyard", "mailBox", "nestaraDock", "nestaraDockVisiting", "zaruStore"})
            EXPECT_TRUE(hd::monthEntry(hd::getType(t)["nHoodBuildings"][b], "m05").isTable()) << t << " " << b;
    }
    EXPECT_EQ(hd::monthEntry(hd::getType("haunted")["details"][1], "m06")["offsetX"], Value(3));
    EXPECT_EQ(hd::monthEntry(hd::getType("enchanted")["nHoodBuildings"]["backyard"], "m01")["offsetY"], Value(-92));
    EXPECT_EQ(hd::monthEntry(hd::getType("standard")["normal"]["skies"], "m01")["clouds"], Value(false));
    EXPECT_EQ(hd::monthEntry(hd::getType("standard")["normal"]["skies"], "m07")["clouds"], Value(true));

    EXPECT_EQ(hd::getIndexFromHouseType("enchanted"), 2);
    EXPECT_EQ(hd::getIndexFromHouseType("haunted"), 3);
    // An empty id stands both for a type that has no product and for a type that does not exist,
    // so the two cannot be told apart by this call.
    EXPECT_EQ(hd::getIAPIDForHouseType("standard"), "");
    EXPECT_EQ(hd::getIAPIDForHouseType("enchanted"), "PZ_PID_EnchantedCastle");
    EXPECT_EQ(hd::getIAPIDForHouseType("haunted"), "PZ_PID_HauntedHouse");
    EXPECT_EQ(hd::getIAPIDForHouseType("castle"), "");
    for (const char* t : {"enchanted", "haunted"}) {
        // The round trip, type to product id to type, must return the same name and the same
        // record. A product that is no house gives an empty name.
        hd::NamedType n = hd::getHouseForIAPIDNamed(hd::getIAPIDForHouseType(t));
        EXPECT_EQ(n.name, t);
        EXPECT_EQ(n.record, hd::getType(t));
    }
    EXPECT_TRUE(hd::getHouseForIAPIDNamed("PZ_PID_Tickets").name.empty());
    Value excluded = hd::getType("enchanted").path("create.giftInventory.clothes.excluded");
    for (const char* id : {"acpeegpendant", "acpeegwings", "onpeegrobe"}) EXPECT_FALSE(excluded[id].isNil()) << id;
}

TEST_F(HouseDataTest, CreatureSlots) {
    struct Case {
        const char* type;
        int yard, slot;
        double x, y;
    };
    const double w = 960, h = 640;
    // A slot is a share of the area plus a shift of a few points that can differ by yard. With 960
    // by 640, haunted yard 3 slot 2 lies at x = 480 + 2 = 482 and y = 352 + 1 = 353, while the
    // standard house has slot 2 of yard 1 at 480, 352.
    for (const Case& c : std::vector<Case>{{"haunted", 2, 2, w * 0.5 + 1, h * 0.45},
                                           {"haunted", 3, 2, w * 0.5 + 2, h * 0.55 + 1},
                                           {"haunted", 1, 1, w * 0.2, h * 0.45 + 2},
                                           {"haunted", 4, 4, w * 0.2 - 2, h * 0.85},
                                           {"standard", 1, 2, w * 0.5, h * 0.55}}) {
        Value p = hd::slotPoint(c.type, c.yard, c.slot, w, h);
        ASSERT_TRUE(p.isTable()) << c.type << c.yard << c.slot;
        EXPECT_DOUBLE_EQ(p["x"].toNumber(), c.x) << c.type << c.yard << c.slot;
        EXPECT_DOUBLE_EQ(p["y"].toNumber(), c.y) << c.type << c.yard << c.slot;
    }
    // A yard or a slot beyond the table gives nil and not a point at the origin, so a caller has
    // to check before placing a creature.
    EXPECT_TRUE(hd::slotPoint("haunted", 14, 1, w, h).isNil());
    EXPECT_TRUE(hd::slotPoint("haunted", 1, 7, w, h).isNil());
}
