// The sleep minigame on the real care scene: its start (events, physics, the tutorial), the swipe
// over real bundles, the payout of each cut to its own bundle, the endings and their delays, and
// the back key. The world is paused where a test places bundles by hand, so nothing drifts.
#include "game/microgames/mg_fixture.h"

#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/partclasses.h"
#include "game/fx/particles.h"
#include "game/microgames/microBase.h"
#include "game/minigames/sleep/bundle.h"
#include "game/util/l10n.h"
#include "game/minigames/sleep/svSleepMinigame.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "support/recording_audio.h"

namespace testmg {
namespace {

using game::views::svSleepMinigame;
using minigames::sleep::dreambindle;
namespace phys = platform::physics;

double B(const char* k, double f) { return data::models::tuning(k, f); }

struct SleepGame : MgFixture {
    std::shared_ptr<svSleepMinigame> game;

    // The game opened from the playroom on an egg with this energy; tutorial done unless told.
    void start(double energy, bool tutorialDone = true) {
        egg->data.set("energy", energy);
        enter("playroom");
        if (tutorialDone) user()->setDataTable("Sleepmg", tbl({{"tutorialCompleted", 1}}));
        s->gotoRoom("sleepmg", true);
        run(50);
        game = std::dynamic_pointer_cast<svSleepMinigame>(s->sv);
        ASSERT_TRUE(game);
    }
    // Through the countdown into play.
    void play() {
        run(1000 + 3745 + 200);
        ASSERT_EQ(game->playState, svSleepMinigame::PLAY_STATE_PLAYING);
    }
    // No more waves, and the bundles stay where they are put.
    void holdStill() {
        game->nextWaveTime = 1e12;
        for (auto& b : game->bindle) b->removeBindle();
        game->bindle.clear();
        phys::world().pause();
    }
    static Value ev(const char* phase, double x, double y) {
        return tbl({{"phase", phase}, {"x", x}, {"y", y}, {"xStart", x}, {"yStart", y}});
    }
    // The midpoint of line i of a bundle's rope.
    static platform::Point lineMid(const dreambindle& b, int i) {
        return {(b.getRopeSegmentX(i - 1).toNumber() + b.getRopeSegmentX(i).toNumber()) / 2,
                (b.getRopeSegmentY(i - 1).toNumber() + b.getRopeSegmentY(i).toNumber()) / 2};
    }
    // A swipe from x1 to x2 at height y in one move.
    void swipe(double x1, double x2, double y, bool end = true) {
        game->touch(ev("began", x1, y));
        game->touch(ev("moved", x2, y));
        if (end) game->touch(ev("ended", x2, y));
    }
    // Moves a bundle (all its parts) to put its sheep at x and y 100, as if it had floated there.
    static void place(dreambindle& b, double x) {
        auto& r = *b.bindle;
        const double dx = x - r.sheep->x(), dy = 100 - r.sheep->y();
        std::vector<platform::DisplayObjectPtr> parts = {r.sheep, r.item};
        for (auto& s : r.rope) parts.push_back(s.sprite);
        for (auto& p : parts)
            if (p) p->setPosition(p->x() + dx, p->y() + dy);
    }
    double person(const char* p) const { return egg->data["person"][p].toNumber(0); }
};

// At start the game tells the tutorial rules and the badge tracker, runs the world with more
// iterations and loads its particles' pictures; it gives all of them back when it goes.
TEST_F(SleepGame, StartSendsItsEventsAndTheWorldGetsItsIterationsBack) {
    record({"evtSleepMinigameStarted", "evtSleepingDreamscape"});
    egg->data.set("person", tbl({{"normal", 1}, {"cute", 30}, {"dark", 30}, {"nerdy", 2}}));
    start(20000);
    EXPECT_EQ(seen("evtSleepMinigameStarted"), 1);
    ASSERT_EQ(seen("evtSleepingDreamscape"), 1);
    for (const auto& e : events) {
        if (e["name"].toString() == "evtSleepingDreamscape") {
            EXPECT_EQ(e["dreamscape"].toString(), "cute") << "the first of a tie";
        }
    }
    EXPECT_EQ(phys::world().positionIterations(), 16);
    EXPECT_EQ(phys::world().velocityIterations(), 6);
    EXPECT_EQ(egg->data["status"].toString(), "sleeping");
    EXPECT_EQ(fx::partbindleburst::loadedImages(), 7u) << "the energy icon and the six stamps, loaded once";
    // The slicer: a sensor dragged by a touch joint, asleep until a finger is down.
    ASSERT_TRUE(game->slicerBody && game->touchJoint);
    EXPECT_TRUE(game->slicerBody->isSensor());
    EXPECT_FALSE(game->slicerBody->isActive());
    EXPECT_EQ(game->touchJoint->maxForce(), 10000);
    EXPECT_TRUE(game->slicer->userData()["isSlicer"].truthy());
    const size_t joints = phys::world().jointCount();
    EXPECT_TRUE(fx::loaded("parttrail"));
    s->gotoRoom("playroom", true);
    run(50);
    EXPECT_EQ(phys::world().positionIterations(), 8);
    EXPECT_EQ(phys::world().velocityIterations(), 3);
    EXPECT_EQ(fx::partbindleburst::loadedImages(), 0u);
    EXPECT_LT(phys::world().jointCount(), joints) << "the touch joint went with the game";
    EXPECT_FALSE(fx::loaded("parttrail"));
}

// A step without sideways movement cuts nothing; one move across two ropes severs both; a finger
// held still past the time-out ends its swipe there, and its further moves cut nothing.
TEST_F(SleepGame, SwipesCutWhereTheyCrossAndAStillFingerStopsCutting) {
    start(20000);
    play();
    holdStill();
    auto a = game->spawnBindle(dreambindle::SMALL);
    auto b = game->spawnBindle(dreambindle::SMALL);
    place(*a, 200);
    place(*b, 600);
    const auto p = lineMid(*a, 4);
    // Straight down along the rope.
    game->touch(ev("began", p.x, p.y - 100));
    game->touch(ev("moved", p.x, p.y + 100));
    game->touch(ev("ended", p.x, p.y + 100));
    EXPECT_FALSE(a->isReleased());
    swipe(100, 700, p.y);
    EXPECT_TRUE(a->isReleased());
    EXPECT_TRUE(b->isReleased());
    EXPECT_EQ(game->lastComboText, "") << "two ropes off the middle line: no combo text";

    auto c = game->spawnBindle(dreambindle::SMALL);
    place(*c, 400);
    const auto q = lineMid(*c, 3);
    game->touch(ev("began", 300, q.y));
    run(B("SLEEPMG_SWIPE_TIME_OUT", 300) + 100);
    EXPECT_FALSE(game->trackerTimer) << "the still finger's swipe ended";
    game->touch(ev("moved", 500, q.y));
    EXPECT_FALSE(c->isReleased());
}

// The combo texts at the end of a swipe, from the real cut events: three ropes of one kind, a mixed
// three, a cut on the middle line.
TEST_F(SleepGame, ASwipesComboTextFollowsWhatItCut) {
    start(20000);
    play();
    holdStill();
    const int mid = minigames::sleep::middleLine(dreambindle::numSegments());
    struct Case {
        std::vector<int> styles;
        int line;
        std::string text;
    };
    const Case cases[] = {
        {{dreambindle::SMALL, dreambindle::SMALL, dreambindle::SMALL}, 2, L("smgComboText3") + " {x3}"},
        {{dreambindle::SMALL, dreambindle::BIG, dreambindle::PERSONALITY}, 2, L("smgComboText2") + " {x3}"},
        {{dreambindle::SMALL}, mid, L("smgComboText1")},
    };
    for (const auto& c : cases) {
        game->lastComboText.clear();
        std::vector<std::shared_ptr<dreambindle>> made;
        double y = 0;
        for (size_t i = 0; i < c.styles.size(); ++i) {
            auto b = game->spawnBindle(c.styles[i]);
            place(*b, 150 + 250 * static_cast<double>(i));
            y = lineMid(*b, c.line).y;
            made.push_back(b);
        }
        // A big rope needs two crossings, 100 ms apart.
        game->touch(ev("began", 50, y));
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& b : made) {
                if (b->isReleased()) continue;
                const auto m = lineMid(*b, c.line);
                game->touch(ev("moved", m.x - 40, m.y));
                game->touch(ev("moved", m.x + 40, m.y));
            }
            run(150);
        }
        game->touch(ev("ended", 900, y));
        for (auto& b : made) EXPECT_TRUE(b->isReleased());
        EXPECT_EQ(game->lastComboText, c.text);
        for (auto& b : made) b->removeBindle();
        game->bindle.clear();
    }
}

// Each cut's amount goes with its own bundle: the personality bundle cut second but falling first
// gets its own worth in points and energy, and the rest bundle gets its own when it falls.
TEST_F(SleepGame, ABundleThatFallsFirstTakesItsOwnAmount) {
    start(10000);
    play();
    holdStill();
    auto rest = game->spawnBindle(dreambindle::SMALL);
    auto pers = game->spawnBindle(dreambindle::PERSONALITY);
    place(*rest, 200);
    place(*pers, 600);
    const std::string p = pers->bindle->personality.toString();
    const double before = person(p.c_str());
    rest->onRopeCross(2);
    pers->onRopeCross(2);
    ASSERT_TRUE(rest->isReleased() && pers->isReleased());
    pers->bindle->item->setY(5000);
    game->removeBindles(false);
    EXPECT_EQ(person(p.c_str()) - before, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25));
    EXPECT_EQ(game->personalityPoints, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25));
    EXPECT_EQ(game->restPoints, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25));
    rest->bindle->item->setY(5000);
    game->removeBindles(false);
    EXPECT_EQ(game->restPoints, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25) + B("SLEEPMG_REST_PER_SMALL_BINDLE", 1200));
    EXPECT_EQ(game->personalityPoints, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25));
    run(100);
    EXPECT_NEAR(egg->data["energy"].toNumber(), 10000 + game->restPoints, 50) << "the energy reached the egg";
    // And the saved game, without waiting for the needs engine's turn to save this egg.
    Value saved = savedEgg(false);
    EXPECT_EQ(saved["person"][p].toNumber(0) - before, B("SLEEPMG_PERSONALITY_PER_BINDLE", 25));
    EXPECT_NEAR(saved["energy"].toNumber(), 10000 + game->restPoints, 50);
}

// The bomb ending: the screen goes black, the bomb falls and explodes, and the game leaves with the
// egg awake, surprised, and a quarter of the rest it gave taken back.
TEST_F(SleepGame, ABombsRopeEndsTheGameAndTakesAQuarterOfTheRestBack) {
    start(10000);
    play();
    holdStill();
    game->restPoints = 4000;
    auto bomb = game->spawnBindle(dreambindle::BOMB);
    place(*bomb, 400);
    bomb->onRopeCross(2);
    game->removeBindles(false);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_BOMB);
    ASSERT_TRUE(s->sleepmgBlocker);
    phys::world().start();
    const double d = B("SLEEPMG_DISSOLVE_TIME", 1000);
    run(2 * d + 4500 + 200);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(egg->data["status"].toString(), "idle");
    run(600);
    EXPECT_NEAR(egg->data["energy"].toNumber(), 10000 - 1000, 50);
}

// Leaving inside any delay of any ending runs nothing of it afterwards: the room stays what the
// player chose and the bomb takes no energy back.
TEST_F(SleepGame, DestroyedInsideAnEndingsDelayNothingRunsAfter) {
    const double d = B("SLEEPMG_DISSOLVE_TIME", 1000);
    struct Case {
        int state;
        double at;
    };
    const Case cases[] = {{svSleepMinigame::PLAY_STATE_BOMB, d / 2},        {svSleepMinigame::PLAY_STATE_BOMB, d + 1600},
                          {svSleepMinigame::PLAY_STATE_BOMB, d + 3100},     {svSleepMinigame::PLAY_STATE_BOMB, d + 4600},
                          {svSleepMinigame::PLAY_STATE_RESTED, d / 2},      {svSleepMinigame::PLAY_STATE_QUIT, d / 2},
                          {svSleepMinigame::PLAY_STATE_INACTIVE, d / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.at);
        start(10000);
        play();
        game->restPoints = 4000;
        game->playState = c.state;
        game->endGame();
        run(c.at);
        std::weak_ptr<svSleepMinigame> gone = game;
        game = nullptr;
        s->gotoRoom("bedroom", true);
        run(50);
        const double energy = egg->data["energy"].toNumber();
        run(2 * d + 5000);
        EXPECT_TRUE(gone.expired() || gone.lock()->destroyed());
        EXPECT_EQ(s->curroom, "bedroom");
        EXPECT_NEAR(egg->data["energy"].toNumber(), energy, 500) << "sleep goes on; the bomb would take 1000";
        app->gotoView("views.vNursery");
        run(600);
    }
}

// The first game is the tutorial: it takes a perfect cut's energy at once, and quitting it leaves
// the tutorial to be played again. The back key in the countdown ends the game as quit, the
// countdown gone with its sound.
TEST_F(SleepGame, TheTutorialIsPlayedUntilFinishedAndTheBackKeyQuitsTheCountdown) {
    start(20000, false);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_TUTORIAL);
    run(200);
    ASSERT_EQ(game->bindle.size(), 1u);
    EXPECT_TRUE(game->bindle.front()->tutorial);
    EXPECT_NEAR(egg->data["energy"].toNumber(), 20000 - B("SLEEPMG_REST_PER_SMALL_BINDLE", 1200) * B("SLEEPMG_PERFECT_CUT_MULTIPLIER", 2), 50);
    backKey();
    run(50);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_QUIT);
    EXPECT_EQ(user()->getDataTable("Sleepmg")["tutorialCompleted"].toNumber(-1), 0);
    run(B("SLEEPMG_DISSOLVE_TIME", 1000) + 100);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(egg->data["status"].toString(), "sleeping") << "a quit leaves the egg asleep";

    user()->setDataTable("Sleepmg", tbl({{"tutorialCompleted", 1}}));
    s->gotoRoom("sleepmg", true);
    run(1500);
    game = std::dynamic_pointer_cast<svSleepMinigame>(s->sv);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_READY);
    ASSERT_TRUE(game->countdown.sprite);
    backKey();
    run(50);
    EXPECT_FALSE(game->countdown.sprite);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_QUIT);
    backKey();
    run(50);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_QUIT) << "once ended, the back key does nothing";
}

// An egg already rested when play begins ends the game on the first play frame, and wakes.
TEST_F(SleepGame, AFullEggEndsTheGameRested) {
    start(egg->bodydata["energy"]["max"].toNumber(50400));
    run(1000 + 3745 + 200);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_RESTED);
    run(B("SLEEPMG_DISSOLVE_TIME", 1000) + 100);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(egg->data["status"].toString(), "idle");
}

// Nobody touching ends the game as inactive; an end condition met after it (the egg full) starts
// no second ending: the egg stays asleep, as an inactive ending leaves it.
TEST_F(SleepGame, InactivityEndsTheGameAndTheFirstEndingIsTheOneThatRuns) {
    start(20000);
    play();
    holdStill();
    run(B("SLEEPMG_INACTIVE_TIMEOUT", 20000) + 200);
    EXPECT_EQ(game->playState, svSleepMinigame::PLAY_STATE_INACTIVE);
    egg->data.set("energy", egg->bodydata["energy"]["max"].toNumber(50400));
    game->playState = svSleepMinigame::PLAY_STATE_RESTED;
    game->endGame();
    run(B("SLEEPMG_DISSOLVE_TIME", 1000) + 200);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_EQ(egg->data["status"].toString(), "sleeping") << "the rested ending would have woken it";
}

// The game takes what every minigame takes (the wallet in minigame mode with its store buttons held,
// the tickle game off) and leaves the room's layers to the playroom; its lullaby plays on channel 5
// and fades as an ending begins, when the tickle game comes back; leaving, by an ending or by the
// scene going elsewhere mid-game, gives the wallet back and marks the interstitial advert.
TEST_F(SleepGame, ItTakesAndGivesBackWhatEveryMinigameDoes) {
    egg->data.set("energy", 20000);
    enter("playroom");
    user()->setDataTable("Sleepmg", tbl({{"tutorialCompleted", 1}}));
    testsupport::RecordingAudio recording(app, {"bedtime_music"}, true);
    for (const bool ending : {true, false}) {
        SCOPED_TRACE(ending ? "ended by the back key" : "left mid-game");
        ASSERT_TRUE(s->ticklemg);
        s->ticklemg->enable(true);
        const bool hudShown = s->hud && s->hud->isVisible();
        app->interstitialTriggered = false;
        s->gotoRoom("sleepmg", true);
        run(1500);
        game = std::dynamic_pointer_cast<svSleepMinigame>(s->sv);
        ASSERT_TRUE(game);
        EXPECT_TRUE(app->coind->mgeventsonly);
        EXPECT_TRUE(app->coind->areButtonsInhibited());
        EXPECT_FALSE(s->ticklemg->enabled);
        EXPECT_EQ(s->hud && s->hud->isVisible(), hudShown) << "the room's layers are the playroom's to fade";
        EXPECT_TRUE(recording.device->isChannelPlaying(5)) << "the lullaby";
        if (ending) {
            backKey();
            run(50);
            EXPECT_EQ(s->curroom, "sleepmg") << "the dream dissolves first";
            EXPECT_TRUE(s->ticklemg->enabled) << "given back as the ending begins";
            run(B("SLEEPMG_DISSOLVE_TIME", 1000) + 100);
            EXPECT_EQ(s->curroom, "playroom");
        } else {
            s->gotoRoom("kitchen", true);
            run(100);
            EXPECT_EQ(s->curroom, "kitchen");
        }
        EXPECT_FALSE(app->coind->mgeventsonly);
        EXPECT_FALSE(app->coind->areButtonsInhibited());
        EXPECT_TRUE(app->interstitialTriggered);
        s->gotoRoom("playroom", true);
        run(1500);
    }
}

// A bundle that floats away uncut makes one bundle of the next wave a small rest bundle or a bomb;
// the wave's others are drawn by the tier's chances.
TEST_F(SleepGame, AnEscapedBundleMakesOneOfTheNextWaveSmallOrABomb) {
    start(20000);
    play();
    holdStill();
    auto escaped = game->spawnBindle(dreambindle::PERSONALITY);
    place(*escaped, 300);
    escaped->bindle->sheep->setY(-1000);
    game->removeBindles(false);
    EXPECT_TRUE(game->missedOne);
    EXPECT_TRUE(game->bindle.empty());
    auto& tier = game->tiers.tier[0];
    tier.small = 0, tier.big = 100, tier.personality = 0, tier.bomb = 0;
    tier.sheepMin = tier.sheepMax = 4;
    tier.waveMin = tier.waveMax = 500;
    game->nextWaveTime = 0;
    run(700);
    EXPECT_FALSE(game->missedOne);
    int big = 0, other = 0;
    for (const auto& b : game->bindle) {
        if (b->getStyle() == dreambindle::BIG) ++big;
        else if (b->getStyle() == dreambindle::SMALL || b->getStyle() == dreambindle::BOMB) ++other;
    }
    EXPECT_EQ(other, 1);
    EXPECT_GE(big, 3);
}

}  // namespace
}  // namespace testmg
