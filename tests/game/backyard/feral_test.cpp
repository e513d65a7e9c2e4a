// Runaway eggs in the backyard: hiding and peeking, an egg that finds no free spot, the game's
// time limits, repeatable draws, and the tap game played to a win and to a loss.
#include <gtest/gtest.h>

#include "game/backyard/backyard_fixture.h"
#include "game/comps/meters/feralGameMeter.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "platform/display/sprite.h"

namespace {

using game::views::vBackyard;
using platform::tbl;
using platform::Value;

struct Feral : testbackyard::Backyard {
    std::shared_ptr<data::models::modelEgg> feralEgg() {
        auto e = watchedEgg();
        EXPECT_TRUE(e);
        if (e) e->goFeral();
        EXPECT_EQ(e->getStatus(), "feral");
        return e;
    }
    static Value began() { return tbl({{"phase", "began"}}); }
    // Makes the actor peek at the next frame.
    void peekNow(vBackyard::FeralEgg& e) {
        e.state = "hiding";
        e.nextPeek = 0;
        run(40);
    }
};

// A count without its own key takes the nearest lower count's value, else the default.
TEST_F(Feral, EveryCountOfEggsHasATimeLimit) {
    Value b = data::balancing::B();
    Value keep3 = b["FERAL_GAME_TIME_LIMIT_3"];
    const double two = b["FERAL_GAME_TIME_LIMIT_2"].toNumber();
    b.set("FERAL_GAME_TIME_LIMIT_3", Value());
    EXPECT_DOUBLE_EQ(vBackyard::feralTimeLimit(3), two);
    b.set("FERAL_GAME_TIME_LIMIT_3", keep3);
    EXPECT_DOUBLE_EQ(vBackyard::feralTimeLimit(3), keep3.toNumber());
    EXPECT_DOUBLE_EQ(vBackyard::feralTimeLimit(40), b["FERAL_GAME_TIME_LIMIT_18"].toNumber());
    for (int n = 1; n <= 18; ++n) EXPECT_GT(b["FERAL_GAME_TIME_LIMIT_" + std::to_string(n)].toNumber(), 0) << n;
    Value keep1 = b["FERAL_GAME_TIME_LIMIT_1"];
    b.set("FERAL_GAME_TIME_LIMIT_1", Value());
    EXPECT_GT(vBackyard::feralTimeLimit(1), 0);
    b.set("FERAL_GAME_TIME_LIMIT_1", keep1);
    EXPECT_EQ(vBackyard::timeText(7), "00:07");
}

// Hiding, peeking, unpeeking, vanishing and coming back at another spot; an egg that finds the
// yard's spots all taken stays away and tries again at its next reappear time.
TEST_F(Feral, AnEggWithoutAFreeSpotStaysAwayAndTriesAgain) {
    feralEgg();
    auto s = enter();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->feralEggs.size(), 1u);
    auto& e = *s->feralEggs.front();
    EXPECT_EQ(e.state, "hiding");
    ASSERT_TRUE(e.spot);
    EXPECT_EQ(s->hidingSpots[1].size(), 7u);  // eight from the props, one taken
    peekNow(e);
    EXPECT_EQ(e.state, "peeking");
    e.peekTime = 0;
    run(40);
    EXPECT_EQ(e.state, "unpeeking");
    e.disappearTime = 0;
    run(40);
    EXPECT_EQ(e.state, "invisible");
    EXPECT_FALSE(e.spot);
    EXPECT_EQ(s->hidingSpots[1].size(), 8u);
    // Every spot taken away: it stays invisible and draws a new time.
    auto spots = s->hidingSpots[1];
    s->hidingSpots[1].clear();
    e.reappearTime = 0;
    run(40);
    EXPECT_EQ(e.state, "invisible");
    EXPECT_GT(e.reappearTime, 0);
    EXPECT_FALSE(e.ui()->isVisible());
    s->hidingSpots[1] = spots;
    e.reappearTime = 0;
    run(40);
    EXPECT_EQ(e.state, "hiding");
    EXPECT_TRUE(e.ui()->isVisible());
}

// Picking up the creature beside which the egg hides surprises it: it vanishes at once.
TEST_F(Feral, PickingUpItsCreatureExposesAHidingEgg) {
    stock(1, {{"normalcute", 2}});
    feralEgg();
    auto s = enter();
    run(600);
    auto c = s->critterOfEgg("e1");
    ASSERT_TRUE(c);
    auto& e = *s->feralEggs.front();
    // Move it to the creature's spot.
    if (e.spot) s->hidingSpots[1].push_back(*e.spot);
    e.spot.reset();
    auto& spots = s->hidingSpots[1];
    auto it = std::find_if(spots.begin(), spots.end(), [](const vBackyard::HidingSpot& h) { return h.eggId == "e1"; });
    ASSERT_NE(it, spots.end());
    e.spot = *it;
    spots.erase(it);
    e.state = "hiding";
    e.nextPeek = 1e18;
    s->removeHidingSpot(c);
    run(40);
    EXPECT_EQ(e.state, "invisible");
    EXPECT_FALSE(e.spot);
    for (auto& h : s->hidingSpots[1]) EXPECT_NE(h.eggId, "e1");
}

// The draws of a start repeat when the runner's clocks read the same.
TEST_F(Feral, TheDrawsRepeatOnTheSameClocks) {
    feralEgg();
    auto s = enter();
    ASSERT_EQ(s->feralEggs.size(), 1u);
    platform::engine().clock.setWallSeconds(1.7e9);
    // Both starts find the same spots.
    s->feralEggs.front()->spot.reset();
    const auto spots = s->hidingSpots[1];
    s->initFeralEggs();
    const double first = s->feralEggs.front()->nextPeek;
    const double x1 = s->feralEggs.front()->x();
    s->feralEggs.front()->spot.reset();
    s->hidingSpots[1] = spots;
    s->initFeralEggs();
    EXPECT_DOUBLE_EQ(s->feralEggs.front()->nextPeek, first);
    EXPECT_DOUBLE_EQ(s->feralEggs.front()->x(), x1);
}

// One runaway egg plays with five decoys; a decoy tap fills nothing; five taps win, tame the egg
// and lead to the nursery.
TEST_F(Feral, FiveTapsWin) {
    auto egg = feralEgg();
    auto s = enter();
    auto* e = s->feralEggs.front().get();
    peekNow(*e);
    EXPECT_TRUE(s->onFeralTap(began(), e));
    EXPECT_TRUE(s->microGameActive);
    ASSERT_TRUE(s->eggMeter);
    EXPECT_EQ(s->seconds, static_cast<int>(vBackyard::feralTimeLimit(1)));
    run(3900);  // the countdown
    ASSERT_TRUE(s->gameTimer);
    ASSERT_EQ(s->feralEggs.size(), 6u);
    int decoys = 0;
    for (auto& f : s->feralEggs) decoys += f->isDecoy;
    EXPECT_EQ(decoys, 5);
    auto* d = s->feralEggs.back().get();
    peekNow(*d);
    EXPECT_FALSE(s->onFeralTap(began(), d));
    EXPECT_EQ(s->eggMeter->getValue(), 0);
    for (int i = 1; i <= 5; ++i) {
        peekNow(*e);
        ASSERT_EQ(e->state, "peeking") << i;
        EXPECT_TRUE(s->onFeralTap(began(), e));
        // A second tap on the same peek does nothing.
        s->onFeralTap(began(), e);
        EXPECT_EQ(s->eggMeter->getValue(), i);
    }
    EXPECT_EQ(e->state, "win");
    EXPECT_EQ(egg->getStatus(), "idle");
    EXPECT_FALSE(s->gameTimer);
    run(3000);
    EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNursery");
}

// The time runs out with fewer than five cells: the decoys go, the screen fades out and back,
// and the runaway egg hides again, still runaway.
TEST_F(Feral, TimeUpLoses) {
    auto egg = feralEgg();
    auto s = enter();
    auto* e = s->feralEggs.front().get();
    peekNow(*e);
    s->onFeralTap(began(), e);
    run(3900);
    ASSERT_TRUE(s->gameTimer);
    run(1000.0 * (s->seconds + 1));
    EXPECT_EQ(s->feralEggs.size(), 1u);
    EXPECT_TRUE(s->loseCurtain);
    EXPECT_TRUE(s->microGameActive);
    run(4200);
    EXPECT_FALSE(s->microGameActive);
    EXPECT_FALSE(s->loseCurtain);
    EXPECT_EQ(egg->getStatus(), "feral");
    ASSERT_EQ(s->feralEggs.size(), 1u);
    EXPECT_NE(s->feralEggs.front()->state, "stopped");
    EXPECT_EQ(app->getCurrentView(), s);
}

}  // namespace

