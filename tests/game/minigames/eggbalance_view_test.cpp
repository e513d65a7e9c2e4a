// The egg-balance game in the care scene: its states and the timers that act only in the state
// that started them, the suspend that ends a run, the back key before the first run, and what
// leaving in each state gives back (the egg, the tickle game, the wallet, the accelerometer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/care/care_fixture.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/microgames/microBase.h"
#include "game/minigames/eggbalance/svEggBalance.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/base.h"
#include "platform/display/display.h"
#include "platform/native/accelerometer.h"
#include "platform/native/device.h"

namespace {

using platform::tbl;
using platform::Value;
using minigames::eggbalance::svEggBalance;

// The shared steps of the tests below: enter opens the scene and the game, until lets game time
// pass while watching the state, reach plays up to a named state, and expectGivenBack checks the
// room after the game has gone. The scene stays in s, because what the game borrowed is checked on
// it once the game itself is destroyed.
struct EggBalance : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;
    // The care scene in the playroom, then the game (its first-play page already seen).
    std::shared_ptr<svEggBalance> enter() {
        s = open(tbl({{"firstRoom", "playroom"}}));
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        // The flag has to be set before the room is entered, or the first-play page would stand in
        // front of the game and the later states would not come in time.
        app->manager->setLSItem("firstPlay_eggbalance", true);
        s->gotoRoom("eggbalance", true);
        run(100);
        // The cast gives null when the scene shows some other view. The EXPECT only records that,
        // so a caller tests the pointer before using it.
        auto sv = std::dynamic_pointer_cast<svEggBalance>(s->sv);
        EXPECT_TRUE(sv);
        return sv;
    }
    static bool until(const std::shared_ptr<svEggBalance>& sv, const std::string& state, double ms = 8000) {
        // The state is looked at before any time passes, so a state already reached costs none,
        // and once more after the last step. States shorter than the 50 ms step can slip by
        // unseen.
        for (double t = 0; t < ms; t += 50) {
            if (sv->state == state) return true;
            run(50);
        }
        return sv->state == state;
    }
    // Drives the game to a state.
    bool reach(const std::shared_ptr<svEggBalance>& sv, const std::string& state) {
        // This state comes before the difficulty dialog, so it has to be asked for first; the wait
        // for selectwait below would already have run past it.
        if (state == "appearwait") return until(sv, "appearwait", 100);
        if (!until(sv, "selectwait")) {
            auto p = popups::getActivePopup();
            ADD_FAILURE() << "stuck in " << sv->state << " before the difficulty dialog" << (p ? " under " + p->name : "");
            return false;
        }
        if (state == "selectwait") return true;
        // The choice is made by a direct call, which doesn't depend on the dialog having faded in
        // far enough to take a tap.
        sv->chooseDifficulty("easy");
        if (!until(sv, "readywait")) return false;
        if (state == "readywait") return true;
        if (!until(sv, "playing")) {
            ADD_FAILURE() << "stuck in " << sv->state << (sv->countdown.sprite ? " with" : " without") << " the countdown";
            return false;
        }
        if (state == "playing") return true;
        if (state == "finishwait") {
            // The run is put at the finish distance and the game's own check ends it in the next
            // frames, so the change of state is the real one. The fall below works the same way,
            // with 75 degrees against a limit of 70.
            sv->world->setDistance(20000);
            return until(sv, "finishwait", 200);
        }
        if (state == "falling") {
            sv->setEggRotation(75);
            return until(sv, "falling", 200);
        }
        if (state == "overwait") {
            sv->exitPressed();
            run(300);
            sv->handleABK();
            return until(sv, "overwait", 500);
        }
        return false;
    }
    static void tapOn(const platform::DisplayObjectPtr& d) {
        // The tap goes to the middle of the object on the screen and passes through the normal
        // touch handling. An object that is hidden, fading or locked can ignore it, and several
        // tests rely on exactly that.
        auto b = d->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    static int stageDials() {
        int n = 0;
        // The dials' graphics are children of the stage and not of the scene, so removing the
        // scene would not remove them. Children are counted from 1.
        auto st = platform::display::stage();
        for (int i = 1; i <= st->numChildren(); ++i)
            if (st->child(i)->name == "dbgDir") ++n;
        return n;
    }
    // Everything the game took is back.
    void expectGivenBack(const std::string& why) {
        SCOPED_TRACE(why);
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(s && s->actor);
        auto a = s->actor;
        EXPECT_TRUE(a->group()->isVisible());
        EXPECT_FALSE(a->busy);
        EXPECT_FALSE(a->statusMuted) << "the egg hears its status again";
        EXPECT_TRUE(a->senabled) << "its spring";
        EXPECT_NEAR(a->group()->xScale(), 1, 0.3);
        // indexOf answers 0 when the object is not a child, since the places start at 1.
        EXPECT_NE(s->gamelayer->indexOf(a.get()), 0u) << "back in the scene's game layer";
        if (s->ticklemg) {
            EXPECT_TRUE(s->ticklemg->enabled);
        }
        EXPECT_FALSE(app->coind->mgeventsonly);
        EXPECT_NE(app->coind->group()->parent(), popups::activeLayer()) << "the wallet left the results' layer";
        // The game reads the accelerometer at 50; 10 is the setting that an ordinary egg's room
        // goes back to.
        EXPECT_EQ(platform::native::accelerometer().interval(), 10);
        EXPECT_EQ(stageDials(), 0);
    }
};

TEST_F(EggBalance, LeavingInEachStateGivesEverythingBackAndLeavesNothingFiring) {
    for (const char* state : {"appearwait", "selectwait", "readywait", "playing", "finishwait", "falling", "overwait"}) {
        SCOPED_TRACE(state);
        auto sv = enter();
        ASSERT_TRUE(sv);
        ASSERT_TRUE(reach(sv, state));
        EXPECT_EQ(platform::native::accelerometer().interval(), 50);
        // The test gives up its own strong pointer, or it would keep the view alive and the check
        // below could never see it freed. A view still held by something else must at least be
        // marked destroyed.
        std::weak_ptr<svEggBalance> gone = sv;
        sv = nullptr;
        s->gotoRoom("playroom", true);
        run(300);
        EXPECT_TRUE(gone.expired() || gone.lock()->destroyed());
        // Whatever was pending falls due on a destroyed view (the sanitizer sees a fault).
        run(12000);
        expectGivenBack(state);
        // The 12 s that have passed also cover the 10 s for which the idle sleep is held off after
        // a run stops.
        EXPECT_TRUE(platform::native::device().idleTimer()) << "the idle sleep is given back";
        app->gotoView("views.vNursery");
        run(600);
    }
}

TEST_F(EggBalance, TimersActOnlyInTheStateThatStartedThem) {
    struct Case {
        const char* reached;
        const char* movedTo;  // the state something else moved the game to before the timer fell due
    } cases[] = {{"finishwait", "paused"}, {"falling", "paused"}, {"readywait", "paused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        auto sv = enter();
        ASSERT_TRUE(sv);
        ASSERT_TRUE(reach(sv, c.reached));
        // The state is overwritten directly, without the work of a real pause, so the pending
        // timer is all that could still change it. It falls due within the 5 s and must find that
        // its state is gone.
        sv->state = c.movedTo;
        run(5000);
        EXPECT_EQ(sv->state, c.movedTo);
        s->gotoRoom("playroom", true);
        run(300);
        app->gotoView("views.vNursery");
        run(600);
    }
    // The difficulty chosen, then the back key during the bounce: the fade's end starts no run.
    auto sv = enter();
    ASSERT_TRUE(until(sv, "selectwait"));
    ASSERT_TRUE(sv->dialog);
    // The last child of the dialog is an image for a difficulty, so the tap really chooses one.
    // The back key follows 100 ms later, while the choice is still playing out.
    auto img = sv->dialog->gui->child(sv->dialog->gui->numChildren());
    auto b = img->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(100);
    backKey();
    run(2000);
    EXPECT_EQ(s->curroom, "playroom");
    EXPECT_FALSE(data::models::sessionUser()->getDataTable("mgEggBalance").isTable()) << "no run, nothing saved";
}

// The back key while the run finishes or falls stops it there: the results open once, with the
// run as it ended.
TEST_F(EggBalance, TheBackKeyWhileTheRunFinishesOrFallsOpensItsResultsOnce) {
    for (const char* state : {"finishwait", "falling"}) {
        SCOPED_TRACE(state);
        auto sv = enter();
        ASSERT_TRUE(sv);
        ASSERT_TRUE(reach(sv, state));
        // The key goes in as the device sends it, while the end timer is still pending. Two paths
        // now lead to the results, and only the first may open them.
        backKey();
        EXPECT_TRUE(until(sv, "overwait", 500));
        EXPECT_TRUE(sv->results);
        // Only the run that reached the line counts as finished; the fall does not, even though
        // both were stopped by the same key.
        EXPECT_EQ(sv->finished, std::string(state) == "finishwait");
        Value rec = data::models::sessionUser()->getDataTable("mgEggBalance");
        ASSERT_TRUE(rec.isTable());
        // The best distance equals this run's distance only because the record was empty before
        // it.
        EXPECT_EQ(rec["mgebBestDistance_easy"].toNumber(), sv->distance);
        run(2000);
        EXPECT_EQ(sv->state, "overwait") << "the end timer found the run over";
        s->gotoRoom("playroom", true);
        run(1500);
        // The record is cleared for the next state. The finished run's 20000 would otherwise
        // remain the best, and the shorter run that falls could not match its own distance.
        data::models::sessionUser()->setDataTable("mgEggBalance", Value());
        app->gotoView("views.vNursery");
        run(600);
    }
}

// A suspend in the countdown or in play ends the run; its results open on return.
struct EggBalanceSuspended : EggBalance, ::testing::WithParamInterface<const char*> {};

TEST_P(EggBalanceSuspended, EndsTheRunWithItsResults) {
    const std::string state = GetParam();
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(reach(sv, state));
    // A second of play gives the run some distance, which the check further down uses to tell the
    // two cases apart.
    if (state == "playing") run(1000);
    // The event is handled within the call: the state is tested with no frame in between, since an
    // application being suspended can't count on another one.
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationSuspend"}}));
    EXPECT_EQ(sv->state, "ended");
    EXPECT_FALSE(sv->countdown.sprite);
    // The results are not opened while suspended. The run waits in "ended" until the resume, then
    // shows them within 200 ms.
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    run(200);
    EXPECT_EQ(sv->state, "overwait");
    EXPECT_TRUE(sv->results);
    Value rec = data::models::sessionUser()->getDataTable("mgEggBalance");
    ASSERT_TRUE(rec.isTable());
    EXPECT_EQ(rec["mgebBestDistance_easy"].toNumber(), sv->distance);
    // Both sides are truth values: a run stopped in the countdown has distance 0, one stopped in
    // play has more.
    EXPECT_EQ(state == "playing", sv->distance > 0);
    run(1500);
    EXPECT_EQ(sv->state, "overwait") << "the results wait for the player";
    s->gotoRoom("playroom", true);
    run(1500);
}

// Each value runs as a test of its own with a fresh fixture, so no record has to be cleared
// between the two.
INSTANTIATE_TEST_SUITE_P(CountdownAndPlay, EggBalanceSuspended, ::testing::Values("readywait", "playing"));

TEST_F(EggBalance, TheBackKeyBeforeTheFirstRunLeavesWithNothingScored) {
    for (const char* state : {"appearwait", "tutorialwait", "select"}) {
        SCOPED_TRACE(state);
        auto sv = enter();
        ASSERT_TRUE(sv);
        // The wallet and the energy are read before the key, because leaving must cost nothing.
        // Energy is compared within 5, as it may drift by itself while the time passes.
        const double coins = data::models::sessionUser()->getCoins(), energy = egg->stat("energy").toNumber();
        if (std::string(state) != "appearwait") {
            ASSERT_TRUE(until(sv, "tutorialwait", 1000));
            // The game is first brought to tutorialwait and then named as being in the wanted
            // state, so "select" is tested without waiting for its dialog.
            sv->state = state;
        }
        sv->handleABK();
        run(600);
        EXPECT_EQ(s->curroom, "playroom");
        EXPECT_FALSE(data::models::sessionUser()->getDataTable("mgEggBalance").isTable());
        EXPECT_EQ(data::models::sessionUser()->getCoins(), coins);
        EXPECT_NEAR(egg->stat("energy").toNumber(), energy, 5) << "no energy cost";
        expectGivenBack(state);
        app->gotoView("views.vNursery");
        run(600);
    }
}

TEST_F(EggBalance, TheBackKeyDuringTheCountdownScoresNothingAndPaysTheLeastEnergy) {
    auto sv = enter();
    ASSERT_TRUE(reach(sv, "readywait"));
    const double energy = egg->stat("energy").toNumber();
    sv->handleABK();
    // A countdown stopped by the key still goes through the results, unlike the states before the
    // first run: a record is written, with zeros, and the least energy is paid.
    ASSERT_TRUE(until(sv, "overwait", 500));
    Value rec = data::models::sessionUser()->getDataTable("mgEggBalance");
    EXPECT_EQ(rec["mgebBestScore_easy"].toNumber(), 0);
    EXPECT_EQ(rec["mgebHighestRank_easy"].toNumber(), 0);
    EXPECT_EQ(sv->coinsEarned, 0);
    EXPECT_NEAR(energy - egg->stat("energy").toNumber(), data::models::tuning("EGG_BALANCE_ENERGY_COST_MIN", -1), 5);
    EXPECT_FALSE(platform::native::device().idleTimer()) << "held off for 10 s after the stop";
    // Half a second more than the 10 s, so the hold has surely ended when the timer is looked at
    // again.
    run(10500);
    EXPECT_TRUE(platform::native::device().idleTimer());
    s->gotoRoom("playroom", true);
    run(1500);
}

TEST_F(EggBalance, TheExitButtonWaitsForPlayAndOneDifficultyChoiceIsTaken) {
    auto sv = enter();
    ASSERT_TRUE(until(sv, "selectwait"));
    ASSERT_TRUE(sv->dialog);
    // The three images are the dialog's last children: easy, medium, hard.
    auto gui = sv->dialog->gui;
    // Children count from 1, so n is the last of them and n - 2 the first of the three images. The
    // names are checked next, as an item added to the dialog would shift the places.
    const int n = gui->numChildren();
    auto easy = gui->child(n - 2), hard = gui->child(n);
    ASSERT_EQ(easy->name, "easy");
    ASSERT_EQ(hard->name, "hard");
    // Once the dialog has faded in: an image not yet seen takes no touch.
    run(1000);
    tapOn(easy);
    // The second tap comes 50 ms after the first, while the dialog is still open and its images
    // are still there to be hit.
    run(50);
    tapOn(hard);
    ASSERT_TRUE(until(sv, "readywait", 3000));
    EXPECT_EQ(sv->difficulty, "easy") << "the second image no longer answers";
    ASSERT_TRUE(sv->frame.quitButton);
    tapOn(sv->frame.quitButton);
    run(100);
    EXPECT_EQ(sv->state, "readywait") << "no exit during the countdown";
    ASSERT_TRUE(until(sv, "playing"));
    tapOn(sv->frame.quitButton);
    run(100);
    EXPECT_EQ(sv->state, "playing") << "touchable only once its fade has ended";
    // The same tap failed at 100 ms and works 300 ms later, so it was the fade that held the
    // button back and not the state.
    run(300);
    tapOn(sv->frame.quitButton);
    ASSERT_TRUE(until(sv, "overwait", 500));
    // The results' replay puts the stands back small and opens the dialog again.
    run(1500);
    ASSERT_TRUE(sv->results);
    auto replay = sv->results->button("replay");
    ASSERT_TRUE(replay);
    tapOn(replay);
    // The state select may pass between two looks, so having moved on to selectwait is accepted as
    // well.
    ASSERT_TRUE(until(sv, "select", 1500) || sv->state == "selectwait") << sv->state;
    ASSERT_TRUE(sv->cheerLeft);
    EXPECT_EQ(sv->cheerLeft->y(), 480);
    // Height and scale are those of the cheer's start, 480 and 0.1. The scale is compared without
    // its sign, so a mirrored stand passes too.
    EXPECT_NEAR(std::abs(sv->cheerLeft->xScale()), 0.1, 1e-9);
    EXPECT_FALSE(sv->finishLineShowing);
    EXPECT_TRUE(until(sv, "selectwait", 500));
    s->gotoRoom("playroom", true);
    run(1500);
}

TEST_F(EggBalance, AShinyEggKeepsTheFasterAccelerometer) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    // The egg is made shiny only after the game has started, so the setting must be chosen on
    // leaving, from the egg as it is then. An ordinary egg would go back to 10.
    s->actor->shiny = true;
    s->gotoRoom("playroom", true);
    run(300);
    EXPECT_EQ(platform::native::accelerometer().interval(), 50);
}

TEST_F(EggBalance, NoDeveloperItemsInALiveGame) {
    auto sv = enter();
    ASSERT_TRUE(reach(sv, "playing"));
    // The counterpart of the developer tests below: no flag, no pause button and no dials, neither
    // held by the game nor left on the stage.
    EXPECT_FALSE(sv->debug);
    EXPECT_FALSE(sv->pauseButton);
    EXPECT_TRUE(sv->dials.empty());
    EXPECT_EQ(stageDials(), 0);
}

struct EggBalanceInDevelopment : EggBalance {
    void SetUp() override {
        // Set before the base SetUp, so that the application is already a developer one when it
        // starts. It is unset only after the base TearDown, and has to be, since the environment
        // belongs to the process and would turn later tests into developer games.
        setenv("HW_ENV", "dev", 1);
        EggBalance::SetUp();
    }
    void TearDown() override {
        EggBalance::TearDown();
        unsetenv("HW_ENV");
    }
};

TEST_F(EggBalanceInDevelopment, TheDialsOnTheStageHideForAPhotoAndGoWithTheGame) {
    auto sv = enter();
    ASSERT_TRUE(reach(sv, "playing"));
    ASSERT_TRUE(sv->debug);
    ASSERT_TRUE(sv->pauseButton);
    // This local hides the fixture's member of the same name; the debug bar is looked up on the
    // running application.
    auto app = game::APP();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->dbgt) << "the application's debug bar shows in a developer game";
    EXPECT_EQ(sv->dials.size(), 4u);
    EXPECT_EQ(stageDials(), 16) << "four graphics a dial, on the stage";
    sv->preScreenCapFunc();
    EXPECT_FALSE(app->dbgt) << "no debug bar in the photo";
    auto st = platform::display::stage();
    for (int i = 1; i <= st->numChildren(); ++i)
        if (st->child(i)->name == "dbgDir") {
            EXPECT_FALSE(st->child(i)->isVisible());
        }
    sv->postScreenCapFunc();
    EXPECT_TRUE(app->dbgt) << "the bar comes back after the photo";
    // A photo taken while the bar was off leaves it off.
    app->removeDebugBar();
    sv->preScreenCapFunc();
    sv->postScreenCapFunc();
    EXPECT_FALSE(app->dbgt);
    // Put back so that the last check, that the bar goes with the game, has a bar to see removed.
    app->addDebugBar();
    // The pause holds the run; the resume counts down again.
    sv->pauseGame();
    EXPECT_EQ(sv->state, "paused");
    EXPECT_TRUE(sv->pauseText);
    sv->resumeGame();
    EXPECT_FALSE(sv->pauseText);
    EXPECT_TRUE(until(sv, "playing"));
    s->gotoRoom("playroom", true);
    run(300);
    EXPECT_EQ(stageDials(), 0);
    EXPECT_FALSE(app->dbgt) << "the bar goes with the game";
}

// The "Pause" button is a recorded developer button with its label inside it: the difficulty
// tapped, a tap on it holds the run and a second resumes it; leaving destroys it.
TEST_F(EggBalanceInDevelopment, ThePauseButtonIsARecordedDeveloperButtonThatHoldsAndResumesTheRun) {
    auto sv = enter();
    ASSERT_TRUE(sv);
    ASSERT_TRUE(until(sv, "selectwait"));
    ASSERT_TRUE(sv->dialog);
    run(400);  // the dialog faded in
    tapOn(sv->dialog->gui->child(sv->dialog->gui->numChildren()));  // a difficulty
    ASSERT_TRUE(until(sv, "playing")) << sv->state;
    EXPECT_FALSE(sv->dialog);
    ASSERT_TRUE(sv->pauseButton);
    // One rectangle is recorded for the one developer button, and its width must agree with the
    // button on the screen to half a point.
    ASSERT_EQ(sv->touchRects.size(), 1u);
    EXPECT_EQ(sv->touchRects[0].button, sv->pauseButton);
    const auto pb = sv->pauseButton->contentBounds();
    EXPECT_NEAR(sv->touchRects[0].width, pb.width(), 0.5);
    ASSERT_TRUE(sv->pauseButton->label());
    ASSERT_GE(sv->pauseButton->numChildren(), 1);
    EXPECT_LE(sv->pauseButton->label()->contentBounds().width(), sv->pauseButton->child(1)->contentBounds().width() + 0.5)
        << "the label fits its button";
    tapOn(sv->pauseButton);
    EXPECT_EQ(sv->state, "paused");
    EXPECT_TRUE(sv->pauseText);
    // The button ignores taps for a while after one. Without this wait the second tap would be
    // lost and the run would stay paused.
    run(600);  // past the button's lockout
    tapOn(sv->pauseButton);
    EXPECT_FALSE(sv->pauseText);
    EXPECT_TRUE(until(sv, "playing"));
    // A weak pointer, so the test doesn't keep the button alive itself. The game is still held by
    // sv, which is why its emptied list can be read after leaving, and the button may remain in
    // memory as long as nothing displays it.
    std::weak_ptr<platform::DisplayObject> button = sv->pauseButton;
    s->gotoRoom("playroom", true);
    run(300);
    EXPECT_TRUE(sv->touchRects.empty());
    EXPECT_TRUE(button.expired() || !button.lock()->parent()) << "the developer buttons go with the game";
}

}  // namespace
