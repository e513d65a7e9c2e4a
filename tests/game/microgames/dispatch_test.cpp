// The care scene's dispatch of shelf drags: the microgame of the item's type, the touch
// microgames switched off while it runs and back on by clearMG however it ends, items without a
// microgame, the shelf's states, the item-use count and spells cast on a visit.
#include "game/microgames/mg_fixture.h"

#include "game/comps/hud/superNav.h"
#include "game/data/models/modelEgg.h"
#include "game/popups/castSpell.h"

namespace testmg {
namespace {

using game::views::vGame;

struct Dispatch : MgFixture {};

// Touch ownership: a medicine drag makes mgConsume and takes tickle, poke, combos and the bar's
// tap-and-hold; clearMG gives all of them back, also when the microgame ended itself.
TEST_F(Dispatch, AMedicineDragOwnsTheTouchesUntilItsMicrogameEnds) {
    give("mdenergy", "medicine", 2);
    enter("bathroom");
    ASSERT_TRUE(s->pokemg) << "the poke microgame lives with the scene";
    EXPECT_TRUE(s->pokemg->enabled);
    openTab("medicine");
    const auto egg = eggPoint();
    dragItem("mdenergy", {{egg.x + 200, egg.y - 100}, {egg.x + 100, egg.y}}, false);
    ASSERT_TRUE(s->mg);
    EXPECT_EQ(s->mg->name, "mgConsume");
    EXPECT_EQ(s->mgName, "microgames.mgConsume");
    EXPECT_FALSE(s->pokemg->enabled);
    EXPECT_FALSE(s->nav->taphold);
    EXPECT_EQ(s->actor->getMood(), "surprised") << "the egg watches the item";
    // A drop far from the egg gives nothing and still ends the microgame.
    step(TouchPhase::Moved, 900, 100);
    step(TouchPhase::Ended, 900, 100);
    EXPECT_FALSE(s->mg);
    EXPECT_TRUE(s->mgName.empty());
    EXPECT_TRUE(s->pokemg->enabled);
    EXPECT_TRUE(s->nav->taphold);
    EXPECT_EQ(countOf("mdenergy"), 2) << "not given, not taken";
    EXPECT_EQ(s->actor->getMood(), "surprised") << "only a cancelled drag returns the face to default";
}

// A microgame that destroys itself is dropped by clearMG from its own destroy: the scene forgets
// it at once and the touch microgames come back.
TEST_F(Dispatch, AMicrogameThatDestroysItselfGivesTheTouchesBack) {
    give("mdenergy", "medicine", 1);
    enter("bathroom");
    openTab("medicine");
    dragItem("mdenergy", {{800, 200}}, false);
    ASSERT_TRUE(s->mg);
    auto m = s->mg;
    m->destroy();
    EXPECT_FALSE(s->mg);
    EXPECT_TRUE(s->pokemg->enabled);
    EXPECT_TRUE(s->nav->taphold);
    step(TouchPhase::Ended, 800, 200);
    EXPECT_FALSE(s->mg) << "the rest of the drag makes nothing";
}

TEST_F(Dispatch, AnItemWithoutAMicrogameIsOnlyCarried) {
    give("fdtangelo", "food", 1);
    enter("bathroom");
    // The bathroom shows no food tab: the shelf is given it for the test.
    s->setShelfMenu(platform::arr({"food"}));
    run(100);
    openTab("food");
    log.lines.clear();
    Log::debugLevel = Log::LEVEL_WARN;
    const auto egg = eggPoint();
    dragItem("fdtangelo", {{egg.x + 150, egg.y}, {egg.x, egg.y}});
    EXPECT_FALSE(s->mg);
    bool warned = false;
    for (const auto& l : log.lines) warned |= l.find("Can't find minigame for item:") != std::string::npos;
    Log::debugLevel = Log::LEVEL_ERROR;
    EXPECT_TRUE(warned);
    EXPECT_EQ(countOf("fdtangelo"), 1);
}

// Opening the shelf fully ends a running microgame 1 ms later and clears the bar; the egg looks at
// the shelf two seconds later.
TEST_F(Dispatch, OpeningTheShelfEndsTheMicrogame) {
    give("mdenergy", "medicine", 1);
    enter("bathroom");
    openTab("medicine");
    dragItem("mdenergy", {{800, 200}}, false);
    ASSERT_TRUE(s->mg);
    s->onInvChange(tbl({{"state", "open"}}));
    EXPECT_TRUE(s->mg) << "cleared 1 ms later";
    EXPECT_GT(s->egglooktime, 0);
    run(20);
    EXPECT_FALSE(s->mg);
    EXPECT_TRUE(s->pokemg->enabled);
}

TEST_F(Dispatch, ItemUseIsCountedOncePerUseAndNeverWithoutAnId) {
    give("mdenergy", "medicine", 2);
    enter("bathroom");
    auto used = [&] { return user()->data["itemsUsed"]["mdenergy"].toNumber(0); };
    // Energy given as the sleep minigame gives it: an effect with no item behind it.
    egg->applyItem(tbl({{"energy", 10}}));
    EXPECT_TRUE(user()->data["itemsUsed"].isTable());
    EXPECT_EQ(used(), 0);
    auto useMedicine = [&] {
        openTab("medicine");
        const auto at = eggPoint();
        dragItem("mdenergy", {{at.x + 150, at.y}, {at.x, at.y}});
        run(200);
    };
    useMedicine();
    EXPECT_EQ(countOf("mdenergy"), 1);
    EXPECT_EQ(used(), 1);
    // Entering the scene again adds no second listener.
    s->gotoRoom("bedroom", true);
    run(200);
    app->gotoView("views.vNursery");
    run(400);
    enter("bathroom");
    useMedicine();
    EXPECT_EQ(countOf("mdenergy"), 0);
    EXPECT_EQ(used(), 2);
}

// Spells dropped on a visit: each outcome of the cast-spell popup; only a confirmed cast takes a
// spell and counts a use.
TEST_F(Dispatch, ASpellCastOnAVisitTakesOneSpellOnlyWhenConfirmed) {
    struct Case {
        const char* state;
        double left, used;
    };
    const Case cases[] = {{"refused", 3, 0}, {"cancelled", 3, 0}, {"error", 3, 0}, {"confirmed", 2, 1}};
    give("spsparklesurprise", "spells", 3);
    enter("bathroom");
    s->visiting = true;
    for (const auto& c : cases) {
        auto cell = comps::InventoryItem::create(tbl({}));
        for (const auto& it : user()->getInv(platform::arr({"spells"})))
            if (it->id == "spsparklesurprise") cell->item = it;
        ASSERT_TRUE(cell->item);
        // On the tab column: nothing opens.
        s->onInvDrop(tbl({{"item", Value(cell)}, {"ev", tbl({{"x", 5}, {"y", 300}})}}));
        EXPECT_FALSE(popups::castSpell::pending()) << c.state;
        s->onInvDrop(tbl({{"item", Value(cell)}, {"ev", tbl({{"x", 600}, {"y", 300}})}}));
        ASSERT_TRUE(popups::castSpell::pending()) << c.state;
        EXPECT_TRUE(popups::castSpell::answer(c.state, 7));
        EXPECT_FALSE(popups::castSpell::answer(c.state)) << "answered once";
        run(50);
        EXPECT_EQ(countOf("spsparklesurprise"), c.left) << c.state;
        EXPECT_EQ(user()->data["itemsUsed"]["spsparklesurprise"].toNumber(0), c.used) << c.state;
    }
}

}  // namespace
}  // namespace testmg
