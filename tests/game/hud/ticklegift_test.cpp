// The tickle gift in the care scene: at home a ticket from the third tickle session on (certain at
// firstTicketNumTickles while none was given), collected once, saved, and the gift back to its
// first state; on a visit coins and an item once per egg and visit, kept across leaving the egg;
// a player without an online name is offered the sign-up and one ticket for it.
#include "hud_fixture.h"

#include "game/comps/actor/ButtonTickleGift.h"
#include "game/services/hudCommon.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/microgames/mgTickle2.h"
#include "game/views/care/vGame.h"
#include "game/views/care/vGame_hud.h"

using namespace testhud;
namespace sd = data::nestara;

namespace {

struct TickleGift : HudFixture {
    Value savedB;
    void SetUp() override {
        HudFixture::SetUp();
        user()->sess("tutAll", "done");
        user()->sess("tutNursery", "done");
        comps::hud::nestara().set("userName", "Me");
        Value b = data::models::modelUser::B;
        savedB = tbl({});
        for (const char* k : {"tickleTicketRewardChance", "visitingGiftCoinWeights", "visitingGiftItems", "visitingGiftTickleThreshold"})
            savedB.set(k, b[k]);
        b.set("tickleTicketRewardChance", 0);  // only the certain first ticket
        b.set("visitingGiftTickleThreshold", 4);
    }
    void TearDown() override {
        if (app && app->manager && app->manager->isVisiting()) app->manager->leaveVisitMode();
        if (Value b = data::models::modelUser::B; b.isTable())
            savedB.table()->forEach([&](const Value& k, const Value& v) {
                b.set(k.str(), v);
                return true;
            });
        HudFixture::TearDown();
    }
    std::shared_ptr<game::views::vGame> openCare(const std::shared_ptr<data::models::modelEgg>& egg = nullptr) {
        if (egg) app->session.set("egg", Value(egg));
        app->gotoView("views.vGame", tbl({{"noCollapse", true}}));
        run(600);
        return std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    }
    static std::shared_ptr<comps::ButtonTickleGift> giftOf(const std::shared_ptr<game::views::vGame>& s) {
        return s && s->careHud ? s->careHud->tickleGift : nullptr;
    }
    // One tickle session of n rewarded tickles.
    void session(const std::shared_ptr<game::views::vGame>& s, int tickles) {
        auto mg = std::dynamic_pointer_cast<microgames::mgTickle2>(s->ticklemg);
        ASSERT_TRUE(mg);
        mg->state = 1;
        run(40);
        for (int i = 0; i < tickles; ++i)
            platform::runtime().dispatchEvent(tbl({{"name", "evtEggTickled"}, {"egg", Value(s->egg)}}));
        mg->state = 0;
        run(40);
    }
    double tickets() const { return comps::hud::nestara()["tickets"].toNumber(0); }
    // The care scene at home after `sessions` tickle sessions, no ticket given yet.
    std::shared_ptr<game::views::vGame> openHome(double sessions) {
        user()->data.set("ticklecount", sessions);
        user()->data.set("tickleticket", 0);
        return openCare();
    }
};

TEST_F(TickleGift, AtHomeTheFirstTicketComesAtTheCertainSessionAndIsCollectedOnce) {
    auto s = openHome(0);
    auto gift = giftOf(s);
    ASSERT_TRUE(gift);
    const int certain = static_cast<int>(data::models::tuning("firstTicketNumTickles", 5));
    ASSERT_GE(certain, 3);
    for (int n = 1; n <= certain; ++n) {
        session(s, 4);
        EXPECT_EQ(user()->data["ticklecount"].toNumber(), n);
        EXPECT_EQ(gift->giftState, n == certain ? sd::kTickleGiftStateAnimating : sd::kTickleGiftStateNotGifted) << "session " << n;
    }
    EXPECT_TRUE(gift->ui->isVisible());
    EXPECT_EQ(user()->data["tickleticket"].toNumber(), 1);
    run(data::models::tuning("visitingGiftAnimDuration", 800) + 100);
    ASSERT_EQ(gift->giftState, sd::kTickleGiftStateGifted);
    // It dropped towards 20 % of the width.
    EXPECT_NEAR(gift->ui->x(), AS().w20, 1);
    const double before = tickets();
    gift->clickCallback();
    gift->clickCallback();  // a second tap gives nothing more
    EXPECT_EQ(tickets(), before + 1);
    run(1200);
    EXPECT_EQ(gift->giftState, sd::kTickleGiftStateNotGifted);
    EXPECT_FALSE(gift->ui->isVisible());
    // The next session gives no ticket: the first was given and chance is off.
    session(s, 8);
    EXPECT_EQ(gift->giftState, sd::kTickleGiftStateNotGifted);
    restartFromDisk();
    EXPECT_EQ(tickets(), before + 1);
    EXPECT_EQ(user()->data["tickleticket"].toNumber(), 1);
}

TEST_F(TickleGift, TicklesOutsideASessionOrBeforeTheTutorialsEndGiveNothing) {
    auto s = openHome(10);
    auto gift = giftOf(s);
    ASSERT_TRUE(gift);
    for (int i = 0; i < 10; ++i) platform::runtime().dispatchEvent(tbl({{"name", "evtEggTickled"}, {"egg", Value(s->egg)}}));
    EXPECT_EQ(gift->tickleValue, 0);
    user()->sess("tutAll", "");
    session(s, 10);
    EXPECT_EQ(gift->giftState, sd::kTickleGiftStateNotGifted);
}

TEST_F(TickleGift, AVisitedEggGivesItsCoinsAndItemOnceAndKeepsItsStateForTheVisit) {
    Value b = data::models::modelUser::B;
    b.set("visitingGiftCoinWeights", platform::arr({tbl({{"weight", 1}, {"amount", 40}})}));
    // A weight of 0 is never drawn: the cupcake is certain.
    b.set("visitingGiftItems", platform::arr({tbl({{"weight", 0}, {"name", "none"}, {"personality", "dark"}}),
                                              tbl({{"weight", 3}, {"name", "fdcupcake"}, {"personality", "cute"}})}));
    auto visitor = enterVisit();
    ASSERT_TRUE(visitor);
    const double coins = user()->getCoins();
    auto itemCount = [&] {
        Value e = user()->getItem("fdcupcake", true);
        return e.isTable() ? e[3].toNumber(0) : 0;
    };
    const double cupcakes = itemCount();
    auto s = openCare(visitor);
    auto gift = giftOf(s);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->coins, 40);
    EXPECT_EQ(gift->giftBoxType, "cute");
    session(s, 4);
    ASSERT_EQ(gift->giftState, sd::kTickleGiftStateAnimating);
    EXPECT_EQ(std::dynamic_pointer_cast<microgames::mgTickle2>(s->ticklemg)->gift, "fdcupcake");  // for its analytics
    run(1000);
    gift->clickCallback();
    EXPECT_EQ(gift->giftState, sd::kTickleGiftStateOpened);
    EXPECT_EQ(user()->getCoins(), coins + 40);
    EXPECT_EQ(itemCount(), cupcakes + 1);
    EXPECT_TRUE(comps::hud::nestara()["hasReceivedGift"].truthy());
    ASSERT_TRUE(activePopup());
    EXPECT_EQ(activePopup()->args["title"]["text"].toString(), L("nestaraTickleGiftTitle"));
    activePopup()->close(tbl({{"force", true}}));
    run(600);
    // Leaving the egg and coming back: the gift is spent for this visit.
    const std::string house = s->houseType;
    const int slot = s->eggSlot;
    EXPECT_EQ(slot, 3);
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
    run(600);
    EXPECT_EQ(game::views::visitTickleGiftStates()[house][slot].toNumber(), sd::kTickleGiftStateOpened);
    s = openCare(visitor);
    gift = giftOf(s);
    ASSERT_TRUE(gift);
    EXPECT_FALSE(gift->ui->isVisible());
    session(s, 8);
    gift->clickCallback();
    EXPECT_EQ(user()->getCoins(), coins + 40);
    // A new visit starts with every gift unopened.
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
    run(600);
    app->manager->leaveVisitMode();
    ASSERT_TRUE(enterVisit());
    EXPECT_EQ(game::views::visitTickleGiftStates()[house][slot].toNumber(), sd::kTickleGiftStateNotGifted);
    app->manager->leaveVisitMode();
    restartFromDisk();
    EXPECT_EQ(user()->getCoins(), coins + 40);
    EXPECT_EQ(itemCount(), cupcakes + 1);
}

TEST_F(TickleGift, WithoutAnOnlineNameTheGiftOffersTheSignUpAndOneTicket) {
    auto s = openHome(4);
    auto gift = giftOf(s);
    ASSERT_TRUE(gift);
    session(s, 4);
    run(1000);
    ASSERT_EQ(gift->giftState, sd::kTickleGiftStateGifted);
    comps::hud::nestara().set("userName", "");
    const double before = tickets();
    for (int i = 0; i < 2; ++i) {
        gift->clickCallback();
        auto p = activePopup();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->args["title"]["text"].toString(), L("TICKET_REWARD_REGISTER_TITLE"));
        p->args["buttons"]["ok"]["onRelease"].call({Value()});
        p->close(tbl({{"force", true}}));
        run(100);
    }
    EXPECT_EQ(gift->giftState, sd::kTickleGiftStateGifted);  // still there to collect
    EXPECT_EQ(tickets(), before + 1);
}

}  // namespace
