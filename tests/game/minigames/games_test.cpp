// The minigames on the started game: the results popup's payment (coins and charms of the tiers
// reached now above the tiers reached before, once, when the popup opens), the games reached from
// the shelf's minigame tab, their delayed steps on a room already left, and what leaving gives
// back to the care scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/addons/addonAudio.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/care/care_fixture.h"
#include "game/addons/addonTutorial.h"
#include "game/widgets/Banner.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/microgames/microBase.h"
#include "game/minigames/rules.h"
#include "game/minigames/fashion/svDozodaderidav.h"
#include "game/minigames/svDovovazadev.h"
#include "game/minigames/tileBoard.h"
#include "game/minigames/svRorarizariz.h"
#include "game/minigames/minigameover.h"
#include "game/uiservices/sharePictures.h"
#include "game/widgets/popups/base.h"
#include "platform/display/textobject.h"
#include "game/util/l10n.h"
#include "game/views/care/careInventory.h"
#include "platform/audio/audio.h"
#include "platform/display/touch.h"
#include "platform/audio/backend.h"
#include "platform/value/json.h"
#include "support/recording_audio.h"

namespace {

using platform::tbl;
using platform::Value;
namespace mo = popups::minigameover;

// Shared ground for the tests below: ways into the code game, the tile game and the shelf's tab,
// and a finder and a tapper for display objects. The helpers that return a game or scene give null
// when a step fails, so a test asserts the result before using it.
struct Minigames : testcare::CareFixture {
    // The code game from the care scene, its easy level chosen, guessing (null when it did not get there).
    std::shared_ptr<minigames::svRorarizariz> codeGameOnEasy(game::views::vGame& s) {
        // The first play is marked done before the room is entered, so that the difficulty dialog
        // is what stands open 300 ms later. The check after the cast returns null if it is not.
        app->manager->setLSItem("firstPlay_rorarizariz", true);
        s.gotoRoom("rorarizariz", true);
        run(300);
        auto sv = std::dynamic_pointer_cast<minigames::svRorarizariz>(s.sv);
        if (!sv || !sv->difficultyDialog) return nullptr;
        // A missing "easy" button fails inside tapOn, which returns from tapOn alone. This helper
        // then runs on, finds the game not guessing and returns null, so the caller's assertion
        // stops the test.
        tapOn(named(sv->difficultyDialog->gui, "easy"));
        run(8000);
        return sv->state == minigames::svRorarizariz::Guessing ? sv : nullptr;
    }
    // Depth-first search that tests the object itself before its children, so the outermost match
    // wins, and among siblings the one with the lowest index. Children count from 1. A null object
    // gives null, so the result of one search can be handed straight to another.
    static platform::DisplayObjectPtr named(const platform::DisplayObjectPtr& o, const std::string& name) {
        if (!o) return nullptr;
        if (o->name == name) return o;
        if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
            for (int i = 1; i <= g->numChildren(); ++i)
                if (auto f = named(g->child(i), name)) return f;
        return nullptr;
    }
    // Taps the middle of the object's bounds on the screen: a box from 100 to 140 across is tapped
    // at 120. The tap goes to a point and not to the object, so whatever lies on top there
    // receives it; the shared-picture test relies on this.
    static void tapOn(const platform::DisplayObjectPtr& d) {
        ASSERT_TRUE(d);
        auto b = d->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // The care scene in the playroom, then the game's cell of the shelf's minigame tab.
    std::shared_ptr<game::views::vGame> fromTheTab(const std::string& room) {
        // The helper takes a player's path and not gotoRoom: open the shelf, select its tab, tap
        // the cell. The waits of 600 ms let one step finish before the next looks for its objects.
        // It returns the scene even if the room did not change, so callers check curroom or the
        // sub-view.
        auto s = open(tbl({{"firstRoom", "playroom"}}));
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        s->showInv();
        run(600);
        auto shelf = std::dynamic_pointer_cast<game::views::careInventory>(s->inv);
        EXPECT_TRUE(shelf && shelf->panel);
        if (!shelf || !shelf->panel) return nullptr;
        // Stays 0 when no tab is named "minigames". The search for the cell below then reports the
        // failure, with the room's name.
        int tab = 0;
        for (const auto& t : shelf->panel->tabs)
            if (t.name == "minigames") tab = t.idx;
        shelf->panel->selectIdx(tab);
        run(600);
        // The cell is found by its room, as in "minigame:dovovazadev", and the tap goes to the
        // "button" inside that cell, since other cells may have a child of the same name.
        auto cell = named(shelf->panel->group(), "minigame:" + room);
        EXPECT_TRUE(cell) << room;
        if (!cell) return nullptr;
        tapOn(named(cell, "button"));
        run(600);
        return s;
    }
    // Reads the user's data table afresh at each call, so a test sees what a game has written by
    // then.
    static Value record(const char* key) { return data::models::sessionUser()->getDataTable(key); }
    // The tile game opened in the scene's playroom, past its first-play help.
    std::shared_ptr<minigames::svDovovazadev> tileGame(const std::shared_ptr<game::views::vGame>& s, double settle) {
        app->manager->setLSItem("firstPlay_dovovazadev", true);
        s->gotoRoom("dovovazadev", true);
        // The caller picks the wait: 300 ms is enough to have the game standing, while the tests
        // about music and teardown take 1500 ms. The cast gives null if another sub-view is shown.
        run(settle);
        return std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
    }
};

// ---- The results popup pays ----

TEST_F(Minigames, TheResultsPopupPaysTheTiersReachedNowOnceWhenItOpens) {
    // The tiers are 500, 1000 and 2000 and their charms 1, 2 and 5. A score of 1200 reaches two
    // tiers from rank 0 and pays 1 + 2 = 3; 2500 reaches three and pays 8. A score of 3000 after
    // rank 3 pays nothing, and so does 700 after rank 2, because it reaches no tier above that
    // rank.
    struct Case {
        const char* what;
        double score, prevHighScore, coins;
        int prevRank;
        bool queued;           // another popup is open first
        int charms;            // paid
        bool gameOver;         // the title, no flourish
        bool allEarnedAtOnce;  // every box earned as it opens, the buttons usable at once
    } cases[] = {
        {"a first game reaching tier 2", 1200, 0, 40, 0, false, 1 + 2, false, false},
        {"tier 3 after a best of tier 3", 3000, 5000, 20, 3, false, 0, true, true},
        {"a tie with the best", 700, 700, 30, 2, false, 0, true, false},
        {"no coins", 50, 100, 0, 0, false, 0, true, false},
        {"waiting in the queue", 2500, 0, 25, 0, true, 1 + 2 + 5, false, false},
    };
    auto user = data::models::sessionUser();
    ASSERT_TRUE(user && app->coind);
    // The cases share one application and one user, so each must put back what it moved: the
    // wallet, the popup and the listener. The balances do carry over, which is why they are read
    // again at the start of each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups::PopupPtr first;
        if (c.queued) {
            // An open popup makes the results wait in the queue. This separates paying when asked
            // for from paying when shown.
            first = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "first"}})}}));
            run(500);
        }
        // The popup borrows the wallet's group for its own layer. Parent and position are noted
        // now so that the end of the case can prove that both were given back.
        auto wallet = app->coind->group();
        auto parent = wallet->parent();
        const double wx = wallet->x(), wy = wallet->y();
        const double coins0 = user->getCoins(), charms0 = user->getCharms();
        int overs = 0;
        // The listener counts endings in a local of this loop pass, which it holds by reference.
        // It is removed at the end of the case, while that local still exists.
        auto id = platform::runtime().addEventListener("evtMinigameOver", [&overs](const Value&) -> Value {
            ++overs;
            return {};
        });
        mo::Args a;
        a.gamename = "dovovazadev";
        a.score = c.score;
        a.prevHighScore = c.prevHighScore;
        // The best includes this game's score: 3000 after 5000 gives 5000, and 1200 after 0 gives
        // 1200. The popup also gets the earlier best, and the tie of 700 with 700 is expected to
        // count as no new best.
        a.highScore = std::max(c.score, c.prevHighScore);
        a.coinReward = c.coins;
        a.tiers = {500, 1000, 2000};
        a.charms = {1, 2, 5};
        a.prevHighestRank = c.prevRank;
        a.label = "points";
        auto p = mo::open(a);
        ASSERT_TRUE(p);
        run(100);
        if (c.queued) {
            EXPECT_EQ(user->getCoins(), coins0) << "nothing paid while it waits";
            EXPECT_EQ(user->getCharms(), charms0);
            // Closing the first popup frees the place, and the results open from the queue. The
            // 100 ms that follow match the time the other cases had since opening, so the same
            // checks fit both.
            first->close(tbl({{"force", true}}));
            run(100);
        }
        // Checked 100 ms after the opening, long before the boxes and coins have played out. The
        // payment thus belongs to the opening itself and does not depend on the animation ending
        // or the player waiting for it.
        EXPECT_EQ(user->getCoins(), coins0 + c.coins);
        EXPECT_EQ(user->getCharms(), charms0 + c.charms);
        EXPECT_EQ(wallet->parent(), popups::activeLayer()) << "the wallet stands in the popup layer";
        auto title = popups::field(*p, "title").as<comps::Banner>();
        ASSERT_TRUE(title && title->text);
        EXPECT_EQ(title->text->text(), L(c.gameOver ? "MINIGAME_GAME_OVER" : "MINIGAME_NEW_HIGH_SCORE"));
        EXPECT_EQ(std::dynamic_pointer_cast<platform::ImageObject>(p->childNamed("ribbon")) != nullptr, !c.gameOver);
        EXPECT_EQ(named(p, "newBestSpinner") != nullptr, !c.gameOver) << "the flourish only for a new best";
        // With rank 3 already held nothing is left to earn, so the three boxes stand at full alpha
        // from the start and the buttons need not wait for a sequence.
        if (c.allEarnedAtOnce) {
            for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(p->childNamed("box" + std::to_string(i))->alpha(), 1) << i;
            EXPECT_GT(p->childNamed("buttons")->alpha(), 0.99);
        }
        // Long enough for the flourish to play and for a second event or payment to show itself.
        // The counts are compared again afterwards for that reason.
        run(2500);
        EXPECT_EQ(overs, 1);
        ASSERT_TRUE(app->displayeffects);
        // The group's first effect is null when nothing plays under that name, which is the
        // expected result for a game without a new best.
        auto banner = app->displayeffects->GetGroup("minigameoverbanner").first;
        EXPECT_EQ(banner != nullptr, !c.gameOver) << "sparkles over the title only for a new best";
        if (banner) {
            EXPECT_EQ(banner->effect, "sparkle");
            EXPECT_GT(banner->sparkles.size(), 0u) << "they spawn over the title";
            // Over the ribbon's picture, under its words, for as long as they spawn.
            auto ribbon = std::dynamic_pointer_cast<platform::Group>(p->childNamed("title"));
            ASSERT_TRUE(ribbon && banner->effectGroup && ribbon->numChildren() > 0);
            // Children are listed from back to front, so the order of the list is the drawing
            // order. The reference follows the live list, sparkles included.
            const auto& kids = ribbon->children();
            // The title as it stood before the sparkles came into it: its picture.
            const auto t = kids.front()->contentBounds();
            EXPECT_NEAR((banner->y1 + banner->y2) / 2, (t.yMin + t.yMax) / 2 - 10, 1) << "10 points above the title";
            EXPECT_NEAR(banner->x2 - banner->x1, t.xMax - t.xMin, 1) << "the title's width";
            // Gives the place of an object among the children, or the number of children when it
            // is absent. Membership is therefore asserted first; without that, an absent object
            // would pass as standing over the picture.
            const auto at = [&kids](const platform::DisplayObjectPtr& o) { return std::find(kids.begin(), kids.end(), o) - kids.begin(); };
            ASSERT_LT(at(banner->effectGroup), static_cast<std::ptrdiff_t>(kids.size())) << "in the title";
            EXPECT_GT(at(banner->effectGroup), 0) << "over the ribbon's picture";
            EXPECT_LT(at(banner->effectGroup), at(title->text)) << "under the words";
        }
        EXPECT_EQ(user->getCoins(), coins0 + c.coins) << "paid once";
        EXPECT_EQ(user->getCharms(), charms0 + c.charms);
        p->close(tbl({{"force", true}}));
        run(600);
        // The next case reads its starting parent and position from this same wallet, so a wallet
        // left in the popup layer would spoil that case as well.
        EXPECT_EQ(wallet->parent(), parent) << "the wallet goes back";
        EXPECT_DOUBLE_EQ(wallet->x(), wx);
        EXPECT_DOUBLE_EQ(wallet->y(), wy);
        EXPECT_FALSE(app->coind->areButtonsInhibited());
        EXPECT_FALSE(app->displayeffects->GetGroup("minigameoverbanner").first) << "the sparkles end with the popup";
        platform::runtime().removeEventListener(id);
    }
}

// A new best hangs the ribbon, a rosette taller than it is wide, over the sheet's left edge beside
// the score line; from its drop through its pulse it never crosses the score's or the best's
// texts, which grow and flash beside it.
TEST_F(Minigames, TheResultsRibbonHangsBesideTheScoreClearOfItsTexts) {
    // 7000 against an earlier best of 4000 is a new best, which is what brings out the ribbon. No
    // coins are set, since only the layout matters here.
    mo::Args a;
    a.gamename = "dovovazadev";
    a.score = a.highScore = 7000;
    a.prevHighScore = 4000;
    a.tiers = {500, 1000, 2000};
    a.label = "points";
    auto p = mo::open(a);
    ASSERT_TRUE(p);
    auto ribbon = std::dynamic_pointer_cast<platform::ImageObject>(p->childNamed("ribbon"));
    ASSERT_TRUE(ribbon);
    EXPECT_GT(ribbon->contentHeight(), 1.4 * ribbon->contentWidth()) << "a rosette with its tails, not a bar";
    // Both start beyond any real width, so the first frame sets them. From then on they keep the
    // extremes that prove the pulse.
    double widest = 0, narrowest = 1e9;
    // Ninety steps of 33 ms make 2970 ms. The bounds are taken again at every step because the
    // ribbon and the texts both change size, and a crossing might last only a few frames.
    for (int frame = 0; frame < 90; ++frame) {  // three seconds: the drop, the settle and whole pulses
        run(33);
        const auto b = ribbon->contentBounds();
        widest = std::max(widest, b.width());
        narrowest = std::min(narrowest, b.width());
        for (const char* n : {"score", "highScore", "scoreVal", "highScoreVal"}) {
            const auto t = p->childNamed(n)->contentBounds();
            // Two boxes cross when they overlap on both axes at once. The comparisons are strict,
            // so edges that merely touch do not count.
            const bool crosses = b.xMin < t.xMax && t.xMin < b.xMax && b.yMin < t.yMax && t.yMin < b.yMax;
            EXPECT_FALSE(crosses) << n << " at frame " << frame;
        }
    }
    EXPECT_GT(widest, narrowest + 5) << "it pulses";
    const auto sheet = p->childNamed("background")->contentBounds();
    const auto score = p->childNamed("score")->contentBounds();
    const auto b = ribbon->contentBounds();
    // The left side lies outside the sheet and the right side inside it, so the ribbon straddles
    // the edge. The two checks on y do the same for the middle of the score line.
    EXPECT_LT(b.xMin, sheet.xMin);
    EXPECT_GT(b.xMax, sheet.xMin) << "over the sheet's left edge";
    EXPECT_LT(b.yMin, (score.yMin + score.yMax) / 2);
    EXPECT_GT(b.yMax, (score.yMin + score.yMax) / 2) << "beside the score line";
    p->close(tbl({{"force", true}}));
    run(600);
}

TEST_F(Minigames, TheResultsPopupBurstsNoCoinsForNoneAndKeepsAnotherHoldOnTheStoreButtons) {
    ASSERT_TRUE(app->coind);
    // This hold is taken before the popup opens and stays through both passes. If closing the
    // popup cleared the inhibition outright, the game underneath would get its store buttons back
    // too early.
    app->coind->inhibitStoreButtons(true);  // held by a game, as a minigame holds them
    for (double coins : {0.0, 30.0}) {
        SCOPED_TRACE(coins);
        mo::Args a;
        a.gamename = "rorarizariz";
        a.coinReward = coins;
        a.tiers = {50, 80, 100};
        auto p = mo::open(a);
        ASSERT_TRUE(p);
        // At 700 ms the burst is under way, so with 30 coins some are already spinning. With none
        // the group exists but stays empty.
        run(700);
        auto burst = std::dynamic_pointer_cast<platform::Group>(named(p, "coinBurst"));
        ASSERT_TRUE(burst);
        const int spinning = burst->numChildren();
        if (coins == 0) {
            EXPECT_EQ(spinning, 0);
        } else {
            EXPECT_GT(spinning, 0) << "a burst of spinning coins";
            run(1500);
            // 30 coins are shown as 15, and at 2200 ms they are still there, having come to rest
            // instead of vanishing.
            EXPECT_EQ(burst->numChildren(), 15) << "half the coins, each one a coin that stays";
            for (int i = 1; i <= burst->numChildren(); ++i) {
                const auto b = burst->child(i)->contentBounds();
                // The walls and the floor stand at the screen's edges widened by the flat
                // particle's 10-point pads: a coin in the layer's own coordinates would be far off.
                EXPECT_TRUE(b.xMin >= -11 && b.xMax <= 971 && b.yMax <= 651) << "on the screen, at " << b.xMin << ", " << b.yMin;
            }
        }
        p->close(tbl({{"force", true}}));
        run(600);
        EXPECT_TRUE(app->coind->areButtonsInhibited()) << "the popup releases only what it held";
    }
    // Arguments without a game name are refused: open returns null and no popup appears.
    EXPECT_FALSE(mo::open(mo::Args{})) << "no game name";
}

// ---- The games from the shelf's tab ----

TEST_F(Minigames, TheShelfsTabOpensEachGameAndLeavingGivesTheSceneBack) {
    // One pass for each game. The code game also loads the clothes table for its own use, so its
    // pass checks that the table comes and goes.
    for (const char* room : {"rorarizariz", "dovovazadev"}) {
        SCOPED_TRACE(room);
        auto s = fromTheTab(room);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->curroom, room);
        const bool code = std::string(room) == "rorarizariz";
        if (code) {
            EXPECT_TRUE(std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv));
        }
        else EXPECT_TRUE(std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv));
        // During a game the wallet listens only to the minigame's events and its store buttons are
        // held. Both belong to the scene, so leaving has to undo them; the checks after the return
        // look at the events flag.
        EXPECT_TRUE(app->coind->mgeventsonly);
        EXPECT_TRUE(app->coind->areButtonsInhibited());
        // The scene may have no tickle game, so its switch is checked only where there is one,
        // here and after the return.
        if (s->ticklemg) {
            EXPECT_FALSE(s->ticklemg->enabled);
        }
        if (code) {
            EXPECT_TRUE(comps::dbmanager::instance()->isLoaded("clothes"));
        }
        // Leave through the back key (with the first-play page or the difficulty dialog open it
        // closes that first).
        for (int k = 0; k < 4 && s->curroom == room; ++k) {
            backKey();
            run(800);
        }
        ASSERT_EQ(s->curroom, "playroom");
        // The room's name changes before the scene has finished coming back, so the menu, the
        // actor and its scale get time to settle before they are checked.
        run(1500);
        EXPECT_FALSE(app->coind->mgeventsonly);
        if (s->ticklemg) {
            EXPECT_TRUE(s->ticklemg->enabled);
        }
        EXPECT_TRUE(s->mui && s->mui->isVisible());
        EXPECT_TRUE(s->actor && s->actor->group()->isVisible());
        EXPECT_NEAR(s->actor->group()->xScale(), 1, 0.3) << "the egg's scale given back";
        if (code) {
            EXPECT_FALSE(comps::dbmanager::instance()->isLoaded("clothes")) << "the tables it loaded are unloaded";
        }
        // Leaves the care scene so that the next pass opens a new one, with nothing carried over
        // in the shelf or the actor.
        app->gotoView("views.vNursery");
        run(800);
    }
}

// ---- The fashion game ----

// The first game's tutorial: the clock stands still and taps cost nothing; the outfit's level
// transition and the win go on although their canned animations are refused (a downloaded file of
// an unknown version shadows each), so neither stalls; leaving gives the scene back.
TEST_F(Minigames, TheFashionTutorialCostsNothingAndRefusedAnimationsNeverStallTheGame) {
    for (const char* name : {"expression1_fbf", "dozodaderidav_win"}) {
        std::filesystem::create_directories(docs + "/data/animations");
        // The files are in place before the scene opens, so the game meets them on its first look.
        // Each parses as valid JSON and is turned down for its version number, which is the
        // failure this test needs.
        std::ofstream(docs + "/data/animations/" + name + ".json") << R"({"version": 99, "data": {}})";
    }
    // Noted before the game loads anything. The table may be in use already, and leaving must
    // return it to that state and not simply unload it.
    const bool clothesBefore = comps::dbmanager::instance()->isLoaded("clothes");
    auto s = fromTheTab("dozodaderidav");
    ASSERT_TRUE(s);
    auto g = std::dynamic_pointer_cast<minigames::svDozodaderidav>(s->sv);
    ASSERT_TRUE(g);
    EXPECT_TRUE(comps::dbmanager::instance()->isLoaded("clothes"));
    run(1500);
    ASSERT_TRUE(g->tutorialMode);
    EXPECT_GE(g->tutorialStep, 2) << "the first info bubble";
    ASSERT_EQ(g->level.outfit.size(), 3u) << "the tutorial outfit";
    // Taps while the tutorial plays: a wrong item, a repeat, every item.
    g->playState = minigames::svDozodaderidav::Playing;
    g->tutorialStep = 6;
    // Makes a bubble holding the given item and taps it at once, so the test does not depend on
    // which bubbles the game happens to send. The tap must be accepted even for a wrong or
    // repeated item.
    auto tapItem = [&](const std::string& id) {
        auto b = g->createBubble(1, 1, 300, id);
        EXPECT_TRUE(g->tapBubble(b)) << id;
        run(100);
    };
    tapItem("htbasic");
    tapItem(g->level.outfit[0].id);
    tapItem(g->level.outfit[0].id);
    run(1000);
    // 15000 ms is the full clock, shown as "0:15". Well over a second has passed with a wrong tap
    // among the others, so either a running clock or a penalty would show here.
    EXPECT_EQ(g->gameTime, 15000) << "the tutorial's clock stands still";
    EXPECT_EQ(g->timerLabel->text(), "0:15");
    // Begins at 1 because item 0 was found above. The last of these taps completes the outfit and
    // sets off the level transition.
    for (size_t i = 1; i < g->level.outfit.size(); ++i) tapItem(g->level.outfit[i].id);
    run(2000);
    EXPECT_GE(g->tutorialStep, 8) << "the level transition ended without its animation";
    EXPECT_EQ(g->score, 0) << "the tutorial scores nothing";
    // The win: the last outfit of a game, its animation refused too.
    g->tutorialMode = false;
    // Builds the end of a game without playing it: the last level, with its items marked as found.
    // Turning the tutorial off first matters, since the tutorial scores nothing.
    g->currentLevel = minigames::fashion::kLevels;
    g->level.tier = 6;
    g->playState = minigames::svDozodaderidav::Paused;
    g->level.found = g->level.keys;
    g->doTransition();
    // Only 200 ms are allowed, so the step after the refused animation must be taken directly. A
    // game that waited for that animation to end would still be in the transition.
    run(200);
    EXPECT_EQ(g->playState, minigames::svDozodaderidav::Singularity) << "the singularity follows at once";
    // The score was 0 before this transition, so the 50 comes from it alone. The same 50 must then
    // be found in the saved record.
    EXPECT_EQ(g->score, 50);
    run(5000);
    EXPECT_EQ(g->playState, minigames::svDozodaderidav::Over);
    EXPECT_EQ(record("mgDozodaderidav")["highScore"].toNumber(), 50);
    // Leave from the results: the scene and the clothes table as they were.
    backKey();
    run(800);
    // The back key may have closed only the results. Each try then closes what is left of them and
    // asks the game to quit, until the room changes or four tries are spent.
    for (int k = 0; k < 4 && s->curroom == "dozodaderidav"; ++k) {
        if (g->results && g->results->close) g->results->close(tbl({{"force", true}}));
        g->quitToRoom();
        run(800);
    }
    ASSERT_EQ(s->curroom, "playroom");
    run(1500);
    EXPECT_TRUE(s->actor && s->actor->group()->isVisible());
    EXPECT_FALSE(app->coind->mgeventsonly);
    EXPECT_EQ(comps::dbmanager::instance()->isLoaded("clothes"), clothesBefore) << "the table as the game found it";
}

// Each delayed step of a game falls due after its room is left: nothing runs on the destroyed
// sub-view (the sanitizer would see it).
TEST_F(Minigames, DelayedStepsOfALeftGameDoNothing) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_rorarizariz", true);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    // A step names a room and a function that brings its game to a moment where something is still
    // pending. The loop below then leaves the room and lets time pass.
    struct Step {
        const char* what;
        const char* room;
        std::function<void(game::views::vGame&)> reach;
    } steps[] = {
        {"the thinking phase", "rorarizariz",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svRorarizariz>(g.sv);
             ASSERT_TRUE(sv);
             run(100);
             // Chooses the level directly and not through the dialog, since only the timers that
             // follow matter here.
             sv->setDifficulty("easy");
             run(1500);
             // Proves that a step is waiting. If the timer were gone already, leaving would have
             // nothing to cut off and the case would pass without testing anything.
             EXPECT_TRUE(sv->phaseTimer);
         }},
        {"checking a guess", "rorarizariz",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svRorarizariz>(g.sv);
             ASSERT_TRUE(sv);
             run(100);
             sv->setDifficulty("medium");
             run(8000);
             ASSERT_EQ(sv->state, minigames::svRorarizariz::Guessing);
             // Each slot gets object 1, so the guess is complete and can be submitted. No time
             // runs after submitting, which leaves the checking phase pending when the room is
             // left.
             for (int i = 1; i <= static_cast<int>(sv->guess.size()); ++i) {
                 sv->tapSlot(i);
                 sv->pickObject(1);
             }
             sv->submitGuess();
             EXPECT_TRUE(sv->phaseTimer);
         }},
        {"slides, the new tile and the score update", "dovovazadev",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(g.sv);
             ASSERT_TRUE(sv);
             // A swipe may move nothing or merge nothing, so several are tried. The loop stops
             // right at the first scoring move, before time runs, to keep its score update
             // pending.
             for (const char* d : {"left", "right", "up", "down", "left", "up"}) {
                 sv->swipe(d);
                 if (sv->scoreTimer) break;
                 run(400);
             }
             EXPECT_TRUE(sv->board->timer || sv->scoreTimer);
         }},
        {"the flicker of a loss", "dovovazadev",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(g.sv);
             ASSERT_TRUE(sv);
             // Ends the game as a loss, and 100 ms later the flicker is still going. The tests of
             // quitting call the same method with 0 and false.
             sv->onLose(2000, true);
             run(100);
             EXPECT_TRUE(sv->flickerTimer);
         }},
        {"the starburst of a win", "dovovazadev",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(g.sv);
             ASSERT_TRUE(sv);
             sv->onWin();
             // At 1200 ms the starburst is on the screen and the results are not yet due, so
             // leaving now falls between the two.
             run(1200);
             EXPECT_TRUE(sv->starburst);
         }},

        {"a clock sign under way and the moods' return", "dozodaderidav",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDozodaderidav>(g.sv);
             ASSERT_TRUE(sv);
             run(1500);
             sv->tutorialMode = false;
             sv->playState = minigames::svDozodaderidav::Playing;
             // A wrong item outside the tutorial costs time and changes the moods. After 200 ms
             // the timer that brings the moods back is still set.
             auto b = sv->createBubble(2, 1, 300, std::string("htbasic"));
             EXPECT_TRUE(sv->tapBubble(b));
             run(200);
             EXPECT_TRUE(sv->moodTimer);
         }},
        {"the curtain, the flashes and the transition", "dozodaderidav",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDozodaderidav>(g.sv);
             ASSERT_TRUE(sv);
             run(1500);
             sv->tutorialMode = false;
             // Marking the level's items as found lets the transition start at once, and 300 ms
             // leaves it half done.
             sv->level.found = sv->level.keys;
             sv->doTransition();
             run(300);
         }},
        {"the singularity", "dozodaderidav",
         [](game::views::vGame& g) {
             auto sv = std::dynamic_pointer_cast<minigames::svDozodaderidav>(g.sv);
             ASSERT_TRUE(sv);
             run(1500);
             sv->startSingularitySequence();
             run(1500);
             // The sequence must still be running at this point, so that leaving interrupts it and
             // does not follow its end.
             EXPECT_EQ(sv->playState, minigames::svDozodaderidav::Singularity);
         }},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        s->gotoRoom(st.room, true);
        run(300);
        st.reach(*s);
        std::weak_ptr<qvl1000::qvClassBase> left = s->sv;
        s->gotoRoom("playroom", true);
        // Three seconds let the delays left by the game come due while the playroom is shown. A
        // callback that still held the old sub-view would run in this time.
        run(3000);
        EXPECT_EQ(s->curroom, "playroom");
        // A lock on the controls lives in the application and not in the game. If it outlived the
        // room, the playroom would take no input.
        EXPECT_FALSE(app->tutorial && app->tutorial->controlsLocked()) << "the lock goes with the game";
        EXPECT_TRUE(popups::getActivePopup() == nullptr) << "no results of a game left";
    }
}

// A game's end: the record, the coins of the popup and the energy it cost reach the saved game.
TEST_F(Minigames, QuittingTheTileGameSavesItsRecordAndCostsTheLeastEnergy) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto sv = tileGame(s, 300);
    ASSERT_TRUE(sv);
    // Both baselines are read after the game has opened and before it is quit, so the differences
    // below come from the quit.
    const double energy = egg->stat("energy").toNumber();
    const double coins = data::models::sessionUser()->getCoins();
    // The quit button hangs in the scene's own interface and not in the sub-view, so the search
    // starts there.
    auto quit = named(s->ui, "mgQuit");
    tapOn(quit);
    run(300);
    EXPECT_TRUE(sv->results) << "the results at once";
    run(2000);
    Value rec = record("mgDovovazadev");
    ASSERT_TRUE(rec.isTable());
    // No move was made, so the score and the record are 0 and no coins are paid. The record table
    // must still have been written.
    EXPECT_EQ(rec["highScore"].toNumber(), 0);
    EXPECT_EQ(data::models::sessionUser()->getCoins(), coins);
    const double least = data::models::tuning("DOVOVAZADEV_ENERGY_COST_MIN", 0);
    // The cost cannot push the energy below 0: with 50 left and a cost of 80 the expected value is
    // 0, not -30. The margin allows for the energy changing while time runs.
    EXPECT_NEAR(egg->stat("energy").toNumber(), std::max(0.0, energy - least), 60);
    // The live egg alone would not show a missed save, so the saved copy is read back and compared
    // with it.
    Value saved = savedEgg();
    ASSERT_TRUE(saved.isTable());
    EXPECT_NEAR(saved["energy"].toNumber(), egg->stat("energy").toNumber(), 60);
    tapOn(sv->results->button("quit"));
    run(1500);
    EXPECT_EQ(s->curroom, "playroom");
}

}  // namespace

namespace {

// ---- The drawn board ----

TEST_F(Minigames, TheDrawnBoardMakesNoTileImageInPlayAndForceFinishCompletesAMove) {
    // The board is built in a bare group with no scene or game around it, so its timers and images
    // can be followed alone. The group is removed at the end of the test.
    auto g = platform::display::newGroup();
    auto board = minigames::TileBoard::create(g, 480, 330, platform::display::newGroup(), 4);
    ASSERT_TRUE(board && board->gameBoard);
    const int pool = board->poolSize();
    // Images are made up front, a fixed number for each of 12 tile values, and are then shown and
    // hidden. The count is taken before init and must be the same after the moves.
    EXPECT_EQ(pool, 12 * minigames::TileBoard::kTilesPerValue);
    board->init();
    // Counts visible images and not children, because the hidden ones of the pool stay in the
    // group.
    auto shown = [&] {
        int n = 0;
        for (int i = 1; i <= board->tileui->numChildren(); ++i) n += board->tileui->child(i)->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(), 2);
    int moves = 0;
    // The directions go round in turn. A move that shifts nothing returns false and is skipped, so
    // up to 60 tries give fewer moves; more than five are required below, or the checks would
    // prove little.
    for (int k = 0; k < 60 && board->model.state == "playing"; ++k) {
        static const char* const dirs[] = {"left", "up", "right", "down"};
        if (!board->move(dirs[k % 4])) continue;
        ++moves;
        // Ends the slide and places the new tile without any time passing, so the model and the
        // images can be compared straight away.
        board->forceFinish();
        EXPECT_FALSE(board->timer) << "the new tile is placed";
        EXPECT_FALSE(board->model.newTilePending);
        // What is shown is the grid, each tile at full size on its cell.
        int tiles = 0;
        for (size_t c = 0; c < board->model.grid.size(); ++c) {
            // A 0 in the grid is an empty cell and must have no image. The other cells need an
            // image at normal scale exactly on the cell's centre, which an unfinished slide or
            // growth would miss.
            if (board->model.grid[c] == 0) {
                EXPECT_FALSE(board->tileAt(static_cast<int>(c))) << c;
                continue;
            }
            ++tiles;
            auto img = board->tileAt(static_cast<int>(c));
            ASSERT_TRUE(img) << c;
            EXPECT_DOUBLE_EQ(img->xScale(), 1);
            auto [x, y] = board->cellCentre(static_cast<int>(c));
            EXPECT_DOUBLE_EQ(img->x(), x);
            EXPECT_DOUBLE_EQ(img->y(), y);
        }
        // Catches images left behind: one still shown after its tile merged away belongs to no
        // cell, so the loop above would not meet it.
        EXPECT_EQ(shown(), tiles);
    }
    EXPECT_GT(moves, 5);
    EXPECT_EQ(board->poolSize(), pool) << "no image made or removed in play";
    // A move left to run by itself ends the same way.
    board->move("left") || board->move("up") || board->move("right") || board->move("down");
    // Three slide times cover the slide and the placing of the new tile, after which no timer may
    // remain.
    run(board->slideTime * 3);
    EXPECT_FALSE(board->timer);
    // The same board object can be used again after destroy. A new init starts with two tiles and
    // clears the score and the best tile.
    board->destroy();
    board->init();
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(board->model.score, 0);
    EXPECT_EQ(board->model.bestTile, 0);
    g->removeSelf();
}

// ---- The code-breaking game's end ----

// The code game's submit pill stays on the screen, grey, lit with every slot filled, and after a
// guess whose pins are marked.
TEST_F(Minigames, TheCodeGamesSubmitPillStaysOnTheScreen) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto sv = codeGameOnEasy(*s);
    ASSERT_TRUE(sv);
    // A known secret makes the result of a guess predictable. It is set after the game has reached
    // guessing, so it replaces the one the game chose.
    sv->currentPattern = {1, 2, 3};
    const auto& sc = AS().screen;
    // Checks the pill's left and right sides against the visible screen. It is called after each
    // change of the pill's state, since its width may change with that state.
    auto onScreen = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(sv->submit);
        const auto b = sv->submit->contentBounds();
        EXPECT_LE(b.xMax, sc.right);
        EXPECT_GE(b.xMin, sc.left);
    };
    onScreen("empty slots");
    for (int i = 1; i <= 3; ++i) {
        sv->tapSlot(i);
        // The guess is 1, 5, 5 against the secret 1, 2, 3: one object is right and the game goes
        // on. A correct guess would end it, and there would be no second round to check.
        sv->pickObject(i == 1 ? 1 : 5);
    }
    onScreen("every slot filled");
    sv->submitGuess();
    // Waits through the two phases after a guess, plus 200 ms, using the game's own tuning so that
    // a change of those times does not break the test.
    run(sv->tune.concentratingMs + sv->tune.showResultMs + 200);
    ASSERT_EQ(sv->state, minigames::svRorarizariz::Guessing);
    onScreen("pins marked");
    for (int i = 1; i <= 3; ++i) {
        sv->tapSlot(i);
        sv->pickObject(4);
    }
    onScreen("filled again after the marks");
}

TEST_F(Minigames, TheCodeBreakingGamesEndsScoreAndRecordByOutcome) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_rorarizariz", true);
    struct Case {
        const char* what;
        int wrongGuesses;  // before the right one (-1: never right, until the attempts run out)
        bool quit;
        double score;   // 0 to read from the tuning below
        int completed;  // gamesCompleted afterwards
    } cases[] = {
        {"won at once", 0, false, 0, 1},
        {"won on the last attempt", 7, false, 0, 1},
        {"lost", -1, false, 0, 0},
        {"quit while guessing", 1, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s->gotoRoom("rorarizariz", true);
        run(300);
        auto sv = std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv);
        ASSERT_TRUE(sv);
        ASSERT_TRUE(sv->difficultyDialog) << "the difficulty dialog opens";
        tapOn(named(sv->difficultyDialog->gui, "easy"));
        run(8000);
        ASSERT_EQ(sv->state, minigames::svRorarizariz::Guessing);
        EXPECT_FALSE(sv->difficultyDialog);
        const auto& d = sv->tune.difficulties[0];
        sv->currentPattern = {1, 2, 3};
        const double coins0 = data::models::sessionUser()->getCoins();
        // The table before the game, for the quit case, where it must come out unchanged.
        const Value before = data::models::sessionUser()->getDataTable("mgRorarizariz");
        // Slots count from 1 and the vector from 0, hence the i - 1. The wait covers the checking
        // of the guess but not the showing of the result, which the winning case adds itself.
        auto guess = [&](std::vector<int> g) {
            for (int i = 1; i <= 3; ++i) {
                sv->tapSlot(i);
                sv->pickObject(g[static_cast<size_t>(i - 1)]);
            }
            sv->submitGuess();
            run(d.payout.empty() ? 0 : sv->tune.concentratingMs + 50);
        };
        // A lost game uses up as many attempts as the level allows. The wrong guess 4, 5, 6 shares
        // nothing with the secret 1, 2, 3, so it can never win by chance.
        const int wrong = c.wrongGuesses < 0 ? d.attempts : c.wrongGuesses;
        for (int k = 0; k < wrong; ++k) guess({4, 5, 6});
        if (c.quit) {
            sv->quit();
        } else if (c.wrongGuesses >= 0) {
            guess({1, 2, 3});
            run(sv->tune.showResultMs + 100);
        }
        run(200);
        ASSERT_EQ(sv->state, minigames::svRorarizariz::Over);
        ASSERT_TRUE(sv->results);
        const Value after = data::models::sessionUser()->getDataTable("mgRorarizariz");
        double score = 0;
        if (c.quit) {
            // Compared as encoded text, so that any field added or changed inside the nested table
            // shows up.
            EXPECT_EQ(platform::jsonEncode(after), platform::jsonEncode(before)) << "a quit writes nothing";
        } else {
            // The payout depends on the attempt that won: seven wrong guesses and a right one look
            // up attempt 8. A loss has its own payout, and a quit keeps the score at 0.
            score = c.wrongGuesses < 0 ? sv->tune.losePayout : minigames::rules::payout(d.payout, wrong + 1);
            // The saved levels count from 1 and the tuning's from 0, so stats[1] belongs to the
            // same easy level as difficulties[0] above. A lost game is recorded too, with no game
            // completed.
            EXPECT_EQ(after["stats"][1]["gamesCompleted"].toNumber(), c.completed);
            EXPECT_GE(after["stats"][1]["highScore"].toNumber(), score);
        }
        auto scoreVal = std::dynamic_pointer_cast<platform::TextObject>(sv->results->childNamed("scoreVal"));
        ASSERT_TRUE(scoreVal);
        EXPECT_EQ(scoreVal->text(), N(Value(score)));
        run(1500);
        // The coins follow from the score by the same rule for each outcome, so a quit with its
        // score of 0 adds nothing.
        EXPECT_EQ(data::models::sessionUser()->getCoins(), coins0 + minigames::rules::coinsFor(score, sv->tune.coinsPerScore));
        sv->results->close(tbl({{"force", true}}));
        run(500);
        // Start each case on an empty record.
        data::models::sessionUser()->setDataTable("mgRorarizariz", Value());
        s->gotoRoom("playroom", true);
        run(500);
    }
}

}  // namespace

namespace {

// ---- The tile game's endings ----

TEST_F(Minigames, TheTileGameEndsOnceWhateverComesAfter) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    // Each case ends the game in one way and then brings on a second cause for an ending. The game
    // must answer the first alone.
    struct Case {
        const char* what;
        std::function<void(minigames::svDovovazadev&)> end;  // how the game ends, and what follows
        double shownScore;                                    // -1: the board's score when it ended
    } cases[] = {
        {"a win, then the back key during the starburst",
         [](minigames::svDovovazadev& g) {
             // Puts the board in its won state without playing to it. The win needs a tile to
             // burst from, so the first occupied of the 16 cells is taken.
             g.board->model.state = "win";
             g.board->winningTile = g.board->tileAt(0) ? g.board->tileAt(0) : nullptr;
             for (int c = 0; !g.board->winningTile && c < 16; ++c) g.board->winningTile = g.board->tileAt(c);
             run(100);
             EXPECT_TRUE(game::APP()->tutorial->controlsLocked()) << "locked for the win";
             EXPECT_TRUE(g.gameOver);
             // The back key arrives while the starburst still plays and the game is already over.
             // The time that follows must bring the results of the win and no second ending from
             // the key.
             g.handleABK();
             run(4000);
         },
         -1},
        {"a quit, then a board loss seen afterwards",
         [](minigames::svDovovazadev& g) {
             // The quit ends the game first. The board's own loss is then there to be noticed
             // while time runs, and must not open further results.
             g.onLose(0, false);
             g.board->model.state = "lose";
             run(3000);
         },
         -1},
        {"a quit right after a scoring move",
         [](minigames::svDovovazadev& g) {
             for (const char* d : {"left", "right", "up", "down", "left", "up", "right", "down"}) {
                 g.swipe(d);
                 // Stops at the first move that scores, with its update still waiting. The quit
                 // below then falls between the move on the board and the change of the shown
                 // score.
                 if (g.scoreTimer) break;
                 run(400);
             }
             ASSERT_TRUE(g.scoreTimer) << "a scoring move's update is pending";
             g.onLose(0, false);
             run(3000);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s->gotoRoom("dovovazadev", true);
        run(300);
        auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
        ASSERT_TRUE(sv);
        int overs = 0;
        auto id = platform::runtime().addEventListener("evtMinigameOver", [&overs](const Value&) -> Value {
            ++overs;
            return {};
        });
        // The score before the case acts. For the quit after a scoring move this is what the
        // results must show, because the update had not been applied when the game ended.
        const double before = sv->currentScore;
        c.end(*sv);
        EXPECT_EQ(overs, 1) << "one ending, one results popup";
        EXPECT_FALSE(app->tutorial->controlsLocked());
        ASSERT_TRUE(sv->results);
        auto scoreVal = std::dynamic_pointer_cast<platform::TextObject>(sv->results->childNamed("scoreVal"));
        ASSERT_TRUE(scoreVal);
        EXPECT_EQ(scoreVal->text(), N(Value(c.shownScore < 0 ? sv->currentScore : before))) << "the score shown when it ended";
        platform::runtime().removeEventListener(id);
        // Replay: a fresh board, the score back to 0, the best kept.
        const std::string best = sv->highScoreText->text();
        // Keeps the popup alive on its own, whatever the game does with its own pointer when the
        // replay starts.
        popups::PopupPtr results = sv->results;
        tapOn(results->button("replay"));
        run(1000);
        EXPECT_FALSE(sv->gameOver);
        EXPECT_EQ(sv->scoreText->text(), "0");
        EXPECT_EQ(sv->highScoreText->text(), best);
        EXPECT_EQ(sv->board->model.state, "playing");
        EXPECT_FALSE(sv->starburst);
        // Leaving the room discards this game, so the next case begins with a new board and not
        // with the replayed one.
        s->gotoRoom("playroom", true);
        run(500);
    }
}

}  // namespace

namespace {

// The game started in the development environment.
struct MinigamesInDevelopment : Minigames {
    // The variable is set before the base SetUp because the environment must be known when the
    // application starts; the test then asks the running application for it.
    void SetUp() override {
        setenv("HW_ENV", "dev", 1);
        Minigames::SetUp();
    }
    // The application goes first and the variable after it. Unsetting it keeps later tests in this
    // process out of the development environment.
    void TearDown() override {
        Minigames::TearDown();
        unsetenv("HW_ENV");
    }
};

// The developer button of a development build: two 2048 tiles a tap for four taps, then a loss.
TEST_F(MinigamesInDevelopment, TheTileGamesDeveloperButtonAddsTilesThenLoses) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    s->gotoRoom("dovovazadev", true);
    run(300);
    auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
    ASSERT_TRUE(sv);
    // Guards the rest of the test: without the development environment there would be no button to
    // tap.
    ASSERT_GE(app->env, qvl1100::qvApplicationBase::ENV_DEV);
    ASSERT_TRUE(sv->debugButton);
    auto count2048 = [&] { return std::count(sv->board->model.grid.begin(), sv->board->model.grid.end(), 2048); };
    for (int tap = 1; tap <= 4; ++tap) {
        tapOn(sv->debugButton);
        run(400);
        // Taps one to four give 2, 4, 6 and 8 tiles of 2048. The game must not take them for a
        // win, so it has to be still running after each.
        EXPECT_EQ(count2048(), std::min(2 * tap, 14)) << tap;
        EXPECT_FALSE(sv->gameOver);
    }
    tapOn(sv->debugButton);
    run(100);
    EXPECT_TRUE(sv->gameOver) << "the fifth tap loses";
    run(3000);
    ASSERT_TRUE(sv->results);
    tapOn(sv->results->button("quit"));
    run(1500);
}

}  // namespace

namespace {

// The simulator's keys move the board as the least swipe does, spaced like swipes, and not while
// the controls are locked.
TEST_F(Minigames, TheSimulatorsKeysMoveTheTileBoard) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    auto flags = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    ASSERT_TRUE(flags);
    // Outside the simulator the game hears no keys; in it, it does.
    const bool sim = flags->SIM;
    // The game decides on entering the room whether to listen for keys, so the flag is set before
    // each entry. A listener number of 0 means there is none.
    flags->SIM = false;
    s->gotoRoom("dovovazadev", true);
    run(300);
    auto plain = std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->keyListener, 0u);
    s->gotoRoom("playroom", true);
    run(300);
    flags->SIM = true;
    s->gotoRoom("dovovazadev", true);
    run(300);
    // Restored as soon as the game has been entered, since the flag is shared by the whole
    // application. The listener already added stays with the game.
    flags->SIM = sim;
    auto sv = std::dynamic_pointer_cast<minigames::svDovovazadev>(s->sv);
    ASSERT_TRUE(sv);
    ASSERT_NE(sv->keyListener, 0u);
    auto press = [](const char* k) {
        platform::display::input().key(k, "down");
        platform::display::input().key(k, "up");
    };
    int moved = 0;
    // Arrows and letters are mixed so that both sets are tried. Not every direction can move the
    // tiles, so the test asks for at least one move and not for eight.
    for (const char* k : {"left", "w", "right", "s", "a", "up", "d", "down"}) {
        // The game notes the time of a move it accepts, so a changed time means that the key was
        // taken. The wait afterwards is a little longer than the least gap between moves, or the
        // next key would be dropped as too early.
        const double before = sv->time;
        press(k);
        if (sv->time != before) ++moved;
        run(sv->timeBetweenMoves + 50);
    }
    EXPECT_GT(moved, 0);
    app->tutorial->lockControls();
    // A copy and not a reference, so that it keeps the grid as it was. The waits between the
    // presses rule out the spacing as the reason why nothing moves.
    const auto grid = sv->board->model.grid;
    for (const char* k : {"left", "right", "up", "down"}) {
        press(k);
        run(sv->timeBetweenMoves + 50);
    }
    EXPECT_EQ(sv->board->model.grid, grid) << "locked controls take no key";
    app->tutorial->unlockControls();
}

}  // namespace

namespace {

// Every game's quit button: three quarters of its picture, in the visible screen's top right corner,
// inset by edgeBuffer on both sides (the sleep game's as the others').
TEST_F(Minigames, EveryGamesQuitButtonSitsInTheTopRightCornerAtThreeQuarters) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    const double edge = data::models::tuning("edgeBuffer", 8);
    // Loaded at its natural size as the measure for the buttons. The test then follows the picture
    // if its size changes: one 80 wide asks for a button 60 wide.
    auto picture = platform::display::newImage(platform::display::newGroup(), "art/global_assets/buttons/btn_quit_small.png");
    ASSERT_TRUE(picture);
    const auto& as = AS();
    // The sleep game names its button differently, so each room carries the name to look for.
    struct Case {
        const char* room;
        const char* button;
    } cases[] = {{"rorarizariz", "mgQuit"}, {"dovovazadev", "mgQuit"}, {"eggbalance", "mgQuit"}, {"rirevide", "mgQuit"},
                 {"vuvirezu", "mgQuit"},    {"dozodaderidav", "mgQuit"}, {"sleepmg", "smgQuit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        app->manager->setLSItem(std::string("firstPlay_") + c.room, true);
        s->gotoRoom(c.room, true);
        run(400);
        ASSERT_EQ(s->curroom, c.room);
        auto quit = named(s->ui, c.button);
        ASSERT_TRUE(quit);
        const auto b = quit->contentBounds();
        EXPECT_NEAR(b.width(), picture->width() * 0.75, 0.5);
        // Measured from the visible screen and not from the content area, which may be smaller.
        // The top and right insets use the same tuned edge.
        EXPECT_NEAR(b.yMin, as.screen.top + edge, 0.5);
        EXPECT_NEAR(b.xMax, as.screen.right - edge, 0.5);
        s->gotoRoom("playroom", true);
        run(1500);
    }
}

// The house music goes on from where the game faded it out, not from its beginning.
TEST_F(Minigames, QuittingAGameCarriesTheHouseMusicOnFromWhereItStopped) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    testsupport::RecordingAudio recording(app, {"bgm_standard", "bgm_minigame_slow"}, true);
    // The recorder owns the device and this is a plain pointer to it, valid while the recorder
    // lives, that is, to the end of the test.
    auto* audio = recording.device.get();
    // Channel 1 with loops at -1 plays without end, so the music cannot run out by itself during
    // the game.
    app->audio->play("bgm_standard", tbl({{"channel", 1}, {"loops", -1}}));
    run(4000);
    const double before = audio->backend().positionMs(1);
    ASSERT_GT(before, 1000) << "the house music plays";
    auto sv = tileGame(s, 1500);
    ASSERT_TRUE(sv);
    tapOn(named(s->ui, "mgQuit"));
    run(2500);
    ASSERT_TRUE(sv->results);
    tapOn(sv->results->button("quit"));
    // After only 100 ms music begun again would stand near 100 ms, while the position noted before
    // is over 1000. The comparison tells carrying on from starting over.
    run(100);
    EXPECT_TRUE(audio->isChannelPlaying(1));
    EXPECT_GT(audio->backend().positionMs(1), before) << "carried on, not started again";
}

// Results left by their quit button and cut off while they close (the application ends under
// them) go with the game: nothing they moved (the wallet, the share button) keeps the popup, the
// game or the scene's tree alive.
TEST_F(Minigames, ResultsCutOffWhileTheyCloseLeaveNothingBehind) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto sv = tileGame(s, 1500);
    ASSERT_TRUE(sv);
    tapOn(named(s->ui, "mgQuit"));
    run(2500);
    ASSERT_TRUE(sv->results);
    // Weak pointers watch the three objects without keeping them alive. They are taken before the
    // close begins, while the strong ones still exist.
    std::weak_ptr<popups::Popup> popup = sv->results;
    std::weak_ptr<minigames::svDovovazadev> game = sv;
    std::weak_ptr<game::views::vGame> scene = s;
    tapOn(sv->results->button("quit"));
    // Only 100 ms, so the popup is still closing, with the wallet and the share button on their
    // way, when the application is destroyed.
    run(100);
    // The test and the fixture hold strong references of their own. These are dropped first, or
    // the objects would live on because of them and the checks would say nothing about the game.
    sv = nullptr;
    s = nullptr;
    egg = nullptr;
    app = nullptr;
    if (auto a = game::APP()) a->destroy();
    reset();
    EXPECT_TRUE(popup.expired()) << "the results popup";
    EXPECT_TRUE(game.expired()) << "the game";
    EXPECT_TRUE(scene.expired()) << "the care scene";
}

}  // namespace

namespace {

// The results of a game played in the care scene, with nothing paid and with coins and charms
// paid: the wallet's gains stay in its panels, off the popup's sheet and title; the share button
// stands clear of the game's quit button; the tier boxes stay on the sheet.
TEST_F(Minigames, TheResultsKeepTheWalletsGainsAndTheShareButtonOffThePopupAndTheQuitButton) {
    for (double coins : {0.0, 40.0}) {
        SCOPED_TRACE(coins);
        auto s = open(tbl({{"firstRoom", "playroom"}}));
        ASSERT_TRUE(s);
        app->manager->setLSItem("firstPlay_dovovazadev", true);
        s->gotoRoom("dovovazadev", true);
        run(600);
        auto quit = named(s->ui, "mgQuit");
        ASSERT_TRUE(quit);
        const auto quitBox = quit->contentBounds();
        auto crosses = [](const platform::Bounds& a, const platform::Bounds& b) {
            return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
        };
        // The title's own picture and words: the sparkles of a new best play between them, at
        // random spots, and a gain may pass over a sparkle.
        auto titleBox = [](const platform::DisplayObjectPtr& title) {
            auto g = std::dynamic_pointer_cast<platform::Group>(title);
            if (!g) return title->contentBounds();
            // An inside-out box, so that the first part measured sets all four sides. If no part
            // qualifies it stays that way and crosses nothing.
            platform::Bounds b{1e9, 1e9, -1e9, -1e9};
            for (const auto& c : g->children()) {
                if (std::dynamic_pointer_cast<platform::Group>(c) || !c->isVisible()) continue;
                const auto cb = c->contentBounds();
                b = {std::min(b.xMin, cb.xMin), std::min(b.yMin, cb.yMin), std::max(b.xMax, cb.xMax), std::max(b.yMax, cb.yMax)};
            }
            return b;
        };
        mo::Args a;
        a.gamename = "dovovazadev";
        // 2500 passes the tiers at 200 and 2000, so the second pass pays charms as well as coins.
        // The first pass has a score of 0 and reaches none.
        a.score = a.highScore = coins > 0 ? 2500 : 0;
        a.coinReward = coins;
        a.tiers = {200, 2000, 8000};
        a.charms = {1, 2, 3};
        a.label = "points";
        auto p = mo::open(a);
        ASSERT_TRUE(p);
        auto wallet = app->coind->group();
        bool sawGain = false;
        for (int frame = 0; frame < 75; ++frame) {
            run(33);
            // Measured at every frame, because the popup moves while it opens and the gains move
            // along with time.
            const auto sheet = p->childNamed("background")->contentBounds();
            auto title = p->childNamed("title");
            for (int i = 1; i <= wallet->numChildren(); ++i) {
                auto c = wallet->child(i);
                // What remains after these two filters is a gain: the wallet's panels have their
                // own group, hidden or fully clear children cannot be seen, and the share button
                // hangs in the wallet too.
                if (c->name == "cdg" || !c->isVisible() || c->alpha() <= 0) continue;  // the panels' own group
                if (app->sharesheet && c == app->sharesheet->group) continue;
                sawGain = true;
                EXPECT_FALSE(crosses(c->contentBounds(), sheet)) << "a gain over the sheet at frame " << frame;
                if (title) {
                    EXPECT_FALSE(crosses(c->contentBounds(), titleBox(title))) << "over the title at frame " << frame;
                }
            }
            auto share = app->sharesheet;
            // The two buttons may share a place as long as one of them is not seen, so they are
            // compared only in frames where both are visible.
            if (share && share->button && share->group->alpha() > 0 && quit->isVisible() && quit->alpha() > 0) {
                EXPECT_FALSE(crosses(share->button->contentBounds(), quitBox)) << "the share button over the quit button at frame " << frame;
            }
        }
        // Also keeps the second pass honest: if no gain had been found, the checks in the loop
        // would have passed without comparing anything.
        EXPECT_EQ(sawGain, coins > 0) << "gains shown only for what was paid";
        const auto sheet = p->childNamed("background")->contentBounds();
        for (int i = 1; i <= 3; ++i) {
            const auto b = p->childNamed("box" + std::to_string(i))->contentBounds();
            EXPECT_GE(b.xMin, sheet.xMin) << i;
            EXPECT_LE(b.xMax, sheet.xMax) << i;
        }
        p->close(tbl({{"force", true}}));
        run(600);
        s->gotoRoom("playroom", true);
        run(1500);
    }
}

// A share from the results: the word saying where the picture went opens at once over the results
// it belongs to (not queued until they close), with its worded body shown as it is (no key looked up
// for it); the back key closes that word first and leaves the results as they were.
TEST_F(Minigames, APictureSharedFromTheResultsIsToldOverThemAtOnce) {
    const std::string pictures = docs + "/pictures";
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    // Done after the variable is set, so that the sharing service is made anew and saves into the
    // test's own folder. The same reset at the end drops the service that knows this folder.
    util::sharePictures::resetServices();
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    app->manager->setLSItem("firstPlay_dovovazadev", true);
    s->gotoRoom("dovovazadev", true);
    run(600);
    mo::Args a;
    a.gamename = "dovovazadev";
    a.score = a.highScore = 2500;
    a.tiers = {200, 2000, 8000};
    a.charms = {1, 2, 3};
    a.label = "points";
    auto results = mo::open(a);
    ASSERT_TRUE(results);
    run(1500);
    ASSERT_TRUE(app->sharesheet && app->sharesheet->isShown()) << "the results offer the share";
    // Marks the end of the log so far, so that only lines written by the share are searched for a
    // failed text lookup.
    const size_t linesBefore = log.lines.size();
    tapOn(app->sharesheet->button);
    run(2500);
    unsetenv("XDG_PICTURES_DIR");
    for (size_t i = linesBefore; i < log.lines.size(); ++i)
        EXPECT_EQ(log.lines[i].find("cannot find token"), std::string::npos) << log.lines[i];
    // The front popup must be a new one. If the message had been queued, the front would still be
    // the results.
    auto told = popups::frontPopup();
    ASSERT_TRUE(told && told != results) << "nothing over the results says where the picture went";
    // Searches the whole tree of the popup for a text containing the part, so the test need not
    // know which object holds it. The walk goes through std::function because a lambda cannot call
    // itself by its own name.
    auto hasText = [](const platform::DisplayObjectPtr& o, const std::string& part) {
        bool found = false;
        std::function<void(const platform::DisplayObjectPtr&)> walk = [&](const platform::DisplayObjectPtr& d) {
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(d)) found = found || t->text().find(part) != std::string::npos;
            if (auto g = std::dynamic_pointer_cast<platform::Group>(d))
                for (int i = 1; i <= g->numChildren(); ++i) walk(g->child(i));
        };
        walk(o);
        return found;
    };
    EXPECT_TRUE(hasText(told, L("SHARE_PICTURE_SAVED_TITLE")));
    EXPECT_TRUE(hasText(told, "pz2-referral-minigame.png"));
    EXPECT_EQ(told->parent(), results->parent()) << "in the modal layer";
    // Both popups share a parent, so the higher index is the one drawn later and lies on top.
    EXPECT_GT(told->index(), results->index()) << "drawn over the results";
    EXPECT_EQ(popups::queueLayer()->numChildren(), 0) << "nothing left waiting";
    // Its backdrop holds the taps: the results' quit under it is not reached.
    tapOn(results->button("quit"));
    run(600);
    EXPECT_EQ(results->parent(), popups::activeLayer()) << "a tap through the word reached the results";
    EXPECT_FALSE(results->closing);
    // Presses the back key only if the message is still open. Otherwise the key would go to the
    // results and close them, hiding what really went wrong.
    if (told->parent()) {
        backKey();
        run(600);
    }
    EXPECT_FALSE(told->parent()) << "the back key closes the word first";
    EXPECT_EQ(results->parent(), popups::activeLayer()) << "and leaves the results open";
    EXPECT_FALSE(results->closing);
    results->close(tbl({{"force", true}}));
    run(600);
    util::sharePictures::resetServices();
}

}  // namespace

namespace {

// The code game's difficulty dialog in every language: the three descriptions stand under the
// panel, clear of its border and of each other.
// The secret slides onto the egg, raised by a quarter of its own height, before the guessing.
TEST_F(Minigames, TheCodeBreakingSecretSlidesOntoTheEggRaisedByAQuarterOfItsHeight) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto sv = codeGameOnEasy(*s);
    ASSERT_TRUE(sv);
    ASSERT_TRUE(sv->secret && s->actor);
    EXPECT_NEAR(sv->secret->x(), s->actor->x, 0.5);
    // A secret 200 high stands 50 above the egg's position, as y grows downwards.
    EXPECT_NEAR(sv->secret->y(), s->actor->y - sv->secret->contentHeight() / 4, 0.5) << sv->secret->contentHeight();
    // Makes sure the picture's height tells the two rules apart. If a quarter of it were about 60,
    // a fixed rise of 60 would pass the check above as well.
    EXPECT_GT(std::abs(sv->secret->contentHeight() / 4 - 60), 1) << "a rise of its own, not a fixed one";
    backKey();
    run(1500);
}

TEST_F(Minigames, TheDifficultyDescriptionsStandUnderThePanelApart) {
    for (const char* lang : {"en", "de", "ja"}) {
        SCOPED_TRACE(lang);
        // The language is loaded before the scene opens, so the dialog is built with its texts. A
        // new scene is opened for each language.
        util::l10n::load(lang);
        auto s = open(tbl({{"firstRoom", "playroom"}}));
        ASSERT_TRUE(s);
        app->manager->setLSItem("firstPlay_rorarizariz", true);
        s->gotoRoom("rorarizariz", true);
        run(1200);
        auto sv = std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv);
        ASSERT_TRUE(sv && sv->difficultyDialog && sv->difficultyDialog->gui);
        auto gui = sv->difficultyDialog->gui;
        auto panel = named(gui, "difficultyPanel");
        ASSERT_TRUE(panel);
        const auto p = panel->contentBounds();
        std::vector<platform::Bounds> texts;
        for (const char* key : {"easy", "medium", "hard"}) {
            auto t = named(gui, std::string("difficultyText_") + key);
            ASSERT_TRUE(t) << key;
            texts.push_back(t->contentBounds());
            // With y growing downwards, a text whose top is at or beyond the panel's bottom stands
            // wholly under it, whatever its number of lines.
            EXPECT_GE(texts.back().yMin, p.yMax) << key << " under the panel";
        }
        // The texts were collected from easy to hard, which is their order from left to right, so
        // comparing neighbours is enough to show that no two overlap.
        for (size_t i = 1; i < texts.size(); ++i) EXPECT_LE(texts[i - 1].xMax, texts[i].xMin) << "apart";
        backKey();
        run(1500);
    }
    // The loaded language is shared by the whole process, so English is put back for the tests
    // that follow.
    util::l10n::load("en");
}

}  // namespace
