// Wallet, inventory, unlocks, rewards, store products and packs of the user model.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "game/data/items/dbmanager.h"
#include "game/data/HauntingEvents.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/user_fixture.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

using namespace platform;
using data::models::appSession;
using data::models::modelUser;
using testdata::EventRecorder;
using testdata::kNow;

namespace {

// Products the shipped store does not sell (coin packs, packs, a ticket upgrade, a stocked egg)
// arrive as downloaded store data, as they would on a device.
constexpr const char* kDownloadedProducts = R"({"version": 2, "data": {"PZ_PID_CoinsSmall": {"id": "PZ_PID_CoinsSmall", "type": 18874368, "charms": 5, "coins": 500}, "PZ_PID_CoinsLarge": {"id": "PZ_PID_CoinsLarge", "type": 18874368, "charms": 20, "coins": 2500}, "PZ_PID_TicketUpgrade": {"id": "PZ_PID_TicketUpgrade", "type": 136314880, "charms": 15, "ticketCount": 10}, "PZ_PID_LifePotion": {"id": "PZ_PID_LifePotion", "type": 69206016, "charms": 8}, "PZ_PID_EggPhantom": {"id": "PZ_PID_EggPhantom", "type": 6291456, "charms": 25, "stock": 3, "restock": 3600, "contents": {"eggs": ["zariri.egg.phantom"]}}, "PZ_PID_HalloweenPack": {"id": "PZ_PID_HalloweenPack", "type": 270532608, "charms": 40, "contents": {"inv": {"food": [["fdgrapes", 3]], "hygene": [["clpinkrose", 1]]}, "unlock": {"clothes": ["htpumpkinhat", "acbatwings"]}, "eggs": []}}}})";

// Adds a store file to the base fixture's loaded user. Each test gets a data folder of its own,
// holding the downloaded products, and TearDown undoes the steps in reverse: folders back to
// normal, the files deleted, then the base's objects released.
struct WalletTest : testdata::UserFixture {
    std::string root;
    void SetUp() override {
        UserFixture::SetUp();
        // The process id in the name keeps test processes that run at the same time from writing
        // to or deleting each other's folder.
        root = std::filesystem::temp_directory_path() / ("hw-wallet-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root + "/data");
        platform::setDataDir(root);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // downloaded products absent.
        ASSERT_TRUE(platform::writeFile(root + "/data/db_store.json", kDownloadedProducts));
    }
    void TearDown() override {
        // The folders are reset before the directory is deleted, so the platform is not left
        // pointing at a path that is gone.
        platform::resetFolders();
        std::filesystem::remove_all(root);
        UserFixture::TearDown();
    }
};

// A watch whose native side records what it was handed.
struct RecordingWatch {
    // Each element is one payload handed to the native sync, in call order, so the size of the
    // list is the number of syncs so far.
    std::vector<Value> sent;
    // Read at the time of each call, so a test can switch support off halfway through.
    bool supported = true;
    std::shared_ptr<addons::addonWatch> watch = addons::addonWatch::create();
    // Both callbacks capture the address of this object. It must therefore not be copied or moved,
    // and it has to outlive the calls that reach the watch; the fixture's TearDown clears the
    // installed instance.
    RecordingWatch() {
        watch->native.watchIsSupported = [this] { return supported; };
        watch->native.watchSync = [this](const Value& d) { sent.push_back(d); };
        addons::addonWatch::setInstance(watch);
    }
};

}  // namespace

// ---- Wallet ----

TEST_F(WalletTest, CoinAndCharmChanges) {
    // One change to one currency. The expected value is the total afterwards, from which the loop
    // derives the change actually made as want minus start.
    struct Case {
        const char* field;  // "coins" or "charms"
        double start, change;
        bool noevent;
        double want;
    };
    // Totals stop at 0: 10 coins with a change of -25 end at 0, so the events must report -10, and
    // 3 charms with -4 report -3. Fractions are kept, as 10 plus 2.5 gives 12.5. A change of 0
    // still marks the user dirty and raises the events.
    const std::vector<Case> cases = {
        {"coins", 10, -25, false, 0},  {"coins", 10, 5, false, 15}, {"coins", 10, 2.5, true, 12.5},
        {"charms", 3, -4, false, 0},   {"charms", 3, 7, true, 10},  {"coins", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.change));
        bool isCoins = std::string(c.field) == "coins";
        user->data.set(c.field, c.start);
        user->dirty = false;
        // Created anew in each round, so its listeners are removed at the end of the round and the
        // counts below belong to one case only.
        EventRecorder ev({"coinupdate", "evtCoinsUpdated", "evtCharmsUpdated"});
        // The fields of eventArgs are expected to turn up in the coinupdate event itself, next to
        // its own fields.
        Value opts = tbl({{c.field, c.change}, {"noevent", c.noevent}, {"eventArgs", tbl({{"customsrc", "minigame"}})}});
        double total = isCoins ? user->adjustCoins(opts) : user->adjustCharms(opts);
        EXPECT_EQ(total, c.want);
        EXPECT_EQ(user->data[c.field].toNumber(), c.want);
        EXPECT_TRUE(user->dirty);
        // Charm changes are announced under the coinupdate name too. The field that is present and
        // the source, "user" for coins or "bank" for charms, tell the two apart.
        auto updates = ev.named("coinupdate");
        if (c.noevent) {
            EXPECT_TRUE(updates.empty());
        } else {
            // Has to be fatal, because the lines below index the first element.
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0][c.field].toNumber(), c.want);
            EXPECT_EQ(updates[0]["delta"].toNumber(), c.want - c.start) << "the change made, not the one asked for";
            EXPECT_EQ(updates[0]["source"].str(), isCoins ? "user" : "bank");
            EXPECT_EQ(updates[0]["customsrc"].str(), "minigame");
        }
        auto counted = ev.named(isCoins ? "evtCoinsUpdated" : "evtCharmsUpdated");
        ASSERT_EQ(counted.size(), 1u) << "raised with noevent too";
        EXPECT_EQ(counted[0][isCoins ? "numCoins" : "numCharms"].toNumber(), c.want - c.start);
        // The coin update comes before the count.
        if (!c.noevent) {
            // The recorder keeps events of all its names in one list in order of arrival, so the
            // first element shows which was raised first.
            EXPECT_EQ(ev.events.front()["name"].str(), "coinupdate");
        }
    }
}

TEST_F(WalletTest, BadChangesAndNoRecord) {
    EventRecorder ev({"coinupdate", "evtCoinsUpdated", "evtCharmsUpdated"});
    // Nil, a numeric string, a table, infinity and NaN are all refused. The string "100" is not
    // converted to a number. Each call returns the unchanged total, which for the new user is 1000
    // coins and 0 charms.
    for (const Value& bad : {Value(), Value("100"), Value(tbl()), Value(std::numeric_limits<double>::infinity()),
                             Value(std::nan(""))}) {
        SCOPED_TRACE(bad.describe());
        EXPECT_EQ(user->adjustCoins(tbl({{"coins", bad}})), 1000);
        EXPECT_EQ(user->adjustCharms(tbl({{"charms", bad}})), 0);
    }
    EXPECT_EQ(coins(*user), 1000);
    EXPECT_TRUE(ev.events.empty());
    EXPECT_TRUE(logged("ERROR: USERMODEL: coin change is a string, not a number; ignored"));

    // On a destroyed user the adjusting calls and the getters answer 0 instead of the former
    // totals, and a valid change raises no event.
    user->destroy();
    ASSERT_TRUE(user->destroyed());
    EXPECT_EQ(user->adjustCoins(tbl({{"coins", 5}})), 0);
    EXPECT_EQ(user->adjustCharms(tbl({{"charms", 5}})), 0);
    EXPECT_EQ(user->getCoins(), 0);
    EXPECT_EQ(user->getCharms(), 0);
    EXPECT_TRUE(ev.events.empty());
}

TEST_F(WalletTest, ShowCoinsAnnouncesTheTotal) {
    EventRecorder ev({"coinupdate"});
    // The argument is passed on as the event's delay, not added to the coins: the announced total
    // is still 1000.
    user->showCoins(260);
    ASSERT_EQ(ev.events.size(), 1u);
    EXPECT_EQ(ev.events[0]["coins"].toNumber(), 1000);
    EXPECT_EQ(ev.events[0]["source"].str(), "user");
    EXPECT_EQ(ev.events[0]["delay"].toNumber(), 260);
}

TEST_F(WalletTest, CoinsGoToTheWatch) {
    RecordingWatch w;
    user->data.set("charms", 4);
    user->adjustCoins(tbl({{"coins", 20}}));
    // A coin change leads to exactly one sync, and its payload carries both currencies: 1000 plus
    // 20 coins, with the 4 charms written into the record above.
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.sent[0].path("coins.coins").toNumber(), 1020);
    EXPECT_EQ(w.sent[0].path("coins.charms").toNumber(), 4);
    EXPECT_EQ(w.sent[0]["timestamp"].toNumber(), kNow);

    user->adjustCharms(tbl({{"charms", 1}}));
    EXPECT_EQ(w.sent.size(), 1u) << "charm changes alone are not synced";

    // The flag is what the test owner's isVisiting returns, so this puts the user model into a
    // visit without any visited house.
    owner->visiting = true;
    user->adjustCoins(tbl({{"coins", 1}}));
    EXPECT_EQ(w.sent.size(), 1u) << "nothing goes to the watch during a visit";
    // Ended before the next check, so that only the lack of watch support can hold back the direct
    // sync below.
    owner->visiting = false;

    w.supported = false;
    user->syncCoinsWithWatch();
    EXPECT_EQ(w.sent.size(), 1u);
}

// ---- Inventory ----

TEST_F(WalletTest, NewEntriesTakeTheirDefinition) {
    // An inventory entry is a positional list: 1 id, 2 table name, 3 count, 4 uses, 5 extra, 6
    // durability. The expected values follow that order, with nil for a position that is not
    // filled.
    struct Case {
        Value options;
        std::vector<Value> want;  // positions 1..6; empty: no entry made
        bool logsError;
    };
    // A durability given in the options wins over the definition's, 7 against 20700. Naming a
    // table that does not define the item is an error even if another table does. A count that is
    // 0, negative, absent or a string makes no entry and logs no error.
    const std::vector<Case> cases = {
        // uses 0 takes the definition's uses
        {tbl({{"id", "fdwatermelon"}, {"src", "food"}, {"count", 2}, {"uses", 0}}), {"fdwatermelon", "food", 2, 3, Value(), Value()}, false},
        // no table named: the one that defines it is kept
        {tbl({{"id", "fdwatermelon"}, {"count", 1}}), {"fdwatermelon", "food", 1, 3, Value(), Value()}, false},
        {tbl({{"id", "clsockstick"}, {"src", "hygene"}, {"count", 1}}), {"clsockstick", "hygene", 1, 1, Value(), 20700}, false},
        {tbl({{"id", "clsockstick"}, {"count", 1}, {"uses", 1}, {"durability", 7}}), {"clsockstick", "hygene", 1, 1, Value(), 7}, false},
        {tbl({{"id", "nosuchthing"}, {"src", "food"}, {"count", 1}}), {}, true},
        {tbl({{"id", "fdwatermelon"}, {"src", "toys"}, {"count", 1}}), {}, true},
        // skipvalidation: added without a definition, uses 1 unless given
        {tbl({{"id", "nosuchthing"}, {"count", 4}, {"skipvalidation", true}}), {"nosuchthing", Value(), 4, 1, Value(), Value()}, false},
        {tbl({{"id", "nosuchthing"}, {"count", 4}, {"uses", 0}, {"skipvalidation", true}}), {"nosuchthing", Value(), 4, 1, Value(), Value()}, false},
        {tbl({{"id", "fdwatermelon"}, {"count", 0}}), {}, false},
        {tbl({{"id", "fdwatermelon"}, {"count", -3}}), {}, false},
        {tbl({{"id", "fdwatermelon"}}), {}, false},
        {tbl({{"id", "fdwatermelon"}, {"count", "5"}}), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(jsonEncode(c.options));
        // The inventory is emptied each time, as an entry left from the previous case would be
        // changed instead of created.
        user->clearInv();
        user->dirty = false;
        lines.clear();
        // The result is a pair: the entry, nil when there is none, and whether it was newly
        // created.
        auto [made, created] = user->updateItem(c.options);
        std::string id = c.options["id"].str();
        if (c.want.empty()) {
            EXPECT_TRUE(made.isNil());
            EXPECT_FALSE(user->hasItem(id));
        } else {
            ASSERT_TRUE(made.isTable());
            EXPECT_TRUE(created);
            EXPECT_EQ(entry(id), made) << "the entry in the record is the one handed back";
            for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(made[static_cast<int>(i + 1)], c.want[i]) << "position " << i + 1;
            EXPECT_TRUE(user->dirty);
        }
        // Compared in both directions, so a case without an entry must also stay silent unless it
        // is marked as an error.
        EXPECT_EQ(logged("ERROR: USERMODEL: cannot update non-existant item with index of \"" + id + "\""), c.logsError);
        EXPECT_TRUE(comps::dbmanager::instance()->tables.empty()) << "tables loaded to look are unloaded again";
    }
}

TEST_F(WalletTest, AdjustingAnEntry) {
    // Defined with 3 uses, held as count 1 and uses 3: one more with 2 more uses makes 2 and 5,
    // which rolls over to 3 and 2.
    user->updateItem(tbl({{"id", "fdwatermelon"}, {"src", "food"}, {"count", 1}, {"uses", 3}}));
    user->dirty = false;
    // adjustItem adds its numbers to those held, whereas updateItem replaces them. The entry
    // exists already, so the created flag is false.
    auto [e, created] = user->adjustItem(tbl({{"id", "fdwatermelon"}, {"count", 1}, {"uses", 2}}));
    EXPECT_FALSE(created);
    EXPECT_EQ(e[3].toNumber(), 3);
    EXPECT_EQ(e[4].toNumber(), 2);
    EXPECT_EQ(e[2].str(), "food");
    EXPECT_TRUE(user->dirty);
    EXPECT_FALSE(comps::dbmanager::instance()->isLoaded("food"));

    // Huge surplus uses roll over in whole rounds.
    user->updateItem(tbl({{"id", "fdwatermelon"}, {"uses", 3e9 + 1}}));
    // At 3 uses per item, 3e9 + 1 uses make 1e9 whole rounds and leave 1. Each round adds one to
    // the count, which was 3 before.
    EXPECT_EQ(entry("fdwatermelon")[4].toNumber(), 1);
    EXPECT_EQ(entry("fdwatermelon")[3].toNumber(), 3 + 1e9);

    // The stored table name stays; an item without durability does not get one.
    user->adjustItem(tbl({{"id", "fdwatermelon"}, {"src", "books"}, {"count", -1e9}}));
    EXPECT_EQ(entry("fdwatermelon")[2].str(), "food");
    EXPECT_TRUE(entry("fdwatermelon")[6].isNil());
    // The count is back at 3, from 3 + 1e9 less 1e9, and the "books" named in that call had no
    // effect on the entry.
    EXPECT_EQ(entry("fdwatermelon")[3].toNumber(), 3);

    // Durability is adjusted like count and uses; extra is carried untouched.
    user->updateItem(tbl({{"id", "clsockstick"}, {"count", 1}}));
    // entry() hands back the table held in the record and not a copy, so this write changes the
    // user's own inventory.
    entry("clsockstick").set(5, "kept");
    user->adjustItem(tbl({{"id", "clsockstick"}, {"durability", -5}}));
    // The definition's 20700 was taken when the entry was made, and the adjustment of -5 leaves
    // 20695.
    EXPECT_EQ(entry("clsockstick")[6].toNumber(), 20695);
    EXPECT_EQ(entry("clsockstick")[5].str(), "kept");

    // A count of 0 or less removes the entry.
    for (double count : {0.0, -2.0}) {
        // Made anew in each round because the call after it removes the entry; the removal returns
        // nil and false.
        user->updateItem(tbl({{"id", "cleraser"}, {"count", 2}}));
        ASSERT_TRUE(user->hasItem("cleraser"));
        auto [gone, made] = user->updateItem(tbl({{"id", "cleraser"}, {"count", count}}));
        EXPECT_TRUE(gone.isNil());
        EXPECT_FALSE(made);
        EXPECT_FALSE(user->hasItem("cleraser"));
    }
    user->updateItem(tbl({{"id", "cleraser"}, {"count", 1}}));
    user->adjustItem(tbl({{"id", "cleraser"}, {"count", -1}}));
    EXPECT_FALSE(user->hasItem("cleraser")) << "using up the last one";

    // One entry per id, in the order made.
    auto ids = [&] {
        // Reads the ids straight from the record, so the check covers the stored order and would
        // show a duplicate entry.
        std::vector<std::string> out;
        user->data["inv"].table()->forEach([&](const Value&, const Value& e) { out.push_back(e[1].str()); });
        return out;
    };
    user->updateItem(tbl({{"id", "cleraser"}, {"count", 1}}));
    // Changing an existing entry keeps its place, so the watermelon stays first. The eraser was
    // removed and made again, which puts it at the end.
    user->updateItem(tbl({{"id", "fdwatermelon"}, {"count", 9}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"fdwatermelon", "clsockstick", "cleraser"}));
}

TEST_F(WalletTest, ReadingTheInventory) {
    user->updateItem(tbl({{"id", "fdgrapes"}, {"src", "food"}, {"count", 2}}));
    user->updateItem(tbl({{"id", "mystery"}, {"count", 1}, {"skipvalidation", true}}));
    EXPECT_TRUE(user->hasItem("fdgrapes"));
    EXPECT_FALSE(user->hasItem("fdtangelo"));
    // With true as second argument getItem returns the raw entry, which needs no definition.
    // Without it the result is an item object, available only when the entry's table is loaded.
    EXPECT_TRUE(user->getItem("fdgrapes", true).isTable());
    EXPECT_TRUE(user->getItem("fdgrapes").isNil()) << "its table is not loaded";
    auto db = comps::dbmanager::instance();
    db->load(Value("food"));
    auto item = user->getItem("fdgrapes").as<comps::ItemBase>();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->owns());
    // Held, but no loaded table defines it, so there is no item object to build. The next id is
    // nil because the user does not hold it.
    EXPECT_TRUE(user->getItem("mystery").isNil());
    EXPECT_TRUE(user->getItem("fdtangelo").isNil());

    // Listing joins the entries with the definitions and the store's stock.
    auto store = data::models::modelStore::create(tbl({{"ornew", true}}));
    store->loadFromTable();
    // The store's stock is 1 while the user holds 2, so the checks below would notice if the two
    // counts were mixed up.
    store->data.set("inv", arr({arr({"fdgrapes", "food", 1})}));
    auto food = user->getInv("food", true, store);
    ASSERT_FALSE(food.empty());
    bool seen = false;
    for (const auto& i : food)
        if (i->id == "fdgrapes") {
            seen = true;
            EXPECT_EQ(i->data, entry("fdgrapes"));
            EXPECT_EQ(i->stock(), 1);
        }
    EXPECT_TRUE(seen);

    user->dirty = false;
    user->clearInv();
    EXPECT_EQ(user->data["inv"].length(), 0u);
    EXPECT_TRUE(user->dirty);
}

// ---- Unlocks ----

TEST_F(WalletTest, Unlocks) {
    user->unlockItem("zariri.egg.sprout");
    EXPECT_TRUE(user->dirty);
    // Cleared so that the second unlock of the same id can be seen to change nothing.
    user->dirty = false;
    user->unlockItem("zariri.egg.sprout");
    EXPECT_FALSE(user->dirty) << "unlocked once";
    user->unlockItem("");
    // Still one id: neither the repeated unlock nor the empty id added anything.
    EXPECT_EQ(user->data["unlocked"].table()->size(), 1u);

    // Store products the user holds count as unlocked; deliveries with the option.
    user->updateItem(tbl({{"id", "PZ_PID_CoinsSmall"}, {"src", "store"}, {"count", 1}}));
    user->data["zaruStore"].set("delivery", arr({tbl({{"itemID", "fdgrapes"}, {"db", "food"}, {"count", 1}}),
                                                 tbl({{"itemID", "PZ_PID_HalloweenPack"}, {"db", "store"}, {"count", 1},
                                                      {"isStoreItem", true}})}));
    struct Case {
        const char* id;
        bool deliveries;
        bool want;
    };
    // The pumpkin hat is not delivered by itself. It counts because the delivered pack unlocks it,
    // which takes a look into the store's definition of the pack. Without the option, pending
    // deliveries are ignored, so the same hat is locked.
    const std::vector<Case> cases = {
        {"", true, false},
        {"zariri.egg.sprout", false, true},
        {"PZ_PID_CoinsSmall", false, true},
        {"PZ_PID_CoinsLarge", false, false},
        {"fdgrapes", false, false},
        {"fdgrapes", true, true},
        {"htpumpkinhat", true, true},
        {"htpumpkinhat", false, false},
        {"PZ_PID_HalloweenPack", true, true},
        {"htpartyhat", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.deliveries ? " with deliveries" : ""));
        EXPECT_EQ(user->isItemUnlocked(c.id, tbl({{"checkDeliveries", c.deliveries}})), c.want);
        // The store table may be needed to look up products and pack contents, but must not stay
        // in memory after the question is answered.
        EXPECT_FALSE(comps::dbmanager::instance()->isLoaded("store"));
    }
}

TEST_F(WalletTest, ThePhantomEggIsUnlockedWhileTheHauntingRuns) {
    auto house = addHouse("hauntedAb3x_", "haunted");
    user->data.set("houses", arr({"hauntedAb3x_"}));
    // The house type selects the session house from the user's houses, and the haunting time is
    // read from that house.
    user->data.set("houseType", "haunted");
    house->data.set("haunting", tbl({{"nextHauntTime", kNow - 10}}));
    EXPECT_FALSE(user->isItemUnlocked(modelUser::kPhantomEgg)) << "only in single-egg buy mode";
    appSession().set("singleEggBuyMode", true);
    EXPECT_TRUE(user->isItemUnlocked(modelUser::kPhantomEgg));
    // A haunting that started exactly kDuration ago is already over: the end of the period is not
    // part of it.
    house->data.set("haunting", tbl({{"nextHauntTime", kNow - data::HauntingEvents::kDuration}}));
    EXPECT_FALSE(user->isItemUnlocked(modelUser::kPhantomEgg)) << "the haunting is over";
    user->data.set("houseType", "standard");
    house->data.set("haunting", tbl({{"nextHauntTime", kNow}}));
    EXPECT_FALSE(user->isItemUnlocked(modelUser::kPhantomEgg)) << "the session house is another";
}

// ---- Rewards ----

TEST_F(WalletTest, RewardQuantities) {
    struct Case {
        Value quantity;
        double want;  // coins added
    };
    // Nil, 0 and negative quantities count as 1, and fractions are cut off, so 2.7 gives 2. The
    // maximum itself is accepted and one more is not. Strings, tables and infinity are skipped
    // rather than turned into 1.
    const std::vector<Case> cases = {
        {Value(), 1}, {0, 1}, {-4, 1}, {2.7, 2}, {250, 250}, {modelUser::kMaxRewardQuantity, modelUser::kMaxRewardQuantity},
        {Value("3"), 0}, {modelUser::kMaxRewardQuantity + 1, 0}, {std::numeric_limits<double>::infinity(), 0},
        {tbl(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity.describe());
        // Starting from 0 makes the total equal to the amount the reward added.
        user->data.set("coins", 0);
        lines.clear();
        Value reward = tbl({{"item", "coins"}});
        reward.set("quantity", c.quantity);
        user->giveItems(reward);
        EXPECT_EQ(coins(*user), c.want);
        // An accepted quantity gives at least 1 coin, so 0 can only mean that the reward was
        // skipped, and that must be logged.
        if (c.want == 0) {
            EXPECT_TRUE(logged("WARN: USERMODEL: reward \"coins\" has an unusable quantity; skipped"));
        }
    }
}

TEST_F(WalletTest, EachRewardKind) {
    // Basket 3 is the gap that "basket.x" should fill. Basket 6 is granted before it in the list,
    // which gives the final order 1, 2, 4, 6, 3; the quantity of 9 still yields a single basket.
    user->data.set("baskets", arr({1, 2, 4}));
    user->giveItems(arr({
        tbl({{"item", "coins"}, {"quantity", 50}}),
        tbl({{"item", "charms"}, {"quantity", 3}}),
        tbl({{"item", "lifepotion"}, {"quantity", 2}}),
        tbl({{"item", "ticket"}, {"quantity", 2}}),
        tbl({{"item", "basket.6"}}),
        tbl({{"item", "basket.x"}, {"quantity", 9}}),
        tbl({{"item", "fdwatermelon"}, {"quantity", 2}, {"src", "food"}}),
        Value("bkpeegsandeggs"),
        tbl({{"item", "PZ_PID_EggPhantom"}, {"quantity", 4}}),
    }));
    EXPECT_EQ(coins(*user), 1050);
    EXPECT_EQ(user->data["charms"].toNumber(), 3);
    // A new user has one life potion, and the reward adds 2.
    EXPECT_EQ(user->data["lifePotions"].toNumber(), 3);
    // From 5 tickets to 7: rewarded tickets may go above the maximum of 5 that regeneration stops
    // at.
    EXPECT_EQ(nestara("tickets").toNumber(), 7);
    EXPECT_EQ(jsonEncode(user->data["baskets"]), "[1,2,4,6,3]");
    Value melon = entry("fdwatermelon");
    ASSERT_TRUE(melon.isTable());
    EXPECT_EQ(melon[3].toNumber(), 2);
    EXPECT_EQ(melon[4].toNumber(), 3) << "uses 0 takes the definition's";
    // A reward can be a bare id. It names no table, so the one that defines the item is looked up
    // and stored in the entry.
    EXPECT_EQ(entry("bkpeegsandeggs")[2].str(), "books");
    EXPECT_EQ(user->data["unlocked"]["PZ_PID_EggPhantom"], Value(true));
    EXPECT_EQ(loggedCount("We are going to give this item: PZ_PID_EggPhantom"), 1u) << "a product is granted once";
}

TEST_F(WalletTest, BasketRewards) {
    struct Case {
        const char* item;
        Value owned;
        const char* want;
    };
    // Numbers 1 to 6 are valid, and an owned basket is not added twice. "basket.x" picks the
    // lowest number not owned, 3 for a user with 1, 2 and 4, and does nothing once all six are
    // owned. Values outside the range or not whole, such as 9, 0, -1 and 2.5, leave the list as it
    // was.
    const std::vector<Case> cases = {
        {"basket.3", arr({1}), "[1,3]"},
        {"basket.3", arr({3}), "[3]"},
        {"basket.x", arr({1, 2, 4}), "[1,2,4,3]"},
        {"basket.", arr(), "[1]"},
        {"basket.x", arr({1, 2, 3, 4, 5, 6}), "[1,2,3,4,5,6]"},
        {"basket.9", arr({1}), "[1]"},
        {"basket.0", arr({1}), "[1]"},
        {"basket.2.5", arr({1}), "[1]"},
        {"basket.-1", arr({1}), "[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        user->data.set("baskets", c.owned);
        user->giveItems(tbl({{"item", c.item}}));
        EXPECT_EQ(jsonEncode(user->data["baskets"]), c.want);
    }
}

TEST_F(WalletTest, DamagedRewardsAreSkipped) {
    // Covers values that are no reward at all, missing, empty or non-string ids, a table name that
    // is unusable, and an id that no table defines.
    const std::vector<Value> bad = {
        Value(5), Value(true), tbl({{"quantity", 3}}), tbl({{"item", ""}}), tbl({{"item", 7}}),
        tbl({{"item", "fdgrapes"}, {"src", 3}}), tbl({{"item", "fdgrapes"}, {"src", "../secrets"}}),
        tbl({{"item", "nosuchitem"}, {"quantity", 2}}),
    };
    for (const Value& r : bad) {
        SCOPED_TRACE(jsonEncode(r));
        user->giveItems(r);
        // giveItems takes a single reward or a list of them, so each damaged value is tried in
        // both forms.
        user->giveItems(arr({r}));
    }
    // An empty list and an empty table must also leave the inventory and the coins alone.
    user->giveItems(arr());
    user->giveItems(tbl());
    EXPECT_EQ(user->data["inv"].length(), 0u);
    EXPECT_EQ(coins(*user), 1000);
    EXPECT_TRUE(logged("WARN: USERMODEL: a reward without an item; skipped"));
    EXPECT_TRUE(logged("WARN: USERMODEL: reward \"fdgrapes\" names no item table; skipped"));
    EXPECT_TRUE(logged("cannot update non-existant item with index of \"nosuchitem\""));

    // A good reward after bad ones in the same list still comes.
    user->giveItems(arr({Value(5), tbl({{"item", "coins"}, {"quantity", 5}})}));
    EXPECT_EQ(coins(*user), 1005);
}

// ---- Store products ----

TEST_F(WalletTest, StoreProductsByType) {
    // Consumables are granted every time, others once.
    user->giveStoreItem("PZ_PID_CoinsSmall");
    user->giveStoreItem("PZ_PID_CoinsSmall");
    // Two grants of 500 on top of the initial 1000. The coin pack leaves no unlock behind, which
    // is why the egg below is the only unlocked id.
    EXPECT_EQ(coins(*user), 2000);

    user->giveStoreItem("PZ_PID_EggPhantom");
    user->dirty = false;
    user->giveStoreItem("PZ_PID_EggPhantom");
    EXPECT_EQ(user->data["unlocked"].table()->size(), 1u);
    EXPECT_FALSE(user->dirty) << "an owned product is not granted again";

    // Measured beforehand, so the check does not depend on how many yards a new user has.
    size_t yards = user->data["backyard"].length();
    user->giveStoreItem("PZ_PID_House1Yard1");
    EXPECT_EQ(user->data["backyard"].length(), yards + 1);

    user->giveStoreItem("PZ_PID_Tickets");
    EXPECT_EQ(nestara("tickets").toNumber(), 15) << "five to start with and ten bought";
    user->giveStoreItem("PZ_PID_LifePotion");
    EXPECT_EQ(user->data["lifePotions"].toNumber(), 1) << "other potions change nothing here";

    user->giveStoreItem("PZ_PID_TicketUpgrade");
    // The upgrade's ticketCount becomes the maximum, unlike that of a ticket pack, which is added
    // to the tickets held. The 15 tickets above the new maximum are kept.
    EXPECT_EQ(nestara("maximumTickets").toNumber(), 10);
    EXPECT_EQ(nestara("tickets").toNumber(), 15) << "the upgrade never takes tickets away";
    // Lowered below the maximum so that a second application, which would fill the tickets up,
    // could be noticed.
    user->data["nestara"].set("tickets", 2);
    user->giveStoreItem("PZ_PID_TicketUpgrade");
    EXPECT_EQ(nestara("tickets").toNumber(), 2) << "the upgrade is in place already";

    user->dirty = false;
    user->giveStoreItem("PZ_PID_CastleReduced");
    EXPECT_TRUE(user->dirty);

    // Earlier grants in this test wrote lines of their own, and the check that a line is absent
    // only means something on an empty log.
    lines.clear();
    user->giveStoreItem("PZ_PID_Nope");
    EXPECT_TRUE(logged("INFO: could not find store item PZ_PID_Nope"));
    EXPECT_FALSE(logged("item was located"));
    EXPECT_FALSE(comps::dbmanager::instance()->isLoaded("store")) << "loaded for the grant only";
}

TEST_F(WalletTest, TicketPackBelowZeroFillsUp) {
    auto db = comps::dbmanager::instance();
    db->load(Value("store"));
    // Edits the loaded definition in memory. This works because the grant uses a table that is
    // already loaded instead of reading it again, so the load above has to come first.
    db->tables["store"]->data["PZ_PID_Tickets"].set("ticketCount", -100);
    user->giveItems(tbl({{"item", "PZ_PID_Tickets"}, {"quantity", 3}}));
    // 5 tickets less 100 would be -95. A total below zero is replaced by the maximum of 5, not by
    // 0.
    EXPECT_EQ(nestara("tickets").toNumber(), 5);
    EXPECT_TRUE(db->isLoaded("store")) << "a table that was loaded stays loaded";
    db->tables["store"]->data["PZ_PID_Tickets"].set("ticketCount", 5);
    user->giveItems(tbl({{"item", "PZ_PID_Tickets"}, {"quantity", 3}}));
    // One pack of 5 on top of the 5 held. Three packs would have made 20.
    EXPECT_EQ(nestara("tickets").toNumber(), 10) << "granted once, whatever the quantity";
}

TEST_F(WalletTest, StorePacks) {
    user->giveStoreItem("PZ_PID_HalloweenPack");
    // A pack records its own id as unlocked as well as the ids it contains.
    EXPECT_EQ(user->data["unlocked"]["PZ_PID_HalloweenPack"], Value(true));
    EXPECT_EQ(user->data["unlocked"]["htpumpkinhat"], Value(true));
    EXPECT_EQ(user->data["unlocked"]["acbatwings"], Value(true));
    EXPECT_EQ(entry("fdgrapes")[3].toNumber(), 3);
    EXPECT_EQ(entry("fdgrapes")[2].str(), "food");
    EXPECT_EQ(entry("clpinkrose")[3].toNumber(), 1);
    user->giveStoreItem("PZ_PID_HalloweenPack");
    EXPECT_EQ(entry("fdgrapes")[3].toNumber(), 6) << "packs are consumable";

    // Inventory skipped; damaged parts of a (downloaded) definition are left out.
    user->clearInv();
    Value def = jsonDecode(R"({"id":"PZ_PID_Custom","contents":{
        "inv":{"food":[["fdgrapes",2],["fdtangelo","x"],["fdedamame",-1],["fdfingerling",1e12],[7,1],"junk"],
               "../etc":[["fdgrapes",1]]},
        "unlock":{"clothes":["htpartyhat",5],"junk":3},
        "eggs":["zariri.egg.ember",{"x":1}]}})");
    // With true the pack's inventory is left out, while its unlocks and eggs are still granted.
    user->awardStorePackItems(def, true);
    EXPECT_EQ(user->data["inv"].length(), 0u);
    EXPECT_EQ(user->data["unlocked"]["PZ_PID_Custom"], Value(true));
    EXPECT_EQ(user->data["unlocked"]["htpartyhat"], Value(true));
    EXPECT_EQ(user->data["unlocked"]["zariri.egg.ember"], Value(true));
    user->awardStorePackItems(def);
    EXPECT_EQ(user->data["inv"].length(), 1u);
    // Only the pair of fdgrapes and 2 survives. A string count, a negative one, 1e12, a numeric id
    // and a value that is no pair are dropped, and the list under the unknown table adds nothing,
    // or the count would be 3.
    EXPECT_EQ(entry("fdgrapes")[3].toNumber(), 2);
    EXPECT_TRUE(logged("WARN: USERMODEL: a damaged item of a pack's \"food\" list was left out"));
    EXPECT_TRUE(logged("names the unknown item table \"../etc\""));
    // A nil definition has to be tolerated; the call just returns.
    user->awardStorePackItems(Value());
}

TEST_F(WalletTest, CodePacksReachTheUserOnce) {
    addHouse("Ab3x_", "standard");
    addHouse("enchantedQw9e_", "enchanted");
    user->data.set("houses", arr({"Ab3x_", "enchantedQw9e_"}));
    // Neither house is of this type, so the user has no session house.
    user->data.set("houseType", "haunted");  // no session house: every house is a target
    Value pack = jsonDecode(R"({"contents":{"inv":{"food":[["fdgrapes",2]]},"unlock":{"clothes":["hrcurlywig"]},
        "eggs":["zariri.egg.coral"]}})");
    // Two houses and the user are involved, yet the 2 grapes must not be multiplied by the number
    // of targets.
    user->awardPackItems(pack);
    EXPECT_EQ(entry("fdgrapes")[3].toNumber(), 2) << "houses keep no inventory: given once";
    // Here awardPackItems differs from awardStorePackItems, which stores the name "food" in the
    // same position.
    EXPECT_TRUE(entry("fdgrapes")[2].isNil()) << "granted without a table name";
    EXPECT_EQ(user->data["unlocked"]["hrcurlywig"], Value(true));
    EXPECT_EQ(user->data["unlocked"]["zariri.egg.coral"], Value(true));
    // The second argument skips the inventory, so the count stays at 2 instead of reaching 4.
    user->awardPackItems(pack, true);
    EXPECT_EQ(entry("fdgrapes")[3].toNumber(), 2);
}

// ---- Tickets ----

TEST_F(WalletTest, TicketsRegenerateAndAreGiven) {
    modelUser::B = tbl({{"ticketRegenTime", 600}});
    const double T = kNow - 5000;
    // Shares the table inside the record, so what is set through it is seen by the user and by
    // nestara().
    Value n = user->data["nestara"];
    n.set("tickets", 0);
    n.set("nextTicketTime", T);
    // With 600 between tickets, those due at T, T + 600 and T + 1200 have arrived by T + 1250.
    // That makes 3, and the next is due at T + 1800.
    user->refreshTickets(T + 1250);
    EXPECT_EQ(nestara("tickets").toNumber(), 3);
    EXPECT_EQ(nestara("nextTicketTime").toNumber(), T + 1800);
    user->refreshTickets(T + 1e9);
    EXPECT_EQ(nestara("tickets").toNumber(), 5) << "up to the maximum only";

    n.set("tickets", 1);
    n.set("nextTicketTime", 0);
    // giveTickets brings regeneration up to date before it adds: 1 is first filled up to 5, then
    // the given ticket makes 6.
    user->giveTickets(1);
    EXPECT_EQ(nestara("tickets").toNumber(), 6) << "a next time of 0 fills up first";
    n.set("tickets", 1);
    // The next ticket is not due yet, so nothing regenerates. The gift gives 1 + 1 = 2 and leaves
    // the running wait untouched.
    n.set("nextTicketTime", kNow + 100000);
    user->giveTickets(1);
    EXPECT_EQ(nestara("tickets").toNumber(), 2);
    EXPECT_EQ(nestara("nextTicketTime").toNumber(), kNow + 100000);
}

// ---- Logging ----

TEST_F(WalletTest, NoLineNamesThePlayer) {
    // Debug lines are switched on so that the check covers the most detailed output as well.
    Log::debugLevel = Log::LEVEL_DEBUG;
    // The trip through JSON makes a separate copy, so the edits below do not reach the class
    // default.
    Value rec = jsonDecode(jsonEncode(modelUser::classDefault()));
    rec.set("_id", "PLAYER-SECRET-ID");
    rec["nestara"].set("userName", "secret-name");
    rec["nestara"].set("email", "secret@example.org");
    // A negative count, an entry that is no list, a repeated id and a number in place of the
    // unlock table give loading something to complain about, and such messages are where record
    // contents could slip into the log.
    rec.set("inv", jsonDecode(R"([["fdgrapes","food",-2,1],"junk",["fdgrapes","food",1,1]])"));
    rec.set("unlocked", 12);
    rec.set("version", 1001);
    auto u = modelUser::create(tbl({{"_id", "PLAYER-SECRET-ID"}}));
    u->loadFromTable(tbl({{"data", rec}}));
    u->giveItems(arr({tbl({{"item", "nosuch"}}), Value(3), tbl({{"item", "basket.9"}})}));
    u->giveStoreItem("PZ_PID_HalloweenPack");
    u->addPurchased("PZ_PID_HauntedHouse");
    // Bought a second time on purpose, to take the path for a product that is already recorded as
    // well.
    u->addPurchased("PZ_PID_HauntedHouse");
    // Without any lines the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        // The search is case-sensitive: the upper-case word is part of the player's id, the
        // lower-case one of the user name and the email.
        EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
        EXPECT_EQ(l.find("secret"), std::string::npos) << l;
    }
}
