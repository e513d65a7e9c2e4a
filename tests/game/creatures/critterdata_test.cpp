/*
 * Checks the creature tables, the lookups by id and what a downloaded override may change in them.
 * A row found by id names the art, the gifts and the numbers of a creature, and the tests follow
 * those names into the animation tables, the food list and the English texts. Override tests write
 * a file through the fixture's download(), which also makes the tables forget what they hold, and
 * then read the rows again. The last test builds creatures from an egg and from a record.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/creatures/creatures_fixture.h"
#include "game/comps/actor/critter.h"
#include "platform/value/json.h"

using namespace platform;
namespace cd = data::critters;
using CritterTable = creaturetest::CreatureFixture;

namespace {

// Thirteen types with six personalities give 78 ids, and the tutorial creature makes 79. A new
// type or personality has to be added here too, or the size check of the table fails.
const std::vector<std::string> kTypes = {"normal", "sprout", "ember", "coral", "shadow", "golden", "galaxy",
                                         "sugar",  "sundae", "fossil", "circuit", "rainbow", "pixie"};
const std::vector<std::string> kPersonalities = {"athletic", "cute", "dark", "nerdy", "normal", "pretty"};

// Reads from the source assets and not from the scratch documents folder, so a download cannot
// change the result. A file that does not decode is reported with its path, and the test goes on.
Value readAsset(const std::string& rel) {
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/" + rel);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value v;
    EXPECT_TRUE(jsonDecode(text, v)) << rel;
    return v;
}

}  // namespace

// The expected values are written out by hand, so a change to one of these rows has to be made
// here as well.
TEST_F(CritterTable, NormalRowsAsGiven) {
    struct Row {
        const char* id;
        const char* img;
        const char* food;
        double x, y, w, h, hue;
    };
    const std::vector<Row> rows = {{"normalathletic", "normal_athletic", "fdtoughcookie", 5, 0, 90, 100, 340},
                                   {"normalcute", "normal_cute", "fdcakepop", 0, 0, 85, 100, 25},
                                   {"normaldark", "normal_dark", "fdtwistedpretzel", 0, 0, 80, 90, 90},
                                   {"normalnerdy", "normal_nerdy", "fdastronaut", 0, -2, 95, 100, 30},
                                   {"normalnormal", "normal_normal", "fdantsonalog", 0, 0, 87, 100, 40},
                                   {"normalpretty", "normal_pretty", "fdsummerroll", -5, 0, 85, 95, 55}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Value row = cd::getData(r.id);
        ASSERT_TRUE(row.isTable());
        EXPECT_EQ(row["img"].str(), r.img);
        EXPECT_EQ(row["egg"].str(), "normal");
        EXPECT_EQ(row["coins"], Value(1));
        EXPECT_EQ(row["shinycoins"], Value(2));
        EXPECT_EQ(row["update"], Value(7200));
        EXPECT_EQ(row["scale"], Value(1));
        EXPECT_EQ(row["shinyhue"].toNumber(), r.hue);
        // Both gifts carry the same food, quantity and chance; in these rows a shiny creature
        // differs in its coins and hue.
        for (const char* gift : {"item", "shinyitem"}) {
            EXPECT_EQ(row[gift]["item"].str(), r.food);
            EXPECT_EQ(row[gift]["quantity"], Value(1));
            EXPECT_DOUBLE_EQ(row[gift]["chance"].toNumber(), 0.1667);
        }
        // Compared as one list, so a failure prints x, y, w and h together.
        Value hb = row["hitbox"];
        EXPECT_EQ((std::vector<double>{hb["x"].toNumber(), hb["y"].toNumber(), hb["w"].toNumber(), hb["h"].toNumber()}),
                  (std::vector<double>{r.x, r.y, r.w, r.h}));
        for (const char* k : {"x1", "y1", "x2", "y2"}) EXPECT_EQ(row["spotoffset"][k], Value(0));
    }
}

TEST_F(CritterTable, EveryCreatureHasARowAnAnimationAndItsTexts) {
    std::set<std::string> ids;
    for (const auto& t : kTypes)
        for (const auto& p : kPersonalities) ids.insert(t + p);
    ids.insert("tutorial");
    // The equal size, together with a row found for each id below, proves that the table holds
    // exactly these ids and no stray one.
    EXPECT_EQ(cd::CDAT().table()->size(), ids.size());
    Value food = readAsset("data/db/db_food.json")["data"];
    Value en = readAsset("data/l10n/en.json")["data"]["data"];
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        Value row = cd::getData(id);
        ASSERT_TRUE(row.isTable());
        std::string img = row["img"].str();
        // The developer menu splits the art name into egg type and personality.
        ASSERT_NE(img.find('_'), std::string::npos);
        // The two halves of the art name must join to the id: normal_cute gives normalcute. The
        // tutorial creature is left out because its id is not made of a type and a personality.
        if (id != "tutorial") {
            EXPECT_EQ(img.substr(0, img.find('_')) + img.substr(img.find('_') + 1), id);
        }
        std::string why;
        // The reason written to why is printed on failure, next to the id from the trace.
        EXPECT_TRUE(cd::goodAnimationTable(cd::animationTable(img), &why)) << why;
        // A gift of an unknown id would be lost.
        for (const char* gift : {"item", "shinyitem"}) EXPECT_TRUE(food[row[gift]["item"]].isTable()) << row[gift]["item"].toString();
        // Titles and descriptions are found by a key built from the id, such as
        // critTitle_normalcute, so a new creature needs both texts.
        EXPECT_TRUE(en["critTitle_" + id].isString());
        EXPECT_TRUE(en["critDesc_" + id].isString());
    }
    for (const char* key : {"CREATURE_TASK_BODY", "HARVEST_TIME_REMAINING", "NESTARA_DR_HOUR_SUFFIX", "NESTARA_DR_MINUTE_SUFFIX"})
        EXPECT_TRUE(en[key].isString()) << key;
    // Lists in a Value count from 1, so this is the first item of the first list. The later ones
    // are not looked up here.
    for (const auto& [p, lists] : std::map<std::string, Value>{{"cute", cd::mailItems("cute")}, {"dark", cd::mailItems("dark")}})
        EXPECT_TRUE(food[lists[1][1]["item"]].isTable()) << p;
}

// The id is type and personality joined in lower case. The tutorial type, in either case of
// letters, ignores the personality, even an empty one.
TEST_F(CritterTable, Ids) {
    struct Case {
        const char *type, *personality, *id;
    };
    for (const Case& c : std::vector<Case>{{"Normal", "Cute", "normalcute"},
                                           {"normal", "normal", "normalnormal"},
                                           {"tutorial", "dark", "tutorial"},
                                           {"TUTORIAL", "", "tutorial"},
                                           {"GALAXY", "Nerdy", "galaxynerdy"}})
        EXPECT_EQ(cd::critterId(c.type, c.personality), c.id) << c.type << "/" << c.personality;
    // An empty or unknown id gives nil, not an empty row, so callers have to test for it.
    EXPECT_TRUE(cd::getData("").isNil());
    EXPECT_TRUE(cd::getData("normalgrumpy").isNil());
}

// An override is merged field by field: 60 replaces 7200 in one row, while that row's other
// fields, the other rows and the mail items stay.
TEST_F(CritterTable, OverrideOfOneFieldKeepsTheRest) {
    download("data.critters", R"({"CDAT": {"normalcute": {"update": 60}}})");
    Value row = cd::getData("normalcute");
    ASSERT_TRUE(row.isTable());
    EXPECT_EQ(row["update"], Value(60));
    EXPECT_EQ(row["item"]["item"].str(), "fdcakepop");
    EXPECT_EQ(row["shinyhue"], Value(25));
    EXPECT_EQ(cd::getData("normaldark")["update"], Value(7200));
    EXPECT_EQ(cd::mailItems("cute").length(), 3u);
}

// One bad field costs the row its whole override, and the row from before the download stays in
// use. The other rows of the same download are judged on their own.
TEST_F(CritterTable, DownloadedRowsOfTheWrongShapeAreDropped) {
    struct Case {
        const char* what;
        const char* row;
    };
    const std::vector<Case> cases = {{"a chance above 1", R"({"item": {"chance": 2}})"},
                                     {"a negative task time", R"({"update": -5})"},
                                     {"an empty hit box", R"({"hitbox": {"w": 0}})"},
                                     {"a fraction of a coin", R"({"coins": 1.5})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the message found below cannot come from the case before.
        lines.clear();
        // One download carries three rows: the bad one, a sound one and an added one that has only
        // an id. The added row has no earlier row to fill its missing fields, so it is dropped.
        download("data.critters", std::string(R"({"CDAT": {"normalcute": )") + c.row +
                                      R"(, "sproutcute": {"update": 61}, "newone": {"id": "newone"}}})");
        Value row = cd::getData("normalcute");
        ASSERT_TRUE(row.isTable());
        EXPECT_EQ(row["update"], Value(7200));
        EXPECT_DOUBLE_EQ(row["item"]["chance"].toNumber(), 0.1667);
        EXPECT_EQ(row["coins"], Value(1));
        EXPECT_TRUE(logged("the downloaded row normalcute is not usable"));
        EXPECT_EQ(cd::getData("sproutcute")["update"], Value(61)) << "a sound row of the same download applies";
        EXPECT_TRUE(cd::getData("newone").isNil()) << "an added row without its fields";
    }
}

TEST_F(CritterTable, CreatureOfAnEgg) {
    auto egg = addEgg("E1");
    egg->data.set("eggtype", "Normal");
    egg->data.set("name", "PIP");
    egg->data.set("slot", 4);
    // The highest score decides the personality: cute with 9 beats normal with 1. With the type
    // Normal put in lower case the id becomes normalcute.
    egg->data.set("person", tbl({{"normal", 1}, {"cute", 9}}));
    egg->loaded = true;
    auto c = cd::getCritterFromEgg(egg.get(), true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->def, cd::getData("normalcute"));
    EXPECT_EQ(c->data["id"].str(), "normalcute");
    // The creature starts with yard and slot 0. The slot of the egg, 4, is kept apart as basketId.
    EXPECT_EQ(c->data["yard"], Value(0));
    EXPECT_EQ(c->data["slot"], Value(0));
    EXPECT_EQ(c->data["name"].str(), egg->getName());
    EXPECT_EQ(c->data["egg_id"].str(), "E1");
    EXPECT_EQ(c->data["basketId"], Value(4));
    EXPECT_TRUE(c->hires);
    EXPECT_TRUE(logged("Getting critter normalcute"));
    // The scores still favour cute, but a tutorial egg gives the tutorial creature whatever its
    // scores are.
    egg->data.set("eggtype", "tutorial");
    auto t = cd::getCritterFromEgg(egg.get(), false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->data["id"].str(), "tutorial");

    lines.clear();
    // A null egg and a nil record give null without a log line. The unknown id is tried after the
    // log check, so only its null result is fixed here.
    EXPECT_FALSE(cd::getCritterFromEgg(nullptr, false));
    EXPECT_FALSE(cd::getCritter(Value(), false));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(cd::getCritter(tbl({{"id", "normalgrumpy"}}), false));

    // Two objects of one record share it.
    Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", "normalnormal"}}));
    auto a = cd::getCritter(rec, false), b = cd::getCritter(rec, false);
    ASSERT_TRUE(a && b);
    // The change made through a shows in b because getCritter keeps the record it is given and
    // does not copy it. Creatures that must differ need a record each.
    a->data.set("onTask", true);
    EXPECT_EQ(b->data["onTask"], Value(true));
}
