// The wallet driven by "coinupdate" as the user model sends it: panels, floating gains, spending
// counts, auto-hide and the show / hide events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/addons/addonAudio.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/models/user_fixture.h"
#include "game/util/l10n.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

using namespace platform;
using comps::coinDisplay;

namespace {

struct WalletDisplayTest : testdata::UserFixture {
    std::shared_ptr<coinDisplay> wallet;
    std::vector<std::string> labels;  // every text the coin panel's label showed

    void SetUp() override {
        UserFixture::SetUp();
        display::reset();
        wallet = coinDisplay::create();
        wallet->enable();
        user->data.set("coins", 1000);
        user->data.set("charms", 50);
    }
    void TearDown() override {
        wallet->destroy();
        wallet.reset();
        display::reset();
        UserFixture::TearDown();
    }
    // Steps frames of 1000/30 ms, recording each label change of a panel.
    void run(int frames, coinDisplay::Panel* watch = nullptr) {
        for (int i = 0; i < frames; ++i) {
            step();
            if (!watch) continue;
            std::string t = watch->label->text();
            if (labels.empty() || labels.back() != t) labels.push_back(t);
        }
    }
    // Floating numbers: groups of glyph images in the wallet's own group beside the panels.
    int floating() const { return wallet->group()->numChildren() - 1; }
};

}  // namespace

TEST_F(WalletDisplayTest, PanelsStartHiddenOffTheEdge) {
    auto fresh = coinDisplay::create();
    EXPECT_FALSE(fresh->enabled);
    EXPECT_EQ(fresh->housec.g->x(), 400);
    EXPECT_EQ(fresh->bankc.g->x(), 400);
    EXPECT_EQ(fresh->housec.g->y(), -80);
    user->adjustCoins(tbl({{"coins", 5}}));
    run(10);
    EXPECT_FALSE(fresh->housevis) << "disabled: updates are ignored";
    EXPECT_EQ(fresh->housec.label->text(), "0");
    fresh->destroy();
}

TEST_F(WalletDisplayTest, FirstUpdateAtOnceThenGainsFloatAfterTheDelay) {
    user->adjustCoins(tbl({{"coins", 250}}));  // total 1250: the first update of the coin panel
    EXPECT_TRUE(wallet->housevis);
    EXPECT_EQ(wallet->housec.label->text(), "1,250") << "shown at once";
    EXPECT_EQ(floating(), 0) << "no floating amount for the first update";
    run(4);
    EXPECT_EQ(wallet->housec.g->x(), 0) << "slid in within 100 ms";
    EXPECT_EQ(wallet->housec.g->y(), 3);

    user->adjustCoins(tbl({{"coins", 25}}));
    run(7);  // 233 ms: still waiting
    EXPECT_EQ(wallet->housec.label->text(), "1,250");
    EXPECT_EQ(floating(), 0);
    run(2);  // past 260 ms
    EXPECT_EQ(wallet->housec.label->text(), "1,275");
    ASSERT_EQ(floating(), 1) << "the gain floats";
    auto num = std::dynamic_pointer_cast<Group>(wallet->group()->child(2));
    ASSERT_TRUE(num);
    EXPECT_EQ(num->numChildren(), 3) << "\"+25\"";
    run(90);  // 250 ms wait + 2000 ms fade
    EXPECT_EQ(floating(), 0) << "faded and removed";
}

TEST_F(WalletDisplayTest, Routing) {
    struct Case {
        Value event;
        bool coins;  // which panel shows it
    };
    const std::vector<Case> cases = {
        {tbl({{"charms", 7}}), false},                                 // no source: charms
        {tbl({{"coins", 7}, {"source", "bank"}}), false},              // the field does not choose
        {tbl({{"coins", 7}, {"src", "house"}}), true},
        {tbl({{"charms", 7}, {"source", Value(wallet)}}), true},        // any object: coins
        {tbl({{"coins", 7}, {"source", "shop"}}), false},
    };
    for (const auto& c : cases) {
        wallet->hide();
        Value e = c.event;
        e.set("name", "coinupdate");
        runtime().dispatchEvent(e);
        EXPECT_EQ(wallet->housevis, c.coins) << jsonEncode(c.event);
        EXPECT_EQ(wallet->bankvis, !c.coins) << jsonEncode(c.event);
    }
    // doitrightnow: only the label, and an absent source means coins.
    wallet->hide();
    runtime().dispatchEvent(tbl({{"name", "coinupdate"}, {"coins", 42}, {"doitrightnow", true}}));
    EXPECT_FALSE(wallet->housevis);
    EXPECT_EQ(wallet->housec.label->text(), "42");
    // While visiting another player's house nothing changes.
    data::models::appSession().set("visiting", true);
    runtime().dispatchEvent(tbl({{"name", "coinupdate"}, {"coins", 9}, {"doitrightnow", true}}));
    EXPECT_EQ(wallet->housec.label->text(), "42");
}

TEST_F(WalletDisplayTest, SpendingCountsDownAndEndsOnTheNewestTotal) {
    user->adjustCoins(tbl({{"coins", 0}}));  // first update: 1000 at once
    for (double spent : {-1.0, -40.0, -100000.0}) {
        double before = user->getCoins();
        if (before + spent < 0) user->data.set("coins", before = 200000);
        wallet->setLabelText(wallet->housec, before);
        labels.clear();
        labels.push_back(wallet->housec.label->text());
        user->adjustCoins(tbl({{"coins", spent}}));
        int n = coinDisplay::countSteps(spent);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 10);
        run(40, &wallet->housec);
        EXPECT_EQ(labels.front(), coinDisplay::formatAmount(before)) << "the first step shows the old total";
        EXPECT_EQ(labels.back(), coinDisplay::formatAmount(user->getCoins()));
        EXPECT_LE(labels.size(), static_cast<size_t>(n + 1)) << spent;
        EXPECT_FALSE(wallet->housec.spending);
    }

    // A gain and a second spending while one count runs: one count, ending on the last total.
    user->data.set("coins", 5000);
    user->adjustCoins(tbl({{"coins", -900}}));
    run(2);
    user->adjustCoins(tbl({{"coins", 300}}));   // 4400
    user->adjustCoins(tbl({{"coins", -1400}})); // 3000
    run(3);
    user->adjustCoins(tbl({{"coins", 11}}));    // 3011, floats after 260 ms
    run(60);
    EXPECT_EQ(wallet->housec.label->text(), "3,011");
    EXPECT_EQ(user->getCoins(), 3011);
}

TEST_F(WalletDisplayTest, MinigameOnlyAndHeldPanels) {
    user->adjustCharms(tbl({{"charms", 0}}));
    wallet->hide();
    wallet->mgeventsonly = true;
    user->adjustCharms(tbl({{"charms", -5}}));
    EXPECT_FALSE(wallet->bankvis) << "a purchase leaves the wallet untouched";
    user->adjustCharms(tbl({{"charms", 3}, {"eventArgs", tbl({{"customsrc", "minigame"}})}}));
    EXPECT_TRUE(wallet->bankvis) << "a minigame reward shows";
    wallet->mgeventsonly = false;

    // Auto-hide after coinHideTime of game time; held panels stay.
    wallet->showHouse(false);
    EXPECT_EQ(wallet->houseautohide, false);
    EXPECT_FALSE(wallet->houseautohidetime);
    wallet->hideHouse();
    EXPECT_FALSE(wallet->housevis);
    EXPECT_EQ(wallet->houseautohide, true) << "re-armed for the next update";
    user->adjustCoins(tbl({{"coins", 1}}));
    EXPECT_TRUE(wallet->houseautohidetime);
}

TEST_F(WalletDisplayTest, AHideAndAShowInOneFrameLeaveTheShownPanelWhereItIs) {
    wallet->showHouse(false).showBank(false);
    run(10);
    ASSERT_EQ(wallet->housec.g->x(), 0);
    // As a screen does when it takes the wallet over: all hidden, then held up at once.
    wallet->enable();
    wallet->showHouse(false).showBank(false);
    run(10);
    EXPECT_EQ(wallet->housec.g->x(), 0) << "the hide's slide was cancelled";
    EXPECT_EQ(wallet->bankc.g->x(), 0);
    EXPECT_TRUE(wallet->housevis);
}

TEST_F(WalletDisplayTest, OneShowOrHideEventPer100ms) {
    testdata::EventRecorder rec({"evtCoinDisplayShow", "evtCoinDisplayHide"});
    wallet->showBank(false);
    run(1);
    wallet->hideBank();  // within 100 ms: the second layout decides
    run(5);
    EXPECT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0]["name"].str(), "evtCoinDisplayHide");
    wallet->showBank(false);
    run(5);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1]["name"].str(), "evtCoinDisplayShow");
}

TEST_F(WalletDisplayTest, LabelsAndButtons) {
    wallet->setLabelText(wallet->housec, 123456789012.0);
    EXPECT_EQ(wallet->housec.label->text(), "123,456,789,012");
    EXPECT_LE(wallet->housec.label->contentWidth(), wallet->bgw + 1e-6) << "shrunk, not cut";
    EXPECT_NEAR(wallet->housec.label->xScale(), wallet->housec.label->yScale(), 1e-12);

    // The "+" buttons show after the whole tutorial, unless forced.
    user->adjustCoins(tbl({{"coins", 1}}));
    EXPECT_FALSE(wallet->housec.storeicon->isVisible());
    wallet->inhibitStoreButtons(false, true);
    EXPECT_TRUE(wallet->housec.storeicon->isVisible());
    user->sess("tutAll", "done");
    wallet->inhibitStoreButtons(true);
    EXPECT_FALSE(wallet->bankc.storeicon->isVisible());
    wallet->inhibitStoreButtons(false);
    EXPECT_TRUE(wallet->bankc.storeicon->isVisible());

    // Nursery mode: hidden panels peek in.
    data::models::appSession().set("nurseryWallet", true);
    wallet->hide();
    run(5);
    EXPECT_EQ(wallet->housec.g->x(), 194);
    EXPECT_EQ(wallet->bankc.g->y(), 67);
}

TEST_F(WalletDisplayTest, TheShareButtonStaysUnderTheWallet) {
    auto holder = display::newGroup();
    holder->setY(20);
    wallet->sharesheet = display::newGroup(holder);
    auto button = display::newRect(wallet->sharesheet, 900, 30, 40, 40);  // top at 10 + 20
    wallet->sharebutton = button;
    wallet->showHouse(false).showBank(false);
    run(5);
    double lowest = wallet->bankc.g->contentBounds().yMax;
    EXPECT_NEAR(button->contentBounds().yMin, lowest + 8, 1e-6) << "just under the charm panel, B.edgeBuffer below";
    wallet->hide();
    run(5);
    EXPECT_NEAR(wallet->sharesheet->y(), -20, 1e-6) << "back to the top edge";
}

TEST_F(WalletDisplayTest, ADelayThatIsNoNumberWaitsTheDefault) {
    user->adjustCharms(tbl({{"charms", 0}}));  // the first update of the charm panel
    struct Case {
        Value delay;
        int framesBefore;  // frames still showing the old amount (33 ms each)
    } cases[] = {{Value("abc"), 7}, {Value(), 7}, {Value("400"), 11}, {Value(100), 2}, {Value(-50), 0}};
    double total = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay.toString("absent"));
        const std::string before = coinDisplay::formatAmount(total);
        total += 10;
        Value e = tbl({{"name", "coinupdate"}, {"charms", total}, {"delta", 10}});
        if (!c.delay.isNil()) e.set("delay", c.delay);
        runtime().dispatchEvent(e);
        if (c.framesBefore > 0) {
            run(c.framesBefore);
            EXPECT_EQ(wallet->bankc.label->text(), before);
        }
        run(2);
        EXPECT_EQ(wallet->bankc.label->text(), coinDisplay::formatAmount(total));
    }
}

TEST_F(WalletDisplayTest, ATapInTheNurseryShowsOrHidesBoth) {
    data::models::appSession().set("nurseryWallet", true);
    auto tap = [&] { return wallet->touch(tbl({{"name", "touch"}, {"phase", "ended"}})); };
    EXPECT_TRUE(tap()) << "takes the touch";
    EXPECT_TRUE(wallet->housevis && wallet->bankvis);
    EXPECT_EQ(wallet->houseautohide, false) << "held while the nursery shows them";
    tap();
    EXPECT_FALSE(wallet->housevis || wallet->bankvis);
    data::models::appSession().set("nurseryWallet", false);
    EXPECT_TRUE(tap());
    EXPECT_FALSE(wallet->housevis) << "outside the nursery a tap changes nothing";
}

TEST_F(WalletDisplayTest, GainsAndCountsPlayTheCoinSoundFromTheGamesSounds) {
    // The game's sound service over the recording backend: the wallet's clink is its "coinpickup"
    // (it was asked for under a folder named "resource", which no sound lives in, and played silence).
    auto backend = std::make_unique<platform::audio::SilentBackend>(32);
    auto* calls = backend.get();
    auto audio = std::make_unique<platform::audio::Audio>(std::move(backend), 0);
    auto& service = addons::addonAudio::service();
    service = std::make_shared<addons::addonAudio>(audio.get(), [](const std::string&) { return Value(); }, ".ogg");
    service->loadSound("coinpickup");  // preloaded with the game's sounds
    user->adjustCoins(tbl({{"coins", 250}}));
    run(4);
    user->adjustCoins(tbl({{"coins", 25}}));  // a gain
    run(12);
    user->adjustCoins(tbl({{"coins", -100}}));  // a spending counts down
    run(40);
    const auto loads = calls->calls("load");
    const auto starts = calls->calls("start");
    service.reset();
    ASSERT_FALSE(starts.empty());
    for (const auto& c : loads) EXPECT_EQ(c.path.rfind("resource", 0), std::string::npos) << c.path;
    for (const auto& c : starts) EXPECT_NE(c.path.find("coinpickup"), std::string::npos) << c.path;
    EXPECT_GE(starts.size(), 2u) << "the gain and the count";
}

// The wallet groups its numbers with the mark of the game's language, as every other number does.
TEST_F(WalletDisplayTest, TheWalletGroupsWithTheLanguagesMark) {
    struct Case {
        const char* lang;
        const char* shown;
    } cases[] = {{"en", "1,004"}, {"de", "1.004"}, {"fr", "1\u00a0004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        util::l10n::load(c.lang);
        user->data.set("coins", 1000);
        wallet->setLabelText(wallet->housec, 1000);
        user->adjustCoins(tbl({{"coins", 4}}));
        run(60);
        EXPECT_EQ(wallet->housec.label->text(), c.shown);
    }
    util::l10n::reset();
}
