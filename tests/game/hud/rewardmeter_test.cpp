// The referral reward meter: tiers from downloaded tuning checked before any arithmetic, the fill
// paying each tier it passes once (altCoins for a reward already owned), a rebuilt meter paying
// nothing, and the popups after the bar is still.
#include "hud_fixture.h"

#include "game/comps/meters/RewardMeter.h"

using namespace testhud;
using comps::RewardMeter;

namespace {

// Fixture that swaps in three known tiers, sets the fill back to zero and builds meters without
// their dialog.
struct RewardMeterTest : HudFixture {
    // The tiers live in a static table of modelUser that outlasts a test, so the earlier value is
    // read before setTiers() overwrites it and is given back in TearDown().
    Value savedTiers;
    std::shared_ptr<RewardMeter> meter;
    void SetUp() override {
        HudFixture::SetUp();
        savedTiers = data::models::tuningValue("REWARD_TIERS");
        // Tiers at 1, 3 and 5 invites. Only the middle one has a reward, and with it altCoins.
        setTiers(platform::arr({tbl({{"invites", 1}, {"coins", 100}}),
                                tbl({{"invites", 3}, {"coins", 300}, {"reward", "zariri.egg.cloud"}, {"altCoins", 50}}),
                                tbl({{"invites", 5}, {"coins", 500}})}));
        user()->data.set("rewardMeterPercentage", 0);
    }
    void TearDown() override {
        if (meter) meter->destroy();
        meter = nullptr;
        setTiers(savedTiers);
        HudFixture::TearDown();
    }
    static void setTiers(const Value& v) { data::models::modelUser::B.set("REWARD_TIERS", v); }
    // Entries are numbered from 1. accept(3) reaches the first two tiers and stops short of the
    // one at 5.
    void accept(int n) {
        Value list = platform::arr({});
        for (int i = 1; i <= n; ++i) list.set(i, tbl({{"inviteNum", i}}));
        user()->data.set("acceptedInvites", list);
    }
    std::shared_ptr<RewardMeter> build() {
        auto m = RewardMeter::create(tbl({{"parent", obj(host)}, {"x", 480}, {"y", 320}}));
        // The end of the opening transition is reported by hand, as no dialog does it here.
        m->onTransitionInDone();
        return m;
    }
    std::vector<bool> locks() const {
        std::vector<bool> out;
        for (auto& r : meter->rewards) out.push_back(r.locked);
        return out;
    }
};

TEST_F(RewardMeterTest, FillsPastTheTiersPayingEachOnceThenAnnounces) {
    accept(3);
    const double coins = user()->getCoins();
    meter = build();
    ASSERT_TRUE(meter->usable);
    EXPECT_EQ(locks(), (std::vector<bool>{true, true, true}));
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins);  // building pays nothing
    run(6000);
    // The stored value is a fraction of the last tier's invites: 3 accepted of 5 gives 0.6.
    EXPECT_NEAR(user()->data["rewardMeterPercentage"].toNumber(), 3.0 / 5, 1e-9);
    EXPECT_EQ(locks(), (std::vector<bool>{false, false, true}));
    // 100 for the first tier and 300 for the second. The 500 of the third stays unpaid.
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins + 400);
    EXPECT_TRUE(user()->isItemUnlocked("zariri.egg.cloud"));
    // The bar is still: the tier-1 popup is open, the tier-3 one waits.
    auto p = activePopup();
    ASSERT_TRUE(p);
    EXPECT_TRUE(meter->dialogOpen);
    p->close(tbl({{"force", true}}));
    run(800);
    ASSERT_TRUE(activePopup());
    // A different popup object shows that the second announcement opened, not that the first one
    // stayed.
    EXPECT_NE(activePopup(), p);
    // Saved at once: a restart and a new meter pay nothing more.
    meter->destroy();
    meter = nullptr;
    restartFromDisk();
    // Set again after the restart, so the new meter surely works with the same three tiers.
    setTiers(platform::arr({tbl({{"invites", 1}, {"coins", 100}}),
                            tbl({{"invites", 3}, {"coins", 300}, {"reward", "zariri.egg.cloud"}, {"altCoins", 50}}),
                            tbl({{"invites", 5}, {"coins", 500}})}));
    const double after = user()->getCoins();
    EXPECT_DOUBLE_EQ(after, coins + 400);
    meter = build();
    run(3000);
    // The tiers already passed come up unlocked, so the fill has nothing to pay for them.
    EXPECT_EQ(locks(), (std::vector<bool>{false, false, true}));
    EXPECT_DOUBLE_EQ(user()->getCoins(), after);
}

TEST_F(RewardMeterTest, AnOwnedRewardPaysItsAlternateCoins) {
    user()->unlockItem("zariri.egg.cloud");
    accept(3);
    const double coins = user()->getCoins();
    meter = build();
    run(6000);
    // The first tier pays its 100. The second pays altCoins in place of its 300 coins, so the
    // total is 150 and not 400 or 450.
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins + 100 + 50);
    // rewards is a C++ vector and counts from 0, so index 1 is the tier at 3 invites.
    EXPECT_TRUE(meter->rewards[1].tier["useAlternate"].truthy());
}

TEST_F(RewardMeterTest, ConversionsMeetAtTheMarkers) {
    meter = build();
    // Zero invites map to the minimum offset, not to pixel 0, and the last tier's 5 invites map to
    // the full width.
    EXPECT_DOUBLE_EQ(meter->inviteNumToPixel(0), RewardMeter::MIN_FILL_OFFSET);
    EXPECT_DOUBLE_EQ(meter->inviteNumToPixel(5), meter->WIDTH);
    // Covers the markers at 1 and 3 and also 2 and 4, which lie between markers, so the two
    // conversions must agree inside a segment as well.
    for (double n : {1.0, 2.0, 3.0, 4.0}) EXPECT_NEAR(meter->pixelToInviteNum(meter->inviteNumToPixel(n)), n, 1e-9);
    EXPECT_LT(meter->inviteNumToPixel(1), meter->inviteNumToPixel(2));
}

// Downloaded tiers that would break the arithmetic are refused: the meter pays and divides by
// nothing.
TEST_F(RewardMeterTest, TiersThatBreakTheArithmeticAreRefused) {
    struct Case {
        const char* name;
        Value tiers;
    };
    // Each entry breaks one rule: at least two tiers, a real list, strictly rising whole invite
    // counts above zero, no negative coins, and a known reward.
    const Case cases[] = {
        {"one tier", platform::arr({tbl({{"invites", 1}, {"coins", 5}})})},
        {"not a list", Value(7)},
        {"not ascending", platform::arr({tbl({{"invites", 3}}), tbl({{"invites", 3}})})},
        {"zero invites", platform::arr({tbl({{"invites", 0}}), tbl({{"invites", 2}})})},
        {"fractional", platform::arr({tbl({{"invites", 1.5}}), tbl({{"invites", 2}})})},
        {"negative coins", platform::arr({tbl({{"invites", 1}, {"coins", -50}}), tbl({{"invites", 2}})})},
        {"unknown reward", platform::arr({tbl({{"invites", 1}, {"reward", "zariri.egg.nope"}}), tbl({{"invites", 2}})})},
    };
    // With three accepted invites a meter that took such a list could have tiers to pay, so the
    // unchanged coins mean something.
    accept(3);
    const double coins = user()->getCoins();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTiers(c.tiers);
        auto m = build();
        EXPECT_FALSE(m->usable);
        EXPECT_TRUE(m->rewards.empty());
        run(500);
        m->destroy();
    }
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins);
    EXPECT_FALSE(activePopup());
    // The refusal also leaves a log entry that names the tuning key.
    EXPECT_TRUE(log.has("REWARD_TIERS"));
}

}  // namespace
