#include <gtest/gtest.h>

#include <map>

#include "game/data/models/modelUser.h"
#include "game/lake/lake_fixture.h"
#include "game/addons/stubMatLibrary.h"
#include "game/data/models/modelEgg.h"
#include "game/views/nhood/vRainbowLake.h"
#include "platform/display/textobject.h"

namespace testlake {
namespace {

using game::views::vRainbowLake;
namespace lake = game::views::lake;

Value entry(const char* db, const char* id, Value weight) {
    return tbl({{"db", db}, {"itemid", id}, {"weight", weight}});
}

// The draw walks the entries of positive weight in list order; anything that can never be drawn
// is skipped, and a pool with nothing to draw gives nothing.
TEST(LakeDraw, WalksThePositiveWeightsInListOrder) {
    struct Case {
        Value pool;
        double roll;
        const char* want;  // nullptr: no gift
    };
    const Value three = arr({entry("food", "zero", 0), entry("food", "one", 1), entry("food", "three", 3)});
    const Case cases[] = {
        {three, 1, "one"},
        {three, 2, "three"},
        {three, 4, "three"},
        {arr({entry("food", "neg", -2), entry("food", "a", 2)}), 1, "a"},
        // No db or a weight that is no number: never drawn.
        {arr({tbl({{"itemid", "nodb"}, {"weight", 5}}), entry("food", "text", Value("5")), entry("food", "b", 1)}), 1, "b"},
        {arr({entry("food", "zero", 0), entry("food", "neg", -1)}), 1, nullptr},
        {arr(), 1, nullptr},
        {Value(), 1, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Value got = lake::selectGift(c.pool, [&](double) { return c.roll; });
        if (c.want) {
            EXPECT_EQ(got["itemid"].toString(""), c.want) << "roll " << c.roll;
        } else {
            EXPECT_TRUE(got.isNil());
            EXPECT_TRUE(log.has("no entry of positive weight")) << "a pool without a gift is logged";
        }
    }
    // Weights 1 and 3 (with a 0 before them): over every roll the second is drawn three times in four.
    std::map<std::string, int> drawn;
    for (double r = 1; r <= 4; ++r) {
        double total = 0;
        ++drawn[lake::selectGift(three, [&](double t) { total = t; return r; })["itemid"].toString("")];
        EXPECT_DOUBLE_EQ(total, 4);
    }
    EXPECT_EQ(drawn["one"], 1);
    EXPECT_EQ(drawn["three"], 3);
    EXPECT_EQ(drawn["zero"], 0);
}

TEST(LakeCountdown, ReadsSecondsBelowAMinuteThenHoursAndMinutes) {
    const std::pair<double, const char*> cases[] = {
        {59, "59s"}, {42.7, "42s"}, {0, "0s"}, {-1, "0s"}, {-3600, "0s"}, {60, "00h 01m"},
        {3725, "01h 02m"}, {7 * 3600 + 5 * 60 + 59, "07h 05m"}, {86400, "24h 00m"},
    };
    for (const auto& [seconds, want] : cases) EXPECT_EQ(lake::countdownText(seconds), want) << seconds;
}

struct Lake : LakeWorld {
    std::shared_ptr<vRainbowLake> enter() {
        app->gotoView("views.vRainbowLake");
        run(100);
        return std::dynamic_pointer_cast<vRainbowLake>(app->getCurrentView());
    }
    // Past the reveal: the gift waits for its tap.
    std::shared_ptr<vRainbowLake> enterAndReveal() {
        auto s = enter();
        run(3500);
        return s;
    }
    void leave() {
        app->gotoView("views.vNhood");
        run(1500);
    }
    void onePool(const Value& pool) {
        data::models::modelUser::B.set("RAINBOW_LAKE_GIFT_POOL", pool);
        data::models::modelUser::B.set("RAINBOW_LAKE_PAID_POOL", pool);
    }
    void setCharms(double n) { user()->adjustCharms(tbl({{"charms", n - user()->getCharms()}})); }
};

// The day turns at local midnight: a gift taken before it leaves the next one due, one taken after
// it does not.
TEST_F(Lake, TheFreeGiftIsDueFromLocalMidnight) {
    const double midnight = local(2027, 1, 2, 0);
    EXPECT_DOUBLE_EQ(lake::midnight(now()), midnight);
    EXPECT_DOUBLE_EQ(lake::midnight(local(2027, 1, 2, 23, 59, 59)), midnight);
    const std::pair<double, bool> cases[] = {
        {0, true}, {midnight - 1, true}, {midnight, false}, {now(), false},
    };
    for (const auto& [last, due] : cases) EXPECT_EQ(lake::freeGiftDue(last, now()), due) << last;
    // The next midnight is the next day's, also across a change of the clocks.
    const std::pair<double, double> next[] = {
        {now(), local(2027, 1, 3, 0)},
        {local(2027, 3, 28, 10), local(2027, 3, 29, 0)},   // a 23-hour day
        {local(2027, 10, 31, 10), local(2027, 11, 1, 0)},  // a 25-hour day
        {local(2027, 12, 31, 23, 59, 59), local(2028, 1, 1, 0)},
    };
    for (const auto& [t, want] : next) EXPECT_DOUBLE_EQ(lake::nextMidnight(t), want) << t;
    EXPECT_DOUBLE_EQ(local(2027, 3, 29, 0) - local(2027, 3, 28, 0), 23 * 3600) << "the zone changes its clocks";
    EXPECT_DOUBLE_EQ(lake::nextMidnight(local(2027, 3, 28, 0, 30)) - local(2027, 3, 28, 0, 30), 22.5 * 3600);
}

// First visit: the free gift is revealed; its tap adds the item once, clears the stored gift and
// stamps the day, and all of it is in the saved file within the frame.
TEST_F(Lake, TheFreeGiftIsTakenOnceAndSavedAtOnce) {
    onePool(arr({entry("food", "fdgrapes", 1)}));
    const double before = itemCount("fdgrapes");
    auto s = enterAndReveal();
    ASSERT_TRUE(s && s->giftItem);
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(lakeRecord()["unclaimedGift"]["itemid"].toString(""), "fdgrapes");
    tapOn(*s->giftItem);
    EXPECT_DOUBLE_EQ(itemCount("fdgrapes"), before + 1) << "the tap takes it";
    s->takeGift();  // a second tap in the same frame
    platform::engine().stepFrames(1);
    EXPECT_DOUBLE_EQ(itemCount("fdgrapes"), before + 1);
    EXPECT_TRUE(lakeRecord()["unclaimedGift"].isNil());
    EXPECT_DOUBLE_EQ(lakeRecord()["lastCollected"].toNumber(), now());
    const Value saved = savedUser();
    EXPECT_DOUBLE_EQ(savedCount(saved, "fdgrapes"), before + 1);
    EXPECT_DOUBLE_EQ(saved["nestara"]["rainbowGift"]["lastCollected"].toNumber(), now());
    EXPECT_TRUE(saved["nestara"]["rainbowGift"]["unclaimedGift"].isNil());
    // The claimed scroll counts down to the next local midnight.
    run(3000);
    EXPECT_TRUE(s->claimedText->isVisible());
    EXPECT_EQ(s->countdownLabel->text(), lake::countdownText(local(2027, 1, 3, 0) - now()));
}

// A gift left waiting is the one offered on a later day, never a new draw; after it the countdown
// runs to that day's midnight.
TEST_F(Lake, AGiftLeftWaitingIsOfferedAgainOnALaterDay) {
    onePool(arr({entry("food", "fdgrapes", 1)}));
    auto s = enterAndReveal();
    ASSERT_TRUE(s && s->giftItem);
    s.reset();
    leave();
    onePool(arr({entry("food", "fdcheese", 1)}));
    platform::engine().clock.setWallSeconds(local(2027, 1, 4, 10));
    s = enterAndReveal();
    ASSERT_TRUE(s && s->giftItem);
    EXPECT_EQ(s->gift["itemid"].toString(""), "fdgrapes");
    s->takeGift();
    run(3000);
    EXPECT_EQ(s->countdownLabel->text(), lake::countdownText(local(2027, 1, 5, 0) - now()));
    // Entering again the same day shows the claimed scroll and no gift.
    s.reset();
    leave();
    s = enter();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->giftItem);
    EXPECT_TRUE(s->claimedText->isVisible());
    EXPECT_FALSE(s->giftText->isVisible());
}

// The paid gift: one charm below the price shows the way to the charm shop; at the price and above
// the buy button needs a second tap, which takes the charm once and stores the gift with it.
TEST_F(Lake, APaidGiftTakesItsCharmOnceAndOnlyWhenItCanBePaid) {
    const double price = lake::price();
    ASSERT_GE(price, 1);
    onePool(arr({entry("food", "fdcheese", 1)}));
    for (double charms : {price - 1, price, price + 1}) {
        SCOPED_TRACE(charms);
        lakeRecord().set("lastCollected", now());
        lakeRecord().set("unclaimedGift", Value());
        setCharms(charms);
        auto s = enter();
        ASSERT_TRUE(s);
        const bool rich = charms >= price;
        EXPECT_EQ(s->buyButton->isVisible(), rich);
        EXPECT_EQ(s->charmShopButton->isVisible(), !rich);
        if (rich) {
            // The price stands right of the picture's charm and clock, clear of both.
            auto buy = std::dynamic_pointer_cast<platform::widgets::Button>(s->buyButton);
            ASSERT_TRUE(buy && buy->label());
            const auto b = buy->contentBounds(), l = buy->label()->contentBounds();
            EXPECT_GT(l.xMin, (b.xMin + b.xMax) / 2) << "right of the middle";
            EXPECT_LT(l.xMax, b.xMax - 10);
            tapOn(*s->buyButton);
            run(50);
            EXPECT_TRUE(s->confirmButton->isVisible());
            EXPECT_DOUBLE_EQ(user()->getCharms(), charms) << "arming takes nothing";
            tapOn(*s->confirmButton);
            EXPECT_DOUBLE_EQ(user()->getCharms(), charms - price) << "the confirm's release pays";
            s->pay();  // a second release before the fade
            platform::engine().stepFrames(1);
            EXPECT_DOUBLE_EQ(user()->getCharms(), charms - price);
            const Value saved = savedUser();
            EXPECT_DOUBLE_EQ(saved["charms"].toNumber(), charms - price);
            EXPECT_EQ(saved["nestara"]["rainbowGift"]["unclaimedGift"]["itemid"].toString(""), "fdcheese");
            run(5000);
            ASSERT_TRUE(s->giftItem);
            s->takeGift();
            run(100);
            EXPECT_DOUBLE_EQ(user()->getCharms(), charms - price);
        } else {
            s->pay();
            run(50);
            EXPECT_DOUBLE_EQ(user()->getCharms(), charms);
            EXPECT_TRUE(lakeRecord()["unclaimedGift"].isNil());
        }
        s.reset();
        leave();
    }
}

// Fault mended: the paid gift's "purchase" counted every egg the game held (a shared egg's copy,
// a visited house's), not the player's own.
TEST_F(Lake, APaidGiftsPurchaseCountsThePlayersOwnEggs) {
    struct Kept final : util::matLibrary {
        std::vector<std::pair<std::string, Value>> sent;
        void logEvent(const std::string& name, const Value& data) override { sent.emplace_back(name, data); }
    };
    auto kept = std::make_shared<Kept>();
    const auto before = app->matLibrary;
    const bool started = app->_anstarted;
    app->matLibrary = kept;
    app->_anstarted = true;
    onePool(arr({entry("food", "fdcheese", 1)}));
    lakeRecord().set("lastCollected", now());
    setCharms(lake::price() + 5);
    app->manager->eggs["peer-copy"] = data::models::modelEgg::create(tbl({{"_id", "peer-copy"}}));
    ASSERT_GT(app->manager->eggs.size(), user()->numEggs());
    auto s = enter();
    ASSERT_TRUE(s);
    tapOn(*s->buyButton);
    run(50);
    tapOn(*s->confirmButton);
    run(50);
    Value purchase;
    for (const auto& [name, data] : kept->sent)
        if (name.find("purchase") != std::string::npos) purchase = data;
    ASSERT_TRUE(purchase.isTable());
    EXPECT_EQ(purchase["numEggsInHouse"].toNumber(-1), static_cast<double>(user()->numEggs()));
    app->manager->eggs.erase("peer-copy");
    app->matLibrary = before;
    app->_anstarted = started;
    s.reset();
    leave();
}

// The back key leaves the lake whatever its state, even while the gift is being revealed; the gift
// drawn stays stored for the next visit.
TEST_F(Lake, TheBackKeyLeavesEvenWhileTheGiftIsRevealed) {
    onePool(arr({entry("food", "fdgrapes", 1)}));
    app->gotoView("views.vNhood");
    run(1500);
    auto s = enter();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->enabled) << "revealing";
    s.reset();
    backKey();
    run(2500);
    EXPECT_NE(app->getCurrentViewName().value_or(""), "vRainbowLake");
    EXPECT_EQ(lakeRecord()["unclaimedGift"]["itemid"].toString(""), "fdgrapes");
}

// Faults mended: a pool without positive weight, or a drawn item missing from its table, offers no
// gift (logged); the day stays open and no charm is taken for a paid draw that cannot be made.
TEST_F(Lake, ABrokenPoolOffersNoGiftAndTakesNothing) {
    const struct {
        Value pool;
        const char* logged;
    } cases[] = {
        {arr({entry("food", "fdgrapes", 0)}), "no entry of positive weight"},
        {arr({entry("food", "fdnosuchthing", 3)}), "was not found in table food"},
        {arr({entry("nosuchtable", "fdgrapes", 3)}), "was not found in table nosuchtable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        onePool(c.pool);
        lakeRecord().set("lastCollected", 0);
        lakeRecord().set("unclaimedGift", Value());
        setCharms(5);
        log.lines.clear();
        auto s = enterAndReveal();
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->giftItem);
        EXPECT_TRUE(log.has(c.logged));
        EXPECT_TRUE(lakeRecord()["unclaimedGift"].isNil());
        EXPECT_DOUBLE_EQ(lakeRecord()["lastCollected"].toNumber(), 0) << "the free gift stays due";
        EXPECT_TRUE(s->enabled);
        // Paying for a gift that cannot be drawn takes no charm.
        s->armPurchase();
        s->pay();
        run(3000);
        EXPECT_DOUBLE_EQ(user()->getCharms(), 5);
        EXPECT_DOUBLE_EQ(savedUser()["charms"].toNumber(), 5);
        s.reset();
        leave();
    }
}

// Fault mended: the countdown past midnight reads "0s" and offers nothing until the next entry.
TEST_F(Lake, TheCountdownPastZeroReadsZeroSecondsUntilTheNextEntry) {
    onePool(arr({entry("food", "fdgrapes", 1)}));
    platform::engine().clock.setWallSeconds(local(2027, 1, 2, 23, 59, 50));
    lakeRecord().set("lastCollected", now());
    auto s = enter();
    ASSERT_TRUE(s);
    run(500);
    EXPECT_EQ(s->countdownLabel->text(), lake::countdownText(local(2027, 1, 3, 0) - now()));
    EXPECT_EQ(s->countdownLabel->text().back(), 's');
    platform::engine().clock.setWallSeconds(local(2027, 1, 3, 0, 0, 30));
    run(500);
    EXPECT_EQ(s->countdownLabel->text(), "0s");
    EXPECT_FALSE(s->giftItem);
    s.reset();
    leave();
    s = enterAndReveal();
    ASSERT_TRUE(s && s->giftItem) << "the new day's gift comes with the next entry";
}

}  // namespace
}  // namespace testlake

namespace testlake {
namespace {

// Every entry of the shipped pools names an item of its table and can be drawn.
using ShippedLake = LakeWorld;
TEST_F(ShippedLake, EveryPoolEntryNamesAnItemOfItsTable) {
    for (bool paid : {false, true}) {
        const Value pool = game::views::lake::pool(paid);
        ASSERT_GT(pool.length(), 0u) << (paid ? "paid" : "free");
        for (size_t i = 1; i <= pool.length(); ++i) {
            const Value e = pool[static_cast<int>(i)];
            EXPECT_GT(e["weight"].toNumber(0), 0) << e["itemid"].toString("");
            EXPECT_TRUE(game::views::lake::giftDrawable(e)) << e["db"].toString("") << " " << e["itemid"].toString("");
        }
    }
    EXPECT_DOUBLE_EQ(game::views::lake::price(), 1);
    EXPECT_EQ(game::views::lake::verifyGiftPools(), 0);
    // The simulator's check names each missing item with its table.
    data::models::modelUser::B.set("RAINBOW_LAKE_PAID_POOL",
                                   arr({tbl({{"db", "food"}, {"itemid", "fdnosuch"}, {"weight", 1}}),
                                        tbl({{"db", "food"}, {"itemid", "fdgrapes"}, {"weight", 1}})}));
    EXPECT_EQ(game::views::lake::verifyGiftPools(), 1);
    EXPECT_TRUE(log.has("Rainbow Lake gift pool error: Item fdnosuch was not found in db food"));
    EXPECT_TRUE(log.has("One or more items were not found in the databases, please fix."));
}

}  // namespace
}  // namespace testlake
