// The item information popup on the started game: what it shows for an item and its shelf cell,
// and buying, arming, restocking and equipping from it.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/db/DBTypes.h"
#include "game/data/models/modelStore.h"
#include "game/util/l10n.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "platform/widgets/button.h"
#include "game/popups/iteminfo.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/textobject.h"
#include "platform/text/wordbreak.h"
#include "gamepopups_fixture.h"

using namespace testgamepopups;

namespace {

// Each test opens one panel on an altered copy of an item and works it by part name through
// press(), shown() and textOf(). The handlers list records which of the caller's buttons reported
// a release. An empty list after a press therefore means that the panel dealt with the tap itself
// and told the caller nothing.
struct ItemInfoTest : GamePopupsFixture {
    std::shared_ptr<popups::iteminfo> info;
    int handled = 0;
    std::vector<std::string> handlers;

    // Opens the panel as a shelf would. params stands for the shelf cell's data, which the panel
    // may also write to, and extra holds further arguments. The new panel replaces the one in
    // info, so a test can open several in turn.
    std::shared_ptr<popups::iteminfo> open(const comps::ItemPtr& it, Value params = tbl({}), Value extra = tbl({})) {
        // The previous panel goes first, so that it can't stay on screen with its timers beside
        // the new one.
        if (info) info->destroy();
        Value buttons = tbl({});
        // Only these five buttons report to the caller here. Arming a charm purchase with
        // "buyCharm" or restocking leaves no entry in handlers.
        for (const char* n : {"buyCoin", "buyCharmArmed", "buyCoinRed", "buyCharmRed", "buyEquip"}) {
            std::string name = n;
            buttons.set(n, tbl({{"onRelease", platform::fn([this, name](const platform::Args&) -> Value {
                                     handlers.push_back(name);
                                     return {};
                                 })}}));
        }
        Value args = tbl({{"item", Value(it)}, {"params", params}, {"slideTransition", true}, {"useContainerGroup", true},
                          {"buttons", buttons},
                          {"retract", tbl({{"onRelease", platform::fn([this](const platform::Args&) -> Value {
                                                handlers.push_back("retract");
                                                if (info) info->close();
                                                return {};
                                            })}})}});
        // Laid on last, so an extra argument can replace any of those set above.
        for (const auto& [k, v] : extra.table()->entries()) args.set(k, v);
        info = popups::iteminfo::create(args);
        EXPECT_TRUE(info);
        // The panel slides in, and taps aimed at screen positions need it to have arrived.
        run(400);  // slid in
        return info;
    }
    void TearDown() override {
        // Destroyed while the app still runs, because the base's tear-down takes the app away.
        if (info) info->destroy();
        info = nullptr;
        GamePopupsFixture::TearDown();
    }
};

TEST_F(ItemInfoTest, WhatThePanelShowsForAnItemAndItsCell) {
    // changes go into the item's definition and params into its cell. owned is the count put in
    // the inventory before the panel opens, and check reads the finished panel.
    struct Case {
        const char* what;
        Value changes, params;
        double owned;
        std::function<void(popups::iteminfo&)> check;
    };
    const Case cases[] = {
        {"uses 3 shows the uses text", tbl({{"uses", 3}}), tbl({}), 0,
         [](popups::iteminfo& p) {
             EXPECT_TRUE(p.shown("uses"));
             EXPECT_NE(p.textOf("uses").find('3'), std::string::npos);
         }},
        {"uses 1 shows none", tbl({{"uses", 1}}), tbl({}), 0, [](popups::iteminfo& p) { EXPECT_FALSE(p.shown("uses")); }},
        {"150 owned: 99+ at the smaller size", tbl({}), tbl({}), 150,
         [](popups::iteminfo& p) {
             EXPECT_TRUE(p.shown("countbadge"));
             EXPECT_EQ(p.textOf("countlabel"), "99+");
         }},
        {"not owned: no badge", tbl({}), tbl({}), 0, [](popups::iteminfo& p) { EXPECT_FALSE(p.shown("countbadge")); }},
        {"one sale day: the singular text", tbl({}), tbl({{"saleNow", true}, {"salesDaysLeft", 1}, {"salesText", "-25%"}}), 0,
         [](popups::iteminfo& p) {
             EXPECT_TRUE(p.shown("restock"));
             EXPECT_EQ(p.textOf("sale"), "-25%");
             // The sale's own day count is kept; the default of 99 is used only when the cell has
             // none, as in the next case.
             EXPECT_EQ(p.params["salesDaysLeft"].toNumber(), 1);
         }},
        {"a limited offer without a sale: 99 days in store", tbl({}), tbl({{"limitedItem", true}}), 0,
         [](popups::iteminfo& p) {
             EXPECT_TRUE(p.shown("restock"));
             EXPECT_EQ(p.params["salesDaysLeft"].toNumber(), 99) << "the default is written into the cell";
             EXPECT_NE(p.textOf("caption"), "");
         }},
        {"stock 9 warns", tbl({}), tbl({{"stockLeft", 9}}), 0,
         [](popups::iteminfo& p) {
             // The warning starts below ten pieces: 9 shows it, 10 doesn't, and 0 counts as sold
             // out and not as low stock.
             EXPECT_TRUE(p.shown("warning"));
             EXPECT_NE(p.textOf("warning").find('9'), std::string::npos);
         }},
        {"stock 10 does not", tbl({}), tbl({{"stockLeft", 10}}), 0, [](popups::iteminfo& p) { EXPECT_FALSE(p.shown("warning")); }},
        {"stock 0 is sold out without a warning", tbl({}), tbl({{"stockLeft", 0}}), 0,
         [](popups::iteminfo& p) {
             EXPECT_FALSE(p.shown("warning"));
             EXPECT_TRUE(p.shown("buttonoverlay"));
             EXPECT_TRUE(p.shown("restockTimer"));
             // Even a sold-out item keeps a quantity of 1, so that a price can stand on the greyed
             // button, while both quantity buttons are off.
             EXPECT_EQ(p._itemQuantity, 1) << "one piece's price";
             EXPECT_FALSE(p.shown("decrement"));
             EXPECT_FALSE(p.shown("increment"));
             EXPECT_FALSE(p.press("buyCoin")) << "greyed and off";
         }},
        {"no stock field: 99 written back", tbl({}), tbl({}), 0,
         [](popups::iteminfo& p) { EXPECT_EQ(p.params["stockLeft"].toNumber(), 99); }},
        {"priceless: the text, no buy button", tbl({{"priceless", true}}), tbl({}), 0,
         [](popups::iteminfo& p) {
             EXPECT_EQ(p.textOf("cost.label"), L("ITEM_COST_PRICELESS"));
             // The normal and the red buttons are both checked, since a missing price must not
             // look like a purse that is too small.
             for (const char* b : {"buyCoin", "buyCoinRed", "buyCharm", "buyCharmRed"}) EXPECT_FALSE(p.shown(b)) << b;
         }},
        {"unlockable and not unlocked: no price, no button", tbl({{"unlockable", true}}), tbl({}), 0,
         [](popups::iteminfo& p) {
             EXPECT_TRUE(p.shown("limit"));
             EXPECT_FALSE(p.shown("quantity"));
             for (const char* b : {"buyCoin", "buyCoinRed", "buyCharm", "buyCharmRed"}) EXPECT_FALSE(p.shown(b)) << b;
             // A locked item has quantity 0, unlike the sold-out one with 1.
             EXPECT_EQ(p._itemQuantity, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The purse is large, so the cases differ by item and cell and not by what the player can
        // pay.
        setPurse(1000, 100);
        // The inventory is emptied for each case; otherwise the 150 pieces of one case would give
        // the next one a badge.
        user()->data.set("inv", tbl({}));
        if (c.owned > 0) give("fdtangelo", "food", c.owned);
        // Made after give(), because the item picks up the player's entry when it is created.
        auto it = item("fdtangelo", "food", c.changes);
        open(it, c.params);
        ASSERT_TRUE(info);
        c.check(*info);
    }
}

TEST_F(ItemInfoTest, CoinsArePaidOnlyWhenTheBalanceStillCoversTheTotalAtTheTap) {
    setPurse(100, 0);
    auto it = item("fdtangelo", "food", tbl({{"cost", 40}, {"salePrice", 30}}));
    open(it, tbl({{"saleNow", true}}));
    info->setQuantity(3);
    // The sale flag in the cell picks 30 over 40, and 3 x 30 = 90 fits in the 100 coins.
    EXPECT_EQ(info->_cost, 90) << "three at the sale price";
    EXPECT_TRUE(info->shown("buyCoin"));
    // Spent elsewhere while the panel is open.
    user()->data.set("coins", 60);
    // press() returns true because the button took the tap, not because anything was bought. The
    // total of 90 is compared with the 60 coins left at that moment.
    EXPECT_TRUE(info->press("buyCoin"));
    EXPECT_EQ(user()->getCoins(), 60) << "nothing charged";
    EXPECT_EQ(it->getCount(), 0) << "nothing granted";
    EXPECT_TRUE(info->shown("buyCoinRed")) << "the too-few state shows";
    EXPECT_FALSE(info->closed);
    EXPECT_TRUE(handlers.empty()) << "the shelf is not told of a purchase";
    EXPECT_EQ(count("evtCoinPurchaseComplete"), 0);
    // With enough again it buys, once, and saves at once.
    user()->data.set("coins", 100);
    // Going to 1 and back to 3 makes the panel work out its total and its button again with the
    // new balance.
    info->setQuantity(1);
    info->setQuantity(3);
    ASSERT_TRUE(info->shown("buyCoin"));
    EXPECT_TRUE(info->press("buyCoin"));
    // 100 - 90 leaves 10, and a second charge would have failed or gone below zero.
    EXPECT_EQ(user()->getCoins(), 10);
    EXPECT_EQ(it->getCount(), 3);
    EXPECT_EQ(handlers, (std::vector<std::string>{"buyCoin"}));
    EXPECT_EQ(count("evtCoinPurchaseComplete"), 1);
    EXPECT_FALSE(user()->dirty) << "saved";
}

TEST_F(ItemInfoTest, CharmsTakeTwoTapsAndATapElsewhereDisarms) {
    setPurse(0, 12);
    auto it = item("fdtangelo", "food", tbl({{"charms", 5}}));
    open(it);
    ASSERT_TRUE(info->shown("buyCharm"));
    // The first tap only swaps the button for its armed form; the charms are taken by the tap on
    // that one.
    EXPECT_TRUE(info->press("buyCharm"));
    EXPECT_TRUE(info->shown("buyCharmArmed"));
    EXPECT_EQ(user()->getCharms(), 12) << "arming charges nothing";
    EXPECT_FALSE(info->closed);
    // A touch on the panel away from the armed button disarms and is swallowed.
    EXPECT_TRUE(info->processScrim(tbl({{"phase", "began"}, {"x", 5}, {"y", 5}})));
    // The panel is back in its first state, so buying needs the full two taps again.
    EXPECT_TRUE(info->shown("buyCharm"));
    EXPECT_FALSE(info->shown("buyCharmArmed"));
    info->press("buyCharm");
    EXPECT_TRUE(info->press("buyCharmArmed"));
    // 12 - 5 = 7, one piece at its charm price.
    EXPECT_EQ(user()->getCharms(), 7);
    EXPECT_EQ(it->getCount(), 1);
    EXPECT_EQ(count("evtCharmPurchaseComplete"), 1);
    EXPECT_EQ(handlers, (std::vector<std::string>{"buyCharmArmed"}));
    EXPECT_TRUE(info->closed) << "closed after the caller's handler";
    // Short of charms: the red button, which leads to the store and leaves the popup open.
    setPurse(0, 3);
    open(item("fdtangelo", "food", tbl({{"charms", 5}})));
    EXPECT_TRUE(info->shown("buyCharmRed"));
}

TEST_F(ItemInfoTest, HeldPurchasesBecomeOneDeliveryPackage) {
    setPurse(500, 0);
    auto it = item("fdtangelo", "food", tbl({{"cost", 10}}));
    // Counted first, because the player may already have packages waiting.
    const size_t before = user()->numPackagesForDelivery();
    open(it, tbl({}), tbl({{"holdPurchases", true}}));
    info->setQuantity(2);
    EXPECT_TRUE(info->press("buyCoin"));
    EXPECT_EQ(user()->numPackagesForDelivery(), before + 1);
    // Packages are numbered from 1, so the new one has the old count plus one. Both pieces travel
    // in this single package.
    EXPECT_EQ(user()->getPackageForDelivery(Value(static_cast<double>(before + 1)))["count"].toNumber(), 2);
    EXPECT_EQ(it->getCount(), 0) << "nothing reaches the inventory";
    // The coins are taken at once, 500 - 2 x 10, although the goods come later.
    EXPECT_EQ(user()->getCoins(), 480);
}

TEST_F(ItemInfoTest, HoldingThePlusCountsFasterUpToTheStockLeft) {
    setPurse(100000, 0);
    open(item("fdtangelo", "food", tbl({{"cost", 1}})), tbl({{"stockLeft", 5}}));
    ASSERT_EQ(info->_itemQuantity, 1);
    // The steps come after 1 ms and then after 500, 250, about 167 and 125 ms, so they fall at
    // roughly 1, 501, 751, 918 and 1043 ms. The waits below add up to 17, 517, 767, 937 and 1137
    // ms, each just past one step.
    info->startQuantityCounter("increment", 1);
    run(17);
    EXPECT_EQ(info->_itemQuantity, 2) << "the first step at once";
    run(500);
    EXPECT_EQ(info->_itemQuantity, 3);
    run(250);
    EXPECT_EQ(info->_itemQuantity, 4);
    run(170);
    EXPECT_EQ(info->_itemQuantity, 5);
    EXPECT_FALSE(info->shown("increment")) << "greyed at the stock left";
    run(200);
    EXPECT_EQ(info->_itemQuantity, 5);
    // The fifth step, at about 1043 ms, finds no stock left. It adds nothing and ends the
    // counting, even though the button was never let go.
    EXPECT_FALSE(info->counting("increment")) << "counting stopped at the step past the stock";
    // Without a stock limit it stops at 99.
    open(item("fdtangelo", "food", tbl({{"cost", 1}})), tbl({{"stockLeft", 1000}}));
    // With 1000 in stock, the cap of 99 pieces per purchase is the limit that applies.
    info->setQuantity(150);
    EXPECT_EQ(info->_itemQuantity, 99);
    info->setQuantity(1);
    EXPECT_FALSE(info->shown("decrement")) << "the minus at 1 is greyed";
    info->startQuantityCounter("decrement", -1);
    run(100);
    info->destroy();
    EXPECT_FALSE(info->counting("decrement")) << "closing stops the counter";
}

TEST_F(ItemInfoTest, ASoldOutItemRestocksForItsCharmsOnTheSecondTap) {
    auto store = data::models::sessionStore();
    ASSERT_TRUE(store);
    setPurse(0, 5);
    // charmrestock is the price for refilling the shelf, and stock is the number it is refilled
    // to.
    auto changes = tbl({{"cost", 10}, {"charmrestock", 10}, {"stock", 4}});
    open(item("fdtangelo", "food", changes), tbl({{"stockLeft", 0}}));
    EXPECT_TRUE(info->shown("charmSkipRed")) << "5 charms do not cover 10";
    EXPECT_FALSE(info->shown("charmSkip"));
    setPurse(0, 12);
    open(item("fdtangelo", "food", changes), tbl({{"stockLeft", 0}}));
    ASSERT_TRUE(info->shown("charmSkip"));
    EXPECT_EQ(info->textOf("charmSkip"), "10");
    EXPECT_TRUE(info->restockTimerRunning());
    // Restocking is armed in the same way as a charm purchase, and the charms go only with the
    // second tap.
    EXPECT_TRUE(info->press("charmSkip"));
    EXPECT_EQ(user()->getCharms(), 12) << "arming takes nothing";
    EXPECT_TRUE(info->press("charmSkipArmed"));
    // 12 - 10 = 2; the refill costs the restock price once, not once for each of the four pieces.
    EXPECT_EQ(user()->getCharms(), 2);
    EXPECT_EQ(info->stockLeft(), 4) << "back to the maximum stock";
    EXPECT_FALSE(info->shown("buttonoverlay"));
    EXPECT_FALSE(info->shown("restockTimer"));
    EXPECT_FALSE(info->restockTimerRunning());
    // Which of the two shows depends on the coins; what matters is that the item can be bought
    // again.
    EXPECT_TRUE(info->shown("buyCoin") || info->shown("buyCoinRed"));
    EXPECT_FALSE(info->closed) << "the popup stays";
    // The countdown reads the store's restock time each second.
    store->createRestockTimer("fdtangelo", Value(4), 125, true);
    open(item("fdtangelo", "food", changes), tbl({{"stockLeft", 0}}));
    // Longer than one second, so the countdown has ticked at least once since the panel opened.
    run(1100);
    // 125 s less about 1.5 s is still more than two minutes, so the plural is expected.
    EXPECT_NE(info->textOf("timer.label").find("mins"), std::string::npos);
    // The timer belongs to the store and not to the panel, so closing the panel would not remove
    // it.
    store->removeRestockTimer("fdtangelo");
}

// The skip button's art carries a gem and a clock (their places in its art table); the price
// stands clear of both and inside the button, for short and long restock prices.
TEST_F(ItemInfoTest, TheRestockPriceStandsClearOfTheClock) {
    std::string text;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/art/images/global_assets/buttons/btn_charm_skip.json", text));
    const Value vars = platform::jsonDecode(text)["vars"];
    ASSERT_TRUE(vars["icon2"].isString()) << "the clock";
    // Enough for the dearest price below, 99999; with fewer charms the red skip button would show
    // and the label could not be measured.
    setPurse(0, 100000);
    for (double price : {1.0, 10.0, 250.0, 99999.0}) {
        SCOPED_TRACE(price);
        open(item("fdtangelo", "food", tbl({{"charmrestock", price}, {"stock", 4}})), tbl({{"stockLeft", 0}}));
        ASSERT_TRUE(info->shown("charmSkip"));
        auto button = std::dynamic_pointer_cast<platform::widgets::Button>(info->part("charmSkip"));
        ASSERT_TRUE(button && button->label() && button->defaultView());
        std::string digits = button->getLabel();
        // Only digits are compared, so a separator or a space in the label doesn't matter:
        // "99,999" counts as 99999.
        digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }), digits.end());
        EXPECT_EQ(digits, platform::numberToString(price)) << button->getLabel();
        const auto b = button->defaultView()->contentBounds(), l = button->label()->contentBounds();
        const double w = b.width(), h = b.height(), side = std::min(w, h);
        // A picture of the art centred at (W/2 + x W, H/2 + y H), side min(W, H) x scale.
        auto icon = [&](double x, double y, double scale) {
            // The offsets are shares of the button's size, while the picture's side follows the
            // shorter edge. On a button of 120 x 40 starting at 0, x 0.25 with scale 0.5 puts the
            // centre at 60 + 30 = 90 and the sides at 80 and 100.
            const double cx = b.xMin + w / 2 + x * w, cy = b.yMin + h / 2 + y * h, r = side * scale / 2;
            return platform::Bounds::box(cx - r, cy - r, cx + r, cy + r);
        };
        // The first picture stands on the button's middle line, so its vertical offset is 0; the
        // second has one of its own.
        const platform::Bounds pictures[] = {icon(vars["iconx"].toNumber(), 0, vars["iconscale"].toNumber()),
                                             icon(vars["icon2x"].toNumber(), vars["icon2y"].toNumber(), vars["icon2scale"].toNumber())};
        // Two boxes are apart as soon as one lies wholly to the left, right, top or bottom of the
        // other. Edges that just touch pass.
        for (const auto& p : pictures)
            EXPECT_TRUE(l.xMin >= p.xMax || l.xMax <= p.xMin || l.yMin >= p.yMax || l.yMax <= p.yMin)
                << "price (" << l.xMin << "-" << l.xMax << ") over a picture (" << p.xMin << "-" << p.xMax << ")";
        EXPECT_LE(l.xMax, b.xMax - 4) << "inside the button";
    }
}

TEST_F(ItemInfoTest, TheWardrobeShowsAnOwnedPieceAsEquipped) {
    setPurse(1000, 0);
    auto clothes = comps::dbmanager::instance()->getByNames(Value("clothes"));
    ASSERT_FALSE(clothes.empty());
    // Any piece of clothing will do, so the first one in the table is used and no id is fixed
    // here.
    const std::string id = clothes.front()->id;
    // The piece has to be owned before the panel opens, since ownership together with the wardrobe
    // flag brings up the equip button.
    give(id, "clothes", 1);
    open(item(id, "clothes"), tbl({}), tbl({{"isWardrobePopup", true}}));
    EXPECT_TRUE(info->isOwnedWardrobeItem);
    EXPECT_TRUE(info->shown("buyEquip"));
    EXPECT_TRUE(info->shown("equipText"));
    // An owned piece in the wardrobe has no price, so there is no currency to pay in.
    EXPECT_EQ(info->_currency, "none");
    EXPECT_TRUE(info->press("buyEquip"));
    EXPECT_EQ(handlers, (std::vector<std::string>{"buyEquip"}));
    // From the inventory shelf the same piece shows its price and quantity.
    open(item(id, "clothes"));
    // The piece is still owned; only the wardrobe flag is missing now, and that alone brings the
    // price and quantity back.
    EXPECT_FALSE(info->shown("buyEquip"));
    EXPECT_EQ(info->_itemQuantity, 1);
}

TEST_F(ItemInfoTest, StampsShowAfterTheFirstUseAndPopOnce) {
    auto it = item("fdtangelo", "food", tbl({{"person", tbl({{"cute", 0.2}, {"dark", -0.5}})}}));
    // Both records are emptied, so that neither an earlier use nor an earlier showing can decide
    // what appears.
    user()->data.set("itemsUsed", tbl({}));
    user()->data.set("itemPersonalitySeen", tbl({}));
    open(it);
    EXPECT_FALSE(info->shown("personIcons")) << "never used";
    // Opening the panel on an unused item must not mark its stamps as seen, or their first showing
    // would be lost.
    EXPECT_TRUE(user()->data["itemPersonalitySeen"]["fdtangelo"].isNil());
    // The use is written straight into the player's data; the panel reads it when it opens, hence
    // the second open().
    user()->data["itemsUsed"].set("fdtangelo", 1);
    open(it);
    EXPECT_TRUE(info->shown("personIcons"));
    EXPECT_EQ(user()->data["itemPersonalitySeen"]["fdtangelo"].toNumber(), 1) << "recorded as seen";
}

TEST_F(ItemInfoTest, TouchingThePictureOfAnItemNotOwnedRefusesOnce) {
    user()->data.set("inv", tbl({}));
    open(item("fdtangelo", "food"));
    auto pic = info->part("icon");
    ASSERT_TRUE(pic);
    auto row = info->part("buttons");
    // The resting place is kept, because the shake moves the row away and must bring it back
    // exactly.
    const double x0 = row->x();
    tapOn(*pic);
    // The first swing peaks at about 42 ms, so at 50 ms the row is well off its line.
    run(50);
    EXPECT_NE(row->x(), x0) << "the buy row shakes";
    // The shake takes 501 ms in all, so it is over by now.
    run(600);
    EXPECT_DOUBLE_EQ(row->x(), x0) << "and ends on its line";
    // A clothing piece's picture does nothing.
    auto clothes = comps::dbmanager::instance()->getByNames(Value("clothes"));
    // The inventory is still empty, so this piece isn't owned either. It is the kind of item, not
    // ownership, that keeps the row still.
    open(item(clothes.front()->id, "clothes"));
    row = info->part("buttons");
    const double x1 = row->x();
    tapOn(*info->part("icon"));
    run(50);
    EXPECT_DOUBLE_EQ(row->x(), x1);
}

TEST_F(ItemInfoTest, AnOutfitPackDressesTheManeggquinAndUnloadsOnlyWhatItLoaded) {
    auto db = comps::dbmanager::instance();
    auto clothes = db->getByNames(Value("clothes"));
    ASSERT_GE(clothes.size(), 2u);
    // Each entry holds an id, a number and a placement. The middle id exists in no table, and the
    // last entry has no placement, so its piece falls back on its definition.
    Value list = arr({arr({clothes[0]->id, 1, tbl({{"x", 0}, {"y", 0}})}), arr({"no_such_piece", 1, Value()}),
                      arr({clothes[1]->id, 1, Value()})});
    // The table is unloaded on purpose: the panel has to load it for the pictures and must leave
    // it as it was found. The ids were copied into the list before this.
    db->unload("clothes");
    ASSERT_FALSE(db->isLoaded("clothes"));
    // The pack type and the clothes under contents.inv make this food item count as an outfit
    // pack.
    auto it = item("fdtangelo", "food",
                   tbl({{"type", static_cast<double>(data::db::DBTypes::PACKS)}, {"contents", tbl({{"inv", tbl({{"clothes", list}})}})}}));
    open(it);
    EXPECT_FALSE(db->isLoaded("clothes")) << "loaded for the pictures only";
    EXPECT_TRUE(db->isLoaded("food")) << "no other table unloaded";
    EXPECT_TRUE(log.has("AddProp() - unable to load item")) << "the missing piece is left off";
    EXPECT_TRUE(info) << "the rest is built";
}

}  // namespace

namespace {

TEST_F(ItemInfoTest, AQuickTapOnThePlusCountsOnce) {
    setPurse(1000, 0);
    open(item("fdtangelo", "food", tbl({{"cost", 1}})), tbl({{"stockLeft", 50}}));
    // Press and let go within one frame, before the first step's millisecond.
    info->startQuantityCounter("increment", 1);
    // The first step is due after 1 ms and no time has passed, so stopping has to make up for it.
    // Without that, a tap shorter than a frame would count nothing.
    info->stopQuantityCounter("increment");
    EXPECT_EQ(info->_itemQuantity, 2);
    // Longer than the 500 ms before a second step, so a counter left running would show up as 3.
    run(600);
    EXPECT_EQ(info->_itemQuantity, 2) << "nothing more after letting go";
}

// Every item's name stands in the panel's title box in every language, each word whole on its
// line (a word wider than the box broke between two letters: "Trollmannslærling|hatt", "ロッククライミ|
// ングベルト"), with the game's own text layout in the box and font of the panel's title at the size
// the panel sets.
TEST_F(ItemInfoTest, EveryItemNameStandsWholeInTheTitleBoxInEveryLanguage) {
    // The language is global to the process. Putting it back in a destructor also covers the
    // assertions that leave the test early, which would otherwise leave later tests in another
    // language.
    struct Restore {
        ~Restore() { util::l10n::load("en"); }
    } restore;
    std::string en;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10n/en.json", en));
    std::vector<std::string> keys;
    platform::jsonDecode(en)["data"]["data"].table()->forEach([&](const Value& k, const Value&) {
        // rfind from position 0 matches only at the very start, so this takes the keys that begin
        // with "itm_" and no key that merely contains it.
        if (k.isString() && k.str().rfind("itm_", 0) == 0) keys.push_back(k.str());
    });
    // Guards the loops below: with an empty list they would pass without having checked a name.
    ASSERT_GT(keys.size(), 100u);
    // The panel sets each name at that size in its title's box.
    auto titleOf = [&](const std::string& key) {
        // The name goes in as the item's title key, so the panel looks up the text, picks the size
        // and lays it out by itself.
        open(item("fdtangelo", "food", tbl({{"title", key}})));
        return std::dynamic_pointer_cast<platform::TextObject>(info->part("title"));
    };
    ASSERT_TRUE(util::l10n::load("nb"));
    const auto title = titleOf("itm_htosterquil");
    ASSERT_TRUE(title);
    // The box and the font are read from a real title once and used for all the names below.
    const double width = title->boxWidth();
    const std::string font = title->font();
    ASSERT_GT(width, 0);
    // This ties the shortcut to the panel: the title on screen has the very size titleSizeFor()
    // gives. The loop can then lay out each name directly and need not open a panel for every key
    // in eleven languages.
    EXPECT_EQ(title->size(), popups::iteminfo::titleSizeFor(title->text(), width));
    EXPECT_FALSE(platform::text::breaksInsideAWord(title->text(), title->layout())) << title->text();
    for (const char* language : {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        ASSERT_TRUE(util::l10n::load(language));
        for (const auto& key : keys) {
            const std::string name = L(key);
            // The size depends on both the name and the width, so it is worked out again for each
            // text.
            const double size = popups::iteminfo::titleSizeFor(name, width);
            const auto lay = platform::text::layout(name, font, size, width);
            EXPECT_FALSE(platform::text::breaksInsideAWord(name, lay)) << language << " " << key << " \"" << name << "\" at " << size;
            // Shrinking is not the only limit: even with whole words a name may take no more than
            // three lines.
            EXPECT_LE(lay.lines.size(), 3u) << language << " " << key << " \"" << name << "\" at " << size;
        }
    }
}

}  // namespace
