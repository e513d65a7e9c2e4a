// Tickling the egg (mgTickle2) on the started care scene: the start count, the spot's points, the
// laugh rewards and their coin cap, the carried annoyance and the touch ownership.
#include "game/microgames/mg_fixture.h"

#include "framework/utils/InputFocusManager.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/mgTickle2.h"
#include "platform/core/engine.h"

namespace testmg {
namespace {

struct Tickle : MgFixture {
    std::shared_ptr<microgames::mgTickle2> tickle() const {
        return std::dynamic_pointer_cast<microgames::mgTickle2>(s->ticklemg);
    }
    static Value move(double x, double y) { return tbl({{"phase", "moved"}, {"x", x}, {"y", y}}); }
    // Rubs to and fro over the egg with real touches until the game starts (or n moves).
    int rubUntilPlaying(int n = 200) {
        const auto at = eggPoint();
        step(TouchPhase::Began, at.x, at.y);
        int moves = 0;
        while (moves < n && !tickle()->playing()) {
            ++moves;
            step(TouchPhase::Moved, at.x + (moves % 2 ? 30 : -30), at.y);
        }
        return moves;
    }
};

// The start count: 19 counted moves start nothing, the 20th starts the game and is not itself a
// tickle; with real touches the decay every 150 ms makes it take more than 20.
TEST_F(Tickle, TwentyCountedMovesStartAGameAndTheLastIsNoTickle) {
    enter("playroom");
    auto t = tickle();
    ASSERT_TRUE(t) << "the scene makes the tickle microgame";
    const auto at = eggPoint();
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(t->touch(move(at.x, at.y))) << i;
    EXPECT_FALSE(t->playing());
    EXPECT_TRUE(t->touch(move(at.x, at.y))) << "the 20th is taken";
    EXPECT_TRUE(t->playing());
    EXPECT_EQ(t->tickles, 0) << "the starting move is no tickle";
    EXPECT_EQ(t->idleCount, 0);
    t->stop();
    t->touch(tbl({{"phase", "ended"}}));
    // Off the egg nothing counts.
    EXPECT_FALSE(t->touch(move(5, 5)));
    EXPECT_EQ(t->idleCount, 0);
    // Real touches.
    const int moves = rubUntilPlaying();
    EXPECT_TRUE(t->playing());
    EXPECT_GT(moves, 20) << "the count decays while rubbing";
    EXPECT_TRUE(t->tickling);
    EXPECT_EQ(utils::InputFocusManager::getFocusName(), "mgTickle2");
    step(TouchPhase::Ended, at.x, at.y);
    EXPECT_FALSE(t->tickling);
    EXPECT_NE(utils::InputFocusManager::getFocusName(), "mgTickle2") << "the finger let go";
}

// Points by distance from the spot: inside 2, first ring 1, second ring 0, beyond 0 (but the egg
// still rocks); the spot moves on after B.tickleMoveAmount points.
TEST_F(Tickle, PointsByDistanceFromTheSpot) {
    enter("playroom");
    auto t = tickle();
    ASSERT_TRUE(t);
    const auto at = eggPoint();
    t->startGame();
    struct Case {
        const char* where;
        double d2;  // squared distance from the centre
        double points;
    };
    t->spot = {at.x, at.y, 5, 25};
    const Case cases[] = {
        {"centre", 0, 2},
        {"edge of the spot", 49, 2},
        {"first ring", 25 + t->ring1, 1},
        {"second ring", 25 + t->ring2, 0},
        {"beyond", 25 + t->ring2 + 400, 0},
    };
    for (const auto& c : cases) {
        t->spot = {at.x, at.y, 5, 25};
        t->spotCount = 0;
        const double y = at.y - std::sqrt(c.d2);
        ASSERT_TRUE(s->actor->isOver(at.x, y)) << c.where;
        EXPECT_TRUE(t->touch(move(at.x, y))) << c.where;
        EXPECT_EQ(t->spotCount, c.points) << c.where;
    }
    EXPECT_EQ(t->tickleratio, 0) << "the ratio waits for the decay step";
    // A spot lies on the body.
    for (int i = 0; i < 20; ++i) {
        t->makeCircle();
        EXPECT_TRUE(s->actor->isOver(t->spot.x, t->spot.y)) << t->spot.x << "," << t->spot.y;
    }
}

// Laughing pays on the 7th frame and then every 6th; the session's coin cap stops the coins but
// not the mood or "evtEggTickled"; a tutorial egg pays none; a game without rewards stops quietly.
TEST_F(Tickle, LaughRewardsFollowTheFramesAndTheCoinCap) {
    record({"evtEggTickled", "evtEggTickleFinished"});
    enter("playroom");
    auto t = tickle();
    ASSERT_TRUE(t);
    struct Case {
        const char* what;
        std::string eggtype;
        double coinsBefore;
        double coinsAfter;
    };
    const double cap = t->tickleMaxCoinsPerSess;
    const Case cases[] = {
        {"below the cap", "normal", 0, 2},
        {"one below the cap", "normal", cap - 1, cap},
        {"at the cap", "normal", cap, cap},
        {"tutorial egg", "tutorial", 0, 0},
    };
    for (const auto& c : cases) {
        events.clear();
        egg->data.set("eggtype", c.eggtype);
        t->startGame();
        t->ts.set("coins", c.coinsBefore);
        t->sstime = 0;
        t->mood = 2;
        t->moodTick = 1e18;  // the shown mood stays
        t->gameIdletick = 1e18;
        egg->set("mood", 5000, true);
        const double mood0 = egg->stat("mood").toNumber();
        platform::engine().stepFrames(6);
        EXPECT_EQ(seen("evtEggTickled"), 0) << c.what;
        platform::engine().stepFrames(1);
        EXPECT_EQ(seen("evtEggTickled"), 1) << c.what << ": the 7th frame";
        platform::engine().stepFrames(5);
        EXPECT_EQ(seen("evtEggTickled"), 1) << c.what;
        platform::engine().stepFrames(1);
        EXPECT_EQ(seen("evtEggTickled"), 2) << c.what << ": 6 frames later";
        EXPECT_EQ(t->ts["coins"].toNumber(), c.coinsAfter) << c.what;
        EXPECT_GT(egg->stat("mood").toNumber(), mood0) << c.what << ": the laugh raises the mood";
        t->stop();
        EXPECT_EQ(seen("evtEggTickleFinished"), 1) << c.what;
    }
    egg->data.set("eggtype", "normal");
    events.clear();
    t->startGame();
    t->stop();
    EXPECT_EQ(seen("evtEggTickleFinished"), 0) << "no reward, no finish";
}

// The carried annoyance at a game start, by the seconds since it was written, and its write-back
// when the game stops.
TEST_F(Tickle, CarriedAnnoyanceByTheClock) {
    enter("playroom");
    auto t = tickle();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->ts.isTable()) << "the record is made with the microgame";
    ASSERT_EQ(t->annoyCoolDown, 2000);
    const double now = data::models::modelBase::now();
    struct Case {
        const char* what;
        Value annoytime;
        double annoys;
        double expected;
        double expectedTime;
    };
    const Case cases[] = {
        {"within the same second", Value(now), 5, 5, now},  // n = -1 must not add one
        {"no annoytime", Value(), 5, 5, -1},
        {"10 s ago", Value(now - 10), 5, 1, now},  // floor(9.5 * 1000 / 2000) = 4
        {"long ago", Value(now - 3000), 5, 0, now},
        {"clock set back", Value(now + 100), 5, 5, now},
    };
    for (const auto& c : cases) {
        t->ts.set("sessionstart", now);
        t->ts.set("annoys", c.annoys);
        t->ts.set("annoytime", c.annoytime);
        t->startGame();
        EXPECT_EQ(t->annoys, c.expected) << c.what;
        EXPECT_EQ(t->ts["annoys"].toNumber(), c.expected) << c.what;
        if (c.expectedTime >= 0) {
            EXPECT_NEAR(t->ts["annoytime"].toNumber(), c.expectedTime, 1) << c.what;
        }
        t->stop();
        t->annoys = 0;
    }
    // A new tickle session forgets the annoyance and the coins.
    t->ts.set("sessionstart", now - 100000);
    t->ts.set("annoys", 9);
    t->ts.set("coins", 7);
    t->startGame();
    EXPECT_EQ(t->annoys, 0);
    EXPECT_EQ(t->ts["coins"].toNumber(), 0);
    // What a game ends with is written back.
    t->annoys = 12;
    t->stop();
    EXPECT_EQ(egg->data["session"]["tickle"]["annoys"].toNumber(), 12);
    EXPECT_NEAR(egg->data["session"]["tickle"]["annoytime"].toNumber(), now, 2);
}

// Over-tickling fills the annoyance frame by frame and the egg turns annoyed ("evtEggIrritated"),
// then hurt; annoyance drains the tickle level faster.
TEST_F(Tickle, OverTicklingAnnoysThenHurts) {
    record({"evtEggIrritated"});
    enter("playroom");
    auto t = tickle();
    ASSERT_TRUE(t);
    t->startGame();
    t->gameIdletick = 1e18;
    t->tickles = t->tickleMax;
    t->tickleratio = 1;
    t->tickleCooltick = 1e18;  // the ratio holds
    platform::engine().stepFrames(static_cast<int64_t>(t->annoyMax * 0.6));
    EXPECT_EQ(t->moodq, 3);
    EXPECT_EQ(t->decayrate, 2 + 1 + 1);
    t->tickleratio = 0;  // no more annoyance; the next mood step shows it
    run(600);
    EXPECT_GE(seen("evtEggIrritated"), 1);
    EXPECT_EQ(s->actor->getMood(), "tickleannoy");
    t->tickleratio = 1;
    platform::engine().stepFrames(static_cast<int64_t>(t->annoyMax));
    EXPECT_EQ(t->annoys, t->annoyMax) << "capped";
    EXPECT_EQ(t->moodq, 4);
    EXPECT_EQ(t->decayrate, 2 + 1 + 2);
    run(600);
    EXPECT_EQ(s->actor->getMood(), "ticklehurt");
}

// Touch ownership: a drag microgame switches the tickle off (and lets go of the finger); disabled,
// it counts nothing; the scene going away mid-game with the finger down is safe.
TEST_F(Tickle, OffDuringADragMicrogameAndSafeWhenTheSceneGoes) {
    give("clsockstick", "hygene", 1);
    enter("bathroom");
    auto t = tickle();
    ASSERT_TRUE(t);
    rubUntilPlaying();
    ASSERT_TRUE(t->playing());
    const auto at = eggPoint();
    step(TouchPhase::Ended, at.x, at.y);
    openTab("hygene");
    dragItem("clsockstick", {{at.x + 150, at.y}, {at.x + 40, at.y}, {at.x, at.y}}, false);
    ASSERT_TRUE(s->mg) << "the cleaning runs";
    EXPECT_FALSE(t->enabled);
    EXPECT_FALSE(t->playing()) << "stopped";
    EXPECT_FALSE(t->touch(move(at.x, at.y)));
    EXPECT_EQ(t->idleCount, 0);
    step(TouchPhase::Ended, at.x, at.y);
    run(100);
    EXPECT_FALSE(s->mg);
    EXPECT_TRUE(t->enabled) << "given back by clearMG";
    rubUntilPlaying();
    ASSERT_TRUE(t->playing());
    app->gotoView("views.vNursery");
    s = nullptr;
    run(2500);
    const auto here = platform::Point{480, 320};
    step(TouchPhase::Moved, here.x, here.y);
    step(TouchPhase::Ended, here.x, here.y);
    SUCCEED() << "no use after free under ASan";
}

}  // namespace
}  // namespace testmg
