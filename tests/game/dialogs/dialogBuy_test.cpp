// The buy dialog's coin figures and showers, as one table of cases on the started game (the house
// keeps no coins of its own), the first press only reaching the opener, and the back key.
#include "game/dialogs/app_fixture.h"

#include <vector>

#include "game/comps/dialogs/dialogBuy.h"

using namespace testdialogs;
using comps::dialogBuy;

namespace {

struct BuyDialogTest : AppFixture {
    std::vector<std::string> keys;
    void setCoins(double u) { user()->adjustCoins(tbl({{"coins", u - user()->getCoins()}})); }
    std::shared_ptr<dialogBuy> open(double cost) {
        auto o = addons::addonDialog::openDialog(Value("dialogBuy"),
                                                 tbl({{"coinsource", "house"},
                                                      {"total", 0},
                                                      {"cost", cost},
                                                      {"itemsrc", "art/global_assets/icon/icon_coin_straight.png"},
                                                      {"callback", platform::fn([this](const platform::Args& a) -> Value {
                                                           keys.push_back(a[1].str());
                                                           return Value(false);  // the dialog closes anyway
                                                       })}}));
        return std::dynamic_pointer_cast<dialogBuy>(o.dialog);
    }
    static std::vector<std::string> buttonKeys(const dialogBuy& d) {
        std::vector<std::string> k;
        for (const auto& b : d.buttons) k.push_back(b->key);
        return k;
    }
};

}  // namespace

TEST_F(BuyDialogTest, FiguresAndShowers) {
    struct Case {
        const char* name;
        double userCoins, cost;
        double riseTo;  // house coins announced mid-animation (0: none)
        int coins;      // coins emitted in all (the house shower's one included)
        double paid, userAfter, houseAfter;
        bool buy, blinks;
    } cases[] = {
        {"no house coins, enough", 1000, 300, 0, 2, 300, 700, 0, true, false},
        {"short", 200, 500, 0, 2, 200, 0, 0, false, true},
        {"700", 1000, 700, 0, 2, 700, 300, 0, true, false},
        {"800", 1000, 800, 0, 3, 800, 200, 0, true, false},
        {"12,500", 20000, 12500, 0, 26, 12500, 7500, 0, true, false},
        {"free", 100, 0, 0, 1, 0, 100, 0, true, false},
        // The house's coins cover the price before the player's shower: the player pays nothing.
        {"house coins rising", 100, 500, 600, 2, 500, 100, 100, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCoins(c.userCoins);
        auto d = open(c.cost);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->nobuy, c.userCoins < c.cost);
        if (c.riseTo > 0) {
            run(150);  // the house row has started its countdown
            platform::runtime().dispatchEvent(
                tbl({{"name", "coinupdate"}, {"coins", c.riseTo}, {"source", Value(data::models::sessionHouse())}}));
        }
        run(4000);
        EXPECT_EQ(d->emitted, c.coins);
        EXPECT_DOUBLE_EQ(d->paid.cvalue, c.paid);
        EXPECT_LE(d->paid.cvalue, c.cost);
        EXPECT_DOUBLE_EQ(d->userRow.value, c.userAfter);
        EXPECT_DOUBLE_EQ(d->houseRow.value, c.houseAfter);
        EXPECT_EQ(buttonKeys(*d), c.buy ? (std::vector<std::string>{"cancel", "buy"}) : (std::vector<std::string>{"cancel"}));
        EXPECT_EQ(d->blinkAt >= 0, c.blinks);
        EXPECT_DOUBLE_EQ(user()->getCoins(), c.userCoins);  // it changes no count itself
        addons::addonDialog::closeDialog(Value(d->id));
    }
}

TEST_F(BuyDialogTest, OnlyTheFirstPressCountsAndTheBackKeyCancels) {
    setCoins(1000);
    auto d = open(800);
    ASSERT_TRUE(d);
    backKey();  // during the animation
    run(100);
    EXPECT_EQ(keys, (std::vector<std::string>{"cancel"}));
    EXPECT_TRUE(d->destroyed());
    run(4000);  // timers due after the destruction do nothing

    auto again = open(300);
    ASSERT_TRUE(again);
    run(4000);
    ASSERT_EQ(again->buttons.size(), 2u);
    auto buy = again->buttons[1];
    buy->trigger();
    again->buttons[0]->trigger();
    run(100);
    EXPECT_EQ(keys, (std::vector<std::string>{"cancel", "buy"}));
    EXPECT_TRUE(again->destroyed());
}
