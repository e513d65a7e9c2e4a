// The invite reward card (what it shows for locked, unlocked and alternative tiers) and the
// minigame end screen (coins fly and count up; the host is paid once, at the stop, never after a
// close).
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogReward.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "platform/display/dump.h"

using namespace testdialogs;
using comps::dialogMinigameEnd;
using comps::dialogReward;

namespace {

// Records each payment instead of adding them up, so a test can see a double payment and the
// minigame flag. It is a platform::Object so that a Value can carry it to the dialog, and a
// CoinHost so that the dialog can pay it.
struct Host : platform::Object, comps::CoinHost {
    const char* typeName() const override { return "Host"; }
    std::vector<std::pair<double, bool>> paid;
    void rewardCoin(double amount, bool fromMinigame) override { paid.emplace_back(amount, fromMinigame); }
};

// Sets the invites a reward card depends on and opens dialogs with a callback that records the key
// of each call, or an empty string when there is none.
struct RewardDialogTest : AppFixture {
    std::vector<std::string> keys;
    // Replaces the whole list, so a count from an earlier case doesn't linger. Its indexes start
    // at 1: 2 gives friend1 and friend2, and 0 gives an empty list.
    static void setAccepted(int n) {
        Value list = platform::arr({});
        for (int i = 1; i <= n; ++i) list.set(i, "friend" + std::to_string(i));
        data::models::sessionUser()->data.set("acceptedInvites", list);
    }
    template <class D>
    std::shared_ptr<D> open(const char* module, Value options) {
        options.set("callback", platform::fn([this](const platform::Args& a) -> Value {
                        keys.push_back(a.size() > 1 ? a[1].toString("") : "");
                        return {};
                    }));
        auto o = addons::addonDialog::openDialog(Value(module), options);
        return std::dynamic_pointer_cast<D>(o.dialog);
    }
};

}  // namespace

// The locked tier needs 3 invites and has 2, so it shows no banner but both coins and reward. The
// alternative tier has its 1 invite and shows the 1,500 of altCoins in place of the 1,000 coins
// and the egg. Without a tier the card shows 25 coins.
TEST_F(RewardDialogTest, ARewardCardShowsItsTierAsItStands) {
    const Value withReward = tbl({{"invites", 3}, {"coins", 1000}, {"reward", "zariri.egg.cloud"}, {"altCoins", 1500}});
    Value alternate = tbl({{"invites", 1}, {"coins", 1000}, {"reward", "zariri.egg.cloud"}, {"altCoins", 1500},
                           {"useAlternate", true}});
    struct Case {
        const char* name;
        Value tier;
        int accepted;
        // title expects the banner; plus expects both the plus sign and the reward picture, which
        // appear together.
        bool title, plus;
        std::string text, coins;
    };
    const Case cases[] = {
        {"locked", withReward, 2, false, true, "Invite 3 friends to unlock this reward!", "1,000"},
        {"no tier", Value(), 0, true, false, L("REWARD_INVITEE_UNLOCKED_TEXT"), "25"},
        {"alternate", alternate, 1, true, false,
         L("REWARD_TIER1_UNLOCKED_TEXT") + " " + util::formatv(L("REWARD_ALT_DIALOG_TEXT"), L("REWARD_NAME_CLOUD_EGG")),
         "1,500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before opening, so the card is built with this case's count.
        setAccepted(c.accepted);
        Value options = tbl({});
        if (!c.tier.isNil()) options.set("tier", c.tier);
        auto d = open<dialogReward>("dialogReward", options);
        ASSERT_TRUE(d);
        EXPECT_EQ(static_cast<bool>(d->banner), c.title);
        ASSERT_TRUE(d->body);
        EXPECT_EQ(d->body->text(), c.text);
        EXPECT_EQ(static_cast<bool>(d->plus), c.plus);
        EXPECT_EQ(static_cast<bool>(d->rewardPicture), c.plus);
        ASSERT_TRUE(d->coinPicture);
        auto amount = std::dynamic_pointer_cast<platform::TextObject>(platform::display::findByName(d->coinPicture, "amount"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->text(), c.coins);
        // Without a reward there is no picture, and reading its position would go through a null
        // pointer.
        if (c.plus) {
            EXPECT_LT(d->coinPicture->x(), d->rewardPicture->x());
        }
        // The pictures lie between the text and the signature.
        auto pb = d->pictures->contentBounds();
        EXPECT_GE(pb.yMin, d->body->contentBounds().yMax - 1);
        EXPECT_LE(pb.yMax, d->signature->contentBounds().yMin + 1);
        backKey();  // presses OK
        run(300);
        EXPECT_TRUE(d->destroyed());
    }
    // Not cleared between the cases, so this also shows that each card reported exactly once.
    EXPECT_EQ(keys, (std::vector<std::string>{"ok", "ok", "ok"}));
}

// Three paths: 0 coins still sends one coin flying but pays nothing; 1200 flies as two coins, the
// first worth 500 and the second the remaining 700; without a source field nothing flies, yet the
// full 300 is counted and paid.
TEST_F(RewardDialogTest, TheMinigameEndPaysTheWonCoinsOnceWhenTheShowerStops) {
    struct Case {
        double coins;
        bool fields;
        int emitted;
        std::vector<double> shownAfterFirst;  // empty: not looked at
        std::vector<std::pair<double, bool>> paid;
    };
    const Case cases[] = {
        {0, true, 1, {}, {}},
        {1200, true, 2, {500}, {{1200, true}}},
        {300, false, 0, {}, {{300, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        auto host = std::make_shared<Host>();
        auto d = open<dialogMinigameEnd>(
            "dialogMinigameEnd",
            tbl({{"host", Value(std::static_pointer_cast<platform::Object>(host))}, {"coinAmount", c.coins}}));
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->bui);
        // bui starts out invisible and is expected at full alpha once the shower is over.
        EXPECT_DOUBLE_EQ(d->bui->alpha(), 0);
        auto from = d->createTextField("art/global_assets/icon/icon_coin.png");
        auto to = d->createTextField();
        from->ui->setPosition(480, 250);
        to->ui->setPosition(480, 400);
        d->startWithDelay(100, c.fields ? from : nullptr, to);
        std::vector<double> seen;
        // While emitted is 0 the shower has not begun, and landed < emitted alone would end the
        // loop at once. The loop gives up after 200 steps of 20 ms, or 4 s.
        for (int i = 0; i < 200 && (d->landed < d->emitted || d->emitted == 0) && c.fields; ++i) {
            int before = d->landed;
            run(20);
            // The total is noted whenever the landed count has changed. The first entry is the
            // first coin's worth only if no second coin lands within the same 20 ms step.
            if (d->landed != before) seen.push_back(to->value);
        }
        // Time for the stop that follows the last landing, which is when the host is paid.
        run(1000);
        EXPECT_EQ(d->emitted, c.emitted);
        EXPECT_EQ(d->landed, c.emitted);
        if (!c.shownAfterFirst.empty()) {
            ASSERT_FALSE(seen.empty());
            EXPECT_DOUBLE_EQ(seen.front(), c.shownAfterFirst[0]);
        }
        EXPECT_DOUBLE_EQ(to->value, c.coins);
        // The list must match entry for entry, so a second payment, a split one or a wrong flag
        // fails.
        EXPECT_EQ(host->paid, c.paid);
        EXPECT_DOUBLE_EQ(d->bui->alpha(), 1);
        addons::addonDialog::closeDialog(Value(d->id));
        run(100);
    }
}

TEST_F(RewardDialogTest, TheBackKeyDuringTheShowerExitsWithoutPaying) {
    auto host = std::make_shared<Host>();
    auto d = open<dialogMinigameEnd>(
        "dialogMinigameEnd", tbl({{"host", Value(std::static_pointer_cast<platform::Object>(host))}, {"coinAmount", 5000}}));
    ASSERT_TRUE(d);
    auto from = d->createTextField(), to = d->createTextField();
    from->ui->setPosition(480, 250);
    to->ui->setPosition(480, 400);
    d->startWithDelay(100, from, to);
    // 100 ms past the start delay, so the back key arrives while the shower is under way.
    run(200);
    backKey();
    // Long enough for a payment left pending by the closed dialog to show itself.
    run(2000);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(keys, (std::vector<std::string>{"exitminigame"}));
    EXPECT_TRUE(host->paid.empty());
}

// A field's amount stands right of its icon and inside its background, shrunk when it is long
// ("1,200" ran over the coin and the bag); a short one keeps its size.
TEST_F(RewardDialogTest, TheMinigameEndsAmountsStandClearOfTheirIcons) {
    // The dialog serves only to make fields here; the shower is not started.
    auto d = open<dialogMinigameEnd>("dialogMinigameEnd", tbl({{"coinAmount", 0}}));
    ASSERT_TRUE(d);
    auto coin = d->createTextField("art/global_assets/icon/icon_coin.png");
    auto bag = d->createTextField("art/menus/bbank.png", "", 0.65);
    coin->ui->setPosition(480, 250);
    bag->ui->setPosition(480, 400);
    for (double amount : {7.0, 1200.0, 100000000.0})
        for (const auto& f : {coin, bag}) {
            SCOPED_TRACE(amount);
            d->setGrpText(*f, amount);
            // Measured after the amount is set, since the text's width and scale depend on it.
            const auto text = f->text->contentBounds(), icon = f->icon->contentBounds(), back = f->back->contentBounds();
            EXPECT_GE(text.xMin, icon.xMax) << "the amount is clear of the icon";
            EXPECT_LE(text.xMax, back.xMax);
            // Only the one-digit amount must keep its full size. Longer ones may shrink, so for
            // them only the bounds count.
            if (amount < 10) {
                EXPECT_DOUBLE_EQ(f->text->xScale(), 1);
            }
        }
}
