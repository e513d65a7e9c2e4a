// The pattern-memory game in the care scene, played through the touch input on its zones: rounds
// tapped back, a touch begun in playback or ended elsewhere, the step time running out, a suspend
// or the recorder's preview in each kind of state (before a game, mid-round, during the countdown,
// busy), the record and the energy cost at the end, replay without energy, and the room left inside
// each of the game's delays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/care/care_fixture.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/minigames/pattern/svRirevIde.h"
#include "game/addons/addonTutorial.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/display/display.h"

namespace {

using platform::tbl;
using platform::Value;
using minigames::svRirevIde;
namespace pt = minigames::pattern;

struct PatternGame : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;
    // The room is left as a player leaves it, so its results popup goes with it.
    void TearDown() override {
        if (s && !s->destroyed()) {
            s->gotoRoom("playroom", true);
            run(1500);  // the results' closing
        }
        s = nullptr;
        testcare::CareFixture::TearDown();
    }
    // The care scene in the playroom (once), then the game; `before` runs just before the room opens.
    std::shared_ptr<svRirevIde> enter(const std::function<void()>& before = nullptr) {
        if (!s) s = open(tbl({{"firstRoom", "playroom"}}));
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        if (before) before();
        s->gotoRoom("rirevide", true);
        run(100);
        auto sv = std::dynamic_pointer_cast<svRirevIde>(s->sv);
        EXPECT_TRUE(sv);
        return sv;
    }
    static bool until(const std::shared_ptr<svRirevIde>& sv, pt::State state, double ms = 10000) {
        for (double t = 0; t < ms; t += 20) {
            if (sv->playState == state) return true;
            run(20);
        }
        return sv->playState == state;
    }
    static void tapZone(const std::shared_ptr<svRirevIde>& sv, int zone, int endOn = 0) {
        auto b = sv->buttons[static_cast<size_t>(zone - 1)];
        auto e = sv->buttons[static_cast<size_t>((endOn ? endOn : zone) - 1)];
        touch(platform::display::TouchPhase::Began, b->x(), b->y());
        run(20);
        touch(platform::display::TouchPhase::Ended, e->x(), e->y());
        run(20);
    }
    // Taps back the round's pattern; stops before the last step when `leaveLast`.
    static void tapBack(const std::shared_ptr<svRirevIde>& sv, bool leaveLast = false) {
        const auto p = sv->currentPattern;
        for (size_t i = 0; i + (leaveLast ? 1 : 0) < p.size(); ++i) {
            tapZone(sv, p[i]);
            run(300);
        }
    }
    static void tapOn(const platform::DisplayObjectPtr& d) {
        ASSERT_TRUE(d);
        auto b = d->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // The results popup's replay button, once its buttons have faded in.
    static void replayFromResults(const std::shared_ptr<svRirevIde>& sv) {
        run(3000);
        ASSERT_TRUE(sv->results);
        tapOn(sv->results->button("replay"));
        run(50);
    }
    // The game with round 1 tapped back and round 2's input open.
    std::shared_ptr<svRirevIde> inRoundTwo() {
        auto sv = enter();
        if (!sv || !until(sv, pt::Input)) return nullptr;
        tapBack(sv);
        if (!until(sv, pt::Input) || sv->currentRound != 2) return nullptr;
        return sv;
    }
    static Value record() { return data::models::sessionUser()->getDataTable(svRirevIde::kRecord); }
    static double plays() {
        auto a = game::APP();
        return a && a->minigamePlays.isTable() ? a->minigamePlays["rirevide"].toNumber() : 0;
    }
};

TEST_F(PatternGame, RoundsTappedBackThroughTheZonesScoreAndAWrongTapEndsWithTheRecordAndTheEnergyCost) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, pt::Input)) << "the level card, then round 1's playback";
    EXPECT_EQ(sv->gamesStarted, 1);
    EXPECT_EQ(plays(), 1);
    // The zones take touches though they are not drawn.
    EXPECT_FALSE(sv->buttons[0]->isVisible());
    tapBack(sv);
    ASSERT_TRUE(until(sv, pt::Input)) << "round 2";
    EXPECT_EQ(sv->currentRound, 2);
    EXPECT_EQ(sv->cumulativeScore, 10);
    const auto two = sv->currentPattern;
    ASSERT_EQ(two.size(), 2u);
    // A touch that ends on another zone does not count; a tap during the first tap's feedback is
    // judged as the next step.
    tapZone(sv, two[0], two[0] % 4 + 1);
    EXPECT_EQ(sv->currentUserStep, 1);
    tapZone(sv, two[0]);
    EXPECT_EQ(sv->playState, pt::TapShown);
    tapZone(sv, two[1]);
    EXPECT_EQ(sv->cumulativeScore, 30);
    EXPECT_EQ(sv->playState, pt::TapShown);
    tapZone(sv, two[1]);
    EXPECT_EQ(sv->cumulativeScore, 30) << "taps after the round's last step are ignored";
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentRound, 3);
    EXPECT_EQ(std::vector<int>(sv->currentPattern.begin(), sv->currentPattern.begin() + 2), two) << "the pattern grows";
    // Wrong: the ending after the wait, the results popup, the record.
    const double energy = egg->stat("energy").toNumber();
    tapZone(sv, sv->currentPattern[0] % 4 + 1);
    EXPECT_EQ(sv->playState, pt::Busy);
    run(sv->tune.showEndResults + 200);
    EXPECT_EQ(sv->outros, 1);
    EXPECT_TRUE(popups::getActivePopup());
    Value rec = record();
    EXPECT_EQ(rec["highScore"].toNumber(), 30 + 2 * 25);
    EXPECT_EQ(rec["roundsCompleted"].toNumber(), 2);
    EXPECT_EQ(rec["highestRank"].toNumber(), 0);
    EXPECT_NEAR(egg->stat("energy").toNumber(), energy - sv->tune.energyMin, 60) << "8 coins cost the least";
}

TEST_F(PatternGame, AStepNotTappedInTimeEndsTheGameAfterTheAlarmAndABeganInPlaybackNeverCounts) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, pt::Presenting, 100));
    // Held down from before input opened, lifted after: no tap.
    ASSERT_TRUE(until(sv, pt::Presenting));
    for (int i = 0; i < 200 && sv->playState == pt::Presenting && !sv->showPatternStep; ++i) run(20);
    auto b = sv->buttons[static_cast<size_t>(sv->currentPattern[0] - 1)];
    touch(platform::display::TouchPhase::Began, b->x(), b->y());
    ASSERT_TRUE(until(sv, pt::Input));
    touch(platform::display::TouchPhase::Ended, b->x(), b->y());
    run(20);
    EXPECT_EQ(sv->currentUserStep, 1);
    EXPECT_EQ(sv->cumulativeScore, 0);
    // 3.25 s at level 1: out between 3 and 4 s later, the ending a second after.
    ASSERT_TRUE(until(sv, pt::TimeUp, 4200));
    EXPECT_EQ(sv->outros, 0);
    run(1100);
    EXPECT_EQ(sv->outros, 1);
    EXPECT_EQ(record()["roundsCompleted"].toNumber(), 0);
}

TEST_F(PatternGame, ASuspendDuringTheTimeUpAlarmCancelsTheEndingAndTheRoundIsPlayedAgain) {
    auto sv = inRoundTwo();
    ASSERT_TRUE(sv);
    const auto pattern = sv->currentPattern;
    tapZone(sv, pattern[0]);
    ASSERT_TRUE(until(sv, pt::TimeUp, 5000));
    platform::engine().suspend();
    platform::engine().resume();
    EXPECT_EQ(sv->cumulativeScore, 10) << "the round's point back";
    run(1100 + 3745 + 100);
    EXPECT_EQ(sv->outros, 0) << "the alarm's ending was cancelled";
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentRound, 2);
    EXPECT_EQ(sv->currentPattern, pattern);
    EXPECT_EQ(sv->currentUserStep, 1);
}

// An anomaly round: the banner, its playback 2000 ms later than a plain round's, every duration
// scaled by its rate.
TEST_F(PatternGame, AnAnomalyRoundStartsLaterWithItsBannerAndScalesItsDurations) {
    auto sv = inRoundTwo();
    ASSERT_TRUE(sv);
    // Round 3 of level 9 next (a chance of a quarter), with the game's draws seeded: the round's mood,
    // then 0.176 for the anomaly and 97 hundredths for its rate.
    sv->currentLevel = 9;
    sv->rng.randomseed(1);
    tapBack(sv);
    for (int i = 0; i < 100 && sv->anomaliesThisLevel == 0; ++i) run(10);
    ASSERT_EQ(sv->anomaliesThisLevel, 1);
    EXPECT_DOUBLE_EQ(sv->anomalyRate, 0.97);
    EXPECT_DOUBLE_EQ(sv->roundDurations().highlight, sv->tune.highlight * 0.35 * 0.97);
    EXPECT_DOUBLE_EQ(sv->roundDurations().stepSeconds, sv->tune.timePerStep * 0.35 * 0.97);
    auto lit = [&] {
        for (const auto& spot : sv->spotlights)
            if (spot && spot->isVisible()) return true;
        return false;
    };
    run(500);
    EXPECT_GT(sv->eggstreme->alpha(), 0.5) << "the banner shows";
    run(sv->tune.delayStartHighlight + 2000 - 500 - 300);
    EXPECT_FALSE(lit()) << "no light before the banner's 2000 ms";
    run(250);
    EXPECT_TRUE(lit());
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentRound, 3);
    EXPECT_EQ(sv->eggstreme->alpha(), 0);
}

// A suspend before a game has started (the how-to page open, the first frame, replay chosen) keeps
// its state: the game then starts as it would have, with its music and play count, and no step
// timer of a game never begun ends anything.
TEST_F(PatternGame, ASuspendBeforeAGameStartsKeepsThatStateAndTheGameStartsWhenThePageCloses) {
    popups::PopupPtr page;
    auto sv = enter([&] {
        page = popups::openTemplate("RirevIde", tbl({}));
        run(200);
    });
    ASSERT_TRUE(sv && page);
    run(200);
    EXPECT_EQ(sv->playState, pt::Waiting) << "held behind the page";
    platform::engine().suspend();
    run(100);
    platform::engine().resume();
    run(6000);
    EXPECT_EQ(sv->playState, pt::Waiting) << "no round set up under the page";
    EXPECT_EQ(sv->gamesStarted, 0);
    EXPECT_EQ(sv->outros, 0);
    page->close(tbl({{"force", true}}));
    ASSERT_TRUE(until(sv, pt::Presenting, 1000));
    EXPECT_EQ(sv->gamesStarted, 1) << "the start steps: music and the play count";
    for (auto state : {pt::Opened, pt::Restart}) {
        sv->cancelTimedEvents(false);
        sv->playState = state;
        sv->pause();
        EXPECT_EQ(sv->playState, state);
        sv->resume();
        EXPECT_EQ(sv->pendingTimedEvents(), 0u);
    }
}

TEST_F(PatternGame, ASuspendMidRoundTakesItsPointsBackOnceAndTheCountdownPlaysTheRoundAgain) {
    auto sv = inRoundTwo();
    ASSERT_TRUE(sv);
    ASSERT_EQ(sv->currentRound, 2);
    const auto pattern = sv->currentPattern;
    tapZone(sv, pattern[0]);
    EXPECT_EQ(sv->cumulativeScore, 20);
    platform::engine().suspend();
    EXPECT_EQ(sv->playState, pt::Paused);
    EXPECT_EQ(sv->cumulativeScore, 10) << "round 2's point back";
    platform::engine().resume();
    run(500);
    platform::engine().suspend();  // again before the round restarts
    platform::engine().resume();
    EXPECT_EQ(sv->cumulativeScore, 10) << "only once";
    run(1100);
    ASSERT_TRUE(sv->countdown.sprite) << "the countdown a second after the resume";
    EXPECT_EQ(sv->countdown.sprite->parent(), platform::display::stage()) << "above the scene";
    // A suspend during the countdown takes it away; the next resume counts down afresh.
    platform::engine().suspend();
    EXPECT_FALSE(sv->countdown.sprite);
    platform::engine().resume();
    run(1100);
    ASSERT_TRUE(sv->countdown.sprite);
    run(3800);
    EXPECT_FALSE(sv->countdown.sprite);
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentRound, 2);
    EXPECT_EQ(sv->currentPattern, pattern) << "the same round from its start";
    tapBack(sv);
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentRound, 3);
    EXPECT_EQ(sv->cumulativeScore, 30);
}

TEST_F(PatternGame, TheRecordersPreviewPausesAndResumesAndASuspendWhileBusyIsIgnored) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, pt::Input));
    platform::runtime().dispatchEvent(tbl({{"name", "replayPreviewView"}, {"phase", "began"}}));
    EXPECT_EQ(sv->playState, pt::Paused);
    run(5000);
    EXPECT_EQ(sv->playState, pt::Paused) << "no step time runs while paused";
    platform::runtime().dispatchEvent(tbl({{"name", "replayPreviewView"}, {"phase", "ended"}}));
    ASSERT_TRUE(until(sv, pt::Input, 8000));
    // Busy: a wrong tap's wait is not cancelled by a suspend.
    tapZone(sv, sv->currentPattern[0] % 4 + 1);
    ASSERT_EQ(sv->playState, pt::Busy);
    platform::engine().suspend();
    platform::engine().resume();
    EXPECT_EQ(sv->playState, pt::Busy);
    run(sv->tune.showEndResults + 200);
    EXPECT_EQ(sv->outros, 1);
}

TEST_F(PatternGame, ReplayStartsANewGameInTheSameViewAndWithoutEnergyGoesBackToTheRoom) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, pt::Input));
    sv->handleABK();
    EXPECT_EQ(sv->outros, 1);
    replayFromResults(sv);
    EXPECT_EQ(sv->gamesStarted, 2) << "the frame after replay starts the game";
    EXPECT_EQ(plays(), 2);
    ASSERT_TRUE(until(sv, pt::Input));
    sv->handleABK();
    egg->set("energy", 0, true);
    egg->set("energy", 0);
    std::weak_ptr<svRirevIde> weak = sv;
    replayFromResults(sv);
    run(500);
    EXPECT_NE(s->curroom, "rirevide");
    sv = nullptr;
    run(100);
    EXPECT_TRUE(weak.expired() || weak.lock()->destroyed());
}

TEST_F(PatternGame, ALevelsLastRoundPlaysTheShowAndOpensTheNextLevelAndTheTenthWinsAfterTheCelebration) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, pt::Input));
    // Level 1's last round, its pattern cut to one step.
    sv->currentRound = 5;
    sv->currentPattern.resize(1);
    tapZone(sv, sv->currentPattern[0]);
    ASSERT_TRUE(until(sv, pt::Busy, 1000));
    for (int i = 0; i < 50 && !sv->winSequencePlaying; ++i) run(10);
    ASSERT_TRUE(sv->winSequencePlaying);
    EXPECT_EQ(sv->persistentLevelLabel->text(), L("RIREVIDE_NEW_LEVEL"));
    EXPECT_EQ(sv->persistentRoundLabel->text(), L("MG_EGGJAM_ROUND") + " 1");
    // The chase lights one zone's spotlight at a time, left first.
    run(200);
    int lit = 0;
    for (const auto& spot : sv->spotlights) lit += spot && spot->isVisible() ? 1 : 0;
    EXPECT_EQ(lit, 1);
    EXPECT_TRUE(sv->spotlights[pt::ZoneLeft - 1]->isVisible());
    // The show ends after its time; level 2 starts with its card and a new pattern.
    run(sv->tune.levelWinSequenceTime);
    EXPECT_FALSE(sv->winSequencePlaying);
    EXPECT_EQ(sv->currentLevel, 2);
    EXPECT_EQ(sv->currentRound, 1);
    ASSERT_TRUE(until(sv, pt::Input));
    EXPECT_EQ(sv->currentPattern.size(), 1u);
    EXPECT_DOUBLE_EQ(sv->roundRate(), 0.6);
    for (const auto& spot : sv->spotlights) EXPECT_FALSE(spot && spot->isVisible());
    // The tenth level's last round wins: the controls held for the celebration, the back key and the
    // quit button do nothing, the results 3000 ms after.
    sv->currentLevel = 10;
    sv->levelData = pt::level(10);
    sv->currentRound = 20;
    sv->currentPattern.resize(1);
    sv->cumulativeScore = 0;
    tapZone(sv, sv->currentPattern[0]);
    run(2 * sv->roundDurations().feedback + 100);
    ASSERT_TRUE(app->tutorial && app->tutorial->controlsLocked());
    backKey();
    tapOn(sv->frame.quitButton);
    EXPECT_EQ(sv->outros, 0);
    run(3100);
    EXPECT_EQ(sv->outros, 1);
    EXPECT_FALSE(app->tutorial->controlsLocked());
    EXPECT_TRUE(sv->winSequencePlaying) << "the chase goes on behind the results";
    Value rec = record();
    EXPECT_EQ(rec["roundsCompleted"].toNumber(), 19);
    EXPECT_EQ(rec["highScore"].toNumber(), 10 * 3 + 19 * 25);
}

TEST_F(PatternGame, TheEggJumpsAtAnUpTapFromWhereItStoodAndLandsThere) {
    auto sv = enter();
    ASSERT_TRUE(sv && sv->actor);
    const double base = sv->jumpBasePosition;
    EXPECT_EQ(base, sv->actor->y);
    sv->reactToTap(pt::ZoneUp);
    run(100);
    const double high = sv->actor->y;
    EXPECT_LT(high, base - 10) << "in the air";
    EXPECT_NEAR(sv->actor->group()->y(), sv->actor->y, std::fabs(sv->jumpVelocity) + 1) << "drawn where it is";
    // Again while in the air: from the floor with the full impulse.
    sv->reactToTap(pt::ZoneUp);
    EXPECT_EQ(sv->actor->y, base);
    EXPECT_EQ(sv->jumpVelocity, sv->jumpBaseImpulse);
    run(3000);
    EXPECT_FALSE(sv->jumping);
    EXPECT_EQ(sv->actor->y, base) << "landed where it stood";
}

// The dance floor's glow swings every 720 ms; the glitter grows to 0.9 over about 513 ms, then shows
// at 0.01 until the swing starts again: never between 0.9 and 1.
TEST_F(PatternGame, TheFloorsGlowSwingsAndItsGlitterNeverShowsAboveNineTenths) {
    auto sv = enter();
    ASSERT_TRUE(sv && sv->dancePlatformGlow && sv->dancePlatformGlitter);
    EXPECT_EQ(s->ui->child(2), sv->dancePlatform) << "above the scene's background, below the egg";
    struct Case {
        double t, glow, glitter;
    } cases[] = {{0, 1, 0.01}, {360, 0, 0.7071}, {720, 1, 0.01}, {500, 0.329, 0.887}, {520, 0.4132, 0.01}, {1200, 0.25, 0.866}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        app->gtime = c.t;
        sv->updateStage();
        EXPECT_NEAR(sv->dancePlatformGlow->alpha(), c.glow, 1e-3);
        EXPECT_NEAR(sv->dancePlatformGlitter->xScale(), c.glitter, 1e-3);
    }
}

TEST_F(PatternGame, TheQuitButtonEndsAtOnceAndCostsTheLeastEnergyBeforeAnyPoint) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    run(300);
    const double energy = egg->stat("energy").toNumber();
    tapOn(sv->frame.quitButton);
    run(50);
    EXPECT_EQ(sv->outros, 1);
    EXPECT_EQ(sv->playState, pt::Busy);
    EXPECT_EQ(sv->pendingTimedEvents(), 0u) << "the level card's hold goes";
    EXPECT_FALSE(sv->frame.quitButton->isVisible());
    EXPECT_NEAR(egg->stat("energy").toNumber(), energy - sv->tune.energyMin, 60);
    EXPECT_EQ(record()["highScore"].toNumber(), 0);
    // The popup's quit goes back to the room the game came from.
    run(3000);
    ASSERT_TRUE(sv->results);
    tapOn(sv->results->button("quit"));
    run(1500);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_TRUE(sv->destroyed());
    EXPECT_FALSE(sv->dancePlatform) << "the dance floor left the scene";
}

// Leaving the room inside each of the game's delays runs nothing of the game afterwards (ASan
// reports any step on the destroyed view).
TEST_F(PatternGame, LeavingInsideEachDelayRunsNothingAfter) {
    struct Case {
        const char* what;
        std::function<void(PatternGame&, const std::shared_ptr<svRirevIde>&)> reach;
    } cases[] = {
        {"the level card's hold", [](PatternGame&, const std::shared_ptr<svRirevIde>&) { run(600); }},
        {"playback", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) { ASSERT_TRUE(until(sv, pt::Presenting)); run(2700); }},
        {"a tap's feedback", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) {
             ASSERT_TRUE(until(sv, pt::Input));
             tapZone(sv, sv->currentPattern[0]);
         }},
        {"the round end", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) {
             ASSERT_TRUE(until(sv, pt::Input));
             tapZone(sv, sv->currentPattern[0]);
             ASSERT_TRUE(until(sv, pt::Busy, 1000));
         }},
        {"a wrong tap's wait", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) {
             ASSERT_TRUE(until(sv, pt::Input));
             tapZone(sv, sv->currentPattern[0] % 4 + 1);
         }},
        {"the time-up alarm", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) { ASSERT_TRUE(until(sv, pt::TimeUp, 9000)); }},
        {"the countdown", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) {
             ASSERT_TRUE(until(sv, pt::Input));
             platform::engine().suspend();
             platform::engine().resume();
             run(1500);
             ASSERT_TRUE(sv->countdown.sprite);
         }},
        {"the won game's celebration", [](PatternGame&, const std::shared_ptr<svRirevIde>& sv) {
             ASSERT_TRUE(until(sv, pt::Input));
             sv->currentLevel = 10;
             sv->levelData = pt::level(10);
             sv->currentRound = 20;
             sv->currentPattern.resize(1);
             tapZone(sv, sv->currentPattern[0]);
             ASSERT_TRUE(until(sv, pt::Busy, 1000));
             run(sv->roundDurations().feedback + 100);
             ASSERT_TRUE(sv->winSequencePlaying);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sv = enter();
        ASSERT_TRUE(sv);
        c.reach(*this, sv);
        if (HasFatalFailure()) return;
        const int outros = sv->outros;
        std::weak_ptr<svRirevIde> weak = sv;
        s->gotoRoom("playroom", true);
        run(50);
        EXPECT_TRUE(sv->destroyed());
        EXPECT_EQ(sv->pendingTimedEvents(), 0u);
        EXPECT_FALSE(sv->countdown.sprite);
        EXPECT_FALSE(sv->winSequencePlaying);
        run(6000);
        EXPECT_EQ(sv->outros, outros) << "no ending after leaving";
        EXPECT_FALSE(app->tutorial && app->tutorial->controlsLocked()) << "the celebration's lock is lifted";
        EXPECT_FALSE(popups::getActivePopup());
        sv = nullptr;
    }
}

}  // namespace
