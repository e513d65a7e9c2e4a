// Buying in the stores: balances checked when confirmed, goods granted before the price is taken,
// deliveries instead of the inventory, and everything in the saved game after a restart.

#include "game/addons/addonTutorial.h"
#include "game/data/store/storeBuy.h"
#include "game/data/db/DBTypes.h"
#include "game/shelf/shelf_fixture.h"

using namespace testshelf;
namespace sb = comps::storeBuy;

namespace {

struct StoreBuyTest : ShelfFixture {
    void wallet(double coins, double charms) {
        user()->data.set("coins", coins);
        user()->data.set("charms", charms);
    }
    comps::ItemPtr food(const std::string& id) {
        auto item = comps::dbmanager::instance()->getById(id, "food");
        if (item) item->setData(user()->getItem(id, true));
        return item;
    }
    double owned(const std::string& id) {
        Value e = user()->getItem(id, true);
        return e.isTable() ? e[3].toNumber() : 0;
    }
};

}  // namespace

TEST_F(StoreBuyTest, PricesInBothCurrenciesAgainstTheBalance) {
    struct Case {
        const char* name;
        bool charms;
        double price, quantity, balance;
        bool hold;
        sb::Result result;
        double balanceAfter, ownedAfter, packagesAfter;
    } cases[] = {
        {"coins short", false, 40, 3, 119, false, sb::Result::TooPoor, 119, 0, 0},
        {"coins exact", false, 40, 3, 120, false, sb::Result::Bought, 0, 3, 0},
        {"coins plenty", false, 40, 1, 500, false, sb::Result::Bought, 460, 1, 0},
        {"charms short", true, 15, 1, 14, false, sb::Result::TooPoor, 14, 0, 0},
        {"charms enough", true, 15, 2, 31, false, sb::Result::Bought, 1, 2, 0},
        {"held for delivery", false, 40, 2, 100, true, sb::Result::Bought, 20, 0, 1},
        {"held, short", true, 15, 2, 29, true, sb::Result::TooPoor, 29, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user()->clearInv();
        user()->clearPackagesForDelivery();
        wallet(c.charms ? 0 : c.balance, c.charms ? c.balance : 0);
        auto item = food("fdtangelo");
        ASSERT_TRUE(item);
        sb::Price price;
        price.amount = c.price;
        price.charms = c.charms;
        auto o = sb::buyItem(*item, c.quantity, price, c.hold);
        EXPECT_EQ(o.result, c.result) << sb::resultName(o.result);
        EXPECT_EQ(sb::balance(c.charms), c.balanceAfter);
        EXPECT_EQ(sb::balance(!c.charms), 0) << "the other currency is untouched";
        EXPECT_EQ(owned("fdtangelo"), c.ownedAfter);
        EXPECT_EQ(user()->numPackagesForDelivery(), c.packagesAfter);
        if (c.hold && o.result == sb::Result::Bought) {
            Value p = user()->getPackageForDelivery(1);
            EXPECT_EQ(p["itemID"].toString(), "fdtangelo");
            EXPECT_EQ(p["count"].toNumber(), c.quantity);
        }
    }
}

TEST_F(StoreBuyTest, APurchaseIsSavedAtOnceAndSurvivesARestart) {
    wallet(300, 20);
    auto item = food("fdgrapes");
    ASSERT_TRUE(item);
    auto o = sb::buyItem(*item, 2, sb::Price{50, false, false}, false);
    ASSERT_EQ(o.result, sb::Result::Bought);
    EXPECT_EQ(o.charged, 100);
    EXPECT_FALSE(user()->dirty) << "saved at once";
    restart();
    EXPECT_EQ(user()->getCoins(), 200);
    EXPECT_EQ(owned("fdgrapes"), 2);
}

TEST_F(StoreBuyTest, AnItemThatCannotBeGivenCostsNothing) {
    wallet(1000, 0);
    // A package naming an item table the game does not know is refused by the delivery list.
    auto item = comps::ItemBase::create(tbl({{"def", tbl({{"id", "fdmystery"}, {"cost", 10}})}, {"src", "nosuchtable"}}));
    auto o = sb::buyItem(*item, 1, sb::Price{10, false, false}, true);
    EXPECT_EQ(o.result, sb::Result::NotGranted);
    EXPECT_EQ(user()->getCoins(), 1000);
    EXPECT_EQ(user()->numPackagesForDelivery(), 0u);
    // Priceless, nothing, or a broken quantity: no purchase at all.
    auto tangelo = food("fdtangelo");
    EXPECT_EQ(sb::buyItem(*tangelo, 0, sb::Price{10, false, false}, false).result, sb::Result::Invalid);
    EXPECT_EQ(sb::buyItem(*tangelo, 1, sb::Price{10, false, true}, false).result, sb::Result::Invalid);
    EXPECT_EQ(user()->getCoins(), 1000);
}

TEST_F(StoreBuyTest, PacksAreRefusedShortOfThePriceAndGivenOrHeldOtherwise) {
    using data::db::DBTypes;
    // The store table holds the pack while the test runs, as a downloaded table would.
    auto db = comps::dbmanager::instance();
    db->load(std::vector<std::string>{"store"});
    ASSERT_TRUE(db->isLoaded("store"));
    struct Remove {
        std::shared_ptr<comps::dbmanager> db;
        ~Remove() {
            if (db->isLoaded("store")) db->tables["store"]->data.set("PZ_PID_TestPack", Value());
        }
    } remove{db};
    // The analytics events sent are logged at the debug level.
    struct Level {
        int was = Log::debugLevel;
        Level() { Log::debugLevel = Log::LEVEL_DEBUG; }
        ~Level() { Log::debugLevel = was; }
    } level;
    auto pack = [&](Value price) {
        Value def = tbl({{"id", "PZ_PID_TestPack"},
                         {"src", "store"},
                         {"type", static_cast<double>(DBTypes::STORE | DBTypes::PACKS)},
                         {"contents", tbl({{"inv", tbl({{"food", arr({arr({"fdtangelo", 4})})}})}})}});
        price.table()->forEach([&](const Value& k, const Value& v) { def.set(k, v); });
        db->tables["store"]->data.set("PZ_PID_TestPack", def);
        return comps::ItemBase::create(tbl({{"def", def}}));
    };
    wallet(0, 9);
    auto p = pack(tbl({{"charms", 10}}));
    EXPECT_EQ(sb::buyPack(*p, false).result, sb::Result::TooPoor);
    EXPECT_EQ(user()->getCharms(), 9) << "no charge without the price: adjustCharms would floor at 0";
    EXPECT_FALSE(user()->isItemUnlocked("PZ_PID_TestPack"));
    EXPECT_EQ(owned("fdtangelo"), 0);

    wallet(0, 25);
    auto o = sb::buyPack(*p, false);
    ASSERT_EQ(o.result, sb::Result::Bought);
    EXPECT_EQ(user()->getCharms(), 15);
    EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_TestPack"));
    EXPECT_EQ(owned("fdtangelo"), 4);
    // Owned already: it can be bought again.
    EXPECT_EQ(sb::buyPack(*p, false).result, sb::Result::Bought);
    EXPECT_EQ(user()->getCharms(), 5);

    // Held: one package, nothing in the inventory, coins when the pack has a coin price.
    user()->clearInv();
    wallet(100, 0);
    auto coinPack = pack(tbl({{"cost", 60}}));
    ASSERT_EQ(sb::buyPack(*coinPack, true).result, sb::Result::Bought);
    EXPECT_EQ(user()->getCoins(), 40);
    EXPECT_EQ(user()->numPackagesForDelivery(), 1u);
    EXPECT_EQ(user()->getPackageForDelivery(1)["count"].toNumber(), 1);
    EXPECT_EQ(owned("fdtangelo"), 0);

    // Neither price: given free, and no purchase is reported for it.
    auto purchasesSent = [&] {
        int n = 0;
        for (const auto& l : log.lines) n += l.find("Analytic event logged: purchase") != std::string::npos;
        return n;
    };
    const int sent = purchasesSent();
    EXPECT_GE(sent, 3) << "the paid packs were reported";
    auto free = pack(tbl({}));
    EXPECT_EQ(sb::buyPack(*free, false).charged, 0);
    EXPECT_EQ(user()->getCoins(), 40);
    EXPECT_EQ(purchasesSent(), sent);
    // Not a pack.
    auto notPack = comps::ItemBase::create(tbl({{"def", tbl({{"id", "PZ_PID_Normal"}, {"type", 1}})}}));
    EXPECT_EQ(sb::buyPack(*notPack, false).result, sb::Result::Invalid);
    EXPECT_TRUE(log.has("Only store pack is supported from the iteminfo popup"));
}

// What the shop-keeper's store sold for delivery is handed over when the neighbourhood next opens
// at home after the first-run tutorial (not the nursery or the store), after a restart too, once,
// even when the player walks on at once, and the handing over is saved.
TEST_F(StoreBuyTest, HeldPurchasesAreDeliveredOnceWhenTheNeighbourhoodOpens) {
    // The tutorial's delivery rule hands them over: the game's rules are on for each restart.
    struct GameRules {
        GameRules() { addons::addonTutorial::registersGameRules() = true; }
        ~GameRules() { addons::addonTutorial::registersGameRules() = false; }
    } rules;
    struct Case {
        const char* view;
        bool visiting, tutorialDone;
        bool delivered;
        bool leaveAtOnce = false;  // the player walks on while the truck is still coming
    } cases[] = {{"views.vNhood", false, true, true},
                 {"views.vNhood", false, true, true, true},
                 {"views.vNursery", false, true, false},
                 {"views.vMrZaruStore", false, true, false},
                 {"views.vNhood", true, true, false},
                 {"views.vNhood", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.visiting ? " while visiting" : "") + (c.tutorialDone ? "" : " in the tutorial"));
        user()->sess("tutAll", c.tutorialDone ? "done" : "");
        user()->clearInv();
        user()->data.set("unlocked", tbl());
        user()->clearPackagesForDelivery();
        wallet(500, 0);
        auto item = food("fdtangelo");
        ASSERT_TRUE(item);
        ASSERT_EQ(sb::buyItem(*item, 3, sb::Price{40, false, false}, true).result, sb::Result::Bought);
        // A store product (an egg type) waits beside it.
        user()->packageItemForDelivery(tbl({{"itemID", "PZ_PID_Sprout"}, {"db", "store"}, {"count", 1}, {"isStoreItem", true}}));
        // One whose food is no longer in the food table: it cannot be given, so it keeps waiting.
        user()->packageItemForDelivery(tbl({{"itemID", "fdgonenow"}, {"db", "food"}, {"count", 2}, {"isStoreItem", false}}));
        user()->save(true);
        ASSERT_EQ(user()->numPackagesForDelivery(), 3u);
        restart();
        EXPECT_EQ(user()->getCoins(), 380) << "paid once, before the delivery";
        EXPECT_EQ(owned("fdtangelo"), 0);
        ASSERT_EQ(user()->numPackagesForDelivery(), 3u) << "the packages survive the restart";
        if (c.visiting) app->session.set("visiting", true);
        app->gotoView(c.view);
        if (c.leaveAtOnce) {
            for (int i = 0; i < 60 && !(app->currentView && app->currentView->name == "vNhood"); ++i) platform::engine().stepFrames(1);
            platform::engine().stepFrames(1);
            app->gotoView("views.vNursery");
        }
        platform::engine().stepFrames(30);
        app->session.set("visiting", Value());
        EXPECT_EQ(owned("fdtangelo"), c.delivered ? 3 : 0);
        EXPECT_EQ(user()->isItemUnlocked("PZ_PID_Sprout"), c.delivered);
        ASSERT_EQ(user()->numPackagesForDelivery(), c.delivered ? 1u : 3u);
        if (!c.delivered) continue;
        EXPECT_EQ(user()->getPackageForDelivery(1)["itemID"], Value("fdgonenow")) << "the one not given waits";
        EXPECT_FALSE(user()->dirty) << "saved at once";
        // Opening again gives nothing more, nor does the saved game.
        app->gotoView("views.vNhood");
        platform::engine().stepFrames(30);
        restart();
        EXPECT_EQ(owned("fdtangelo"), 3);
        EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_Sprout"));
        EXPECT_EQ(user()->numPackagesForDelivery(), 1u);
        EXPECT_EQ(user()->getCoins(), 380);
    }
}
