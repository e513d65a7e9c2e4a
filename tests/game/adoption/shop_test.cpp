// The adoption shop on the started game: the first visit's automatic scroll ends on "normal" once
// and for good, later visits open on it, single-type mode holds one egg, and the sale tag counts
// whole days.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/models/modelUser.h"
#include "game/dialogs/app_fixture.h"
#include "game/data/models/modelUser.h"
#include "game/views/nursery/vAdoption.h"
#include "game/uiservices/egginfopanel.h"
#include "game/widgets/egginfopanel_rules.h"
#include "platform/display/touch.h"

namespace {

using game::views::vAdoption;
using platform::tbl;
using platform::Value;

struct ShopFixture : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<vAdoption> openShop(const Value& options = {}) {
        app->gotoView("views.vAdoption", options);
        run(400);
        auto v = std::dynamic_pointer_cast<vAdoption>(app->getCurrentView());
        EXPECT_TRUE(v);
        return v;
    }
};

TEST_F(ShopFixture, FirstVisitScrollsToNormalOnceLaterVisitsOpenOnIt) {
    ASSERT_EQ(app->manager->getLSItem("adoptionScroll", Value(0)).toNumber(0), 0);
    auto shop = openShop();
    ASSERT_TRUE(shop);
    run(300);
    ASSERT_EQ(shop->items.size(), 12u);
    EXPECT_FALSE(shop->flow->senabled) << "no touch while it scrolls by itself";
    EXPECT_EQ(shop->flow->sidx, 12) << "the last type in front at first";
    run(6000);
    EXPECT_TRUE(shop->flow->senabled);
    ASSERT_TRUE(shop->cegg);
    EXPECT_EQ(shop->cegg->eggtype, "normal");
    EXPECT_EQ(app->manager->getLSItem("adoptionScroll", Value(0)).toNumber(0), 1);
    EXPECT_EQ(shop->panel->eggType, "normal");

    app->gotoView("views.vNhood");
    run(500);
    auto again = openShop();
    ASSERT_TRUE(again);
    run(600);
    ASSERT_TRUE(again->cegg);
    EXPECT_EQ(again->cegg->eggtype, "normal");
    EXPECT_TRUE(again->flow->senabled);
    for (const auto& item : again->items)
        EXPECT_EQ(item->sequence, item == again->cegg ? "exp1" : "exp2") << item->eggtype;
}

// A drag begun on the egg in front moves the line-up on by a type or more, with the real phases.
TEST_F(ShopFixture, ADragBegunOnTheFrontEggMovesTheLineUp) {
    auto shop = openShop();
    ASSERT_TRUE(shop);
    run(6500);
    ASSERT_TRUE(shop->flow->senabled && shop->cegg);
    const int before = shop->flow->sidx;
    const auto box = shop->cegg->ui->contentBounds();
    const double x = (box.xMin + box.xMax) / 2, y = (box.yMin + box.yMax) / 2;
    auto touch = [](const char* phase, double px, double py) {
        platform::display::TouchPhase p;
        platform::display::touchPhaseFromName(phase, p);
        platform::display::input().touch(p, px, py, 1);
    };
    touch("began", x, y);
    for (int i = 1; i <= 10; ++i) {
        run(16);
        touch("moved", x - 30 * i, y);
    }
    touch("ended", x - 300, y);
    run(3000);
    EXPECT_GT(shop->flow->sidx, before) << "the line-up moved on";
}

// The panel reads the wallet each time it shows a type: coins earned while the shop is open turn
// the store button into the adopt button at the next type.
TEST_F(ShopFixture, ThePanelReadsTheWalletEachTimeATypeIsShown) {
    auto shop = openShop();
    ASSERT_TRUE(shop);
    run(6500);
    ASSERT_TRUE(shop->panel);
    auto user = app->session["user"].as<data::models::modelUser>();
    ASSERT_TRUE(user);
    // A type on sale for a price, and another to switch through.
    std::string priced, currency;
    for (const auto& t : shop->panel->eggList) {
        const auto e = widgets::egginfopanel::describe(t, widgets::gameContext());
        if (!e.locked && e.cost > 0) priced = t, currency = e.costType;
    }
    ASSERT_FALSE(priced.empty());
    const std::string other = shop->panel->eggList.front() == priced ? shop->panel->eggList.back() : shop->panel->eggList.front();
    auto show = [&](double amount) {
        user->data.set(currency.c_str(), amount);
        shop->panel->setEggType(other);
        shop->panel->setEggType(priced);
        return shop->panel->shown.buttons;
    };
    auto has = [](const std::vector<std::string>& buttons, const std::string& b) {
        return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
    };
    const double cost = widgets::egginfopanel::describe(priced, widgets::gameContext()).cost;
    const auto poor = show(0);
    EXPECT_TRUE(has(poor, currency + "Shop") && !has(poor, currency)) << priced;
    const auto rich = show(cost);
    EXPECT_TRUE(has(rich, currency) && !has(rich, currency + "Shop")) << priced;
}

TEST_F(ShopFixture, SingleTypeModeHoldsOneEggAndLeavesWithTheHauntingEnded) {
    auto shop = openShop(tbl({{"eggToBuy", "shadow"}}));
    ASSERT_TRUE(shop);
    run(3000);
    EXPECT_EQ(shop->items.size(), 1u);
    EXPECT_TRUE(app->session["singleEggBuyMode"].truthy());
    EXPECT_EQ(app->manager->getLSItem("adoptionScroll", Value(0)).toNumber(0), 1) << "the one-egg scroll ends at once";
    EXPECT_EQ(shop->panel->eggList.size(), 12u) << "the panel always has the full list";
    shop->exitToNursery(false);
    run(1500);
    EXPECT_FALSE(app->session["singleEggBuyMode"].truthy());
    EXPECT_TRUE(app->getCurrentView() && app->getCurrentView()->name == "vNursery");
}

TEST(AdoptionShop, SaleDaysAndTypeIndex) {
    game::views::adoption::Sale s{0, 3 * 86400, 10};
    EXPECT_EQ(s.days(), 3);
    game::views::adoption::Sale partial{0, 3 * 86400 + 1, 10};
    EXPECT_EQ(partial.days(), 4);
    EXPECT_EQ(game::views::adoption::getEggTypeIndex("normal"), 2);
    EXPECT_EQ(game::views::adoption::getEggTypeIndex("shadow"), 12);
    EXPECT_EQ(game::views::adoption::getEggTypeIndex("nonsense"), 1);
}

}  // namespace

namespace {

// A type the unlock table holds back counts down with the eggs hatched as the badge tracker keeps
// them, and opens once its product is owned.
TEST_F(ShopFixture, ALockedTypeCountsDownWithTheTrackersProgress) {
    auto user = app->manager->currentuser;
    ASSERT_TRUE(user);
    user->data.set("achievements", tbl({{"unlockCircuitEgg", tbl({{"progress", 2}})}}));
    auto ctx = widgets::gameContext();
    auto circuit = widgets::egginfopanel::describe("circuit", ctx);
    EXPECT_TRUE(circuit.locked);
    EXPECT_EQ(circuit.remaining, 1) << "3 to hatch, 2 hatched";
    auto ember = widgets::egginfopanel::describe("ember", ctx);
    EXPECT_TRUE(ember.locked);
    EXPECT_EQ(ember.remaining, 6) << "no progress yet";
    EXPECT_FALSE(widgets::egginfopanel::describe("sugar", ctx).locked) << "no unlock names it";
    user->unlockItem("PZ_PID_Circuit");
    EXPECT_FALSE(widgets::egginfopanel::describe("circuit", widgets::gameContext()).locked);
}

}  // namespace
