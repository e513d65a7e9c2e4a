// Coin rewards of the care scene: how a reward is split into particles, and each coin credited
// exactly once however it ends: landing, a tap, a photo, the scene's end, a suspend.
#include "game/microgames/mg_fixture.h"

#include "game/comps/hud/coinDisplay.h"
#include "game/fx/particles.h"
#include "game/views/care/vGame.h"

namespace testmg {
namespace {

using game::views::vGame;

TEST(CoinShares, SplitIntoAtMostFifteenParticlesThatAddUp) {
    struct Case {
        double n;
        std::vector<double> want;
    };
    const Case cases[] = {{1, {1}},
                          {15, std::vector<double>(15, 1)},
                          {16, {16}},
                          {20, {10, 10}},
                          {25, {13, 12}},
                          {38, {14, 12, 12}},
                          {150, std::vector<double>(15, 10)},
                          {151, {151}}};
    for (const auto& c : cases) EXPECT_EQ(vGame::coinShares(c.n), c.want) << c.n;
    auto big = vGame::coinShares(1001);
    ASSERT_EQ(big.size(), 10u);
    EXPECT_EQ(big[0], 101);
    EXPECT_EQ(big[9], 100);
}

struct Coins : MgFixture {
    double coins() const { return user()->getCoins(); }
    std::vector<std::shared_ptr<fx::partrewardcoin>> inAir() const {
        std::vector<std::shared_ptr<fx::partrewardcoin>> out;
        for (const auto& c : s->gamelayer->children())
            if (auto coin = std::dynamic_pointer_cast<fx::partrewardcoin>(c)) out.push_back(coin);
        return out;
    }
};

TEST_F(Coins, LandedCoinsAreCreditedOnceEach) {
    enter("bathroom");
    const double c0 = coins();
    s->rewardCoin(5);
    EXPECT_EQ(coins(), c0) << "nothing before the coins land";
    run(6000);
    EXPECT_EQ(coins(), c0 + 5);
    EXPECT_TRUE(inAir().empty());
    run(2000);
    EXPECT_EQ(coins(), c0 + 5);
}

TEST_F(Coins, ATappedCoinFliesAtOnce) {
    enter("bathroom");
    const double c0 = coins();
    s->rewardCoin(1);
    run(150);
    auto air = inAir();
    ASSERT_EQ(air.size(), 1u);
    air[0]->done(true);
    air[0]->done(true);
    run(520);
    EXPECT_EQ(coins(), c0 + 1);
    run(5000);
    EXPECT_EQ(coins(), c0 + 1) << "credited once";
}

// However the coins end, the reward is paid once: a photo, leaving the scene, a suspend, with
// coins still to be thrown, in the air or flying to the wallet.
TEST_F(Coins, EveryEndPaysTheRewardOnce) {
    struct Case {
        const char* what;
        double after;  // ms between the reward and its end
        std::function<void(Coins&)> end;
    };
    const Case cases[] = {
        {"photo while throwing", 150, [](Coins& t) { t.s->completeEmitters(); }},
        {"scene left while throwing", 150, [](Coins& t) { t.app->gotoView("views.vNursery"); }},
        {"suspend in the air", 700, [](Coins& t) {
             platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationSuspend"}}));
         }},
        {"scene left while flying", 1900, [](Coins& t) { t.app->gotoView("views.vNursery"); }},
    };
    for (const auto& c : cases) {
        enter("bathroom");
        const double c0 = coins();
        s->rewardCoin(7);
        run(c.after);
        c.end(*this);
        EXPECT_EQ(coins(), c0 + 7) << c.what << ": paid at once";
        run(6000);
        EXPECT_EQ(coins(), c0 + 7) << c.what << ": and never again";
        platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
        app->gotoView("views.vNursery");
        run(400);
    }
}

// The egg's basket is its record's slot: a gilded basket and the house's multiplier both raise
// what reaches the wallet.
TEST_F(Coins, GildedBasketAndHouseMultiplierRaiseTheWallet) {
    struct Case {
        const char* what;
        bool gilded;
        double houseMultiplier;
        double want;  // coins for a reward of 10
    };
    const Case cases[] = {{"plain", false, 1, 10}, {"gilded basket", true, 1, 15}, {"house multiplier", false, 2, 20}, {"both", true, 2, 25}};
    int basket = 1;
    for (const auto& c : cases) {
        egg = makeEgg(++basket);
        ASSERT_TRUE(egg);
        ASSERT_EQ(egg->data["slot"].toNumber(), basket) << c.what;
        user()->data.set("goldenBaskets", c.gilded ? platform::arr({basket}) : platform::arr());
        data::models::sessionHouse()->data.set("coinMultiplier", c.houseMultiplier);
        enter("bathroom");
        const double c0 = coins();
        s->rewardCoin(10);
        run(6000);
        EXPECT_EQ(coins(), c0 + c.want) << c.what;
        app->gotoView("views.vNursery");
        run(400);
    }
}

TEST_F(Coins, NothingIsPaidWhileVisiting) {
    enter("bathroom");
    const double c0 = coins();
    app->session.set("visiting", true);
    s->rewardCoin(10);
    run(6000);
    app->session.set("visiting", Value());
    EXPECT_EQ(coins(), c0);
}

// The coin-total panel's state: shown, it hides itself the coin display's delay later on the
// scene's frames; a stay holds it; a minigame opening hides it. The callback runs every time.
TEST_F(Coins, TheCoinPanelStateHidesByTimeOrMinigameUnlessItStays) {
    enter("bathroom");
    int calls = 0;
    auto count = [&] { ++calls; };
    const double delay = app->coind->coinhidetime;
    ASSERT_GT(delay, 100);
    s->showCoin(count);
    EXPECT_TRUE(s->coinshowing);
    EXPECT_GT(s->cointime, 0);
    s->showCoin(count);  // already showing: nothing changes
    run(delay - 100);
    EXPECT_TRUE(s->coinshowing);
    run(200);
    EXPECT_FALSE(s->coinshowing);
    EXPECT_EQ(s->cointime, 0);
    s->hideCoin(count);  // already hidden
    EXPECT_EQ(calls, 3);

    s->showCoin({}, true);
    EXPECT_TRUE(s->coinstay);
    EXPECT_EQ(s->cointime, 0);
    run(delay + 500);
    EXPECT_TRUE(s->coinshowing) << "a stay holds it";
    s->gotoRoom("eggbalance", true);
    run(400);
    EXPECT_FALSE(s->coinshowing) << "a minigame opening hides it";
    EXPECT_FALSE(s->coinstay);
}

}  // namespace
}  // namespace testmg
