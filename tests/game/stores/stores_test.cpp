// The store screens and panels on the started game: reward icons, the item info panel, the
// shop-keeper's store and spell store, the promotion alert and the store item panel.

#include <cmath>
#include <set>

#include "game/comps/hud/coinDisplay.h"
#include "game/comps/loads/eggload.h"
#include "game/addons/addonTutorial.h"
#include "game/widgets/popups/toolkit.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/tutorial/tutorialrules.h"
#include "game/util/l10n.h"
#include "game/uiservices/replays.h"
#include "game/widgets/infobubble.h"
#include <functional>
#include "game/views/nhood/vNhood.h"
#include "game/comps/dialogs/dialogBuy.h"
#include "game/comps/hud/infoPanel.h"
#include "game/popups/iteminfo.h"
#include "game/widgets/popups/layout.h"
#include "game/comps/shelf/inventory.h"
#include "game/data/store/storedata.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/stores/storeitminfo.h"
#include "game/data/db/DBTypes.h"
#include "game/shelf/shelf_fixture.h"
#include "game/galleries/places/storeGallery.h"
#include "game/views/stores/vCharmPackContents.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/views/stores/vSecretShop.h"
#include "game/views/stores/vStoreCategory.h"
#include "game/views/stores/vStoreFront.h"
#include "game/data/store/storeTables.h"
#include "game/util/time/timestamp.h"
#include "game/services/frontPopups.h"
#include "game/widgets/popups/base.h"
#include "game/addons/addonVideoAds.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include <ctime>
#include "platform/value/json.h"

using namespace testshelf;

namespace {

// Drives the store screens and panels on the running game and checks both what they show and what
// they leave behind: balances, loaded item tables, session flags, visit counts. The fixture
// supplies a layer to build a panel in, items tied to the user's own entries, and a way into the
// shop-keeper's store. A screen or popup needs frames before it can be read, so tests step the
// engine between an action and its check. The set of table names returned here is taken before and
// after a component runs, to see whether it unloaded what it loaded. Item tables, session and
// language are shared, so several tests put back what they changed.
std::set<std::string> loadedTables() {
    std::set<std::string> out;
    for (const auto& [k, v] : comps::dbmanager::instance()->tables) out.insert(k);
    return out;
}

// Text for a failure message only: the quantity group holds one child for each digit, so 25 gives
// "2", and an icon without a quantity gives "none".
std::string digits(const platform::GroupPtr& g) {
    return g ? std::to_string(g->numChildren()) : "none";
}

struct StoresTest : ShelfFixture {
    // Asked for again at each use, because the group belongs to whichever view is open at that
    // moment. A layer taken before gotoView() would be the old screen's.
    Value layer() { return Value(std::static_pointer_cast<platform::Object>(app->currentView->group())); }
    // Loads the table when it is not in yet and leaves it loaded, which matters to a test that
    // compares the set of tables. The item is tied to the user's entry for that id, so its count
    // follows purchases. An unknown id gives null.
    comps::ItemPtr item(const std::string& id, const std::string& table) {
        auto db = comps::dbmanager::instance();
        if (!db->isLoaded(table)) db->load(std::vector<std::string>{table});
        auto it = db->getById(id, table);
        if (it) it->setData(user()->getItem(id, true));
        return it;
    }
    // Gives the view 40 frames to open. The result is null when another view is current by then,
    // so callers assert it before use.
    std::shared_ptr<game::views::vMrZaruStore> openStore(Value options = tbl({})) {
        app->gotoView(game::views::vMrZaruStore::kModulePath, options);
        platform::engine().stepFrames(40);
        auto store = std::dynamic_pointer_cast<game::views::vMrZaruStore>(app->currentView);
        return store;
    }
};

}  // namespace

// ---- Reward icon ----

TEST_F(StoresTest, RewardIconsByKindQuantityAndBox) {
    // A quantity that is absent or 1 draws no number; from 2 on the digits appear. The sticker
    // cases differ from the others in their page, which is there with or without a box.
    struct Case {
        const char* item;
        Value quantity;
        bool box;
        bool digitsShown;
        bool page;
    } cases[] = {
        {"coins", Value(), true, false, false},  {"coins", Value(1), true, false, false},
        {"charms", Value(2), true, true, false}, {"fdtangelo", Value(25), true, true, false},
        {"htpartyhat", Value(3), false, true, false}, {"stsparklesticker", Value(), false, false, true},
        {"stsparklesticker", Value(2), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.quantity.toString("absent"));
        auto icon = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", c.item}, {"quantity", c.quantity}, {"background", c.box}}));
        EXPECT_EQ(static_cast<bool>(icon->quantityText), c.digitsShown) << digits(icon->quantityText);
        EXPECT_EQ(static_cast<bool>(icon->box), c.box);
        EXPECT_EQ(icon->isSticker, c.page);
        EXPECT_EQ(static_cast<bool>(icon->bg), c.box || c.page) << "a sticker always stands on its page";
        // Children of a group are drawn in order, so the lower index lies underneath. With the two
        // the other way round the box would cover the page.
        if (c.page && c.box) {
            auto g = std::static_pointer_cast<platform::Group>(icon->ui);
            EXPECT_LT(g->indexOf(icon->box.get()), g->indexOf(icon->bg.get())) << "the box stays beneath the page";
        }
        // An absent quantity counts as 1 here, so the check runs for the tangelo's 25 alone.
        if (c.quantity.toNumber(1) == 25) {
            EXPECT_EQ(icon->quantityText->numChildren(), 2) << "both digits";
        }
        EXPECT_FALSE(icon->standIn);
        icon->destroy();
        icon->destroy();  // twice is harmless
    }
    // Without a box the picture keeps its natural size and no trophy is drawn.
    auto plain = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "coins"}, {"background", false}, {"challenge", true}}));
    EXPECT_EQ(plain->icon->xScale(), 1);
    EXPECT_FALSE(plain->challengeMark);
    // With "background" left out the trophy is drawn, while the icon above, with the background
    // switched off, has none: "challenge" alone is not enough.
    auto trophy = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "coins"}, {"challenge", true}}));
    EXPECT_TRUE(trophy->challengeMark);
}

TEST_F(StoresTest, RewardIconsLeaveTheItemTablesAsTheyWere) {
    auto db = comps::dbmanager::instance();
    // Taken out so that the hat's icon has to load the table itself. Were it in already, the
    // comparison below would hold without any loading and unloading having happened.
    db->unload("clothes");
    auto before = loadedTables();
    auto hat = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "htpartyhat"}}));
    EXPECT_FALSE(hat->standIn);
    EXPECT_EQ(loadedTables(), before) << "the table loaded for the icon went again";
    ASSERT_TRUE(db->isLoaded("food"));
    // The food table was in before the icon was made, so this is the opposite case: the icon may
    // unload a table it loaded itself, but not one it found there.
    auto food = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "fdtangelo"}}));
    EXPECT_TRUE(db->isLoaded("food")) << "a table loaded before stays";
    auto product = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "PZ_PID_Sprout"}}));
    EXPECT_FALSE(product->standIn);
    EXPECT_EQ(loadedTables(), before);
}

TEST_F(StoresTest, UnknownRewardsShowAStandInWithTheQuantityAndLogOnce) {
    for (const char* id : {"no_such_item_xyz", "zariri.egg.unknown"}) {
        SCOPED_TRACE(id);
        auto a = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", id}, {"quantity", 4}}));
        // Counted after the first icon, which is the one allowed to log. The second icon of the
        // same id must leave the number as it is.
        const size_t after = log.lines.size();
        auto b = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", id}, {"quantity", 4}}));
        EXPECT_EQ(log.lines.size(), after) << "the second icon logs nothing";
        EXPECT_TRUE(a->standIn);
        EXPECT_TRUE(b->standIn);
        // Counts the lines that name both the component and this id. Each of the two ids has to
        // come to exactly one, so the silence after the first line is kept for each id and not for
        // the component as a whole.
        size_t lines = 0;
        for (const auto& l : log.lines)
            if (l.find("rewardicon:") != std::string::npos && l.find(id) != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1u) << ::testing::PrintToString(log.lines);
    }
    // The seven egg rewards have frames; two baskets give the same picture.
    auto egg = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "zariri.egg.fire"}}));
    EXPECT_FALSE(egg->standIn);
    auto b1 = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "basket.2"}}));
    auto b2 = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "basket.5"}}));
    auto f1 = std::dynamic_pointer_cast<platform::ImageObject>(b1->icon), f2 = std::dynamic_pointer_cast<platform::ImageObject>(b2->icon);
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->file(), f2->file());
    EXPECT_EQ(f1->file(), "art/menus/nursery/basket_owned.png");
}

TEST_F(StoresTest, DesaturateGreysEverything) {
    auto icon = comps::rewardicon::create(tbl({{"parent", layer()}, {"item", "charms"}, {"quantity", 7}, {"challenge", true}, {"desaturate", true}}));
    // A std::function, because the lambda has to call itself for the groups inside groups. Groups
    // are passed over and only the objects in them are checked, since the effect is on the drawn
    // parts.
    std::function<void(const platform::DisplayObjectPtr&)> check = [&](const platform::DisplayObjectPtr& o) {
        if (o->isGroup()) {
            for (const auto& c : static_cast<platform::Group&>(*o).children()) check(c);
            return;
        }
        // Ends this call alone when there is no effect, which keeps the next lines from reading
        // through a null pointer; the walk goes on with the other objects.
        ASSERT_TRUE(o->fillEffect());
        EXPECT_EQ(o->fillEffect()->name, "filter.desaturate");
        EXPECT_EQ(o->fillEffect()->params->get("intensity"), 0.5);
    };
    check(icon->ui);
}

TEST_F(StoresTest, StoreTablesAreShippedAsGiven) {
    data::storeTables::reset();
    EXPECT_EQ(platform::jsonEncode(comps::rewardicon::REWARD_ICON_SHEET()), R"({"height":128,"numFrames":7,"width":128})");
    EXPECT_EQ(comps::rewardicon::REWARD_ICON_FRAMES()["zariri.enchantedcastle"].toNumber(), 7);
    EXPECT_EQ(comps::rewardicon::REWARD_ICON_FRAMES()["zariri.egg.cloud"].toNumber(), 1);
    const Value& sc = game::views::vStoreFront::StoreConsts();
    EXPECT_EQ(sc["CATEGORY_COINS"].toString(), game::views::vStoreFront::CATEGORY_COINS);
    EXPECT_EQ(sc["CATEGORY_VIDEOADS"].toString(), "videoads");
    Value sales = data::storeTables::get("WHALE_SALES");
    // Value lists count from 1, so the two entries are sales[1] and sales[2].
    ASSERT_EQ(sales.length(), 2u);
    EXPECT_EQ(sales[1]["coins"].toNumber(), 100000000);
    EXPECT_EQ(sales[2]["charms"].toNumber(), 1000000);
    EXPECT_EQ(data::storeTables::get("PACK_EGG_TITLES")["PZ_PID_Space"].toString(), "vuvirEzuType");
}

// ---- Item info panel ----

TEST_F(StoresTest, InfoPanelQuantityTotalAndBadge) {
    auto hat = item("htpartyhat", "clothes");
    ASSERT_TRUE(hat);
    auto panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    ASSERT_TRUE(panel->buying);
    EXPECT_EQ(panel->pcount, 1);
    EXPECT_EQ(panel->total, 150);
    // The amount is added to the current one and the result is held between 0 and 99. Here 1 - 5
    // becomes 0.
    panel->adjustAmount(-5);
    EXPECT_EQ(panel->pcount, 0);
    EXPECT_EQ(panel->total, 0);
    // The panel would be disabled while a buy dialog is open, so benabled staying true shows that
    // no purchase was begun.
    panel->purchase();
    EXPECT_TRUE(panel->benabled) << "a total of 0 buys nothing";
    // The other end of the range: 0 + 150 is cut to 99, and the total follows the cut amount, 99 *
    // 150 = 14850.
    panel->adjustAmount(150);
    EXPECT_EQ(panel->pcount, 99);
    EXPECT_EQ(panel->total, 99 * 150);
    panel->destroy();

    // More than two digits' worth, so the badge has to fall back on its "99+".
    give("fdtangelo", "food", 120);
    auto many = comps::infoPanel::create(tbl({{"item", Value(item("fdtangelo", "food"))}, {"parent", layer()}}));
    ASSERT_TRUE(many->badge);
    // The badge's text is its last child, and children count from 1, so the index is numChildren()
    // itself.
    auto text = std::dynamic_pointer_cast<platform::TextObject>(many->badge->child(many->badge->numChildren()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "99+");
    many->destroy();
    // "nocount" leaves out the badge and "nobuy" the buying part; the title remains.
    auto none = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}, {"nocount", true}, {"nobuy", true}}));
    EXPECT_FALSE(none->badge);
    EXPECT_FALSE(none->buying);
    EXPECT_EQ(none->title->text(), "Party Hat");
}

// The total stands left of the buy button however long it grows; a short one keeps its size.
TEST_F(StoresTest, InfoPanelsTotalStaysClearOfTheBuyButton) {
    auto hat = item("htpartyhat", "clothes");
    ASSERT_TRUE(hat);
    auto panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    ASSERT_TRUE(panel->buying && panel->totalText && panel->buyBtn);
    EXPECT_DOUBLE_EQ(panel->totalText->xScale(), 1) << "150 fits";
    panel->destroy();
    // Works on the item's definition, where the panel takes its price from, so it has to be put
    // back at the end of the test.
    hat->def.set("cost", 2000000);
    panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    // A new panel starts at 1, so 49 more makes 50, and 50 * 2,000,000 is the 100,000,000 expected
    // below.
    panel->adjustAmount(49);
    EXPECT_EQ(panel->totalText->text(), "100,000,000");
    EXPECT_LE(panel->totalText->contentBounds().xMax, panel->buyBtn->contentBounds().xMin);
    // The shadow gets 2 points more than the text it belongs to, as it may reach slightly past it.
    EXPECT_LE(panel->totalShadow->contentBounds().xMax, panel->buyBtn->contentBounds().xMin + 2);
    panel->destroy();
    // Back to the 150 that the other tests of the hat reckon with.
    hat->def.set("cost", 150);
}

TEST_F(StoresTest, InfoPanelKeepsACancelledQuantityForItsOwnItemOnly) {
    user()->data.set("coins", 1000);
    auto hat = item("htpartyhat", "clothes");
    auto tangelo = item("fdtangelo", "food");
    auto panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    // From 1 to 3 hats, a total of 450, which 1000 coins cover.
    panel->adjustAmount(2);
    panel->purchase();
    EXPECT_FALSE(panel->benabled);
    EXPECT_GE(panel->dialogId, 0);
    // The answer is handed to the panel directly with the id of its dialog, in place of a tap on a
    // button. The dialog itself knows nothing of it, so it is closed separately on the next line.
    panel->onBuyConfirm(Value(panel->dialogId), "cancel");
    addons::addonDialog::closeAllDialogs();
    EXPECT_TRUE(panel->benabled);
    // Destroyed without close(): in that case the cancelled quantity stays behind for the next
    // panel of the same item.
    panel->destroy();
    // Another item: starts at 1 and opens nothing.
    auto other = comps::infoPanel::create(tbl({{"item", Value(tangelo)}, {"parent", layer()}}));
    EXPECT_EQ(other->pcount, 1);
    EXPECT_TRUE(other->benabled);
    EXPECT_FALSE(addons::addonDialog::topDialog());
    other->destroy();
    // The same item again: resumes with its quantity, the dialog open at once.
    auto again = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    EXPECT_EQ(again->pcount, 3);
    EXPECT_FALSE(again->benabled);
    EXPECT_TRUE(addons::addonDialog::topDialog());
    std::vector<std::string> cmds;
    // Collects the commands the panel sends to its owner. A confirmed purchase has to send them in
    // this order: the new item first, then the layout, and the closing last.
    again->fn = platform::fn([&](const platform::Args& a) -> Value {
        cmds.push_back(a[0]["cmd"].toString());
        return {};
    });
    again->onBuyConfirm(Value(again->dialogId), "buy");
    addons::addonDialog::closeAllDialogs();
    EXPECT_EQ(cmds, (std::vector<std::string>{"newitem", "layout", "close"}));
    // 1000 - 450 leaves 550, so the resumed quantity was the one paid for.
    EXPECT_EQ(user()->getCoins(), 1000 - 3 * 150);
    EXPECT_EQ(hat->getCount(), 3);
    // The purchase uses up the kept quantity: the panel is back at 1 and nothing is held for the
    // hat, so a later panel opens as a fresh one.
    EXPECT_EQ(again->pcount, 1);
    EXPECT_EQ(comps::infoPanel::keptQuantity("htpartyhat"), 0);
}

TEST_F(StoresTest, InfoPanelChecksTheBalanceWhenTheBuyIsConfirmed) {
    user()->data.set("coins", 200);
    auto hat = item("htpartyhat", "clothes");
    auto panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
    panel->adjustAmount(1);  // 300 coins
    panel->purchase();
    // The dialog offers no Buy to a player who is short, so "buy" is handed straight to the panel.
    // That way the panel's own check is tested: 300 coins asked, 200 there.
    panel->onBuyConfirm(Value(panel->dialogId), "buy");
    addons::addonDialog::closeAllDialogs();
    EXPECT_EQ(user()->getCoins(), 200) << "too few coins take nothing";
    EXPECT_EQ(hat->getCount(), 0);
    // The refusal must not leave the panel locked, as the player can still lower the amount.
    EXPECT_TRUE(panel->benabled);
}

// The panel's buy dialog counts the player's coins once: a player short of the price sees the
// price, the house's empty purse and the player's own coins, and is offered no Buy.
TEST_F(StoresTest, InfoPanelsBuyDialogShowsThePlayersCoinsOnceAndNoBuyWhenShort) {
    // The cases stand on both sides of the limit: two hats cost 300, so 299 coins give no Buy
    // while exactly 300 do.
    struct Case {
        double coins, quantity;  // the hat costs 150
        bool buy;
    } cases[] = {{200, 2, false}, {300, 2, true}, {299, 2, false}, {1000, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        user()->data.set("coins", c.coins);
        auto hat = item("htpartyhat", "clothes");
        auto panel = comps::infoPanel::create(tbl({{"item", Value(hat)}, {"parent", layer()}}));
        // The panel starts at 1, so one less than the wanted quantity is added.
        panel->adjustAmount(c.quantity - 1);
        panel->purchase();
        auto d = std::dynamic_pointer_cast<comps::dialogBuy>(addons::addonDialog::topDialog());
        ASSERT_TRUE(d) << "the real dialog opened";
        EXPECT_EQ(d->costm, 150 * c.quantity);
        EXPECT_EQ(d->housevalue, 0) << "the house keeps no coins";
        EXPECT_EQ(d->uservalue, c.coins);
        std::vector<std::string> keys;
        // Keys are gathered in the order of the buttons, so the comparison below checks their
        // places as well as their presence.
        for (const auto& b : d->buttons) keys.push_back(b->key);
        EXPECT_EQ(keys, c.buy ? (std::vector<std::string>{"cancel", "buy"}) : (std::vector<std::string>{"cancel"}));
        panel->onBuyConfirm(Value(panel->dialogId), "cancel");
        addons::addonDialog::closeAllDialogs();
        // close() comes before destroy() so that the cancelled quantity is not kept. Otherwise the
        // next case's panel would resume at 2, and adding quantity - 1 would give 3 hats and a
        // cost of 450 in place of 300.
        panel->close();
        panel->destroy();
    }
}

// ---- The shop-keeper's store ----

TEST_F(StoresTest, FloorsGiveTabsAndTheMerchandiseFloorWaitsForTheWebShop) {
    using V = game::views::vMrZaruStore;
    // Offline the shipped floors still sell food, clothes, hygiene and medicine.
    auto off = V::getTabsData(data::storedata::kShopKeeperFloors, false);
    // Without the web shop the merchandise floor loses its tab, but its name stays in dbs. The two
    // lists therefore differ in length and an index into one does not fit the other.
    EXPECT_EQ(off.tabs, (std::vector<std::string>{"food", "clothes", "hygene", "medicine"}));
    EXPECT_EQ(off.dbs, (std::vector<std::string>{"food", "clothes", "hygene", "merchandise", "medicine"}));
    // With the web shop the tab stands fourth, at its floor's place, and medicine moves from
    // fourth to fifth.
    auto on = V::getTabsData(data::storedata::kShopKeeperFloors, true);
    EXPECT_EQ(on.tabs, (std::vector<std::string>{"food", "clothes", "hygene", "merchandise", "medicine"}));
    auto spells = V::getTabsData(data::storedata::kSpellFloors, false);
    EXPECT_EQ(spells.tabs, std::vector<std::string>{"spells"});

    game::views::storeGallery::useSampleFloors();
    // A category opens its own tab only when that tab exists: "cmerch" gives 4 with the web shop
    // and falls back to 1 without it. The coin and pack categories, an unknown one and none at all
    // give 1 as well.
    struct Case {
        Value category;
        double web;
        int tab;
    } cases[] = {{Value("cmerch"), 1, 4}, {Value("cmerch"), 0, 1}, {Value("ccoins"), 1, 1},
                 {Value("cpacks"), 1, 1}, {Value("whatever"), 1, 1}, {Value(), 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category.toString("none") + " web " + std::to_string(c.web));
        // Set before the store opens, because the tabs are decided while it is being created.
        app->manager->setLSItem("webstoreFlag", c.web);
        auto store = openStore(tbl({{"category", c.category}}));
        ASSERT_TRUE(store);
        EXPECT_EQ(store->name, "vMrZaruStore");
        EXPECT_EQ(store->initialTabIndex, c.tab);
        EXPECT_TRUE(store->holdPurchases);
        EXPECT_TRUE(app->coind->areButtonsInhibited());
        ASSERT_TRUE(store->inv);
        // The shelf has to follow the view's choice: initialTabIndex alone would not show which
        // tab was really opened.
        EXPECT_EQ(store->inv->currentTab, c.tab);
        app->gotoView("views.vNhood");
        platform::engine().stepFrames(30);
        // The store released them: the neighbourhood found them on and switched them off itself.
        auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
        ASSERT_TRUE(nhood);
        EXPECT_TRUE(nhood->changedWalletState) << "released when the store goes";
    }
    // Takes the entry for the shop-keeper's floors out of the loaded modules, so that the sample
    // floors do not carry over into the next test.
    platform::modules().setLoaded(data::storedata::kShopKeeperFloors, Value());
}

TEST_F(StoresTest, VisitingMakesItTheSpellStore) {
    app->session.set("visiting", true);
    // The merchandise category is passed on purpose: the spell store has a single tab and must
    // open without trouble when the category does not fit.
    auto store = openStore(tbl({{"category", "cmerch"}}));
    // The flag matters while the store opens. It is cleared ahead of the assertion, so that a
    // failed opening cannot leave the session in a visit.
    app->session.set("visiting", Value());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->name, "vSpellStore");
    // Unlike the shop-keeper's store, this one does not hold purchases for delivery and leaves the
    // wallet's buttons working.
    EXPECT_FALSE(store->holdPurchases);
    EXPECT_EQ(store->dbs, std::vector<std::string>{"spells"});
    EXPECT_EQ(store->inv->tabs.size(), 1u);
    EXPECT_FALSE(app->coind->areButtonsInhibited());
}

TEST_F(StoresTest, ThePreviewDressesTheManeggquinAndTheTablesStayAsTheyWere) {
    game::views::storeGallery::useSampleFloors();
    auto db = comps::dbmanager::instance();
    // Unloaded before the snapshot, so that the store has to load clothes itself and "before" is
    // the state it must return to.
    db->unload("clothes");
    auto before = loadedTables();
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(db->isLoaded("clothes"));
    auto food = item("fdtangelo", "food");
    store->setPreviewItem(food);
    EXPECT_FALSE(store->previewShown) << "food hides the preview";
    // The table is in at this point because the store loaded it, so the item can be asked for
    // directly.
    store->setPreviewItem(db->getById("htpartyhat", "clothes"));
    EXPECT_TRUE(store->previewShown);
    EXPECT_EQ(store->previewOnEggGroup->numChildren(), 1);
    // A null item closes the preview. The worn piece stays during the fade, and only after the
    // frames below is the group expected to be empty.
    store->setPreviewItem(nullptr);
    platform::engine().stepFrames(20);
    EXPECT_FALSE(store->previewItemGroup->isVisible());
    EXPECT_EQ(store->previewOnEggGroup->numChildren(), 0) << "closing clears it after the fade";
    // A pack dressed while the clothes table is out loads it only for the moment.
    db->unload("clothes");
    auto tables = loadedTables();
    // A pack carries its clothes as a list under "contents", "inv", with the id, the number and a
    // table of data in each entry. Two entries must put two pieces on the egg.
    Value packDef = tbl({{"id", "PZ_PID_Outfit"},
                         {"type", static_cast<double>(data::db::DBTypes::PACKS)},
                         {"contents", tbl({{"inv", tbl({{"clothes", arr({arr({"htpartyhat", 1, tbl({{"x", 4}})}),
                                                                         arr({"eystarshades", 1, tbl({})})})}})}})}});
    store->setPreviewItem(comps::ItemBase::create(tbl({{"def", packDef}})));
    EXPECT_EQ(store->previewOnEggGroup->numChildren(), 2);
    // The snapshot was taken without clothes, so this fails if the preview leaves the table in
    // after reading it.
    EXPECT_EQ(loadedTables(), tables);
    // An item that cannot be found gives false and a line in the log, so the rest of an outfit
    // could still be dressed.
    EXPECT_FALSE(store->AddProp("no_such_hat", "clothes", Value()));
    EXPECT_TRUE(log.has("_view:AddProp() - unable to load item"));
    // Out to a screen that loads no item tables of its own (the neighbourhood loads clothes).
    app->gotoView("views.vCredits");
    platform::engine().stepFrames(30);
    EXPECT_EQ(loadedTables(), before) << "the store unloads what it loaded, nothing else";
    platform::modules().setLoaded(data::storedata::kShopKeeperFloors, Value());
}

TEST_F(StoresTest, TheBackKeyLeavesTheStore) {
    // Visited first, so that the history holds a screen to go back to.
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(30);
    auto store = openStore(tbl({{"returnArgs", tbl({{"from", "test"}})}}));
    ASSERT_TRUE(store);
    app->gotoView("BACK");
    platform::engine().stepFrames(60);
    // Our own pointer keeps the old store alive, so a new view cannot have got the same address
    // and the comparison is reliable.
    EXPECT_NE(app->currentView, store);
    EXPECT_EQ(app->currentView->name, "vNhood");
}

// ---- Promotion alert ----

TEST_F(StoresTest, ThePromotionThatEndsFirstIsOffered) {
    using data::db::DBTypes;
    // Types are bit flags and an alert needs both of these set. Kept as a double, because that is
    // how a definition stores its type.
    const double promo = DBTypes::STORE | DBTypes::PROMO;
    // A null end leaves "endDate" out of the definition altogether, which is how the promotion
    // without an end is made.
    auto mk = [&](const char* id, const char* target, const char* start, const char* end, double type) {
        Value def = tbl({{"id", id}, {"type", type}, {"nonPromoID", target}, {"startDate", start}});
        if (end) def.set("endDate", end);
        return comps::ItemBase::create(tbl({{"def", def}}));
    };
    // The promotions name the products they stand for, and those are looked up in the store table.
    comps::dbmanager::instance()->load(std::vector<std::string>{"store"});
    const double now = util::makeTimeStamp(Value("2020-06-10T12:00:00Z"));
    const double floor = game::views::vStoreCategory::floorTimeStamp();
    // Passed in as a function, so the test decides what the player owns without touching the
    // user's data.
    auto owned = [](const std::string& id) { return id == "PZ_PID_HauntedHouse"; };
    auto a = mk("promoA", "PZ_PID_Sprout", "2020-06-01T00:00:00Z", "2020-06-20T00:00:00Z", promo);
    auto b = mk("promoB", "PZ_PID_Ember", "2020-06-01T00:00:00Z", "2020-06-20T00:00:00Z", promo);
    auto c = mk("promoC", "PZ_PID_Coral", "2020-06-01T00:00:00Z", "2020-06-15T00:00:00Z", promo);
    auto house = mk("promoH", "PZ_PID_HauntedHouse", "2020-06-01T00:00:00Z", "2020-06-11T00:00:00Z", promo);
    auto missing = mk("promoM", "PZ_PID_Nothing", "2020-06-01T00:00:00Z", "2020-06-11T00:00:00Z", promo);
    // The pack flag is not part of promo, so adding it to the number sets the bit, as an "or"
    // would on integers.
    auto pack = mk("promoP", "PZ_PID_Sprout", "2020-06-01T00:00:00Z", "2020-06-11T00:00:00Z", promo + DBTypes::PACKS);
    auto noEnd = mk("promoN", "PZ_PID_Sprout", "2020-06-01T00:00:00Z", nullptr, promo);
    auto plain = mk("plain", "PZ_PID_Sprout", "2020-06-01T00:00:00Z", "2020-06-11T00:00:00Z", DBTypes::STORE);
    namespace sc = game::views::vStoreCategory;
    // Five candidates that must each be passed over: no promotion flag, no end date, a product
    // already owned, a product not in the table, and a pack. The last three, like the plain item,
    // end on the 11th, before a, b and c, so they would win if they were let in.
    EXPECT_FALSE(sc::pickAlert({plain, noEnd, house, missing, pack}, Value(), now, floor, owned).promo);
    EXPECT_EQ(sc::pickAlert({a, b}, Value(), now, floor, owned).promo, a) << "equal ends: the first keeps its place";
    // c ends on the 15th and a and b on the 20th, so c is taken although it comes last in the
    // list.
    EXPECT_EQ(sc::pickAlert({a, b, c}, Value(), now, floor, owned).promo, c);
    const double endC = util::makeTimeStamp(Value("2020-06-15T00:00:00Z"));
    // A dismissal is stored as the end of the dismissed window. While that equals the promotion's
    // end it is passed over, and the choice falls on a.
    EXPECT_EQ(sc::pickAlert({a, c}, tbl({{"promoC", endC}}), now, floor, owned).promo, a) << "dismissed for this window";
    // The stored end is a day (86400 s) earlier than the promotion's, so it belongs to an earlier
    // window and no longer counts.
    EXPECT_EQ(sc::pickAlert({c}, tbl({{"promoC", endC - 86400}}), now, floor, owned).promo, c) << "a later window offers again";
    // The window takes in its start and leaves out its end: at the first moment a is offered, at
    // the last it is gone.
    const double startA = util::makeTimeStamp(Value("2020-06-01T00:00:00Z")), endA = util::makeTimeStamp(Value("2020-06-20T00:00:00Z"));
    EXPECT_EQ(sc::pickAlert({a}, Value(), startA, floor, owned).promo, a) << "runs at its start";
    EXPECT_FALSE(sc::pickAlert({a}, Value(), endA, floor, owned).promo) << "over at its end";
    EXPECT_EQ(sc::pickAlert({a}, Value(), now, floor, owned).target->id, "PZ_PID_Sprout");
}

TEST_F(StoresTest, TheAlertWithNoPromotionChangesNothing) {
    auto db = comps::dbmanager::instance();
    // Unloaded first, so that the check has to load the table itself and can be seen taking it out
    // again.
    db->unload("store");
    game::views::vStoreCategory::checkForStoreProductAlerts();
    EXPECT_FALSE(db->isLoaded("store")) << "loaded for the run only";
    EXPECT_TRUE(app->session["productAlertDisplayed"].isNil());
    // An absent record and an empty one are both accepted; what counts is that no dismissal was
    // written.
    EXPECT_TRUE(user()->data["alertRecord"].isNil() || user()->data["alertRecord"].table()->empty());
}

// ---- Store item panel ----

TEST_F(StoresTest, StoreItemPanelClosesBeforeItsCallback) {
    auto icon = comps::InventoryItem::create(tbl({{"item", Value(item("fdstarfruit", "food"))}}));
    // Declared ahead of create(), since the callback refers to it and runs later, when the pointer
    // has been filled in.
    std::shared_ptr<comps::storeitminfo> panel;
    bool closedFirst = false;
    Value got;
    // The record carries a name and nothing else, so the panel must fill in the price and the
    // description by itself.
    panel = comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", layer()}, {"record", tbl({{"name", "Star"}})},
                                             {"callback", platform::fn([&](const platform::Args& a) -> Value {
                                                  // Read inside the callback, because afterwards the
                                                  // panel would be destroyed in either order.
                                                  closedFirst = panel->destroyed();
                                                  got = a[0];
                                                  return {};
                                              })}}));
    EXPECT_EQ(panel->costt->text(), "cost: 25") << "no cost shows 25";
    EXPECT_EQ(panel->body->text(), "description of item.");
    panel->buy();
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(got["name"].toString(), "Star");
    panel->close();  // twice is harmless
    bool called = false;
    // Made without a record: the panel then takes its title from the item of the icon.
    auto cancel = comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", layer()},
                                                   {"callback", platform::fn([&](const platform::Args&) -> Value {
                                                        called = true;
                                                        return {};
                                                    })}}));
    EXPECT_EQ(cancel->title->text(), "Starfruit");
    // Closing is the way of cancelling, so the callback must stay silent.
    cancel->close();
    EXPECT_FALSE(called);
    icon->destroy();
}

// What the panel shows stands inside its cream box and reads on it, in the languages with the
// longest words and with CJK lines: the picture and texts inside the rim, the name clear of the
// picture, the description above the buttons, dark text, the price on Buy, which a tap buys.
TEST_F(StoresTest, StoreItemPanelReadsInsideItsBoxAndBuysAtItsPrice) {
    // The language holds for the whole process. The destructor brings English back even when an
    // assertion leaves the test early.
    struct Restore {
        ~Restore() { util::l10n::load("en"); }
    } restore;
    const char* const languages[] = {"en", "de", "ja"};
    // The longest names and descriptions of the food table in these languages, and one without a
    // price (shown at 25).
    const char* const foods[] = {"fdstarfruit", "fdtoughcookie", "fdantsonalog", "fdastronaut", "fdtwistedpretzel", "fdspinachcan"};
    const auto cream = platform::Color{1, 0xf3 / 255.0, 0xd6 / 255.0, 1};
    // The relative luminance of WCAG: an sRGB channel is made linear first, then the three are
    // weighed, green most. The contrast of two colours is (lighter + 0.05) / (darker + 0.05), from
    // 1 up to 21 for black on white, and 4.5 is the least for ordinary text.
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](const platform::Color& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
    // Sorting the two luminances makes the order of the arguments unimportant. The cream has a
    // luminance of about 0.90, so text on it reaches 4.5 when its own is about 0.16 or lower.
    auto contrast = [&](const platform::Color& a, const platform::Color& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const char* language : languages) {
        ASSERT_TRUE(util::l10n::load(language));
        for (const char* id : foods) {
            SCOPED_TRACE(std::string(language) + " " + id);
            auto it = item(id, "food");
            ASSERT_TRUE(it);
            auto icon = comps::InventoryItem::create(tbl({{"item", Value(it)}}));
            auto panel = comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", layer()}}));
            ASSERT_TRUE(panel->title && panel->costt && panel->body && panel->bbuy && panel->bcancel && panel->itm);
            EXPECT_EQ(panel->title->text(), L("itm_" + std::string(id)));
            // The box within the ink rim (7 points of the art at its scale of 2.6).
            auto inner = panel->bg->contentBounds();
            inner.xMin += 18, inner.yMin += 18, inner.xMax -= 18, inner.yMax -= 18;
            // Bounds are tested for emptiness first, so a piece that was not drawn fails under its
            // own name. The message gives both rectangles, which shows by how much and on which
            // side a text ran over.
            auto inside = [&](const platform::DisplayObject& o, const char* what) {
                const auto b = o.contentBounds();
                EXPECT_FALSE(b.empty()) << what;
                EXPECT_TRUE(b.xMin >= inner.xMin && b.xMax <= inner.xMax && b.yMin >= inner.yMin && b.yMax <= inner.yMax)
                    << what << " (" << b.xMin << "," << b.yMin << ")-(" << b.xMax << "," << b.yMax << ") outside (" << inner.xMin
                    << "," << inner.yMin << ")-(" << inner.xMax << "," << inner.yMax << ")";
            };
            inside(*panel->itm->ui, "picture");
            inside(*panel->title, "name");
            inside(*panel->costt, "price line");
            inside(*panel->body, "description");
            inside(*panel->bbuy, "buy");
            inside(*panel->bcancel->ui, "cancel");
            EXPECT_GE(panel->title->contentBounds().xMin, panel->itm->ui->contentBounds().xMax) << "the name clear of the picture";
            EXPECT_GE(panel->costt->contentBounds().xMin, panel->itm->ui->contentBounds().xMax) << "the price clear of the picture";
            // y grows downwards, so the lower edge of the description is compared with the upper
            // edge of the higher of the two buttons.
            EXPECT_LE(panel->body->contentBounds().yMax,
                      std::min(panel->bbuy->contentBounds().yMin, panel->bcancel->ui->contentBounds().yMin))
                << "the description above the buttons";
            EXPECT_GE(panel->body->contentBounds().yMin, panel->costt->contentBounds().yMax) << "the description under the price";
            for (const auto& t : {panel->title, panel->costt, panel->body})
                EXPECT_GE(contrast(t->fill().color, cream), 4.5) << t->name << " on the cream panel";
            // The price on Buy, in the popups' ink, beside its coin.
            const std::string price = it->def["cost"].toString("25");
            EXPECT_EQ(panel->bbuy->getLabel(), price);
            EXPECT_EQ(panel->costt->text(), "cost: " + price);
            ASSERT_TRUE(panel->bbuy->label());
            // The label is measured against the button's own colour and not the cream. That colour
            // is darker, a luminance of about 0.63, so the text has to be darker as well, about
            // 0.10 at most.
            EXPECT_GE(contrast(panel->bbuy->label()->fill().color, platform::Color{1, 0xc9 / 255.0, 0x3c / 255.0, 1}), 4.5);
            const auto bb = panel->bbuy->contentBounds(), lb = panel->bbuy->label()->contentBounds();
            // The left third of the button belongs to the coin, so the label has to begin beyond
            // it.
            EXPECT_GE(lb.xMin, bb.xMin + bb.width() / 3) << "right of the coin";
            EXPECT_LE(lb.xMax, bb.xMax);
            panel->close();
            icon->destroy();
        }
    }
    // A tap on Buy, the game's button now, closes the panel and hands over the record.
    ASSERT_TRUE(util::l10n::load("en"));
    auto icon = comps::InventoryItem::create(tbl({{"item", Value(item("fdstarfruit", "food"))}}));
    Value got;
    auto panel = comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", layer()},
                                                  {"callback", platform::fn([&](const platform::Args& a) -> Value {
                                                       got = a[0];
                                                       return {};
                                                   })}}));
    // The middle of the button is worked out while the panel is still there; after the tap it is
    // destroyed.
    const auto b = panel->bbuy->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
    platform::engine().stepFrames(5);
    EXPECT_TRUE(panel->destroyed());
    // No record was given, so the one handed over is built from the item: its shown name and its
    // price.
    EXPECT_EQ(got["name"].toString(), "Starfruit");
    EXPECT_EQ(got["cost"].toString(), item("fdstarfruit", "food")->def["cost"].toString());
    icon->destroy();
}

// ---- Secret shop ----

TEST_F(StoresTest, TheSecretShopsPricesLastOnlyWhileItIsOpen) {
    auto db = comps::dbmanager::instance();
    // Reads the record anew at each call, because the shop changes the prices while the test runs
    // and the values before, during and after are compared.
    auto tangelo = [&] { return db->getRecord("fdtangelo", "food"); };
    auto grapes = [&] { return db->getRecord("fdgrapes", "food"); };
    const Value cost = tangelo()["cost"], gCost = grapes()["cost"], gCharms = grapes()["charms"];
    // Destroyed before its overlay went: nothing was written, nothing changes.
    app->gotoView("views.vSecretShop");
    // One frame is too short for the overlay to go, so the view is left before it has reached the
    // point of writing its prices.
    platform::engine().stepFrames(1);
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(40);
    EXPECT_EQ(tangelo()["cost"], cost);
    EXPECT_EQ(grapes()["charms"], gCharms);

    app->gotoView("views.vSecretShop");
    // Long enough for the overlay to go, after which the prices are written.
    platform::engine().stepFrames(60);
    auto shop = std::dynamic_pointer_cast<game::views::vSecretShop>(app->currentView);
    ASSERT_TRUE(shop);
    EXPECT_TRUE(shop->pricesWritten);
    EXPECT_EQ(tangelo()["cost"].toNumber(), 100000000);
    // The grapes are sold for charms here, so their coin price goes to 0 and both fields have to
    // be brought back later.
    EXPECT_EQ(grapes()["cost"].toNumber(), 0);
    EXPECT_EQ(grapes()["charms"].toNumber(), 1000000);
    ASSERT_TRUE(shop->inv);
    EXPECT_EQ(shop->inv->list.size(), 2u);
    EXPECT_EQ(shop->chatter, 0) << "no chatter in the first 5 s";
    // 31 seconds at 30 frames each, one second beyond the longest pause of 30 s.
    for (int i = 0; i < 31 * 30; ++i) platform::engine().stepFrames(1);
    EXPECT_GE(shop->chatter, 1) << "at most 30 s apart";
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(40);
    // All three changed fields are compared, since one left behind would show up in the other
    // stores as well.
    EXPECT_EQ(tangelo()["cost"], cost);
    EXPECT_EQ(grapes()["cost"], gCost);
    EXPECT_EQ(grapes()["charms"], gCharms);
}

// The secret shop's prices run to nine digits: on the shelf each stays within its tag, right of
// the tag's coin or gem (as wide as the tag is high) and inside its rim; an ordinary price keeps
// its size.
TEST_F(StoresTest, EveryPriceFitsItsTag) {
    // Finds the price tag among the things drawn over an icon by the start of its name, "price:".
    // The tag's first child is its box and the second its text. An icon without such a group gives
    // two null pointers, which check() asserts against.
    auto tagOf = [](const comps::InventoryItem& icon) -> std::pair<platform::DisplayObjectPtr, platform::TextObjectPtr> {
        for (int i = 1; icon.overIconGroup && i <= icon.overIconGroup->numChildren(); ++i) {
            auto g = std::dynamic_pointer_cast<platform::Group>(icon.overIconGroup->child(i));
            if (!g || g->name.rfind("price:", 0) != 0 || g->numChildren() < 2) continue;
            return {g->child(1), std::dynamic_pointer_cast<platform::TextObject>(g->child(2))};
        }
        return {nullptr, nullptr};
    };
    // fullSize tells whether the text has to keep its scale of 1 or has to be shrunk. Either way
    // the digits stay plain, without separators.
    auto check = [&](const comps::InventoryItem& icon, const std::string& digits, bool fullSize) {
        SCOPED_TRACE(digits);
        auto [box, text] = tagOf(icon);
        ASSERT_TRUE(box && text);
        EXPECT_EQ(text->text(), digits) << "plain digits";
        const auto b = box->contentBounds(), t = text->contentBounds();
        EXPECT_GE(t.xMin, b.xMin + b.height()) << "clear of the coin";
        EXPECT_LE(t.xMax, b.xMax - 4) << "inside the rim";
        EXPECT_EQ(text->xScale() == 1, fullSize);
    };
    app->gotoView("views.vSecretShop");
    platform::engine().stepFrames(60);
    auto shop = std::dynamic_pointer_cast<game::views::vSecretShop>(app->currentView);
    ASSERT_TRUE(shop && shop->inv);
    ASSERT_EQ(shop->inv->list.size(), 2u);
    check(*shop->inv->list[0], "100000000", false);
    check(*shop->inv->list[1], "1000000", false);
    // Left before the next icon is made, because leaving puts the tangelo's ordinary price back
    // and that is the price to be compared now.
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(40);
    auto icon = comps::InventoryItem::create(tbl({{"item", Value(item("fdtangelo", "food"))}, {"parent", layer()}}));
    check(*icon, item("fdtangelo", "food")->def["cost"].toString(), true);
    icon->destroy();
}

TEST_F(StoresTest, TheAlertRecordsADismissalAndBuysThroughThePurchasePath) {
    auto db = comps::dbmanager::instance();
    db->load(std::vector<std::string>{"store"});
    const double now = platform::engine().clock.wallSeconds();
    // Writes a moment as local time without a zone, such as 2020-06-10T12:00:00, in contrast to
    // the dates with a "Z" in the test of the choice itself.
    auto stamp = [](double t) {
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm lt{};
        localtime_r(&tt, &lt);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &lt);
        return std::string(buf);
    };
    // Kept as text, so that the recorded dismissal can later be compared with the same string
    // turned into a time stamp.
    const std::string end = stamp(now + 86400);
    // The window runs from a day ago to a day ahead, so the promotion is under way whatever the
    // time of the run.
    db->tables["store"]->data.set("PZ_PID_TestPromo",
                                  tbl({{"id", "PZ_PID_TestPromo"},
                                       {"src", "store"},
                                       {"type", static_cast<double>(data::db::DBTypes::STORE | data::db::DBTypes::PROMO)},
                                       {"nonPromoID", "PZ_PID_Sprout"},
                                       {"startDate", stamp(now - 86400)},
                                       {"endDate", end}}));
    // Takes the promotion out however the test ends. The check for a loaded table comes first,
    // because there is nothing to remove once it has been unloaded.
    struct Remove {
        std::shared_ptr<comps::dbmanager> db;
        ~Remove() {
            if (db->isLoaded("store")) db->tables["store"]->data.set("PZ_PID_TestPromo", Value());
        }
    } remove{db};
    // The alert opens the purchase confirmation of the promoted product.
    auto confirmation = [] { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); };
    // Steps frames before looking for the button, so that the popup has time to come up, and again
    // after the tap for its effect. The assertion ends only this lambda; the checks after the call
    // still run and report what did not happen.
    auto release = [](const popups::PopupPtr& p, const char* name) {
        platform::engine().stepFrames(20);
        auto b = p ? p->button(name) : nullptr;
        ASSERT_TRUE(b && b->isVisible()) << name;
        auto box = b->contentBounds();
        const double x = (box.xMin + box.xMax) / 2, y = (box.yMin + box.yMax) / 2;
        platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
        platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
        platform::engine().stepFrames(20);
    };

    // Buying from the popup: the price through the one path, nothing in alertRecord.
    user()->data.set("coins", 1500);
    game::views::vStoreCategory::checkForStoreProductAlerts();
    auto p = confirmation();
    ASSERT_TRUE(p);
    EXPECT_TRUE(app->session["productAlertDisplayed"].truthy());
    release(p, "buyCoin");
    EXPECT_TRUE(user()->isItemUnlocked("PZ_PID_Sprout"));
    EXPECT_EQ(user()->getCoins(), 500);
    EXPECT_TRUE(user()->data["alertRecord"]["PZ_PID_TestPromo"].isNil());
    platform::engine().stepFrames(30);

    // Cancelling records the window's end: not offered again in that window.
    game::views::vStoreCategory::checkForStoreProductAlerts();
    p = confirmation();
    ASSERT_TRUE(p);
    release(p, "cancel");
    EXPECT_EQ(user()->data["alertRecord"]["PZ_PID_TestPromo"].toNumber(), util::makeTimeStamp(Value(end)));
    EXPECT_FALSE(user()->dirty) << "marked, and written by the close of its frame";
    // Lets the popup go, so that the last check cannot find the old one still active.
    platform::engine().stepFrames(30);
    game::views::vStoreCategory::checkForStoreProductAlerts();
    EXPECT_FALSE(confirmation()) << "not offered again";
}

TEST_F(StoresTest, AVisitToTheShopKeeperCountsOnceWhenTheShelfGoes) {
    game::views::storeGallery::useSampleFloors();
    // A counter that has not been written yet reads as 0.
    auto visits = [&](const char* k) { return user()->data["zaruStore"]["visits"][k].toNumber(0); };
    // Both counters are taken at the start and compared by difference, so visits counted earlier
    // do not disturb the result.
    const double before = visits("withoutPurchase"), bought = visits("withPurchase");
    auto store = openStore();
    ASSERT_TRUE(store);
    platform::engine().stepFrames(30);
    EXPECT_EQ(visits("withoutPurchase"), before) << "nothing counted while the store is open";
    // Leaving takes the shelf away, and that is the moment the visit is counted: once, and as one
    // without a purchase.
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(40);
    EXPECT_EQ(visits("withoutPurchase"), before + 1);
    EXPECT_EQ(visits("withPurchase"), bought);
    platform::modules().setLoaded(data::storedata::kShopKeeperFloors, Value());
}

// ---- The wallet's "+" buttons ----

// A text object under d showing exactly this text.
bool showsText(const platform::DisplayObjectPtr& d, const std::string& text) {
    // A null object fails both casts and gives false, so callers need no check of their own.
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(d); t && t->text() == text) return true;
    if (auto g = std::dynamic_pointer_cast<platform::Group>(d))
        for (int i = 1; i <= g->numChildren(); ++i)
            if (showsText(g->child(i), text)) return true;
    return false;
}

TEST_F(StoresTest, TheWalletsPlusButtonsAreButtonsWithAWideHitBoxLeadingToTheirCategory) {
    // The finger rests for two frames between touch and lift, as a real tap would. The 60 frames
    // after it give the store, or the note, time to open.
    auto tapAt = [](double x, double y) {
        platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
        platform::engine().stepFrames(2);
        platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
        platform::engine().stepFrames(60);
    };
    // The charm "+" leads to the store only where videos bring charms: without a video service
    // (the desktop's case) it says how charms are earned instead, over the scene.
    struct Case {
        const char* panel;
        const char* category;
        bool inhibited;
        bool videos = true;
    } cases[] = {{"housec", "ccoins", false}, {"bankc", "ccharms", false}, {"housec", "", true}, {"bankc", "", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + (c.inhibited ? " inhibited" : "") + (c.videos ? "" : " no videos"));
        ASSERT_TRUE(app->videoAds);
        // Set for each case, since the last one switches the videos off and the flag belongs to
        // the application.
        app->videoAds->videoAdsAvailable = c.videos;
        app->gotoView("views.vNhood");
        platform::engine().stepFrames(40);
        user()->sess("tutAll", "done");
        auto w = app->coind;
        ASSERT_TRUE(w);
        w->enable();
        // The case's own setting is applied after the view has opened, as a view can set these
        // buttons itself when it comes up.
        w->inhibitStoreButtons(c.inhibited, true);
        w->showHouse(false).showBank(false);
        platform::engine().stepFrames(10);
        // Taken by reference, because the panel is a member of the wallet.
        auto& panel = std::string(c.panel) == "housec" ? w->housec : w->bankc;
        ASSERT_TRUE(panel.storeicon);
        EXPECT_EQ(panel.storeicon->isVisible(), !c.inhibited);
        // Just outside the picture's left edge, inside the hit box widened 1.7 times.
        auto box = panel.storeicon->contentBounds();
        const double w44 = 44;
        const double cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2;
        const size_t before = app->history.size();
        // The tap lands 44 / 2 + 10 = 32 points left of the centre. The picture reaches only 22,
        // the widened hit box 44 * 1.7 / 2 = 37.4, so the tap counts for the button although it
        // misses the picture.
        tapAt(cx - w44 / 2 - 10, cy);
        auto store = std::dynamic_pointer_cast<game::views::vMrZaruStore>(app->getCurrentView());
        if (c.inhibited) {
            EXPECT_FALSE(store) << "a hidden, disabled button leads nowhere";
            // Nothing was opened, so there is no store or note to look at; the next case opens the
            // neighbourhood again by itself.
            continue;
        }
        if (!c.videos) {
            EXPECT_FALSE(store) << "a store with no charms";
            auto note = popups::getActivePopup();
            ASSERT_TRUE(note) << "no word on how charms are earned";
            EXPECT_TRUE(showsText(note, L("CHARMS_EARN_DESKTOP_TITLE")));
            // The back key closes it; the scene stays.
            backKey();
            platform::engine().stepFrames(60);
            EXPECT_FALSE(popups::getActivePopup());
            EXPECT_EQ(app->getCurrentView()->name, "vNhood");
            continue;
        }
        ASSERT_TRUE(store);
        ASSERT_GE(app->history.size(), before);
        // The category is read from the options of the newest history entry, which shows what the
        // button asked for, whatever tab the store then chose.
        EXPECT_EQ(app->history.back().options["category"].toString(""), c.category);
        EXPECT_FALSE(app->eggload && app->eggload->isLoading) << "the loading overlay is gone";
        // Offline (no web shop) the store still sells its shipped floors' goods, under the wallet.
        ASSERT_TRUE(store->inv);
        EXPECT_FALSE(store->inv->list.empty()) << "an empty store";
        ASSERT_TRUE(w->group());
        EXPECT_TRUE(w->group()->isVisible()) << "the wallet left the store";
    }
}

TEST_F(StoresTest, InTheNurseryARecordingHidesThePanelsFullyAndTheIndicatorGivesWayToThem) {
    auto w = app->coind;
    ASSERT_TRUE(w && app->replays);
    w->enable();
    // With this flag set, hidden panels do not go all the way out: they stay at the edge, at 194,
    // until a recording sends them to 400.
    app->session.set("nurseryWallet", true);
    w->hide();
    platform::engine().stepFrames(10);
    EXPECT_EQ(w->housec.g->x(), 194) << "peeks in";
    // A recording starts (as the recorder's "began" reports it).
    app->replays->recording = true;
    // Setting the flag alone moves nothing, so the wallet is told to lay itself out again.
    w->layout();
    platform::engine().stepFrames(10);
    EXPECT_EQ(w->housec.g->x(), 400);
    EXPECT_TRUE(app->replays->indicator->isVisible()) << "no panel shown";
    // The panel and the indicator share the place, so showing one has to hide the other, and
    // hiding the panel below brings the indicator back.
    w->showHouse(false);
    platform::engine().stepFrames(10);
    EXPECT_FALSE(app->replays->indicator->isVisible()) << "the coin panel is up";
    w->hide();
    platform::engine().stepFrames(10);
    EXPECT_TRUE(app->replays->indicator->isVisible());
    // It stops: the panels peek again after the event.
    app->replays->recording = false;
    app->replays->indicator->setVisible(false);
    // The wallet is not called here: it has to hear the event and return to its peeking place by
    // itself.
    platform::runtime().dispatchEvent(tbl({{"name", "evtReplaysStoppedRecording"}}));
    platform::engine().stepFrames(10);
    EXPECT_EQ(w->housec.g->x(), 194);
    app->session.set("nurseryWallet", Value());
}

// A tap on a secret-shop icon opens the item information; its nine-digit price is laid out within
// its box, clear of the coin or gem, while an ordinary price keeps the template's size and place.
TEST_F(StoresTest, TheSecretShopsPriceFitsItsBoxInTheItemInformation) {
    // Brings English back on every way out of the test, since the loop below loads German last.
    struct Restore {
        ~Restore() { util::l10n::load("en"); }
    } restore;
    struct Case {
        const char* id;
        const char* tag;
        double price;
    } cases[] = {{"fdtangelo", "tagCoin", 100000000}, {"fdgrapes", "tagCharm", 1000000}};
    // The lambda checks one opened popup: the price must start beyond the coin or gem, end 4
    // points before the box does, and stay within its height. shrunk says whether the text must
    // have become smaller than 40; an unshrunk one must also stand at the template's x.
    auto check = [](const popups::iteminfo& info, const char* tag, bool shrunk) {
        auto cost = info.part("cost");
        ASSERT_TRUE(cost);
        auto box = popups::child(*cost, "background"), label = popups::child(*cost, "label"), coin = info.part(tag);
        ASSERT_TRUE(box && label && coin);
        EXPECT_TRUE(label->isVisible() && coin->isVisible());
        const auto b = box->contentBounds(), t = label->contentBounds(), c = coin->contentBounds();
        SCOPED_TRACE(popups::kit::textOf(*label));
        EXPECT_GE(t.xMin, c.xMax) << "clear of the tag";
        EXPECT_LE(t.xMax, b.xMax - 4) << "inside the rim";
        EXPECT_GE(t.yMin, b.yMin);
        EXPECT_LE(t.yMax, b.yMax);
        EXPECT_EQ(popups::kit::textSize(*label) < 40, shrunk);
        if (!shrunk) {
            EXPECT_EQ(label->x(), 18) << "where the template puts it";
        }
    };
    // An ordinary shelf first: the tangelo's own price is left as the template has it.
    give("fdtangelo", "food", 1);
    makeShelf(arr({"food"}), tbl({}));
    shelf->selectIdx(1);
    frames(12);
    auto tangelo = shelf->getItem("fdtangelo");
    ASSERT_TRUE(tangelo);
    const auto own = centre(tangelo);
    touch(platform::display::TouchPhase::Began, own.x, own.y);
    touch(platform::display::TouchPhase::Ended, own.x, own.y);
    frames(30);
    {
        auto info = std::dynamic_pointer_cast<popups::iteminfo>(shelf->info);
        ASSERT_TRUE(info);
        check(*info, "tagCoin", false);
        // The popup is dismissed before the shelf it was opened from is destroyed.
        ASSERT_TRUE(info->press("retract"));
    }
    // The plain shelf goes before the secret shop opens, which brings a shelf of its own.
    shelf->destroy();
    shelf = nullptr;
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        util::l10n::load(language);
        app->gotoView("views.vSecretShop");
        platform::engine().stepFrames(60);
        auto shop = std::dynamic_pointer_cast<game::views::vSecretShop>(app->currentView);
        ASSERT_TRUE(shop && shop->inv);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // Looked up anew for each language, as the view and its icons are new after
            // gotoView().
            auto icon = shop->inv->getItem(c.id);
            ASSERT_TRUE(icon);
            const auto at = centre(icon);
            touch(platform::display::TouchPhase::Began, at.x, at.y);
            touch(platform::display::TouchPhase::Ended, at.x, at.y);
            platform::engine().stepFrames(30);
            auto info = std::dynamic_pointer_cast<popups::iteminfo>(shop->inv->info);
            ASSERT_TRUE(info);
            ASSERT_EQ(info->item->id, c.id);
            // The whole price has to be in the text: one that was cut or shortened would fit its
            // box too, and pass the checks that follow.
            EXPECT_EQ(popups::kit::textOf(*popups::child(*info->part("cost"), "label")), N(Value(c.price))) << "the whole number";
            check(*info, c.tag, true);
            // Closed before the next icon is tapped, or the popup would still lie over the shelf.
            ASSERT_TRUE(info->press("retract"));
            platform::engine().stepFrames(30);
        }
    }
}

TEST_F(StoresTest, TheSecretShopsPosterAsksForAnAdvertOnlyWhenTheFingerLiftsOnIt) {
    app->gotoView("views.vSecretShop");
    platform::engine().stepFrames(60);
    auto shop = std::dynamic_pointer_cast<game::views::vSecretShop>(app->currentView);
    ASSERT_TRUE(shop && shop->posterGroup);
    auto box = shop->posterGroup->contentBounds();
    // Near the upper edge of the poster rather than its middle.
    const double x = (box.xMin + box.xMax) / 2, y = box.yMin + 10;
    app->interstitialTriggered = false;
    platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
    // The finger slides off the poster and is lifted in the corner of the screen, so the touch
    // that began on it must not count as a tap.
    platform::display::input().touch(platform::display::TouchPhase::Moved, 20, 20, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, 20, 20, 1);
    platform::engine().stepFrames(2);
    EXPECT_FALSE(app->interstitialTriggered) << "lifted elsewhere";
    platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
    platform::engine().stepFrames(2);
    EXPECT_FALSE(app->interstitialTriggered) << "not before the lift";
    platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
    platform::engine().stepFrames(2);
    EXPECT_TRUE(app->interstitialTriggered);
    // The flag belongs to the application, so the request is withdrawn again.
    app->interstitialTriggered = false;
}

// ---- The stores' welcome tips ----

TEST_F(StoresTest, EachStoreWelcomesAfterTheTutorialForFifteenSecondsUntilSomethingElseHappens) {
    // The welcome tips come from the tutorial's rules, so these have to be registered before a
    // store opens.
    app->tutorial->registerHandlers(tutorial::tutorialrules::rules());
    auto objects = tutorial::tutorialobjects::load();
    ASSERT_TRUE(objects && objects->infoBubble);
    // Joins the texts found in the bubble. One that is missing, hidden or faded out gives "", the
    // same as no tip, so a single comparison covers all three.
    auto tipText = [&]() -> std::string {
        auto ui = objects->infoBubble->ui();
        if (!ui || !ui->isVisible() || ui->alpha() <= 0) return "";
        std::string out;
        std::function<void(const platform::DisplayObjectPtr&)> walk = [&](const platform::DisplayObjectPtr& o) {
            if (o->type() == platform::DisplayType::Text) out += popups::kit::textOf(*o);
            if (o->isGroup())
                for (const auto& c : static_cast<platform::Group&>(*o).children()) walk(c);
        };
        walk(ui);
        return out;
    };
    // The engine runs 30 frames to the second, so half a second is 15 frames.
    auto seconds = [](double s) { platform::engine().stepFrames(static_cast<int>(s * 30)); };
    struct Case {
        const char* what;
        bool tutorialDone, visiting;
        std::string tip;
    } cases[] = {{"first tutorial unfinished", false, false, ""},
                 {"shop-keeper's store", true, false, L("TOOLTIP_ZARU_STORE")},
                 {"spell store", true, true, L("TUTORIAL_SPELL_STORE_WELCOME")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A nil value stands for the unfinished tutorial, in which case no tip may come at any
        // point of the same timetable.
        user()->sess("tutAll", c.tutorialDone ? Value("done") : Value());
        if (c.visiting) app->session.set("visiting", true);
        // The checks fall at 0.5, 2, 15 and 17.5 seconds after the call. A tip that waits one
        // second and stays for 15 is due to go at about 16, between the last two.
        app->gotoView(game::views::vMrZaruStore::kModulePath);
        seconds(0.5);
        // Cleared once the view has opened as the spell store; the tip still has to be the one for
        // that store.
        app->session.set("visiting", Value());
        EXPECT_EQ(tipText(), "") << "not in the first second";
        seconds(1.5);
        EXPECT_EQ(tipText(), c.tip);
        seconds(13);
        EXPECT_EQ(tipText(), c.tip) << "still up";
        seconds(2.5);
        EXPECT_EQ(tipText(), "") << "gone after 15 s";
        app->gotoView("views.vNhood");
        seconds(1.5);
    }
    // The loading overlay starting ends the wait and the tip.
    user()->sess("tutAll", "done");
    app->gotoView(game::views::vMrZaruStore::kModulePath);
    seconds(0.5);
    // Comes at half a second, while the tip is still waiting, so the later check shows that the
    // wait was ended and not merely put off.
    app->showLoad([] {});
    seconds(2);
    EXPECT_EQ(tipText(), "");
    app->hideLoad();
    seconds(1);
    // The store is still open, so the event is sent by hand to begin a new wait. The tip that
    // follows shows that the overlay ended one wait and did not switch the tips off.
    platform::runtime().dispatchEvent(tbl({{"name", "evtViewOpened"}, {"view", Value(app->currentView)}}));
    seconds(1.5);
    EXPECT_EQ(tipText(), L("TOOLTIP_ZARU_STORE"));
    platform::runtime().dispatchEvent(tbl({{"name", "evtPopupOpened"}}));
    seconds(0.5);
    EXPECT_EQ(tipText(), "") << "a popup opening ends it";
}

// The pack screen on the game's 960 x 640: the description box once reached 8 past the bottom.
// Every piece of the panel stays on the screen and the buy button stays clear of the box.
TEST_F(StoresTest, ThePackScreensPanelStaysOnTheScreen) {
    // A pack made for the test, with a charm price for the button and one piece of clothing to
    // unlock for the description box.
    Value def = tbl({{"id", "PZ_PID_TestOutfit"},
                     {"src", "store"},
                     {"type", static_cast<double>(data::db::DBTypes::STORE | data::db::DBTypes::PACKS)},
                     {"charms", 12},
                     {"buttonFile", "art/missing.png"},
                     {"contents", tbl({{"unlock", tbl({{"clothes", platform::arr({"htpartyhat"})}})}})}});
    app->gotoView(game::views::vCharmPackContents::kModulePath,
                  tbl({{"pinfo", Value(comps::ItemBase::create(tbl({{"def", def}})))}}));
    platform::engine().stepFrames(40);
    auto view = std::dynamic_pointer_cast<game::views::vCharmPackContents>(app->currentView);
    ASSERT_TRUE(view && view->panel);
    platform::DisplayObjectPtr box, button;
    // The pieces are found by their names, so the order in which the panel adds them does not
    // matter.
    for (int i = 1; i <= view->panel->numChildren(); ++i) {
        auto c = view->panel->child(i);
        if (c->name == "descriptionBox") box = c;
        if (c->name == "buyButton") button = c;
    }
    ASSERT_TRUE(box && button);
    const auto& as = AS();
    // The panel is checked as a whole and the two pieces by themselves, so a failure names the
    // piece that sticks out.
    for (const auto& [what, o] : {std::pair{"the panel", platform::DisplayObjectPtr(view->panel)}, {"the box", box}, {"the button", button}}) {
        const auto b = o->contentBounds();
        EXPECT_GE(b.yMin, as.screen.top) << what;
        EXPECT_LE(b.yMax, as.screen.bottom) << what;
        EXPECT_LE(b.xMax, as.screen.right) << what;
    }
    EXPECT_LE(button->contentBounds().yMax, box->contentBounds().yMin) << "the button stands above the box";
}

// The first care loads its own item table (and leaves it loaded): the store's food and hygiene
// shelves never offer its free apple and sponge.
TEST_F(StoresTest, TheFirstRunsOwnItemsAreNeverForSale) {
    // Loaded before the store opens, as it would be after the first care; without it the shelves
    // could not offer these items and the test would prove nothing.
    comps::dbmanager::instance()->load(std::vector<std::string>{"tutorial"});
    auto store = openStore();
    ASSERT_TRUE(store && store->inv);
    // The tabs run food, clothes, hygiene, so food is 1 and hygiene 3.
    for (const int tab : {1, 3}) {
        SCOPED_TRACE(tab);
        store->inv->selectIdx(tab);
        platform::engine().stepFrames(30);
        // The catalogue the tab asks for holds them (so the shelf is what leaves them out).
        bool offered = false;
        // Tabs are numbered from 1 while the vector starts at 0, hence tab - 1.
        for (const auto& it : user()->getInv(store->inv->tabs[static_cast<size_t>(tab - 1)].types))
            offered = offered || (it && it->isType(data::db::DBTypes::TUTORIAL));
        EXPECT_TRUE(offered);
        // An empty shelf would pass the loop below without a single check.
        EXPECT_FALSE(store->inv->list.empty());
        for (const auto& icon : store->inv->list) {
            if (!icon || !icon->item) continue;
            EXPECT_FALSE(icon->item->isType(data::db::DBTypes::TUTORIAL)) << icon->item->id;
        }
    }
}
