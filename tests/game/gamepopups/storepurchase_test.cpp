// The store purchase confirmation: prices and the sale window, what each button does, the two
// charm taps, the balance tested again at the tap, and the callers' argument forms.
#include <gtest/gtest.h>

#include "game/data/models/modelUser.h"
#include "game/popups/storepurchase.h"
#include "game/services/namedPopups.h"
#include "game/util/l10n.h"
#include "gamepopups_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

using namespace testgamepopups;

namespace {

// Opens the purchase popup with a set purse and checks which button shows, what is charged and
// granted, and which callbacks and events follow. The open method keeps the popup in a member that
// shown and release read and that TearDown force-closes if a test leaves it open. A charm purchase
// takes two releases in order: closedCharms arms it and openCharms pays. Prices and texts are also
// tested without a popup, through priceAt and setArgsForInfo.
struct StorePurchaseTest : GamePopupsFixture {
    popups::PopupPtr popup;
    bool shown(const char* b) const {
        // No popup or no such button counts as not shown, so a test can ask for every button name
        // without checking first.
        auto d = popup ? popup->button(b) : nullptr;
        return d && d->isVisible();
    }
    void TearDown() override {
        // The popup is closed and its pointer dropped before the base fixture tears down. One that
        // already closed itself is left alone.
        if (popup && !popup->destroyed) popup->baseClose(tbl({{"force", true}}));
        popup = nullptr;
        GamePopupsFixture::TearDown();
    }
    popups::PopupPtr open(Value args) {
        popup = popups::storepurchase::create(args);
        run(400);
        return popup;
    }
    // A button takes a tap once its lockout after the last release is over.
    void release(const char* b) {
        // The wait comes before the tap, so two calls in a row work: the lockout from the first
        // release is over when the second starts.
        run(300);
        auto d = popup->button(b);
        ASSERT_TRUE(d && d->isVisible()) << b;
        tapOn(*d);
        run(50);
    }
};

// Builds the date from local time, the form in which a row keeps its saleStart and saleEnd.
Value localDate(double t) { return platform::dateToValue(platform::localDate(t)); }

TEST(StorePurchasePrice, TheSaleWindowIsLocalTimeFromItsFirstSecondToBeforeItsEnd) {
    // The window is one day long and half open: 1800000000 and 1800086399 give the sale price of
    // 12, while 1800086400 gives 20 again.
    const double start = 1800000000, end = start + 86400;
    // The row has both charms and cost. Outside the sale 20 is expected and not 500, so charms win
    // over coins.
    Value row = tbl({{"charms", 20}, {"cost", 500}, {"salePrice", 12}, {"saleStart", localDate(start)}, {"saleEnd", localDate(end)}});
    struct Case {
        double now, amount;
        const char* what;
    } cases[] = {
        {start - 1, 20, "a second before"}, {start, 12, "the first second"}, {end - 1, 12, "the last second"}, {end, 20, "the end second"},
    };
    for (const auto& c : cases) {
        auto p = popups::storepurchase::priceAt(row, c.now);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->amount, c.amount) << c.what;
        EXPECT_TRUE(p->charms) << "both fields: a charm product, also on sale";
    }
    // A deep copy, so that clearing saleStart does not change the row used above.
    Value noStart = Value(row.table()->deepCopy());
    noStart.set("saleStart", Value());
    // One missing field turns off the whole sale: salePrice and saleEnd are still there, and this
    // same moment gave 12 with the full row.
    EXPECT_EQ(popups::storepurchase::priceAt(noStart, start)->amount, 20) << "a missing sale field: the regular price";
    // A row with no price field costs a million coins, so a gap in the data does not make a
    // product free.
    EXPECT_EQ(popups::storepurchase::priceAt(tbl({}), 0)->amount, 1000000);
    EXPECT_FALSE(popups::storepurchase::priceAt(tbl({}), 0)->charms);
    // The presence of the field decides the currency, not its value; testing it for a non-zero
    // number would turn this row into a coin product.
    EXPECT_TRUE(popups::storepurchase::priceAt(tbl({{"charms", 0}}), 0)->charms) << "charms 0 is a charm product";
}

TEST_F(StorePurchaseTest, TheButtonFollowsCurrencyAndPurseAndAnEqualBalancePays) {
    struct Case {
        const char* id;
        double coins, charms;
        const char* button;
    } cases[] = {
        {"PZ_PID_Tickets", 0, 5, "closedCharms"},   // 5 charms: exactly the price
        {"PZ_PID_Tickets", 0, 4, "buyCharms"},      // one less: the red one
        {"PZ_PID_Sprout", 1000, 0, "buyCoin"},
        {"PZ_PID_Sprout", 999, 0, "buyCoinRed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The purse has to be set before open, as the first button shown depends on it.
        setPurse(c.coins, c.charms);
        open(tbl({{"iap", tbl({{"id", c.id}})}}));
        ASSERT_TRUE(popup);
        // Going through all the buy buttons proves that the expected one is visible and that no
        // other is shown beside it.
        for (const char* b : {"buyCoin", "buyCoinRed", "buyCharms", "closedCharms", "openCharms"})
            EXPECT_EQ(shown(b), std::string(b) == c.button) << b;
        EXPECT_TRUE(shown("cancel"));
        // Closed before the next round, so that each product's popup opens alone.
        popup->baseClose(tbl({{"force", true}}));
        run(400);
    }
}

TEST_F(StorePurchaseTest, ACharmProductTakesTwoTapsAndIsPaidOnce) {
    // With a price of 5, one payment leaves 7 of these 12 charms and a double payment would leave
    // 2.
    setPurse(0, 12);
    const double ticketsBefore = user()->data["nestara"]["tickets"].toNumber(0);
    int completed = 0;
    open(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}})},
              {"onComplete", platform::fn([&](const platform::Args&) -> Value {
                   ++completed;
                   return {};
               })}}));
    release("closedCharms");
    EXPECT_TRUE(shown("openCharms"));
    // The first tap only swaps the buttons; no charm has left the purse yet.
    EXPECT_EQ(user()->getCharms(), 12);
    EXPECT_FALSE(popup->destroyed) << "arming keeps it open";
    // A touch on the background disarms.
    tapOn(*popup->childNamed("background"));
    run(50);
    EXPECT_TRUE(shown("closedCharms"));
    // After disarming, the purchase starts over: closedCharms has to be released again before
    // openCharms can pay.
    release("closedCharms");
    release("openCharms");
    EXPECT_EQ(user()->getCharms(), 7);
    EXPECT_GT(user()->data["nestara"]["tickets"].toNumber(0), ticketsBefore) << "granted";
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(count("evtCharmPurchaseComplete"), 1);
    EXPECT_FALSE(user()->dirty) << "saved at once";
}

TEST_F(StorePurchaseTest, ABalanceThatFellMeanwhileBuysNothingAndShowsTheRedButton) {
    // Exactly the price, so the popup opens with closedCharms and can be armed before the balance
    // falls.
    setPurse(0, 5);
    int completed = 0;
    open(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}})},
              {"onComplete", platform::fn([&](const platform::Args&) -> Value {
                   ++completed;
                   return {};
               })}}));
    const double ticketsBefore = user()->data["nestara"]["tickets"].toNumber(0);
    release("closedCharms");
    // Written straight into the user's data between the two taps. The popup still shows the armed
    // button, so only a check made at the second tap can notice that 2 is less than 5.
    user()->data.set("charms", 2);  // spent elsewhere
    release("openCharms");
    EXPECT_EQ(user()->getCharms(), 2) << "nothing charged";
    EXPECT_EQ(user()->data["nestara"]["tickets"].toNumber(0), ticketsBefore) << "nothing granted";
    EXPECT_TRUE(shown("buyCharms")) << "the too-few state";
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(count("evtCharmPurchaseComplete"), 0);
    EXPECT_FALSE(popup->destroyed);
}

TEST_F(StorePurchaseTest, TheFlagsOfTheCallers) {
    struct Case {
        const char* what;
        // The two flags act separately: noReward holds back the goods, and delayPurchase holds
        // back the charge.
        bool noReward, delay;
        bool granted, charged;
    } cases[] = {
        {"insta-hatch: neither", true, true, false, false},
        {"delayPurchase alone grants without charging", false, true, true, false},
        {"plain", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPurse(0, 50);
        const double before = user()->data["nestara"]["tickets"].toNumber(0);
        int completed = 0;
        // Events pile up over the rounds, so they are cleared before each one is counted.
        events.clear();
        open(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}, {"noReward", c.noReward}, {"delayPurchase", c.delay}})},
                  {"onComplete", platform::fn([&](const platform::Args&) -> Value {
                       ++completed;
                       return {};
                   })}}));
        release("closedCharms");
        release("openCharms");
        EXPECT_EQ(user()->data["nestara"]["tickets"].toNumber(0) > before, c.granted);
        EXPECT_EQ(user()->getCharms(), c.charged ? 45 : 50);
        // The event follows the charge and not the grant: delayPurchase alone hands out tickets
        // but sends no event.
        EXPECT_EQ(count("evtCharmPurchaseComplete"), c.charged ? 1 : 0);
        EXPECT_EQ(completed, 1) << "onComplete in every case";
        run(400);
        EXPECT_TRUE(popup->destroyed) << "closed";
    }
}

TEST_F(StorePurchaseTest, TheYardCallersTextsAreUsedOnceAndOutsideTapsFollowTheSwitch) {
    setPurse(0, 100);
    // The backyard's buy-a-yard form: the first yard's texts, this yard's price, returnArgs kept.
    Value args = tbl({{"iap", tbl({{"id", "PZ_PID_House1Yard1"}})},
                      {"altTitle", "itm_PZ_PID_House1Yard1"},
                      {"altDesc", "itmd_PZ_PID_House1Yard1"},
                      {"returnArgs", tbl({{"buyMoreSpace", true}})}});
    // The table is changed in place: the alternative texts move into the title and description,
    // and the item is added under "info". The price and currency come back in the return value.
    auto info = popups::storepurchase::setArgsForInfo(args, "PZ_PID_House1Yard1");
    EXPECT_TRUE(info.charms);
    EXPECT_EQ(info.price, 25);
    EXPECT_EQ(args["title"]["text"].toString(), L("itm_PZ_PID_House1Yard1"));
    EXPECT_TRUE(args["altTitle"].isNil()) << "removed after use";
    EXPECT_TRUE(args["altDesc"].isNil());
    EXPECT_TRUE(args["info"].as<comps::ItemBase>());
    // Without the table the same answer, nothing filled.
    auto bare = popups::storepurchase::setArgsForInfo(Value(), "PZ_PID_InstaHatch");
    EXPECT_TRUE(bare.item);
    EXPECT_TRUE(bare.charms);
    // closeOnOutsideTap false: an outside tap does nothing, a background touch does not disarm.
    int cancelled = 0;
    open(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}})},
              {"closeOnOutsideTap", false},
              {"buttons", tbl({{"cancel", tbl({{"onRelease", platform::fn([&](const platform::Args&) -> Value {
                                                   ++cancelled;
                                                   return {};
                                               })}})}})}}));
    release("closedCharms");
    tap(5, 5);
    run(400);
    EXPECT_FALSE(popup->destroyed);
    EXPECT_EQ(cancelled, 0);
    tapOn(*popup->childNamed("background"));
    run(50);
    EXPECT_TRUE(shown("openCharms")) << "still armed";
    // With the default an outside tap cancels.
    popup->baseClose(tbl({{"force", true}}));
    run(400);
    open(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}})},
              {"buttons", tbl({{"cancel", tbl({{"onRelease", platform::fn([&](const platform::Args&) -> Value {
                                                   ++cancelled;
                                                   return {};
                                               })}})}})}}));
    tap(5, 5);
    run(400);
    EXPECT_TRUE(popup->destroyed);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(StorePurchaseTest, AProductWithoutARowOpensNothing) {
    EXPECT_FALSE(popups::storepurchase::create(tbl({{"iap", tbl({})}})));
    EXPECT_TRUE(log.has("Missing Store ID for popup!"));
    EXPECT_FALSE(popups::storepurchase::create(tbl({{"iap", tbl({{"id", "PZ_PID_NoSuchThing"}})}})));
    // A refused creation must not leave a popup behind as the active one.
    EXPECT_FALSE(popups::getActivePopup());
}

}  // namespace

// The HUD, the meters and the train load open the purchase by name: the name the game registers
// at start opens the real popup; an unknown name or a missing kit opens nothing.
TEST_F(StorePurchaseTest, OpenedByNameFromBelowTheRealPopupOpensAndAnUnknownNameNothing) {
    // Kept in the member, so that shown works on it and TearDown closes it.
    popup = util::namedPopups::open("storepurchase", tbl({{"iap", tbl({{"id", data::models::modelUser::kTicketsProduct}})}}))
                .as<popups::Popup>();
    ASSERT_TRUE(popup) << "registered at start";
    run(400);
    EXPECT_EQ(popups::getActivePopup(), std::static_pointer_cast<platform::DisplayObject>(popup));
    EXPECT_TRUE(shown("cancel"));

    EXPECT_TRUE(util::namedPopups::open("noSuchPopup", tbl({})).isNil());
    // The hook is shared by the whole program, so it is saved and put back; left null, later
    // template popups would not open.
    auto hook = util::namedPopups::templateHook();
    util::namedPopups::templateHook() = nullptr;
    EXPECT_TRUE(util::namedPopups::openTemplate("Ok", tbl({})).isNil()) << "no kit: nothing opens";
    util::namedPopups::templateHook() = hook;
    auto ok = util::namedPopups::openTemplate("Ok", tbl({{"title", tbl({{"text", "T"}})}})).as<popups::Popup>();
    ASSERT_TRUE(ok) << "the kit's hook opens its template";
    // This popup is held only in a local variable that TearDown does not know, so it is closed
    // here.
    ok->baseClose(tbl({{"force", true}}));
}
