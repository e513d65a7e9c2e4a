/*
 * Checks a house model against live fixtures: how its id and record are made, how old or damaged
 * records are brought up to date on load, and where its changes go. A house keeps its own title,
 * state and gift list, while coins, items, eggs and yards are reached through the owner and the
 * user. Most tests therefore call the house and then look at what the fixture's `mgr` recorded or
 * at `user->data`. The last test swaps that recorder for a plain owner, so the same calls end in
 * the user's real balance and inventory. Value lists count from 1, whereas the vectors kept by
 * `mgr` count from 0.
 */
#include "game/data/db/dbTable.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "game/data/egg_fixture.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelHouse;
using data::models::modelUser;
using testdata::kNow;

namespace {

// Adds two shortcuts to the egg fixture, which supplies the user, the recording owner `mgr` and
// newHouse and newEgg.
struct ModelHouseTest : eggtest::EggFixture {
    // Creates the model with just an id and then loads the record over it, so version upgrades and
    // field repair both run. The load result is not checked here; a failed load shows up in the
    // caller's expectations.
    std::shared_ptr<modelHouse> loadHouse(const std::string& id, const Value& record) {
        auto h = modelHouse::create(tbl({{"_id", id}}));
        h->loadFromTable(tbl({{"data", record}}));
        return h;
    }
    // Yard 1 is passed explicitly because makeCritterData fills in 0 when no yard is given.
    static Value critter(const char* eggId) { return modelHouse::makeCritterData(tbl({{"egg_id", eggId}, {"yard", 1}})); }
};

}  // namespace

TEST_F(ModelHouseTest, HouseOfAType) {
    // The id "given" does not survive: a new house with a type gets an id built from the type name
    // and five more characters.
    auto h = modelHouse::create(tbl({{"new", true}, {"_id", "given"}, {"user_id", "U1"}, {"housetype", "enchanted"}}));
    const Value& d = h->data;
    EXPECT_EQ(h->name, "House Model");
    EXPECT_EQ(h->modelname, "house");
    // Nine letters plus five make 14. This has to be an ASSERT, because substr(9) further down
    // throws on an id shorter than nine characters.
    ASSERT_EQ(h->_id.size(), std::string("enchanted").size() + 5);
    EXPECT_EQ(h->_id.substr(0, 9), "enchanted");
    EXPECT_EQ(d["_id"].str(), h->_id);
    // Splitting the id must give back the two parts it was built from, so the type can be
    // recovered from the id alone.
    auto [rid, type] = modelHouse::decomposeHouseNameOrID(h->_id);
    EXPECT_EQ(rid, h->_id.substr(9));
    EXPECT_EQ(type, "enchanted");
    EXPECT_EQ(d["user_id"].str(), "U1");
    EXPECT_EQ(d["title"].str(), "Enchanted Castle");
    EXPECT_EQ(d["coinMultiplier"].toNumber(), 1.05);
    EXPECT_EQ(d["state"].str(), "locked");
    EXPECT_EQ(d["version"].toNumber(), 1004);
    EXPECT_EQ(d["created"].toNumber(), kNow);
    ASSERT_TRUE(d["giftInventory"].isTable());
    // A copy of the type's gift list, not the table itself.
    Value typeGift = data::HouseData::getType("enchanted").path("create.giftInventory");
    // Tables compare by identity here, so a copy with the same contents still counts as different.
    // Sharing the table would let one house's grant empty the gift of its whole type.
    EXPECT_NE(d["giftInventory"], typeGift);
    EXPECT_EQ(d.path("giftInventory.clothes.count").toNumber(), 1);
    EXPECT_TRUE(h->dirty);
}

TEST_F(ModelHouseTest, FirstHouseOfANewUser) {
    // With "ornew" and no stored record, loadFromTable() has to succeed by building a fresh one.
    // No type is named, so the house is standard and its id is the bare five characters without a
    // prefix.
    auto h = modelHouse::create(tbl({{"ornew", true}, {"user_id", "U1"}}));
    ASSERT_TRUE(h->loadFromTable());
    EXPECT_EQ(h->_id.size(), 5u);
    EXPECT_EQ(h->data["_id"].str(), h->_id);
    EXPECT_EQ(h->data["housetype"].str(), "standard");
    EXPECT_EQ(h->data["title"].str(), "Standard House");
    EXPECT_EQ(h->data["coinMultiplier"].toNumber(), 1);
    EXPECT_TRUE(h->data["goldenBaskets"].isTable());
    auto [def, state] = modelHouse::getHouseData(*h);
    EXPECT_EQ(def, data::HouseData::getType("standard"));
    EXPECT_EQ(state, "normal");
}

TEST_F(ModelHouseTest, DecomposeIds) {
    // The last five characters are the random part and what precedes them is the type, less a
    // leading "house". So "househauntedQ1w2e" splits into "househaunted" and "Q1w2e" and yields
    // "haunted", while "houseQ1w2e" leaves nothing and falls back to "standard". Text of five
    // characters or fewer is taken whole as the random part.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"abcde", "abcde", "standard"},
        {"abc", "abc", "standard"},
        {"enchantedaB3x_", "aB3x_", "enchanted"},
        {"househauntedQ1w2e", "Q1w2e", "haunted"},
        {"houseQ1w2e", "Q1w2e", "standard"},
        {"expandedZZZZZ", "ZZZZZ", "expanded"},
    };
    for (auto [text, rid, type] : cases) {
        auto got = modelHouse::decomposeHouseNameOrID(text);
        EXPECT_EQ(got.first, rid) << text;
        EXPECT_EQ(got.second, type) << text;
    }
}

TEST_F(ModelHouseTest, HouseDataOfUnknownTypeAndState) {
    // Loading reports the unknown type but leaves it in the record. The fallback to the standard
    // definition happens at lookup, in getHouseData, so the stored name is not lost.
    auto h = loadHouse("castleABCDE", tbl({{"version", 1004}, {"housetype", "castle"}, {"state", Value()}}));
    EXPECT_EQ(h->data["housetype"].str(), "castle");  // kept
    EXPECT_TRUE(logged("unknown type \"castle\""));
    auto [def, state] = modelHouse::getHouseData(*h);
    EXPECT_EQ(def, data::HouseData::getType("standard"));
    EXPECT_EQ(state, "normal");  // a missing state is filled as the default one
    // Clearing the state after the load gets past the default that loading fills in, which exposes
    // getHouseData's own fallback, "new" instead of "normal".
    h->data.set("state", Value());
    EXPECT_EQ(modelHouse::getHouseData(*h).second, "new");
}

TEST_F(ModelHouseTest, Coins) {
    modelUser::B = tbl({{"GOLDEN_BASKET_COIN_MULTIPLIER", 1.5}});
    // Makes basket 2 golden. The list consulted is the user's, not the one in the house record.
    user->data["goldenBaskets"].table()->append(Value(2));
    auto h = newHouse("enchanted");
    struct Case {
        double coins;
        Value basket;
        double passed;
    };
    // Both bonuses are worked out on the base amount and then added: 100 coins in golden basket 2
    // give 100 + 5 + 50 = 155, not 100 * 1.05 * 1.5 = 157.5. Basket 3 is not golden and a nil
    // basket cannot be, so just the house's 5% applies. Costs and zero pass through unchanged, so
    // a multiplier does not make purchases dearer.
    const std::vector<Case> cases = {
        {100, Value(2), 100 + 5 + 50},
        {100, Value(3), 105},
        {10, Value(), 10.5},
        {-40, Value(2), -40},
        {0, Value(2), 0},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that entry 0 below belongs to this call.
        mgr->coinCalls.clear();
        double got = h->adjustCoins(tbl({{"coins", c.coins}, {"basketId", c.basket}, {"noevent", true}}));
        EXPECT_DOUBLE_EQ(got, c.passed) << c.coins;
        ASSERT_EQ(mgr->coinCalls.size(), 1u);
        EXPECT_DOUBLE_EQ(mgr->coinCalls[0]["coins"].toNumber(), c.passed);
        EXPECT_EQ(mgr->coinCalls[0]["noevent"], Value(true));
    }
    // The house has no balance of its own; the coins went to the owner.
    EXPECT_EQ(h->getCoins(), 0);
    h->showCoins(100);
    EXPECT_TRUE(logged("Calls to house:showCoins need to be directed at the user model instead"));
    // With the record gone there is no multiplier to read, and the call has to answer 0 instead of
    // passing the 10 on.
    h->data = Value();  // released
    EXPECT_EQ(h->adjustCoins(tbl({{"coins", 10}})), 0);
}

TEST_F(ModelHouseTest, MigrationsByVersion) {
    // Without a version the record goes through every upgrade step, so it carries one sample of
    // each thing the steps drop, reset or rename, such as the type "single" that becomes
    // "standard".
    Value old = tbl({{"_id", "ABCDE"},
                     {"housetype", "single"},
                     {"baskets", arr({1, 2})},
                     {"backyard", tbl({{"critters", arr({tbl({{"egg_id", "e1"}})})}})},
                     {"critters", arr()},
                     {"graphics", 3},
                     {"created", 5}});
    auto h = loadHouse("ABCDE", old);
    const Value& d = h->data;
    EXPECT_EQ(d["version"].toNumber(), 1004);
    EXPECT_EQ(d["baskets"].length(), 0u);
    // The yard is dropped at this age, whereas the 1003 record below keeps its yard and has it
    // wrapped in a list.
    EXPECT_TRUE(d["backyard"].isNil());
    EXPECT_TRUE(d["critters"].isNil());
    EXPECT_TRUE(d["graphics"].isNil());
    EXPECT_EQ(d["created"].toNumber(), kNow);
    EXPECT_EQ(d["state"].str(), "normal");
    EXPECT_EQ(d["housetype"].str(), "standard");
    EXPECT_TRUE(d["unlocked"].isTable());
    EXPECT_TRUE(d["goldenBaskets"].isTable());
    EXPECT_TRUE(logged("Upgrading house data from version nil to 1004."));

    // 1003 with one yard: a list of yards, creatures numbered.
    auto y = loadHouse("FGHIJ", tbl({{"version", 1003},
                                     {"backyard", tbl({{"critters", arr({tbl({{"egg_id", "e1"}}), tbl({{"egg_id", "e2"}})})}})},
                                     {"created", 5}}));
    // The single yard table becomes element 1 of a list. Its second creature, e2, then gets yard
    // 1, the position of the yard that holds it.
    ASSERT_EQ(y->data["backyard"].length(), 1u);
    EXPECT_EQ(y->data["backyard"][1]["critters"][2]["yard"].toNumber(), 1);
    EXPECT_EQ(y->data["created"].toNumber(), 5);
    // 1003 without a backyard gets none; 1002 loses graphics, keeps its times; 1001 gets new ones.
    EXPECT_TRUE(loadHouse("KLMNO", tbl({{"version", 1003}}))->data["backyard"].isNil());
    // Together with the 1001 record below this pins the boundary: from 1002 on the creation time 5
    // is kept, before that it is replaced by the current time.
    auto g = loadHouse("PQRST", tbl({{"version", 1002}, {"graphics", 1}, {"created", 5}}));
    EXPECT_TRUE(g->data["graphics"].isNil());
    EXPECT_EQ(g->data["created"].toNumber(), 5);
    EXPECT_EQ(loadHouse("PQRSU", tbl({{"version", 1001}, {"created", 5}}))->data["created"].toNumber(), kNow);
    // A current record changes nothing it holds.
    auto c = loadHouse("UVWXY", tbl({{"version", 1004}, {"graphics", 1}, {"created", 5}, {"state", "locked"}}));
    EXPECT_EQ(c->data["graphics"].toNumber(), 1);
    EXPECT_EQ(c->data["state"].str(), "locked");
}

TEST_F(ModelHouseTest, DamagedRecord) {
    // The version is current, so no upgrade step touches these values and what gets corrected is
    // the work of field checking. Values that can be converted are kept, as the title 7 becomes
    // "7"; the others fall back to a default, as -3 becomes multiplier 1.
    auto h = loadHouse("ABCDE", tbl({{"version", 1004},
                                     {"coinMultiplier", -3},
                                     {"inv", "x"},
                                     {"unlocked", 4},
                                     {"rot", "left"},
                                     {"title", 7},
                                     {"goldenBaskets", 9}}));
    const Value& d = h->data;
    EXPECT_EQ(d["coinMultiplier"].toNumber(), 1);
    EXPECT_EQ(d["inv"].length(), 0u);
    EXPECT_TRUE(d["unlocked"].isTable());
    EXPECT_EQ(h->getRot(), 0);
    EXPECT_EQ(d["title"].str(), "7");
    EXPECT_TRUE(d["goldenBaskets"].isTable());
    EXPECT_TRUE(logged("field \"coinMultiplier\""));
}

TEST_F(ModelHouseTest, GiftIsGrantedOnce) {
    auto h = newHouse("enchanted");
    auto db = comps::dbmanager::instance();
    // The check at the end that the table is unloaded again means something only if it was not
    // loaded to begin with.
    ASSERT_FALSE(db->isLoaded("clothes"));
    h->checkGiftInventoryItems();
    // The second call must add nothing. If it did, every id would appear twice in the sorted list
    // and the comparison would fail.
    h->checkGiftInventoryItems();
    // One of every clothing item but the three excluded ones.
    std::vector<std::string> ids = mgr->itemIds();
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> want;
    // Read directly instead of through the manager, so that building the expected list does not
    // itself leave "clothes" marked as loaded.
    auto clothes = data::db::dbTable::load("clothes");
    clothes->data.table()->forEach([&](const Value& id, const Value&) {
        if (id != Value("acpeegpendant") && id != Value("acpeegwings") && id != Value("onpeegrobe"))
            want.push_back(id.str());
    });
    // Both lists are sorted, so the test does not depend on the order in which the table is walked
    // or the items are granted.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want);
    for (const auto& c : mgr->itemCalls) {
        EXPECT_EQ(c["src"].str(), "clothes");
        EXPECT_EQ(c["count"].toNumber(), 1);
        EXPECT_TRUE(c["uses"].isNil()) << "clothes have no uses of their own";
        EXPECT_EQ(c["housetype"].str(), "enchanted");
    }
    // The grant removes the list from the record, so a house saved afterwards has nothing left to
    // give.
    EXPECT_TRUE(h->data["giftInventory"].isNil());
    EXPECT_FALSE(db->isLoaded("clothes"));  // loaded for the gift only
    // A standard house has no gift.
    auto s = newHouse();
    mgr->itemCalls.clear();
    s->checkGiftInventoryItems();
    EXPECT_TRUE(mgr->itemCalls.empty());
}

TEST_F(ModelHouseTest, GiftItemsListAndUnknownTable) {
    auto h = newHouse();
    // An explicit item list decides what is given, even with a table count of 0. The unknown id
    // and the unknown table are skipped without stopping the rest.
    h->giftInventoryItems(tbl({{"food", tbl({{"count", 0}, {"items", arr({tbl({{"id", "fdstarfruit"}}), tbl({{"id", "nosuch"}})})}})},
                               {"weapons", tbl({{"count", 3}})}}));
    EXPECT_EQ(mgr->itemIds(), (std::vector<std::string>{"fdstarfruit"}));
    // The entry names no count, so one is given; the table's 0 does not carry over to the item.
    EXPECT_EQ(mgr->itemCalls[0]["count"].toNumber(), 1);
}

TEST_F(ModelHouseTest, CustomerRewards) {
    auto h = newHouse();
    // The argument maps table to id to count. A count must be a positive number: fdstarfruit is
    // granted, while "nosuch" (no such item), -5 and "x" are each listed under their table in
    // "invaliditems".
    Value r = h->addCustomerRewardItems(tbl({{"food", tbl({{"fdstarfruit", 2}, {"nosuch", 1}, {"fdgrapes", -5}})},
                                             {"books", tbl({{"bkborelog", "x"}})}}));
    EXPECT_EQ(mgr->itemIds(), (std::vector<std::string>{"fdstarfruit"}));
    EXPECT_EQ(mgr->itemCalls[0]["count"].toNumber(), 2);
    // Both tables are reported, including "books", which granted nothing.
    EXPECT_EQ(r["dbs"].length(), 2u);
    EXPECT_EQ(r["invaliditems"]["food"].length(), 2u);
    EXPECT_EQ(r["invaliditems"]["books"].length(), 1u);
    EXPECT_TRUE(comps::dbmanager::instance()->isLoaded("food"));  // left loaded for the caller
}

TEST_F(ModelHouseTest, EggsOfTheUser) {
    auto h = newHouse();
    EXPECT_EQ(h->getEggByIndex(), nullptr);
    auto a = newEgg("A");
    auto b = newEgg("B");
    // The user's list now has three ids but two models behind them. getEggs leaves the third out.
    user->data["eggs"].table()->append(Value("ghost"));  // no live model
    auto eggs = h->getEggs();
    ASSERT_EQ(eggs.size(), 2u);
    EXPECT_EQ(eggs[0], a);
    // The default index is 1, the first egg.
    EXPECT_EQ(h->getEggByIndex(), a);
    EXPECT_EQ(h->getEggByIndex(2), b);
    // Index 3 is the id without a model; 4 and 0 lie outside the list. All three give a null
    // pointer, so callers need one check.
    EXPECT_EQ(h->getEggByIndex(3), nullptr);
    EXPECT_EQ(h->getEggByIndex(4), nullptr);
    EXPECT_EQ(h->getEggByIndex(0), nullptr);
}

TEST_F(ModelHouseTest, RemovingAHatchedEgg) {
    auto h = newHouse();
    auto egg = newEgg("A");
    egg->data.set("status", "idle");
    // The egg wears a hat. Removing the egg must hand the hat back as an item, which the itemIds
    // check below confirms.
    egg->data.set("visuals", arr({arr({"htpartyhat", 0, 0, 0, 1, false})}));
    egg->watch();
    EXPECT_FALSE(h->removeEggById(tbl({{"id", "nosuch"}})));
    // "nodelete" detaches the egg from the owner, the user's list and the engine but leaves the
    // model loaded, so a caller can go on using it.
    EXPECT_TRUE(h->removeEggById(tbl({{"id", "A"}, {"nodelete", true}, {"reason", "hatched"}})));
    EXPECT_FALSE(egg->deleted);
    EXPECT_TRUE(egg->loaded);
    EXPECT_EQ(mgr->eggs.count("A"), 0u);
    EXPECT_EQ(user->data["eggs"].length(), 0u);
    EXPECT_FALSE(engine->has(*egg));
    ASSERT_EQ(mgr->inactive.size(), 1u);
    EXPECT_EQ(mgr->inactive[0], (std::pair<std::string, std::string>{"A", "hatched"}));
    EXPECT_EQ(mgr->itemIds(), (std::vector<std::string>{"htpartyhat"}));
    // The egg was being watched, so its removal must also bring the watch in line, once.
    EXPECT_EQ(mgr->watchSyncs, 1);
    EXPECT_TRUE(h->dirty);
    EXPECT_TRUE(user->dirty);

    auto gone = newEgg("B");
    // Without "nodelete" the model is deleted, and no further entry joins the inactive list.
    EXPECT_TRUE(h->removeEggById(tbl({{"id", "B"}})));
    EXPECT_TRUE(gone->deleted);
    EXPECT_EQ(mgr->inactive.size(), 1u);
}

TEST_F(ModelHouseTest, Backyard) {
    auto h = newHouse();
    // This Value refers to the user's own table, so the edits below reach the house and the
    // house's removals are visible through it.
    Value yards = user->data["backyard"];
    yards[1].set("critters", arr({critter("e1"), critter("e2")}));
    // e2 now lives in both yards, which lets the removal below show that it stops at the first
    // match.
    yards.table()->append(tbl({{"critters", arr({critter("e2")})}, {"template", 2}}));
    EXPECT_EQ(h->getNumYards(), 2);
    EXPECT_EQ(h->getBackyard(), yards);
    EXPECT_EQ(h->getBackyard(2), yards[2]);
    // Yards count from 1, so 0 and 3 are both out of range and give nil instead of a neighbouring
    // yard.
    EXPECT_TRUE(h->getBackyard(0).isNil());
    EXPECT_TRUE(h->getBackyard(3).isNil());
    h->removeCritterByEggId("e2");
    EXPECT_EQ(yards[1]["critters"].length(), 1u);
    EXPECT_EQ(yards[2]["critters"].length(), 1u);  // only the first one goes
    h->removeCritterByEggId("nosuch");
    EXPECT_EQ(yards[1]["critters"].length(), 1u);
    // Without a record: the placeholder.
    h->data = Value();
    // The two calls differ on purpose here: the count is 0, yet getBackyard() still returns a list
    // with one empty yard, so code that draws it has something to index.
    EXPECT_EQ(h->getNumYards(), 0);
    Value p = h->getBackyard();
    ASSERT_EQ(p.length(), 1u);
    EXPECT_EQ(p[1]["graphics"].toNumber(), 1);
    EXPECT_EQ(p[1]["critters"].length(), 0u);
}

TEST_F(ModelHouseTest, CritterRecord) {
    // No egg, yard or y is given, so defaults fill them: false, 0 and 0. The flat x moves into
    // "offset", and a key outside the fixed set, "shiny", is carried over.
    Value c = modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"slot", 3}, {"x", 4}, {"shiny", true}}));
    EXPECT_EQ(c["id"].str(), "normalcute");
    EXPECT_EQ(c["yard"].toNumber(), 0);
    EXPECT_EQ(c["slot"].toNumber(), 3);
    EXPECT_EQ(c["egg_id"], Value(false));
    EXPECT_EQ(c["name"].str(), "JOHN DOH");
    EXPECT_EQ(c["rewarded"], Value(false));
    EXPECT_EQ(c.path("offset.x").toNumber(), 4);
    EXPECT_EQ(c.path("offset.y").toNumber(), 0);
    EXPECT_EQ(c["shiny"], Value(true));
    EXPECT_FALSE(c["hatchdate"].str().empty());
    EXPECT_EQ(c["buffs"].length(), 0u);
}

TEST_F(ModelHouseTest, Ownership) {
    auto h = newHouse("haunted");
    ASSERT_EQ(h->data["state"].str(), "locked");
    // Shared, because the listener is not removed here and may outlive this function's locals; a
    // captured reference could then dangle.
    auto seen = std::make_shared<std::string>();
    runtime().addEventListener(modelHouse::kPurchasedEvent, [seen, h](const Value&) {
        *seen = h->data["state"].str();
        return Value();
    });
    // Takes the product id of the purchase. A listener can still see the "locked" state, since the
    // event goes out first; the change and the save follow.
    h->setOwned("PZ_PID_HauntedHouse");
    EXPECT_EQ(*seen, "locked");  // the event comes before the change
    EXPECT_EQ(h->data["state"].str(), "normal");
    EXPECT_EQ(mgr->newHouse, 1);
    EXPECT_FALSE(h->dirty);  // saved at once
    EXPECT_TRUE(logged("PZ_PID_HauntedHouse state set to normal!"));
}

TEST_F(ModelHouseTest, ItemsAndUnlocks) {
    auto h = newHouse();
    comps::dbmanager::instance()->load(Value("food"));
    // Written straight into the house's list as id, table and count, because adjustItem goes to
    // the owner and would not fill it.
    h->data["inv"].table()->append(arr({"fdstarfruit", "food", 2, 1}));
    EXPECT_TRUE(h->hasItem("fdstarfruit"));
    EXPECT_FALSE(h->hasItem("nosuch"));
    // The flag asks for the stored entry itself; without it the caller gets an item object.
    EXPECT_TRUE(h->getItem("fdstarfruit", true).isTable());
    auto item = h->getItem("fdstarfruit").as<comps::ItemBase>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "fdstarfruit");
    // The result has as many items as the manager lists under that name, so its size does not tell
    // how many entries the house holds.
    EXPECT_EQ(h->getInv(Value("FOOD")).size(), comps::dbmanager::instance()->getByNames(Value("FOOD")).size());
    h->adjustItem(tbl({{"id", "fdstarfruit"}, {"count", 1}}));
    h->updateItem(tbl({{"id", "fdstarfruit"}, {"count", 0}}));
    // Each call reached its own recorder, so adjusting and updating are not folded into one
    // another.
    EXPECT_EQ(mgr->itemCalls.size(), 1u);
    EXPECT_EQ(mgr->updateCalls.size(), 1u);
    h->clearInv();
    EXPECT_FALSE(h->hasItem("fdstarfruit"));
    EXPECT_EQ(h->isItemUnlocked("zariri.egg.phantom"), Value(false));
    // Cleared first, so that the flag checked below can come only from unlockItem.
    h->dirty = false;
    h->unlockItem("zariri.egg.phantom");
    EXPECT_EQ(h->isItemUnlocked("zariri.egg.phantom"), Value(true));
    EXPECT_TRUE(h->dirty);
    EXPECT_EQ(h->getRot(), 0);
    h->setRot(45);
    EXPECT_EQ(h->getRot(), 45);
}

TEST_F(ModelHouseTest, ChangesReachTheUsersWalletAndInventory) {
    // A plain owner: the house's changes go to the user model itself.
    auto plain = std::make_shared<data::models::modelOwner>();
    plain->currentuser = user;
    // The owner is shared by all models, not tied to this test, so the fixture's one is put back
    // at the end.
    data::models::setOwner(plain);
    auto h = modelHouse::create(tbl({{"new", true}, {"user_id", "U1"}, {"housetype", "enchanted"}}));
    // Registered by hand, as the house was created directly and not through newHouse.
    plain->houses[h->_id] = h;
    double before = user->getCoins();
    EXPECT_DOUBLE_EQ(h->adjustCoins(tbl({{"coins", 100}, {"noevent", true}})), 105);
    // Measured against the earlier balance, which need not be zero. The user gains exactly 105, so
    // the 5% is applied once, by the house, and not again on the way.
    EXPECT_DOUBLE_EQ(user->getCoins(), before + 105);
    h->adjustItem(tbl({{"id", "fdstarfruit"}, {"src", "food"}, {"count", 2}}));
    EXPECT_EQ(user->getItem("fdstarfruit", true)[3].toNumber(), 2);
    h->checkGiftInventoryItems();
    EXPECT_TRUE(user->hasItem("htpartyhat"));
    EXPECT_FALSE(user->hasItem("acpeegwings"));
    data::models::setOwner(mgr);
}
