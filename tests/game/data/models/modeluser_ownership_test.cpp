// Owned products, houses, baskets, backyard, creatures and eggs of the user model, and the repair
// of damaged stored records.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/models/user_fixture.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "game/data/HouseData.h"
#include "game/data/db/DBTypes.h"
#include "game/util/random.h"

using namespace platform;
using data::models::modelUser;
using testdata::EventRecorder;
using testdata::kNow;

namespace {

// The test bodies use two sources of data: the fixture's own user for ordinary operations, and
// separate users put through the real loading step for damaged records.
struct OwnershipTest : testdata::UserFixture {
    const std::vector<Value>& analytics() const { return owner->analytics; }
    // Takes the record under "data", as a stored row would hold it, and expects loading to
    // succeed: damage in a record has to be repaired, not answered with a refusal.
    std::shared_ptr<modelUser> loaded(const Value& rec) {
        auto u = modelUser::create(tbl({{"_id", "R1"}}));
        EXPECT_TRUE(u->loadFromTable(tbl({{"data", rec}})));
        return u;
    }
    // Encoding the class default to JSON and decoding it again gives a deep copy, so the changes
    // cannot reach the shared default. Replacement works on top-level fields: a case that names
    // "nestara" swaps that whole table, and its other fields are then absent until loading fills
    // them.
    static Value record(const char* json) {
        Value rec = jsonDecode(jsonEncode(modelUser::classDefault()));
        Value changes = jsonDecode(json);
        changes.table()->forEach([&](const Value& k, const Value& v) { rec.set(k, v); });
        return rec;
    }
};

}  // namespace

TEST_F(OwnershipTest, PurchasesAreRecordedOnceAndSavedSoon) {
    EXPECT_FALSE(user->hasPurchased());
    EXPECT_TRUE(user->addPurchased("PZ_PID_HauntedHouse"));
    EXPECT_TRUE(user->dirty);
    // Moving the wall clock between the first purchase and the repeat separates the two times. The
    // date checked below must still be kNow, which shows that the repeat does not overwrite the
    // first entry.
    setWall(kNow + 30);
    EXPECT_FALSE(user->addPurchased("PZ_PID_HauntedHouse"));
    EXPECT_TRUE(logged("DEBUG: Skipping adding product, already there"));
    EXPECT_FALSE(user->addPurchased(""));
    EXPECT_EQ(user->data["purchases"].length(), 1u);
    EXPECT_TRUE(user->hasPurchased());
    Value p = user->getPurchase("PZ_PID_HauntedHouse");
    ASSERT_TRUE(p.isTable());
    EXPECT_EQ(p["date"].toNumber(), kNow);
    EXPECT_TRUE(user->getPurchase("").isNil());
    EXPECT_TRUE(user->getPurchase("PZ_PID_Other").isNil());

    // The save comes 100 ms later.
    engine().clock.advance(50);
    engine().stepFrame();
    EXPECT_TRUE(user->dirty);
    // Together with the 50 ms above this makes 110 ms, just past the delay. The frame at 50 ms
    // must leave the model dirty, so an immediate save would fail the test too.
    engine().clock.advance(60);
    engine().stepFrame();
    EXPECT_FALSE(user->dirty);
    // The stamp is the time of the save, 30 seconds after the purchase date.
    EXPECT_EQ(user->data["updated"].toNumber(), kNow + 30);
}

TEST_F(OwnershipTest, HouseTypes) {
    EXPECT_EQ(user->getHouseType(), "standard");
    // Neither the type already set nor an empty string counts as a change. Both must leave the
    // model clean, or each would cost a save and an event.
    user->setHouseType("standard");
    user->setHouseType("");
    EXPECT_FALSE(user->dirty);
    EXPECT_TRUE(analytics().empty()) << "no change, no event";
    user->setHouseType("haunted");
    EXPECT_EQ(user->getHouseType(), "haunted");
    EXPECT_TRUE(user->dirty);
    ASSERT_EQ(analytics().size(), 1u);
    EXPECT_EQ(analytics()[0]["name"].str(), "changehouse");
    EXPECT_EQ(analytics()[0].path("fields.house").str(), "haunted");

    // Visiting silences the event but not the change itself: the type becomes "enchanted" while
    // the event count stays at the one from "haunted".
    owner->visiting = true;
    user->setHouseType("enchanted");
    EXPECT_EQ(user->getHouseType(), "enchanted");
    EXPECT_EQ(analytics().size(), 1u) << "no analytics while visiting";
    owner->visiting = false;

    auto castle = addHouse("enchantedQw9e_", "enchanted");
    // The stored type is "enchanted" at this point, so "standard" can come from nothing but the
    // house handed over. The answer stays the same once the house is taken away again.
    user->setHouse(addHouse("Ab3x_", "standard"));
    EXPECT_EQ(user->getHouseType(), "standard");
    user->setHouse(nullptr);
    EXPECT_EQ(user->getHouseType(), "standard");

    // A record with no type at all reads as "standard", so callers get a usable type name and not
    // nil.
    user->data.set("houseType", Value());
    EXPECT_EQ(user->getHouseType(), "standard");
}

TEST_F(OwnershipTest, TheCurrentHouse) {
    auto standard = addHouse("Ab3x_", "standard");
    auto castle = addHouse("enchantedQw9e_", "enchanted");
    auto castle2 = addHouse("enchantedZz1a_", "enchanted");
    // The list order differs from the order in which the models were made: castle exists before
    // castle2, yet castle2's id stands first. That lets the check below tell list order from
    // creation order.
    user->data.set("houses", arr({"gone_", "enchantedZz1a_", "Ab3x_", "enchantedQw9e_"}));
    // The type is still "standard", so the search passes "gone_", which has no model, then the
    // enchanted house, and stops at the third id.
    EXPECT_EQ(user->getHouseData(), standard);
    user->setHouseType("enchanted");
    EXPECT_EQ(user->getHouseData(), castle2) << "the first of the list; ids without a model are passed over";
    // No listed house is haunted. The answer is null and not a house of another type, so callers
    // have to be ready for it.
    user->setHouseType("haunted");
    EXPECT_EQ(user->getHouseData(), nullptr);

    user->dirty = false;
    // Removal closes the gap and keeps the order of the remaining ids, which matters because the
    // first match in the list becomes the current house.
    user->removeHouse("Ab3x_");
    EXPECT_EQ(jsonEncode(user->data["houses"]), R"(["gone_","enchantedZz1a_","enchantedQw9e_"])");
    EXPECT_TRUE(logged("DEBUG: Removing house \"Ab3x_\" from user house list: house file could not be loaded!"));
    user->dirty = false;
    user->removeHouse("unknown");
    EXPECT_TRUE(user->dirty) << "marked in any case";
    EXPECT_EQ(user->data["houses"].length(), 3u);
}

TEST_F(OwnershipTest, Baskets) {
    EXPECT_EQ(user->getBaskets().length(), 0u);
    user->unlockBasket(2);
    user->unlockBasket(2);
    user->unlockBasket(5);
    // Basket numbers are whole and run from 1 to 6. Here 0 and -1 lie below the range, 7 lies
    // above it and 2.5 is not whole, so none of them reaches the list.
    for (double bad : {0.0, 7.0, 2.5, -1.0}) user->unlockBasket(bad);
    EXPECT_EQ(jsonEncode(user->getBaskets()), "[2,5]");
    EXPECT_TRUE(logged("WARN: USERMODEL: 7 is no basket number"));
    user->dirty = false;
    user->lockBasket(2);
    // Basket 4 was not unlocked, so locking it takes nothing out; the list loses just the 2 from
    // the call before.
    user->lockBasket(4);
    EXPECT_EQ(jsonEncode(user->getBaskets()), "[5]");
    EXPECT_TRUE(user->dirty);

    EXPECT_FALSE(user->isBasketGilded(5));
    user->gildBasket(5);
    // Gilding twice keeps a single entry, and 9 is outside the range, so the stored list ends as
    // [5].
    user->gildBasket(5);
    user->gildBasket(9);
    EXPECT_TRUE(user->isBasketGilded(5));
    EXPECT_FALSE(user->isBasketGilded(1));
    EXPECT_EQ(jsonEncode(user->data["goldenBaskets"]), "[5]");

    user->dirty = false;
    // A destroyed model has no record left to work on. From here on reads must give empty or false
    // answers, and writes must return without touching anything. The assertion ends the test early
    // if the model is still alive.
    user->destroy();
    ASSERT_TRUE(user->destroyed());
    EXPECT_EQ(user->getBaskets().length(), 0u);
    user->unlockBasket(1);
    user->gildBasket(1);
    user->lockBasket(1);
    EXPECT_FALSE(user->isBasketGilded(5));
}

TEST_F(OwnershipTest, YardTemplatesKeepTheirParity) {
    // Yards 1 and 2 with templates 1 and 4: yard 3 gets one of 3, 5, 7, 9, 11, 13.
    std::set<double> seen;
    // The template is drawn at random, so many draws are needed to see each candidate. Fixed seeds
    // make every run draw the same series.
    for (int seed = 1; seed <= 60; ++seed) {
        util::randomseed(seed);
        // The two yards are put back on each pass. Without this the next call would add a fourth
        // yard, which draws from the even templates.
        user->data.set("backyard", jsonDecode(R"([{"critters":[],"template":1},{"critters":[],"template":4}])"));
        user->addBackyard();
        ASSERT_EQ(user->data["backyard"].length(), 3u);
        Value y = user->getBackyard(3);
        EXPECT_TRUE(y["critters"].isTable());
        EXPECT_TRUE(y["harvestObject"].isNil());
        seen.insert(y["template"].toNumber());
    }
    // Odd yards take odd templates from 1 to 13. Yard 1 already uses 1, which leaves six; the 4 of
    // yard 2 is even and takes nothing from this pool.
    EXPECT_EQ(seen, (std::set<double>{3, 5, 7, 9, 11, 13}));

    // Thirteen yards in all, every template once.
    user->data.set("backyard", arr());
    // Seven calls more than there are templates: the surplus must leave the list at 13. The
    // parities work out exactly, as yards 1, 3 to 13 use up the seven odd templates and yards 2, 4
    // to 12 the six even ones.
    for (int i = 0; i < 20; ++i) user->addBackyard();
    ASSERT_EQ(user->data["backyard"].length(), 13u);
    std::set<double> templates;
    for (int n = 1; n <= 13; ++n) {
        double t = user->getBackyard(n)["template"].toNumber();
        EXPECT_EQ(static_cast<int>(t) % 2, n % 2) << "yard " << n;
        templates.insert(t);
    }
    EXPECT_EQ(templates.size(), 13u);
    // Yard numbers start at 1. Numbers below or past the list, and fractions, give nil and are not
    // rounded to a neighbouring yard.
    EXPECT_TRUE(user->getBackyard(0).isNil());
    EXPECT_TRUE(user->getBackyard(14).isNil());
    EXPECT_TRUE(user->getBackyard(1.5).isNil());
    EXPECT_EQ(user->getBackyard().length(), 13u);
    EXPECT_EQ(modelUser::classDefault()["backyard"][1]["template"].toNumber(), 1) << "new yards are copies";
}

TEST_F(OwnershipTest, BackyardWithoutRecord) {
    user->dirty = false;
    user->destroy();
    ASSERT_TRUE(user->destroyed());
    Value yards = user->getBackyard();
    ASSERT_EQ(yards.length(), 1u);
    EXPECT_EQ(yards[1]["graphics"].toNumber(), 1);
    EXPECT_EQ(yards[1]["critters"].length(), 0u);
    // None of these calls has a record to change; they must simply return.
    user->addBackyard();
    user->addCritter(tbl({{"egg_id", "e1"}, {"yard", 1}}));
    user->removeCritterByEggId("e1");
    EXPECT_EQ(user->getReleasedCritters().length(), 0u);
}

TEST_F(OwnershipTest, Creatures) {
    // A fresh user owns one yard. The second is needed for the creature with yard 2 below, and it
    // makes yard 3 the first number that does not exist.
    user->addBackyard();
    // A released egg counts while its "inzoo" is true, so e2 is left out of the answer.
    user->data["encyc"].set("releasedeggs", jsonDecode(R"([
        {"instanceid":"e1","inzoo":true},{"instanceid":"e2","inzoo":false},{"instanceid":"e3","inzoo":true}])"));
    EXPECT_EQ(jsonEncode(user->getReleasedCritters()), R"([{"instanceid":"e1","inzoo":true},{"instanceid":"e3","inzoo":true}])");

    EventRecorder ev({"evtCritterAdded"});
    Value inYard2 = tbl({{"egg_id", "e9"}, {"yard", 2}});
    // The creature's own "yard" field decides where it goes. The event then carries the creature
    // and, under "house", the user model itself.
    user->addCritter(inYard2);
    ASSERT_EQ(ev.events.size(), 1u);
    EXPECT_EQ(ev.events[0]["critter"], inYard2);
    EXPECT_EQ(ev.events[0]["house"].as<modelUser>(), user);
    EXPECT_EQ(user->getBackyard(2)["critters"][1], inYard2);

    struct Case {
        const char* what;
        Value creature;
        // Drives three checks at once: a creature that is added grows a yard, sends one event and
        // marks the user dirty, and a refused one does none of these.
        bool added;
    };
    const std::vector<Case> cases = {
        {"the same egg again, any yard", tbl({{"egg_id", "e9"}, {"yard", 1}}), false},
        {"a yard that does not exist", tbl({{"egg_id", "e4"}, {"yard", 3}}), false},
        {"no yard", tbl({{"egg_id", "e4"}}), false},
        {"not a record", Value("e4"), false},
        {"a creature object", tbl({{"critter", true}, {"data", tbl({{"egg_id", "e1"}, {"yard", 1}})}}), true},
        {"the debug creature", tbl({{"egg_id", "debug"}, {"yard", 1}}), true},
        {"the debug creature twice", tbl({{"egg_id", "debug"}, {"yard", 1}}), true},
    };
    // The rows share one user and build on each other, so their order matters. The first needs e9
    // already living in yard 2, and the last needs the debug creature from the row before it. That
    // id is exempt from the rule of one creature per egg.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ev.events.clear();
        user->dirty = false;
        size_t before = user->getBackyard(1)["critters"].length() + user->getBackyard(2)["critters"].length();
        user->addCritter(c.creature);
        size_t after = user->getBackyard(1)["critters"].length() + user->getBackyard(2)["critters"].length();
        EXPECT_EQ(after, before + (c.added ? 1 : 0));
        EXPECT_EQ(ev.events.size(), c.added ? 1u : 0u);
        EXPECT_EQ(user->dirty, c.added);
    }
    // The wrapped creature in the table carries egg e1. Adding it turned that egg's "inzoo" from
    // true to false, which leaves e3 as the one released creature.
    EXPECT_EQ(user->data.path("encyc.releasedeggs")[1]["inzoo"], Value(false)) << "back from its homeland";
    EXPECT_EQ(user->getReleasedCritters().length(), 1u);

    // Yard 1 holds e1 and two debug creatures by now, so taking out one of the pair leaves two.
    user->removeCritterByEggId("debug");
    EXPECT_EQ(user->getBackyard(1)["critters"].length(), 2u) << "the first one only";
    // The call names no yard, so the search has to reach past the first one to find e9.
    user->removeCritterByEggId("e9");
    EXPECT_EQ(user->getBackyard(2)["critters"].length(), 0u);
    user->dirty = false;
    user->removeCritterByEggId("nobody");
    EXPECT_FALSE(user->dirty);
}

TEST_F(OwnershipTest, EggsAndStickers) {
    auto egg = addEgg("Eg1__");
    // The second id has no model. The count works on the stored ids while getEggs returns models,
    // so the two may differ in size.
    user->data.set("eggs", arr({"Eg1__", "lost_"}));
    EXPECT_EQ(user->numEggs(), 2u) << "counts ids whose model failed to load";
    auto eggs = user->getEggs();
    ASSERT_EQ(eggs.size(), 1u);
    EXPECT_EQ(eggs[0], egg);

    // The values add up to 8 but the answer is 2, so they are not amounts to sum. The plain number
    // under "coral" stands where the others have a map and must not upset the count.
    user->data.set("stickers", jsonDecode(R"({"normal":{"egg":2,"cute":3,"dark":2},"ember":{"egg":1},"coral":7})"));
    EXPECT_EQ(user->numUnstuckStickers(), 2u);
}

TEST_F(OwnershipTest, DamagedRecordsLoadWithDefaults) {
    struct Case {
        const char* what;
        const char* json;  // fields replaced in a stored default record
        const char* field;
        const char* want;  // the field as JSON after loading
    };
    // In the second row the two fdgrapes entries merge, 2 + 3 = 5. The string, the numeric source,
    // the numeric id, the count given as text and the entry without a list are dropped, five in
    // all. The mystery entry survives with 2.5 cut to 2, "x" replaced by 1 and its surplus last
    // element removed. In the purchases row the first A wins, and C, which lacks a date, gets 0.
    const std::vector<Case> cases = {
        {"inventory not a list", R"({"inv":5})", "inv", "[]"},
        {"inventory entries", R"({"inv":[["fdgrapes","food",2,1],"junk",["clsockstick",7,-1,1],[3,"food",1,1],
            ["mystery","food",2.5,"x",{"k":1},"bad"],["fdgrapes","food",3,1],["fdtangelo","food","4",1],{"1":"x"}]})",
         "inv", R"([["fdgrapes","food",5,1],["mystery","food",2,1,{"k":1}]])"},
        {"unlocked a number", R"({"unlocked":12})", "unlocked", "[]"},
        {"purchases", R"({"purchases":[{"iap_id":"A","date":5},{"iap_id":"A"},{"date":3},"B",{"iap_id":"C"}]})",
         "purchases", R"([{"iap_id":"A","date":5},{"iap_id":"C","date":0}])"},
        {"houses", R"({"houses":["Ab3x_",4,"","Ab3x_","hauntedZ1a2b"]})", "houses", R"(["Ab3x_","hauntedZ1a2b"])"},
        {"house type", R"({"houseType":3})", "houseType", R"("standard")"},
        {"baskets", R"({"baskets":[1,0,7,2.5,"3",1,6,-2]})", "baskets", "[1,6]"},
        {"golden baskets a map", R"({"goldenBaskets":{"a":1,"b":"x"}})", "goldenBaskets", "[1]"},
        {"backyard a number", R"({"backyard":5})", "backyard", R"([{"critters":[],"template":1}])"},
        {"backyard yards", R"({"backyard":["x",{"critters":"y","template":99},{"critters":[{"egg_id":"e"},4],"template":2}]})",
         "backyard", R"([{"critters":[],"template":1},{"critters":[{"egg_id":"e"}],"template":2}])"},
        {"eggs", R"({"eggs":{"a":"Eg1__"}})", "eggs", R"(["Eg1__"])"},
        {"life potions", R"({"lifePotions":-3})", "lifePotions", "1"},
        {"encyclopaedia", R"({"encyc":7})", "encyc", R"({"releasedeggs":[],"hatchedeggs":[]})"},
        {"deliveries", R"({"zaruStore":{"delivery":[{"itemID":"fdgrapes","count":1},{"count":2},3]}})", "zaruStore",
         R"({"delivery":[{"itemID":"fdgrapes","count":1}]})"},
        {"tickets", R"({"nestara":{"tickets":"many","maximumTickets":-5,"nextTicketTime":"soon"}})", "nestara", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto u = loaded(record(c.json));
        // A row without a wanted value is judged by the operations and the ticket checks below
        // alone.
        if (c.want) {
            EXPECT_EQ(jsonEncode(u->data[c.field]), c.want);
        }
        // Every operation still works on the repaired record.
        u->giveItems(arr({tbl({{"item", "fdgrapes"}, {"src", "food"}}), tbl({{"item", "basket.x"}}), Value("coins")}));
        u->adjustItem(tbl({{"id", "fdgrapes"}, {"count", -1}}));
        u->addBackyard();
        u->addCritter(tbl({{"egg_id", "new"}, {"yard", 1}}));
        u->addPurchased("PZ_PID_X");
        u->getHouseData();
        u->getEggs();
        u->numUnstuckStickers();
        u->isItemUnlocked("fdgrapes", tbl({{"checkDeliveries", true}}));
        u->refreshTickets();
        u->giveTickets(1);
        // This is aimed at the tickets row, where both fields start out unusable, but it must hold
        // for every row once refreshTickets and giveTickets have run.
        EXPECT_TRUE(u->data.path("nestara.tickets").isNumber());
        EXPECT_GE(u->data.path("nestara.maximumTickets").toNumber(), 0);
    }
    // The log is not cleared between rows, so lines written while earlier rows loaded can still be
    // found after the loop.
    EXPECT_TRUE(logged("WARN: USERMODEL: inventory repaired: 5 damaged entries dropped, 1 merged"));
    EXPECT_TRUE(logged("WARN: USERMODEL: stored backyard is a number; starting it afresh"));
}

// ---- Houses: buying one, and the scan before the houses load ----

namespace {

// The scan works on raw house records, before there are models, so the fixture keeps a map from id
// to record next to the user's id list. HouseData is reset before and after each test because
// tests here edit its shared tables.
struct HouseScanTest : testdata::UserFixture {
    Value houseMap;
    void SetUp() override {
        UserFixture::SetUp();
        data::HouseData::reset();
        houseMap = tbl({{"Ab3x_", tbl({{"_id", "Ab3x_"}, {"housetype", "standard"}})}});
        user->data.set("houses", arr({"Ab3x_"}));
    }
    void TearDown() override {
        data::HouseData::reset();
        UserFixture::TearDown();
    }
    // Turns the user's ids into house types in list order, which lets tests compare positions
    // although new ids are not known beforehand. An id without a type in the map shows up as "?".
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        user->data["houses"].table()->forEach([&](const Value&, const Value& id) {
            out.push_back(houseMap[id]["housetype"].toString("?"));
        });
        return out;
    }
};

}  // namespace

TEST_F(HouseScanTest, PremadeHousesComeOnceInFront) {
    user->preMadeAndPurchasedHouseScan(houseMap);
    EXPECT_EQ(types(), (std::vector<std::string>{"enchanted", "haunted", "standard"}));
    EXPECT_TRUE(user->dirty);
    Value castleId = user->data["houses"][1];
    ASSERT_TRUE(castleId.isString());
    // With a start position of 0, rfind can match at the very beginning or not at all, so this
    // tests for a prefix. The rest of the id is left open.
    EXPECT_EQ(castleId.str().rfind("enchanted", 0), 0u);
    Value castle = houseMap[castleId];
    EXPECT_EQ(castle["user_id"].str(), "U1");
    // A premade house is listed but starts out locked; buying it is what changes the state to
    // "normal".
    EXPECT_EQ(castle["state"].str(), "locked");
    EXPECT_EQ(castle["coinMultiplier"].toNumber(), 1.05);

    user->dirty = false;
    // The same map goes in again. The first scan put its new records there, and through them the
    // second can see that these types are already held.
    user->preMadeAndPurchasedHouseScan(houseMap);
    EXPECT_EQ(user->data["houses"].length(), 3u) << "a second scan adds nothing";
    EXPECT_FALSE(user->dirty);
}

TEST_F(HouseScanTest, BoughtHousesAndSeasons) {
    // An expanded house bought: appended at the end; a haunted one held already: not again.
    houseMap.set("hauntedQ1w2e", tbl({{"housetype", "haunted"}}));
    user->data.set("houses", arr({"Ab3x_", "hauntedQ1w2e"}));
    user->addPurchased("PZ_PID_ExpandedHouse");
    user->addPurchased("PZ_PID_HauntedHouse");
    // This product is no house, so the scan must pass it by.
    user->addPurchased("PZ_PID_CoinsSmall");
    // The enchanted castle only in a season that is over.
    Value premade = data::HouseData::HPREMADE();
    // HPREMADE hands out the shared table, so these edits take effect inside the scan. The reset
    // in TearDown undoes them.
    premade[1].set("from", "2000-01-01T00:00:00Z");
    premade[1].set("to", "2001-01-01T00:00:00Z");
    user->preMadeAndPurchasedHouseScan(houseMap);
    EXPECT_EQ(types(), (std::vector<std::string>{"standard", "haunted", "expanded"}));

    // In season it comes.
    premade[1].set("to", "2199-01-01T00:00:00Z");
    // The start stays in 2000, so moving the end alone puts the current time inside the season.
    // The castle goes to the front, while the expanded house, added by the previous scan, is not
    // added a second time.
    user->preMadeAndPurchasedHouseScan(houseMap);
    EXPECT_EQ(types(), (std::vector<std::string>{"enchanted", "standard", "haunted", "expanded"}));

    // Without a map to put records in nothing is added.
    user->data.set("houses", arr());
    user->preMadeAndPurchasedHouseScan(Value());
    EXPECT_EQ(user->data["houses"].length(), 0u);
    EXPECT_TRUE(logged("ERROR: USERMODEL: no house map to scan; no house added"));
}

TEST_F(HouseScanTest, BuyingAHouse) {
    auto haunted = addHouse("hauntedQ1w2e", "haunted", "locked");
    auto castle = addHouse("enchantedAb3x_", "enchanted", "locked");
    // The gift is copied from the type's definition onto this model, so that the purchase further
    // down has something to hand out.
    castle->data.set("giftInventory", data::HouseData::getType("enchanted").path("create.giftInventory"));
    user->data.set("houses", arr({"Ab3x_", "hauntedQ1w2e", "enchantedAb3x_"}));
    EventRecorder ev({"evtHousePurchased"});

    // Two locked houses are listed. The sale must open the one whose type fits the product and
    // leave the castle locked.
    user->giveStoreItem("PZ_PID_HauntedHouse");
    EXPECT_EQ(haunted->data["state"].str(), "normal");
    EXPECT_EQ(castle->data["state"].str(), "locked");
    EXPECT_EQ(ev.events.size(), 1u);
    EXPECT_EQ(owner->newHousePurchased, 1);
    user->giveStoreItem("PZ_PID_HauntedHouse");
    EXPECT_EQ(ev.events.size(), 1u) << "no locked house is sold for it any more";

    // The castle's gift: one of every clothing item but the three excluded.
    auto db = comps::dbmanager::instance();
    db->load(Value("store"));
    // The store table has to be loaded before a row can be put into it. The type is a set of bit
    // flags, here house and store together, stored as a double like other numbers in a Value.
    db->tables["store"]->data.set("PZ_PID_EnchantedCastle",
                                  tbl({{"id", "PZ_PID_EnchantedCastle"}, {"type", double(data::db::DBTypes::HOUSE | data::db::DBTypes::STORE)}}));
    user->giveStoreItem("PZ_PID_EnchantedCastle");
    EXPECT_EQ(castle->data["state"].str(), "normal");
    // The gift list is gone once it has been handed out, so it cannot be given a second time.
    EXPECT_TRUE(castle->data["giftInventory"].isNil());
    for (const char* id : {"htpartyhat", "hrcurlywig", "eystarshades"}) EXPECT_EQ(entry(id)[3].toNumber(), 1) << id;
    // These three are the excluded items; the loops around this one sample the items that must
    // arrive, each with a count of 1.
    for (const char* id : {"acpeegpendant", "acpeegwings", "onpeegrobe"}) EXPECT_FALSE(user->hasItem(id)) << id;
    for (const char* id : {"htpumpkinhat", "acbatwings", "onbunnyonsie"}) EXPECT_EQ(entry(id)[3].toNumber(), 1) << id;
}
