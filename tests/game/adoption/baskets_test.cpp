// Buying baskets on the started game: balances one below, at and above the price in both
// currencies, the free basket, and a pending shared-egg invitation accepted into the new basket
// with one charge whatever the acceptance's outcome.
#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/addons/push.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/views/nursery/vNursery.h"
#include "support/online_test_library.h"

namespace {

using game::views::vNursery;
using platform::tbl;
using platform::Value;

// Starts the game outside the care scene and gives the tests a nursery past its tutorials. The two
// queries below read the user's basket list and the manager's eggs, not the view, so they show
// what was really recorded whatever is on screen.
struct BasketFixture : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<vNursery> nursery() {
        // Flags and basket 1 are set before the view opens, so the nursery is built for a player
        // who is past the tutorials and owns one basket.
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
        user()->unlockBasket(1);
        app->gotoView("views.vNursery");
        run(1500);
        auto v = std::dynamic_pointer_cast<vNursery>(app->getCurrentView());
        // ASSERT_TRUE can't be used in a function that returns a value, so a failed cast is
        // recorded here and the null goes back; callers assert on it before use.
        EXPECT_TRUE(v);
        return v;
    }
    bool owns(int n) {
        Value l = user()->getBaskets();
        // Script arrays count from 1, hence the start at 1 and the inclusive end.
        for (size_t i = 1; i <= l.length(); ++i)
            if (l[static_cast<int>(i)].toNumber(0) == n) return true;
        return false;
    }
    size_t eggsIn(int basket) {
        size_t k = 0;
        // Null entries are skipped, and an egg without a slot counts as slot 0, which matches no
        // basket asked for here.
        for (const auto& [id, e] : app->manager->eggs)
            if (e && e->data["slot"].toNumber(0) == basket) ++k;
        return k;
    }
};

TEST_F(BasketFixture, BalancesBelowAtAndAboveThePrice) {
    auto v = nursery();
    ASSERT_TRUE(v);
    struct Case {
        const char* currency;
        double balance, price;
        bool buys;
    } cases[] = {
        {"coins", 99, 100, false}, {"coins", 100, 100, true}, {"coins", 101, 100, true},
        {"charms", 24, 25, false}, {"charms", 25, 25, true}, {"charms", 26, 25, true},
    };
    // Basket 1 is already owned. The number moves on only after a purchase, so a refused case
    // leaves it for the next: 99 coins fail on 2, 100 buy 2, 101 buy 3, 24 charms fail on 4, 25
    // buy 4, 26 buy 5, and 6 is left for the free one.
    int n = 2;
    for (const auto& c : cases) {
        const bool coins = std::string(c.currency) == "coins";
        // The other currency is set to 0, so a purchase can succeed only from the one under test.
        user()->data.set("coins", coins ? c.balance : 0);
        user()->data.set("charms", coins ? 0 : c.balance);
        EXPECT_EQ(v->addNewBasket(c.price, n, c.currency), c.buys) << c.currency << " " << c.balance;
        EXPECT_EQ(owns(n), c.buys);
        EXPECT_EQ(coins ? user()->getCoins() : user()->getCharms(), c.buys ? c.balance - c.price : c.balance);
        if (c.buys) {
            // Bought once: a second addition of an owned number adds it no second time.
            size_t count = 0;
            Value l = user()->getBaskets();
            // Each comparison adds 0 or 1. The full count is needed because owns() stops at the
            // first match and would not notice a duplicate.
            for (size_t i = 1; i <= l.length(); ++i) count += l[static_cast<int>(i)].toNumber(0) == n;
            EXPECT_EQ(count, 1u);
            ++n;
        }
    }
    // The free basket costs nothing.
    user()->data.set("coins", 7);
    EXPECT_TRUE(v->addNewBasket(0, 6));
    EXPECT_EQ(user()->getCoins(), 7);
}

// Fault mended: the coin offer hid the coin panel on close and never brought back the charm
// panel. It shows the coin panel alone while open; its cancel puts back the panels seen before.
TEST_F(BasketFixture, TheCoinOfferShowsTheCoinPanelAloneAndItsCancelPutsBackThePanelsSeenBefore) {
    auto v = nursery();
    ASSERT_TRUE(v && app->coind);
    auto& wallet = *app->coind;
    // The reverse of what the offer shows: coin panel hidden, charm panel visible. Both must
    // change on opening and change back on cancel.
    wallet.hideHouse();
    wallet.showBank(false);
    run(600);
    ASSERT_TRUE(wallet.bankvis && !wallet.housevis);
    v->buyBasket(1);  // the coin-priced basket
    run(600);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p && p->button("cancel"));
    EXPECT_TRUE(wallet.housevis);
    EXPECT_FALSE(wallet.bankvis) << "the coin panel alone";
    // Goes through the button itself, so the restoring is tested along the path a player takes.
    tapOn(*p->button("cancel"));
    run(800);
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_FALSE(wallet.housevis) << "hidden as before";
    EXPECT_TRUE(wallet.bankvis) << "the charm panel back";
}

TEST_F(BasketFixture, TheCharmPopupTakesTwoTapsAndAShortBalanceLeadsToTheStore) {
    auto v = nursery();
    ASSERT_TRUE(v);
    user()->data.set("charms", 50);
    v->buyBasket(2);
    run(600);
    // Taken from the view's own member, which has to be read again after the next buyBasket call.
    auto p = std::dynamic_pointer_cast<popups::Popup>(v->basketPopup);
    ASSERT_TRUE(p);
    // The buttons are all found by name and differ in visibility: closedCharms takes the first
    // tap, openCharms the paying one, and buyCharms replaces them when the balance is short.
    EXPECT_TRUE(p->button("closedCharms")->isVisible());
    EXPECT_FALSE(p->button("buyCharms")->isVisible());
    tapOn(*p->button("closedCharms"));
    run(400);
    EXPECT_TRUE(p->button("openCharms")->isVisible()) << "armed";
    EXPECT_EQ(user()->getCharms(), 50) << "the first tap takes nothing";
    tapOn(*p->button("openCharms"));
    run(600);
    EXPECT_TRUE(owns(2));
    EXPECT_EQ(user()->getCharms(), 25);
    // 49 would have covered the 25 just paid, but falls short for basket 3.
    user()->data.set("charms", 49);
    v->buyBasket(3);
    run(600);
    auto q = std::dynamic_pointer_cast<popups::Popup>(v->basketPopup);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->button("buyCharms")->isVisible());
    EXPECT_FALSE(q->button("closedCharms")->isVisible());
}

TEST_F(BasketFixture, APendingSharedEggIsChargedOnceWhateverTheAcceptanceSays) {
    auto v = nursery();
    ASSERT_TRUE(v);
    // The same name stands among the owners of the invitation's egg built below.
    user()->data["nestara"].set("userName", "me");
    auto eggToMake = [](const char* type, const char* status, bool payFor, const std::string& name = "Bun") {
        return tbl({{"eggtype", type}, {"name", name}, {"status", status}, {"owners", platform::arr({"ann", "me"})},
                    {"person", tbl()}, {"bodyTextureId", 1}, {"lastMultiplayerTransfer", 1}, {"payForFriends", payFor},
                    {"MultiplayerId", "e1"}, {"MultiplayerCreator", "ann"}, {"isMultiplayer", true}});
    };
    // The normal egg costs 0 coins as shipped; a sugar egg 25 charms.
    struct Case {
        // The answer is the result code the server gives. The last three cases answer 0, so their
        // refusal must come from the egg's own type, status or name.
        const char* what;
        Value egg;
        int answer;
        bool bought, egged;
        // Total for basket and egg together: 25 + 25 when the player pays for both, 25 for the
        // basket alone.
        double charmsTaken;
        size_t pushes;
    } cases[] = {
        {"accepted: basket and egg in one charge", eggToMake("sugar", "idle", false), 0, true, true, 25 + 25, 1},
        {"accepted, the inviter paid: the basket alone", eggToMake("sugar", "idle", true), 0, true, true, 25, 1},
        {"refused: the basket alone, no egg", eggToMake("sugar", "idle", false), -9, true, false, 25, 0},
        {"flood protection: the basket alone", eggToMake("sugar", "idle", false), -6, true, false, 25, 0},
        {"an unknown type: nothing", eggToMake("dragon", "idle", false), 0, false, false, 0, 0},
        {"an unknown status: nothing", eggToMake("sugar", "exploded", false), 0, false, false, 0, 0},
        {"a name too long: nothing", eggToMake("sugar", "idle", false, std::string(17, 'x')), 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Every case buys the same basket, which is why the end of the loop has to undo the
        // purchase.
        const int n = 2;
        user()->data.set("charms", 100);
        testonline::answer([&c](const char*, const Value&) -> Value { return tbl({{"resultcode", c.answer}}); });
        // Posted pushes pile up over the cases, so the growth is compared, not the total.
        const size_t posts = app->push->posted.size();
        Value post = tbl({{"eggToMake", c.egg}, {"currentOwner", "ann"}, {"multiplayerId", "e1"}, {"username", "ann"},
                          {"activityFeed", platform::arr({})}, {"costCharms", true}});
        EXPECT_EQ(v->addNewBasket(25, n, "charms", post), c.bought) << c.what;
        // Lets the acceptance finish before basket, balance and egg are read.
        run(300);
        EXPECT_EQ(owns(n), c.bought) << c.what;
        // From 100 this leaves 50 when both are paid, 75 for the basket alone and 100 when nothing
        // is bought.
        EXPECT_EQ(user()->getCharms(), 100 - c.charmsTaken) << c.what;
        EXPECT_EQ(eggsIn(n), c.egged ? 1u : 0u) << c.what;
        EXPECT_EQ(app->push->posted.size(), posts + c.pushes) << c.what;
        if (c.pushes) {
            // Read only where a push is expected, since back() needs a non-empty list.
            const Value tags = app->push->posted.back()["tags"];
            EXPECT_EQ(tags[1]["key"].str(), "NRUN");
            EXPECT_EQ(tags[1]["value"].str(), "ann");
            EXPECT_EQ(tags[2]["key"].str(), "notifMulti");
        }
        // Back to one basket for the next case.
        testonline::answer(nullptr);
        // Walks a copy of the map, so unloading an egg can't disturb the iteration.
        for (auto& [id, e] : std::map(app->manager->eggs))
            if (e && e->data["slot"].toNumber(0) == n) app->manager->unloadEgg(id);
        // Without this, basket 2 would still be owned and the cases that expect no purchase would
        // fail.
        user()->data.set("baskets", platform::arr({1}));
        while (popups::getActivePopup()) {
            if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
            run(400);
        }
        app->gotoView("views.vNursery");
        run(1500);
        // The view is fetched anew after the switch, so the next case works on the nursery now
        // shown.
        v = std::dynamic_pointer_cast<vNursery>(app->getCurrentView());
        ASSERT_TRUE(v);
    }
}

}  // namespace
