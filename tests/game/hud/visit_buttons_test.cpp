// The trick-or-treat buttons of a visit: the candy bowl's day per visited player and house, its
// gift whatever the answer, the item table it loads beside the others, a gift list from tuning
// that cannot be drawn from; the pumpkin pail's ticket, refunded on every failure.
#include "game/data/nestara.h"
#include "hud_fixture.h"

#include "game/comps/actor/ButtonTrickOrTreat.h"
#include "game/comps/actor/DancingEggOverlay.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/display/display.h"
#include "game/services/hudCommon.h"
#include "game/online/requests.h"
#include "support/online_test_library.h"

using namespace testhud;

namespace {

struct VisitButtons : HudFixture {
    std::vector<std::string> sent;
    int code = data::nestara::kResultSuccess;
    Value answerData;
    Value savedGifts;
    void SetUp() override {
        HudFixture::SetUp();
        ASSERT_TRUE(enterVisit());
        data::models::appSession().set("costumedEggs", platform::arr({"E1"}));
        testonline::answer([this](const char* kind, const Value&) -> Value {
            sent.push_back(kind);
            return tbl({{"resultcode", code}, {"resultdata", answerData}});
        });
        savedGifts = data::models::tuningValue("TRICK_OR_TREAT_GIFT_ITEMS");
    }
    void TearDown() override {
        testonline::answer(nullptr);
        if (app && app->manager && app->manager->isVisiting()) app->manager->leaveVisitMode();
        Value s = data::models::appSession();
        for (const char* k : {"costumedEggs", "visitMode"}) s.set(k, Value());
        setGifts(savedGifts);
        HudFixture::TearDown();
    }
    static void setGifts(const Value& v) {
        if (Value b = data::models::modelUser::B; b.isTable()) b.set("TRICK_OR_TREAT_GIFT_ITEMS", v);
    }
    std::shared_ptr<comps::ButtonCandyBowl> bowl(const char* house = "standard") {
        auto b = comps::ButtonCandyBowl::create(tbl({{"parent", obj(host)}, {"img", "art/missing.png"}, {"housename", house}}));
        return b;
    }
    // The count of the player's inventory entry {id, src, count, ...}.
    double count(const std::string& id) const {
        Value e = user()->getItem(id, true);
        return e.isTable() ? e[3].toNumber(0) : 0;
    }
};

TEST_F(VisitButtons, TheBowlRecordsTheDayOnlyOnSuccessAndGivesTheGiftEitherWay) {
    setGifts(platform::arr({tbl({{"name", "fdcupcake"}, {"weight", 1}})}));
    code = data::nestara::kResultInvalidInitialization;
    auto b = bowl();
    b->clickCallback();
    EXPECT_EQ(sent, std::vector<std::string>{"trickortreat"});
    EXPECT_EQ(b->item, "fdcupcake");
    EXPECT_EQ(count("fdcupcake"), 1);
    EXPECT_TRUE(comps::hud::nestara()["trickOrTreatDates"]["Rosastandard"].isNil());
    EXPECT_TRUE(b->disableClicks);
    run(1100);
    EXPECT_FALSE(b->disableClicks);
    if (auto p = activePopup()) p->close(tbl({{"force", true}}));
    run(600);
    // A failure records nothing: the house can be tried again, and this time it counts.
    code = data::nestara::kResultSuccess;
    b->clickCallback();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(comps::hud::nestara()["trickOrTreatDates"]["Rosastandard"].toNumber(), b->today);
    run(1100);
    if (auto p = activePopup()) p->close(tbl({{"force", true}}));
    run(600);
    // The same day: the "done" popup and no request. Another house of the player counts apart.
    b->clickCallback();
    run(600);
    EXPECT_EQ(sent.size(), 2u);
    ASSERT_TRUE(activePopup());
    EXPECT_EQ(activePopup()->args["title"]["text"].toString(), L("TRICK_OR_TREAT_DONE_DIALOG_TITLE"));
    activePopup()->close(tbl({{"force", true}}));
    run(600);
    bowl("haunted")->clickCallback();
    EXPECT_EQ(sent.size(), 3u);
    run(1100);
    // The next day the first house works again.
    platform::engine().clock.setWallSeconds(platform::engine().clock.wallSeconds() + 86400);
    bowl()->clickCallback();
    EXPECT_EQ(sent.size(), 4u);
}

// The treat bursts candies from the bowl on the host's game layer for 500 ms, and the host's
// dancing eggs jump 1.5 times their height and are back down a second later.
TEST_F(VisitButtons, ATreatBurstsCandiesForHalfASecondAndTheDancingEggsJump) {
    setGifts(platform::arr({tbl({{"name", "none"}, {"weight", 1}})}));
    auto layer = qvl1000::qv2DLayer::create(tbl({{"parent", obj(host)}, {"sort", false}}));
    app->addUpdater(layer);
    auto dancing = comps::DancingEggOverlay::create(tbl({{"parent", obj(host)}}));
    platform::display::newRect(dancing->group(), 0, 0, 40, 60);  // stands for the row's eggs
    auto b = comps::ButtonCandyBowl::create(tbl({{"parent", obj(host)}, {"img", "art/missing.png"},
                                                 {"host", tbl({{"gamelayer", Value(layer)}, {"dancingEggs", Value(dancing)}})}}));
    b->clickCallback();
    ASSERT_TRUE(b->candyEmitter);
    run(300);
    EXPECT_GT(layer->numChildren(), 5u) << "candies";
    EXPECT_NEAR(dancing->z, 90, 1e-6) << "up 1.5 times its height in 200 ms";
    run(400);
    EXPECT_TRUE(b->candyEmitter->dead || !b->candyEmitter->emitting) << "the burst lasts 500 ms";
    run(400);
    EXPECT_NEAR(dancing->z, 0, 1e-6) << "back down 200 ms after 800 ms";
    run(1200);
    if (auto p = activePopup()) p->close(tbl({{"force", true}}));
    app->removeUpdater(layer);
    layer->destroy();
    dancing->destroy();
}

// Fault mended: the bowl loaded "food" with replace, dropping every other loaded table.
TEST_F(VisitButtons, TheBowlLoadsFoodBesideTheOtherTablesAndUnloadsOnlyItsOwn) {
    setGifts(platform::arr({tbl({{"name", "fdcupcake"}, {"weight", 1}})}));
    auto db = comps::dbmanager::instance();
    db->unload("food");
    db->load(std::vector<std::string>{"books"});
    auto b = bowl();
    b->clickCallback();
    EXPECT_TRUE(db->isLoaded("books"));
    EXPECT_TRUE(db->isLoaded("food"));
    run(1100);
    auto p = activePopup();
    ASSERT_TRUE(p);
    p->close(tbl({{"force", true}}));
    run(600);
    EXPECT_FALSE(db->isLoaded("food"));
    EXPECT_TRUE(db->isLoaded("books"));
    // Loaded before: it stays loaded after.
    db->load(std::vector<std::string>{"food"});
    platform::engine().clock.setWallSeconds(platform::engine().clock.wallSeconds() + 86400);
    code = data::nestara::kResultInvalidInitialization;
    auto again = bowl();
    again->clickCallback();
    run(1100);
    if (auto q = activePopup()) q->close(tbl({{"force", true}}));
    run(600);
    EXPECT_TRUE(db->isLoaded("food"));
}

// Downloaded gift lists that cannot be drawn from are refused with a log line; nothing is given.
TEST_F(VisitButtons, AGiftListThatCannotBeDrawnGivesNothing) {
    struct Case {
        const char* name;
        Value list;
        const char* logged;
    };
    const Case cases[] = {
        {"weights of 0", platform::arr({tbl({{"name", "fdcupcake"}, {"weight", 0}})}), "the weights sum to 0"},
        {"not a list", Value("fdcupcake"), "missing or empty"},
        {"unknown item", platform::arr({tbl({{"name", "nosuchthing"}, {"weight", 5}})}), "names no known item"},
        {"weight not a number", platform::arr({tbl({{"name", "fdcupcake"}, {"weight", "9"}})}), "no usable weight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setGifts(c.list);
        auto b = bowl();
        EXPECT_EQ(b->giftItem(), "");
        EXPECT_TRUE(log.has(c.logged));
    }
    EXPECT_EQ(count("fdcupcake"), 0);
    EXPECT_EQ(count("nosuchthing"), 0);
}

TEST_F(VisitButtons, NoEggsOrNoCostumesEndTheTapWithAPopup) {
    data::models::appSession().set("costumedEggs", platform::arr({}));
    for (auto tapIt : {std::function<void()>([&] { bowl()->clickCallback(); }),
                       std::function<void()>([&] { comps::ButtonPumpkinPail::create(tbl({{"img", "art/missing.png"}}))->clickCallback(); })}) {
        tapIt();
        run(600);
        auto p = activePopup();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->args["title"]["text"].toString(), L("TRICK_OR_TREAT_FAIL_DIALOG_TITLE"));
        p->close(tbl({{"force", true}}));
        run(600);
    }
    EXPECT_TRUE(sent.empty());
}

// Every failed trip (a refused request, an answer without a usable RID or UN) refunds the ticket.
TEST_F(VisitButtons, ThePailRefundsItsTicketOnEveryFailure) {
    Value n = comps::hud::nestara();
    struct Case {
        const char* name;
        int code;
        Value data;
    };
    const Case cases[] = {
        {"no native library", data::nestara::kResultInvalidInitialization, Value()},
        {"flood", data::nestara::kResultFloodProtection, Value()},
        {"RID not a number", data::nestara::kResultSuccess, tbl({{"RID", "x"}, {"UN", "Kai"}})},
        {"UN too long", data::nestara::kResultSuccess, tbl({{"RID", 4}, {"UN", std::string(200, 'k')}})},
        {"UN missing", data::nestara::kResultSuccess, tbl({{"RID", 4}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        n.set("tickets", 3);
        n.set("maximumTickets", 5);
        n.set("nextTicketTime", platform::engine().clock.wallSeconds() + 1e6);  // none regenerates meanwhile
        n.set("nextRandomEggId", 7);
        code = c.code;
        answerData = c.data;
        auto pail = comps::ButtonPumpkinPail::create(tbl({{"img", "art/missing.png"}}));
        pail->clickCallback();
        EXPECT_EQ(n["tickets"].toNumber(), 3);
        EXPECT_EQ(n["nextRandomEggId"].toNumber(), 8);
        EXPECT_TRUE(data::models::appSession()["visitMode"].isNil());
        run(600);
        if (auto p = activePopup()) p->close(tbl({{"force", true}}));
        run(600);
    }
    // A good answer spends the ticket and sets the trick-or-treat visit; it carries the house.
    n.set("tickets", 3);
    code = data::nestara::kResultSuccess;
    answerData = tbl({{"RID", 11}, {"UN", "Kai"}, {"sharedData", tbl({{"activeHouse", 1}})}});
    comps::ButtonPumpkinPail::create(tbl({{"img", "art/missing.png"}}))->clickCallback();
    EXPECT_EQ(n["tickets"].toNumber(), 2);
    EXPECT_EQ(n["nextRandomEggId"].toNumber(), 12);
    EXPECT_EQ(data::models::appSession()["visitMode"].toNumber(), 6);
}

}  // namespace
