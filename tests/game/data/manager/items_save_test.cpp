// Item objects change the saved game's own records: the player's inventory through the session
// house and the store's stock through the session store, and what they change is there after a save
// and a reload.

#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "manager_fixture.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

#include <limits>

using namespace testmanager;
using comps::ItemBase;
using comps::ItemPtr;

namespace {

// The tests change the saved game only through item objects, then look at the records of the
// current user and store directly. Item objects reach the stock through the store in appSession(),
// so that entry must name the same store the manager saves.
struct ItemsSaveTest : ManagerFixture {
    std::shared_ptr<comps::dbmanager> db;
    void SetUp() override {
        ManagerFixture::SetUp();
        open();
        data::models::appSession().set("store", Value(m->currentstore));
        db = comps::dbmanager::instance();
        db->load(platform::arr({"food", "hygene", "clothes", "books"}));
    }
    // The object returned is not tied to a saved entry by the lookup; setData, setStoreData or a
    // change in count or stock ties it.
    ItemPtr item(const std::string& id) {
        auto i = db->getById(id);
        EXPECT_TRUE(i) << id;
        return i;
    }
    // In an inventory entry, index 3 holds the count, 4 the uses left in the current unit and 6
    // its durability. A stock entry also keeps its count at index 3.
    Value invEntry(const std::string& id) const { return m->currentuser->getItem(id, true); }
    Value stockEntry(const std::string& id) const { return m->currentstore->getItem(id, true); }
    void saveAndReload() {
        m->saveAll();
        open();
        // Opening again brings a new store object, so the session must be pointed at it. Items and
        // users fetched before the reload still hold the old records and have to be fetched again.
        data::models::appSession().set("store", Value(m->currentstore));
    }
};

}  // namespace

TEST_F(ItemsSaveTest, CountsUsesDurabilityAndStockReachTheSavedGame) {
    // Count: bought two, ate them both.
    auto grapes = item("fdgrapes");  // uses 2
    // Taking from an item not owned must not create an entry, least of all one with a negative
    // count.
    grapes->adjustCount(-1);
    EXPECT_TRUE(invEntry("fdgrapes").isNil()) << "nothing to take from";
    grapes->adjustCount(2);
    ASSERT_TRUE(grapes->owns());
    EXPECT_EQ(grapes->data, invEntry("fdgrapes")) << "bound to the user's own entry";
    EXPECT_EQ(grapes->getCount(), 2);
    EXPECT_EQ(grapes->getUse(), 2) << "a new unit starts with the item's uses";
    // Two units of two uses: the uses go 2, 1, and the second use empties the unit, so the count
    // drops from 2 to 1 and the uses start at 2 again.
    grapes->decUse();
    EXPECT_EQ(grapes->getUse(), 1);
    grapes->decUse();
    EXPECT_EQ(grapes->getCount(), 1) << "the last use takes a unit";
    EXPECT_EQ(grapes->getUse(), 2);
    // A record left with no uses (an older save): the use made is its last one, never a free one.
    grapes->data.set(4, 0);
    grapes->decUse();
    EXPECT_FALSE(grapes->owns()) << "the last unit went with that use";
    // The object has lost its entry by now; taking more must neither fail nor bring the entry
    // back.
    grapes->adjustCount(-5);
    EXPECT_FALSE(grapes->owns());
    EXPECT_TRUE(grapes->data.isNil());
    EXPECT_TRUE(invEntry("fdgrapes").isNil()) << "a count of 0 removes the entry";

    // Durability: a scrubber worn through once.
    auto sock = item("clsockstick");  // durability 20700
    sock->adjustCount(2);
    EXPECT_EQ(sock->getDurability(), 20700);
    // 20700 - 20600 leaves 100, still the first unit.
    sock->adjustDurability(-20600);
    EXPECT_EQ(sock->getDurability(), 100);
    // Far more wear than the 100 left takes one unit only. The excess of 29900 is not carried over
    // to the next unit, which would otherwise be used up as well.
    sock->adjustDurability(-30000);
    EXPECT_EQ(sock->getCount(), 1);
    EXPECT_EQ(sock->getDurability(), 20700) << "the next unit starts new";
    EXPECT_EQ(*sock->getMaxDurability(), 20700);
    // Leaves 20695, a value that differs from a new unit's, so the check after the reload cannot
    // pass by a default.
    sock->adjustDurability(-5);

    // Stock: five onesies, sold out, restock timer running.
    auto onesie = item("onbunnyonsie");  // stock 5, restock 7200
    EXPECT_EQ(onesie->getStock(), 5);
    EXPECT_EQ(onesie->getMaxStock(), 5);
    onesie->decStock();
    EXPECT_EQ(stockEntry("onbunnyonsie")[3], Value(4));
    // One was sold above, so these four bring the stock from 4 to 0.
    for (int i = 0; i < 4; ++i) onesie->decStock();
    EXPECT_EQ(onesie->getStock(), 0);
    onesie->decStock();
    EXPECT_EQ(onesie->getStock(), 0) << "never below 0";
    EXPECT_EQ(m->currentstore->timers.count("onbunnyonsie"), 1u) << "the restock timer runs";
    // The full wait is 7200; the margin of 200 allows for the time the test itself takes.
    EXPECT_GT(m->currentstore->getRestockTime("onbunnyonsie"), 7000);
    auto grapesStock = item("fdgrapes");
    EXPECT_EQ(grapesStock->getStock(), -1) << "unlimited";
    EXPECT_EQ(grapesStock->getMaxStock(), 0);

    saveAndReload();
    EXPECT_TRUE(invEntry("fdgrapes").isNil());
    Value s = invEntry("clsockstick");
    ASSERT_TRUE(s.isTable());
    EXPECT_EQ(s[3], Value(1));
    EXPECT_EQ(s[6], Value(20695));
    ASSERT_TRUE(stockEntry("onbunnyonsie").isTable());
    EXPECT_EQ(stockEntry("onbunnyonsie")[3], Value(0));
    EXPECT_EQ(m->currentstore->timers.count("onbunnyonsie"), 1u) << "the timer is rebuilt from the record";

    // And back: restocked in full, the entry goes; the count comes back.
    auto again = item("onbunnyonsie");
    // The new object is tied to the reloaded entry first, so that the 5 are added to the saved 0.
    again->setStoreData(stockEntry("onbunnyonsie"));
    // 0 + 5 reaches the maximum of 5, and a full stock is kept as no entry at all.
    again->adjustStock(5);
    EXPECT_TRUE(again->storeData.isNil()) << "full stock: no entry";
    EXPECT_TRUE(stockEntry("onbunnyonsie").isNil());
    auto grapes2 = item("fdgrapes");
    grapes2->incCount();
    EXPECT_EQ(grapes2->getCount(), 1);
    EXPECT_EQ(grapes2->getUse(), 2) << "the user fills in the item's uses";

    // A second reload shows that a removed entry stays away, just as a changed one stays changed.
    saveAndReload();
    EXPECT_TRUE(stockEntry("onbunnyonsie").isNil());
    EXPECT_EQ(invEntry("fdgrapes")[3], Value(1));
    EXPECT_EQ(invEntry("clsockstick")[6], Value(20695));
}

TEST_F(ItemsSaveTest, AStaleBindingIsNotWrittenTwice) {
    // Two shelves hold item objects of the same entry; one of them empties it.
    auto a = item("fdtangelo");
    a->adjustCount(3);
    auto b = item("fdtangelo");
    // Both objects now share one entry of 3. When a takes all 3 the entry leaves the inventory,
    // but b still holds it, so b has to notice that before it changes anything.
    b->setData(invEntry("fdtangelo"));
    a->adjustCount(-3);
    EXPECT_TRUE(invEntry("fdtangelo").isNil());
    b->adjustCount(-1);
    EXPECT_TRUE(invEntry("fdtangelo").isNil()) << "nothing is taken twice";
    b->adjustCount(1);
    ASSERT_TRUE(invEntry("fdtangelo").isTable());
    EXPECT_EQ(invEntry("fdtangelo")[3], Value(1)) << "a new entry, not the dropped one revived";
}

TEST_F(ItemsSaveTest, PicturesByTheirArt) {
    auto g = platform::display::newGroup(nullptr);
    auto food = item("fdgrapes");  // sheet food01, img 5
    auto pic = food->getIcon(g);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->parent().get(), g.get());
    db->load(Value("store"));
    // Cleared so that the checks below see only messages from these pictures.
    lines.clear();
    auto tickets = item("PZ_PID_Tickets");  // icon "iap/TicketIcon"
    EXPECT_TRUE(tickets->getIcon(g));
    EXPECT_FALSE(logged("unable to find iap/TicketIcon")) << "the art name finds art/iap/TicketIcon.png";
    // A definition made by hand, with an art name that has no file; getIcon still has to return a
    // picture.
    auto unknown = ItemBase::create();
    unknown->def = platform::tbl({{"id", "xxnopicture"}, {"icon", "iap/NoSuchPicture"}});
    EXPECT_TRUE(unknown->getIcon(g));
    EXPECT_TRUE(logged("unable to find iap/NoSuchPicture")) << "an art name without a picture: the missing picture stands in";
    // With no definition there is nothing to draw, so no picture is returned at all.
    auto empty = ItemBase::create();
    EXPECT_FALSE(empty->getIcon(g));
    g->removeSelf();
}

TEST_F(ItemsSaveTest, MoneyChangesOnceAndReachesTheSavedGame) {
    auto u = m->currentuser;
    u->data.set("coins", 500);
    u->data.set("charms", 40);
    // 500 + 120 gives 620 and 40 - 15 gives 25, the amounts expected after the reload.
    u->adjustCoins(platform::tbl({{"coins", 120}}));
    u->adjustCharms(platform::tbl({{"charms", -15}}));
    // A change that is no number changes nothing.
    u->adjustCoins(platform::tbl({{"coins", "lots"}}));
    // NaN is of number type but would turn the balance into NaN for good, so it must be refused
    // just as the text above is.
    u->adjustCharms(platform::tbl({{"charms", std::numeric_limits<double>::quiet_NaN()}}));
    // Tickets granted twice give 20; an egg type granted twice is unlocked once.
    double tickets = u->data["nestara"]["tickets"].toNumber();
    u->giveStoreItem("PZ_PID_Tickets");
    u->giveStoreItem("PZ_PID_Tickets");
    u->giveStoreItem("PZ_PID_Sprout");
    // Encoding and decoding makes a separate copy. The plain value would share its table with the
    // user, and the comparison would then be of the table with itself.
    Value unlockedOnce = platform::jsonDecode(platform::jsonEncode(u->data["unlocked"]));
    u->giveStoreItem("PZ_PID_Sprout");
    EXPECT_EQ(platform::jsonEncode(u->data["unlocked"]), platform::jsonEncode(unlockedOnce));

    saveAndReload();
    // The reload made a new user; the old pointer would show the amounts in memory, not those that
    // were saved.
    u = m->currentuser;
    EXPECT_EQ(u->getCoins(), 620);
    EXPECT_EQ(u->getCharms(), 25);
    EXPECT_EQ(u->data["nestara"]["tickets"].toNumber(), tickets + 20);
    EXPECT_EQ(platform::jsonEncode(u->data["unlocked"]), platform::jsonEncode(unlockedOnce));
}
