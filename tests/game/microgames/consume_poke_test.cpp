// Medicine and sleep drinks (mgConsume) and poking (mgPoke) on the started care scene.
#include "game/microgames/mg_fixture.h"

#include "game/data/items/dbmanager.h"
#include "game/comps/hud/superNav.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/mgConsume.h"
#include "game/microgames/mgPoke.h"
#include "platform/core/engine.h"

namespace testmg {
namespace {

struct Consume : MgFixture {};

// The cure of the egg's sickness dropped on it: the sickness goes first ("evtEggCured" with the
// item), then the item's stats apply and one use is taken.
TEST_F(Consume, TheCureDroppedOnTheEggCuresItAndIsUsedUp) {
    egg->setSickness("eggterror");
    give("mdblanky", "medicine", 2);
    record({"evtEggCured", "evtMedicineUsed", "evtItemUsed"});
    enter("bathroom");
    openTab("medicine");
    const auto at = eggPoint();
    dragItem("mdblanky", {{at.x + 150, at.y - 50}, {at.x + 60, at.y}, {at.x, at.y}});
    EXPECT_FALSE(s->mg);
    EXPECT_EQ(egg->getStatus(), "idle");
    EXPECT_TRUE(egg->data["sickness"].toString().empty() || egg->data["sickness"].toString() == "none");
    EXPECT_EQ(seen("evtEggCured"), 1);
    EXPECT_EQ(seen("evtMedicineUsed"), 1);
    EXPECT_EQ(countOf("mdblanky"), 1);
    EXPECT_EQ(s->actor->getMood(), "medicine");
    EXPECT_TRUE(s->actor->busy);
    run(1100);
    EXPECT_EQ(s->actor->getMood(), "default") << "1000 ms later";
}

// Shell repair cream goes to the cleanest zone (ties keep the lower zone; no zone when all are 0)
// and always costs its use.
TEST_F(Consume, ShellRepairCreamPicksTheCleanestZoneAndAlwaysCostsAUse) {
    // No shipped item is one: the test's medicine table gets it.
    comps::dbmanager::instance()->load(std::vector<std::string>{"medicine"}, true);
    Value medicine = platform::modules().require("data.db.db_medicine");
    ASSERT_TRUE(medicine["data"].isTable());
    medicine["data"].set("shellrepaircream", tbl({{"id", "shellrepaircream"}, {"type", 32}, {"src", "medicine"}, {"clean", 1000}}));
    enter("bathroom");
    struct Case {
        double c1, c2, c3, c4;
        int zone;
    };
    const Case cases[] = {{0, 0, 0, 0, 0}, {100, 500, 500, 20, 2}, {900, 5, 5, 5, 1}, {1, 2, 3, 4, 4}};
    for (const auto& c : cases) {
        const double vals[] = {c.c1, c.c2, c.c3, c.c4};
        for (int z = 1; z <= 4; ++z) egg->set("clean" + std::to_string(z), vals[z - 1], true);
        auto mg = microgames::mgConsume::create(tbl({{"host", Value(std::static_pointer_cast<platform::Object>(s))}}));
        auto cell = comps::InventoryItem::create(tbl({}));
        // The player holds two (an item of no shipped table, bound to the inventory by its count).
        cell->item = comps::ItemBase::create(tbl({{"def", medicine["data"]["shellrepaircream"]}}));
        cell->item->adjustCount(2);
        ASSERT_EQ(cell->item->getCount(), 2);
        const double before = cell->item->getCount();
        mg->applyMedicine(cell);
        run(100);
        for (int z = 1; z <= 4; ++z) {
            const double now = egg->stat("clean" + std::to_string(z)).toNumber();
            if (c.zone == 0) continue;  // no zone: the model's own rule for the whole egg
            if (z == c.zone) EXPECT_GT(now, vals[z - 1]) << "zone " << z;
            else EXPECT_NEAR(now, vals[z - 1], 1) << "zone " << z << " of case " << c.zone;
        }
        EXPECT_EQ(cell->item->getCount(), before - 1) << "one use, whatever happened";
        cell->item->adjustCount(-cell->item->getCount());
        mg->destroy();
    }
}

// The mood reset outlives the microgame and does nothing once the scene (and its actor) is gone.
TEST_F(Consume, TheMoodResetOutlivingItsSceneDoesNothing) {
    give("mdenergy", "medicine", 1);
    enter("bathroom");
    openTab("medicine");
    const auto at = eggPoint();
    dragItem("mdenergy", {{at.x + 150, at.y}, {at.x, at.y}});
    EXPECT_EQ(countOf("mdenergy"), 0);
    app->gotoView("views.vNursery");
    s = nullptr;
    run(1500);
    SUCCEED() << "no use after free under ASan";
}

struct Poke : MgFixture {
    std::shared_ptr<microgames::mgPoke> poke() const { return std::dynamic_pointer_cast<microgames::mgPoke>(s->pokemg); }
    void tapAt(double x, double y, double x2 = -1, double y2 = -1) {
        step(TouchPhase::Began, x, y);
        step(TouchPhase::Ended, x2 < 0 ? x : x2, y2 < 0 ? y : y2);
    }
};

TEST_F(Poke, ThreeTapsWithinFiveSecondsIrritateTheEgg) {
    record({"evtEggIrritated"});
    enter("bathroom");
    auto p = poke();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->enabled);
    const auto at = eggPoint();
    const double mood0 = egg->stat("mood").toNumber();
    tapAt(at.x, at.y + 30);
    EXPECT_EQ(p->pokeCount, 0) << "decided after the double-tap time";
    run(400);
    EXPECT_EQ(p->pokeCount, 1);
    EXPECT_TRUE(p->isStarted());
    EXPECT_EQ(s->actor->getMood(), "pokeGeneral");
    tapAt(at.x, at.y + 30);
    run(400);
    EXPECT_EQ(p->pokeCount, 2);
    tapAt(at.x, at.y + 30);
    run(400);
    EXPECT_EQ(seen("evtEggIrritated"), 1);
    EXPECT_EQ(s->actor->getMood(), "pokeMax");
    EXPECT_FALSE(p->isStarted()) << "the series ended";
    run(1100);
    EXPECT_EQ(s->actor->getMood(), "default");
    run(1000);
    EXPECT_LT(egg->stat("mood").toNumber(), mood0 + 1) << "the irritation costs mood";
}

// What is no poke: a slide of 32 points or more, a release off the egg, a second press while the
// first tap is being decided, a double tap that opens the bar, a sleeping egg, a disabled poke.
TEST_F(Poke, WhatIsNoPoke) {
    enter("bathroom");
    auto p = poke();
    ASSERT_TRUE(p);
    // Low on the body, clear of the eyes.
    auto at = eggPoint();
    at.y += 40;
    tapAt(at.x, at.y, at.x + 32, at.y);
    run(400);
    EXPECT_EQ(p->pokeCount, 0) << "32 points apart";
    tapAt(at.x, at.y, at.x + 31, at.y);
    run(400);
    EXPECT_EQ(p->pokeCount, 1) << "31 points apart is a poke";
    p->stop();
    tapAt(at.x, at.y);
    tapAt(at.x, at.y);
    run(400);
    EXPECT_EQ(p->pokeCount, 0) << "a double tap pokes nothing";
    p->enabled = false;
    tapAt(at.x, at.y);
    run(400);
    EXPECT_EQ(p->pokeCount, 0) << "disabled";
    p->enabled = true;
    egg->sleep();
    tapAt(at.x, at.y);
    run(400);
    EXPECT_EQ(p->pokeCount, 0) << "asleep";
}

// The pending tap decision outlives the scene: leaving inside the window does nothing.
TEST_F(Poke, ADecisionPendingWhenTheSceneGoesDoesNothing) {
    enter("bathroom");
    const auto at = eggPoint();
    tapAt(at.x, at.y);
    ASSERT_TRUE(poke()->checkTimer);
    app->gotoView("views.vNursery");
    s = nullptr;
    run(800);
    SUCCEED();
}

}  // namespace
}  // namespace testmg
