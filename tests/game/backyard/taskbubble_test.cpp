// The task bubble of a creature away on a gift task, in the started backyard: the skip in two taps
// paid once and saved, the charm store for a player short of charms, the free collection once the
// time is up, and the ways the bubble closes (a tap on it, a touch outside, its own delay) with the
// wallet's charm panel.
#include <gtest/gtest.h>

#include "game/backyard/backyard_fixture.h"
#include "game/comps/hud/charmButton.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/critter.h"
#include "game/comps/actor/critterBubble.h"
#include "game/comps/hud/spinner.h"
#include "game/widgets/infobubble.h"
#include "platform/display/shapes.h"

namespace {

using platform::tbl;
using platform::Value;
using testbackyard::Backyard;
using game::views::vBackyard;
namespace tp = platform::display;

struct TaskBubble : Backyard {
    std::shared_ptr<vBackyard> s;
    comps::critterPtr c;

    // One creature sent on its gift task, the player holding the charms given.
    void away(double charms) {
        stock(1, {{"normalcute", 1}});
        user()->adjustCharms(tbl({{"charms", charms - user()->getCharms()}}));
        s = enter();
        run(800);
        c = s->critterOfEgg("e1");
        ASSERT_TRUE(c);
        s->creatureGift(c);
        run(300);
        ASSERT_TRUE(c->showsCutout());
    }
    void tapCreature() {
        auto p = c->hitbox->localToContent(0, 0);
        touch(tp::TouchPhase::Began, p.x, p.y);
        run(50);
        touch(tp::TouchPhase::Ended, p.x, p.y);
        run(400);
    }
    std::shared_ptr<comps::critterBubble> bubble() const { return s->taskBubble; }
    bool bankShown() const { return app->coind && app->coind->bankvis; }
    bool shown() const { return bubble() && bubble()->group->isVisible() && bubble()->group->alpha() > 0.99; }
    bool hasReward() const {
        for (auto& r : s->rewards)
            if (r->critter == c) return true;
        return false;
    }
    void press(const platform::DisplayObjectPtr& o) {
        ASSERT_TRUE(o && o->isVisible());
        tapOn(*o);
        run(300);
    }
};

// Fault kept away: one tap never pays; the second pays exactly the price, once, and the saved game
// has it at once (the game is ended without a last save and started again).
TEST_F(TaskBubble, TheSkipAsksForASecondTapPaysOnceAndIsSaved) {
    away(3);
    tapCreature();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(bankShown()) << "the charm panel shows with the bubble";
    auto skip = bubble()->skip;
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->state, "closed");
    // Something beneath that listens to taps (a harvest tree does) hears none of the skip's.
    auto sb = skip->btnClosed->contentBounds();
    auto under = platform::display::newRect(nullptr, (sb.xMin + sb.xMax) / 2, (sb.yMin + sb.yMax) / 2 - 12, 200, 120);
    under->toBack();
    int tapsBelow = 0;
    under->addEventListener("tap", [&](const Value&) {
        ++tapsBelow;
        return Value(true);
    });
    press(skip->btnClosed);
    EXPECT_EQ(skip->state, "open");
    EXPECT_DOUBLE_EQ(user()->getCharms(), 3) << "the first tap takes nothing";
    EXPECT_FALSE(hasReward());
    press(skip->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 2);
    EXPECT_TRUE(hasReward()) << "the task ended and its gift shows";
    EXPECT_EQ(tapsBelow, 0);
    under->removeSelf();
    EXPECT_FALSE(bubble()->buttonShown);
    EXPECT_FALSE(skip->btnOpen->isVisible());
    run(600);
    EXPECT_FALSE(shown()) << "the bubble fades out after the purchase";
    EXPECT_FALSE(c->data["onTask"].truthy());
    restart(false);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 2);
    EXPECT_FALSE(record("e1")["onTask"].truthy());
}

TEST_F(TaskBubble, ShortOfCharmsTheSkipLeadsToTheCharmStoreAndTakesNothing) {
    away(0);
    tapCreature();
    ASSERT_TRUE(shown());
    auto skip = bubble()->skip;
    EXPECT_EQ(skip->state, "red");
    press(skip->btnRed);
    run(2500);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 0);
    EXPECT_TRUE(c->data["onTask"].truthy());
    auto v = app->getCurrentView();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->name, "vMrZaruStore");
}

// Once the time is up one tap collects for nothing, even with no charms; a later task pays again.
TEST_F(TaskBubble, AfterTheEndOneTapCollectsFreeAndTheNextTaskPaysAgain) {
    away(1);
    tapCreature();
    ASSERT_TRUE(bubble());
    c->data.set("timestamp", comps::critter::wallNow() - 1);
    user()->adjustCharms(tbl({{"charms", -1}}));
    tapCreature();  // closes the bubble: the touch began outside it
    tapCreature();  // shows it again, now free
    ASSERT_TRUE(shown());
    EXPECT_TRUE(bubble()->free);
    EXPECT_EQ(bubble()->skip->state, "open");
    press(bubble()->skip->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 0);
    EXPECT_TRUE(hasReward());
    // Collect the gift, then a second task: the skip costs the price again.
    user()->adjustCharms(tbl({{"charms", 5}}));
    auto b = bubble();
    b->updateTime(comps::critter::wallNow() + 7200);
    EXPECT_FALSE(b->free);
    EXPECT_EQ(b->skip->state, "closed");
    EXPECT_DOUBLE_EQ(b->skip->charms, comps::critterBubble::price());
}

TEST_F(TaskBubble, ItClosesOnATapOnAnOutsideTouchAndByItselfButNotWhileTheSkipWaits) {
    away(3);
    // A tap on the bubble (away from its button) fades it and hides the charm panel.
    tapCreature();
    ASSERT_TRUE(shown());
    ASSERT_TRUE(bankShown());
    auto b = bubble()->bubble->bg->contentBounds();
    tap((b.xMin + b.xMax) / 2, b.yMin + 20);
    run(600);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(bankShown());
    EXPECT_FALSE(bubble()->group->isVisible()) << "a faded bubble takes no touches";
    // A touch outside closes it; the same touch on the creature does not open it again.
    tapCreature();
    ASSERT_TRUE(shown());
    tapCreature();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(bankShown());
    tapCreature();
    EXPECT_TRUE(shown()) << "the next tap opens it";
    // By itself after the info bubble's delay...
    run(4500);
    EXPECT_FALSE(shown());
    // ...but not while the skip waits for its second tap.
    tapCreature();
    press(bubble()->skip->btnClosed);
    ASSERT_EQ(bubble()->skip->state, "open");
    run(6000);
    EXPECT_TRUE(shown());
    EXPECT_DOUBLE_EQ(user()->getCharms(), 3);
}

// The looping first layer starts with the scene; one of the other seven comes 8 to 21 s apart,
// one at a time, and none once the scene is gone.
TEST_F(Backyard, TheAmbientLayersComeNowAndThen) {
    EXPECT_EQ(vBackyard::ambientLayer(1), "backyard_amb_layer_01");
    EXPECT_EQ(vBackyard::ambientLayer(8), "backyard_amb_layer_08");
    stock(1, {});
    auto s = enter();
    ASSERT_TRUE(s);
    run(100);
    EXPECT_TRUE(s->ambientTimer) << "the schedule started";
    EXPECT_EQ(s->ambientPlays, 0);
    run(7500);
    EXPECT_EQ(s->ambientPlays, 0) << "never before 8 s";
    run(14000);
    EXPECT_GE(s->ambientPlays, 1) << "by 21 s one has played";
    const int plays = s->ambientPlays;
    EXPECT_TRUE(s->ambientTimer) << "and the next waits";
    s->setupNextAmbient();
    EXPECT_EQ(s->ambientPlays, plays) << "a second schedule is not started while one waits";
    app->gotoView("views.vNhood");
    run(300);
    EXPECT_FALSE(s->ambientTimer);
    run(22000);
    EXPECT_EQ(s->ambientPlays, plays);
}

// A newly placed creature gets the spinner just behind it, fading in after 300 ms and out over
// 10 s; picking it up hides the spinner.
TEST_F(Backyard, ANewCreatureHasTheSpinnerBehindItUntilItFadesOrIsPickedUp) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    const std::string id = egg->_id;
    auto s = enter(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(s);
    run(200);
    auto c = s->critterOfEgg(id);
    ASSERT_TRUE(c && s->spin && s->spin->ui);
    auto g = s->spin->ui;
    EXPECT_EQ(g->parent(), s->cui);
    EXPECT_DOUBLE_EQ(g->xScale(), 0.4);
    EXPECT_DOUBLE_EQ(g->x(), c->x + c->hitbox->x());
    EXPECT_DOUBLE_EQ(g->y(), c->y + c->hitbox->y());
    s->depthSort(s->cui);
    EXPECT_LT(g->index(), c->ui->index()) << "behind the creature";
    run(1300);
    EXPECT_GT(g->alpha(), 0.9);
    run(11000);
    EXPECT_TRUE(g->isRemoved()) << "faded out and removed";
    EXPECT_FALSE(s->spin);
    // Another placement, then a pick-up: hidden at once.
    s->highlightNewCritter(c);
    ASSERT_TRUE(s->spin);
    auto p = c->hitbox->localToContent(0, 0);
    touch(tp::TouchPhase::Began, p.x, p.y);
    run(700);
    EXPECT_TRUE(s->selected);
    EXPECT_FALSE(s->spin->ui->isVisible());
    touch(tp::TouchPhase::Ended, p.x, p.y);
    run(300);
}

}  // namespace
