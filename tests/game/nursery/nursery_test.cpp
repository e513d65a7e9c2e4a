// The nursery on the fully started game: the baskets and eggs it builds from the saved game, taps
// that turn the ring or open the front egg, bad stored slots, the egg events, leaving mid-way.
#include <gtest/gtest.h>

#include <algorithm>

#include "nursery_fixture.h"
#include "game/comps/weather/BrawlCloud.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/addons/addonAudio.h"
#include "game/data/store/storedata.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/actor/accel.h"
#include "game/comps/hud/housemailicon.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/stats/stattables.h"
#include "game/util/shineHelpers.h"
#include "platform/display/sprite.h"
#include "platform/core/runtime.h"
#include "game/data/models/modelBase.h"
#include "game/tutorial/tNursery.h"
#include "game/tutorial/tutorialmacros.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/widgets/infobubble.h"
#include "game/views/care/vGame.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/display/touch.h"
#include "platform/display/shown.h"
#include "game/online/sharedEggs.h"
#include "game/services/frontPopups.h"
#include "game/uiservices/replays.h"
#include "game/widgets/popups/base.h"
#include "support/online_test_library.h"
#include "support/touch_drag.h"

namespace {

using game::views::vNursery;
// The scene holds its machine through the tutorial seam; the tests read the machine itself.
std::shared_ptr<tutorial::tNursery> machineOf(const vNursery& v) { return std::dynamic_pointer_cast<tutorial::tNursery>(v.tut); }
using platform::tbl;
using platform::Value;
namespace N = game::views::nursery;


TEST_F(NurseryTest, BuildsSixBasketsOnTheRingWithTheEggInItsBasket) {
    auto egg = eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    const auto& as = AS();
    for (int i = 1; i <= 6; ++i) {
        auto* b = v->basketAt(i);
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->g->name, "a basket: " + std::to_string(i));
        // Basket 1 in front, the others 60 degrees apart round the ellipse.
        const N::Place p = N::place(*N::geometryFor("standard", as.w50, as.h50), 90 + 60 * (i - 1));
        EXPECT_NEAR(b->g->x(), p.x, 1e-6) << i;
        EXPECT_NEAR(b->g->y(), p.y, 1e-6) << i;
        EXPECT_NEAR(b->g->xScale(), p.scale, 1e-6) << i;
    }
    EXPECT_NEAR(v->basketAt(1)->g->y(), as.h50 + 143, 1e-6);
    EXPECT_EQ(v->basketidx, 1);
    EXPECT_EQ(v->basketAt(2)->data, egg);
    ASSERT_TRUE(v->basketAt(2)->actor);
    EXPECT_TRUE(v->basketAt(2)->actor->inbasket);
    // Basket 1 is empty and owned: its adopt button faded in at the front.
    ASSERT_TRUE(v->basketAt(1)->singlePlayer);
    EXPECT_GT(v->basketAt(1)->singlePlayer->alpha(), 0.9);
    // The lowest basket for sale shows, the others not; while it stands right behind the egg's
    // basket (both at the ring's left end) it waits out of sight.
    EXPECT_FALSE(v->basketAt(3)->owns);
    EXPECT_FALSE(v->basketAt(3)->g->isVisible());
    for (int i = 4; i <= 6; ++i) EXPECT_FALSE(v->basketAt(i)->g->isVisible()) << i;
    v->rotateToBasket(2);
    v->layout();
    EXPECT_TRUE(v->basketAt(3)->g->isVisible());
    for (int i = 4; i <= 6; ++i) EXPECT_FALSE(v->basketAt(i)->g->isVisible()) << i;
    EXPECT_TRUE(v->senabled && v->benabled && v->emptyclick);
    EXPECT_TRUE(v->btnBack);
    EXPECT_EQ(addons::addonEnvEffects::weatherPausedBy(), "nursery");
}

TEST_F(NurseryTest, TheInGameSoundsLoadOnTheFirstEntryOfTheRunOnly) {
    // The game's audio service over the recording backend.
    auto backend = std::make_unique<platform::audio::SilentBackend>(32);
    auto audio = std::make_unique<platform::audio::Audio>(std::move(backend), 0);
    app->audio = std::make_shared<addons::addonAudio>(audio.get(), [](const std::string&) { return Value(); }, ".ogg");
    // The run has loaded them already (the flag of the session): this entry loads none.
    app->session.set("loadedInGameAudio", true);
    enter();
    EXPECT_FALSE(app->audio->isSoundLoaded("meter_balls"));
    app->gotoView("views.vGame");
    run(300);
    // The first entry of a run loads all 116 and marks the session.
    app->session.set("loadedInGameAudio", Value());
    enter();
    const Value list = N::table()["inGameSounds"];
    ASSERT_EQ(list.length(), 116u);
    // Every name with a sound file is loaded (the others log their missing file once).
    for (size_t i = 1; i <= list.length(); ++i) {
        const std::string n = list[static_cast<int>(i)].toString();
        if (std::filesystem::exists(std::string(HW_SOURCE_DIR) + "/sound/recipes/" + n + ".json")) {
            EXPECT_TRUE(app->audio->isSoundLoaded(n)) << n;
        }
    }
    EXPECT_TRUE(app->audio->isSoundLoaded("meter_balls"));
    EXPECT_TRUE(app->session["loadedInGameAudio"].truthy());
    app->gotoView("views.vGame");
    run(300);
    app->audio = nullptr;
}

TEST_F(NurseryTest, ATapOnTheEggInBasketTwoOpensTheCareScene) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(2);
    ASSERT_GT(b->at.sy, 0);
    const auto p = b->g->localToContent(0, 20);
    tap(p.x, p.y);
    run(1500);
    EXPECT_EQ(currentName(), "vGame");
    ASSERT_TRUE(data::models::sessionHouse());
    EXPECT_EQ(data::models::sessionHouse()->lastbasket.toNumber(), 2);
}

TEST_F(NurseryTest, ATapOnABasketAtTheBackOnlyTurnsTheRing) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    // Put basket 2 at the back (270 degrees).
    v->rot = 270 - 60;
    v->layout();
    auto* b = v->basketAt(2);
    ASSERT_LT(b->at.sy, 0);
    const auto p = b->g->localToContent(0, 0);
    touch(p.x, p.y, "began");
    touch(p.x, p.y, "ended");
    EXPECT_NE(v->vx, 0);
    run(3000);
    EXPECT_EQ(currentName(), "vNursery");
    EXPECT_EQ(v->basketidx, 2);  // the tap brought it round to the front and the ring settled
}

TEST_F(NurseryTest, EggsWithBadSlotsMoveToAFreeOwnedBasketOrStayOut) {
    auto a = eggIn(2, "A");
    auto b = eggIn(2, "B");    // a second egg in a taken basket
    auto c = eggIn(1, "C");
    c->data.set("slot", 11);   // no such basket
    Log::debugLevel = Log::LEVEL_WARN;
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->basketAt(2)->data, a);
    EXPECT_EQ(v->basketAt(1)->data, b);  // the first free owned basket
    for (int i = 1; i <= 6; ++i) EXPECT_NE(v->basketAt(i)->data, c) << i;
    EXPECT_TRUE(log.has("stays out of the carousel"));
}

TEST_F(NurseryTest, DraggingTurnsTheRingAfterTheDeadZoneAndAFlickCoasts) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    const double start = v->rot;
    // Empty scenery at the top of the screen.
    touch(300, 150, "began");
    run(40);
    touch(320, 150, "moved");  // 20 points: inside the dead zone
    run(40);
    EXPECT_DOUBLE_EQ(v->rot, start);
    touch(330, 150, "moved");  // leaves it: re-anchored, no jump
    run(40);
    EXPECT_DOUBLE_EQ(v->rot, start);
    EXPECT_TRUE(v->hasfocus);
    touch(400, 150, "moved");  // 70 more points: -10 degrees
    EXPECT_NEAR(v->rot, start - 10, 1e-9);
    touch(400, 150, "ended");
    EXPECT_FALSE(v->hasfocus);
    run(4000);
    // At rest with a basket at the front.
    EXPECT_LE(std::fabs(v->vx), 80);
    EXPECT_NE(v->basketidx, 0);
}

// The ring turns wherever the drag begins: on the egg in front, on the empty basket beside it or on
// bare wall; the basket hears "cancelled" and opens nothing. A touch that stays inside the ring's
// dead zone is the basket's tap: the egg opens.
TEST_F(NurseryTest, ADragBegunOnABasketOrItsEggTurnsTheRingAndAShortTouchStaysItsTap) {
    struct Case {
        const char* what;
        int basket;  // 0: bare wall at the top of the screen
        double dx;   // how far the finger slides right, in steps of 10
        bool turns;
    };
    const Case cases[] = {
        {"from the egg in front", 2, 100, true},
        {"from the empty basket beside it", 1, 100, true},
        {"from bare wall", 0, 100, true},
        {"a slide inside the dead zone on the egg is its tap", 2, 20, false},
    };
    eggIn(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
        auto v = enter();
        ASSERT_TRUE(v);
        run(1000);  // at rest, the egg's basket in front
        ASSERT_EQ(v->basketidx, 2);
        double x = 300, y = 150;
        if (c.basket) {
            auto* b = v->basketAt(c.basket);
            ASSERT_TRUE(b && b->g->isVisible());
            const auto& o = b->actor ? b->actor->ui : std::static_pointer_cast<platform::DisplayObject>(b->img);
            const auto box = o->contentBounds();
            x = (box.xMin + box.xMax) / 2;
            y = (box.yMin + box.yMax) / 2;
        }
        const double start = v->rot;
        touch(x, y, "began");
        for (double d = 10; d <= c.dx; d += 10) touch(x + d, y, "moved");
        if (c.turns) {
            EXPECT_TRUE(v->hasfocus) << "the ring has the finger";
            EXPECT_NEAR(v->rot, start - (c.dx - 30) / 7, 1e-9) << "re-anchored where it left the dead zone";
        } else {
            EXPECT_DOUBLE_EQ(v->rot, start);
        }
        touch(x + c.dx, y, "ended");
        run(2500);
        EXPECT_EQ(currentName(), c.turns ? "vNursery" : "vGame");
        if (c.turns) {
            EXPECT_FALSE(v->ct) << "the basket forgot the touch";
        }
    }
}

// At rest the ring never leaves a hidden basket (one for sale beyond the first) in front: it turns
// on to a shown one, as a flick that ended there found it.
TEST_F(NurseryTest, AtRestTheRingTurnsOnFromAHiddenBasketToAShownOne) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    run(1000);
    for (int hidden : {4, 5, 6}) {
        SCOPED_TRACE(hidden);
        ASSERT_FALSE(v->basketAt(hidden)->g->isVisible());
        v->rot = 510 - 60 * hidden;
        v->vx = 0;
        v->layout();
        run(5000);
        ASSERT_NE(v->basketidx, 0) << "a basket in front";
        EXPECT_TRUE(v->basketAt(v->basketidx)->g->isVisible()) << "a shown one, basket " << v->basketidx;
    }
}

// A drag that carries the empty basket's shared-egg button through the front and on tells no
// arrival after its leaving: the sharing hint never starts over the empty front. Resting there, it
// is told.
TEST_F(NurseryTest, ADragPastTheEmptyBasketTellsNoArrivalAfterItsLeaving) {
    eggIn(2);
    user()->data.set("totaleggs", 2);
    if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
    auto v = enter();
    ASSERT_TRUE(v);
    run(1000);
    ASSERT_EQ(v->basketidx, 2);
    ASSERT_TRUE(v->basketAt(1)->multiplayer) << "basket 1 offers a shared egg";
    std::vector<std::string> heard;
    std::vector<platform::ListenerId> ids;
    for (const char* name : {"evtEmptyBedRotatedToFront", "evtEmptyBedRotatedAway"})
        ids.push_back(platform::runtime().addEventListener(name, [&heard, name](const Value&) -> Value {
            heard.push_back(name);
            return {};
        }));
    // Basket 1 stands 60 degrees right of the front: 420 points left bring it there, 700 past it.
    touch(700, 150, "began");
    for (double x = 680; x >= 0; x -= 20) touch(x, 150, "moved");
    run(200);  // held still: the delayed arrival comes due
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "evtEmptyBedRotatedToFront"), 0) << "no arrival after it left";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "evtEmptyBedRotatedAway"), 1);
    touch(0, 150, "ended");
    heard.clear();
    v->rot = 510 - 60;  // resting with basket 1 in front
    v->vx = 0;
    v->layout();
    run(500);
    EXPECT_EQ(v->basketidx, 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "evtEmptyBedRotatedToFront"), 1);
    for (auto id : ids) platform::runtime().removeEventListener(id);
}

// With the shared egg's report card open (it opens outside the dialog stack), the shelf menu's
// button steps aside: a tap where it stood reaches the card's backdrop, not the shelf; with the
// card closed the button is back and opens the shelf.
TEST_F(NurseryTest, TheShelfButtonStepsAsideForTheSharedEggsReportCard) {
    auto egg = eggIn(2);
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerCreator", "Rosa");
    egg->data.set("currentOwner", "Rosa");
    egg->data.set("MultiEggFeed", platform::arr({}));
    auto v = enter();
    ASSERT_TRUE(v);
    run(1000);
    ASSERT_TRUE(app->shelf && app->shelf->hamburger);
    const auto hb = app->shelf->hamburger->contentBounds();
    const double x = (hb.xMin + hb.xMax) / 2, y = (hb.yMin + hb.yMax) / 2;
    auto card = comps::dialogEggActivityFeed::open(egg);
    ASSERT_TRUE(card && card->built);
    run(600);
    tap(x, y);
    run(600);
    EXPECT_EQ(app->shelf->state, "closed") << "no shelf over the card (the tap is the card's backdrop's)";
    if (!card->destroyed()) card->closeReport();
    run(1000);
    tap(x, y);
    run(600);
    EXPECT_NE(app->shelf->state, "closed") << "the button is back and opens the shelf";
}

// Fault mended: the jealous egg's tantrum after its dismissed wish asked for the nursery by a
// bare name the view lookup does not know ("module 'vNursery' not found"): the player stayed in
// the care scene. The swipe across the wish's cloud, as the player makes it, now leads there.
TEST_F(NurseryTest, AJealousWishSweptAwayThrowsTheTantrumInTheNursery) {
    auto egg = app->session["egg"].as<data::models::modelEgg>();
    ASSERT_TRUE(egg);
    eggIn(1, "Pip");  // a sibling to be jealous of
    egg->data.set("jealousy", 2000);
    egg->data.set("jealousTantrumLevel", 1000);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "fdtangelo"}, {"category", "food"}, {"trigger", "jealousy"}}));
    app->gotoView("views.vGame");
    run(2500);
    std::vector<std::string> thrown;
    const auto heard = platform::runtime().addEventListener("evtEggTantrumActivated", [&](const Value& e) -> Value {
        thrown.push_back(e["eggid"].toString(""));
        return {};
    });
    auto care = std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    ASSERT_TRUE(care && care->actor && care->actor->bubbleSprite);
    ASSERT_TRUE(care->actor->eggPrefLayer->isVisible()) << "the wish shows";
    testsupport::sweepWishCloud(*care->actor->bubbleSprite);
    run(1500);
    platform::runtime().removeEventListener(heard);
    EXPECT_EQ(currentName(), "vNursery");
    ASSERT_FALSE(thrown.empty()) << "the tantrum is thrown";
    EXPECT_EQ(thrown.front(), egg->_id);
}

TEST_F(NurseryTest, ATimeOutCagesTheBasketWithItsCountdownAndLeavesOnExpiry) {
    auto egg = eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    // The request engine puts the egg in its time-out, as a dismissed tantrum does.
    auto prefs = app->manager->eggPrefs;
    ASSERT_TRUE(prefs);
    prefs->activateTimeout(egg);
    run(40);
    auto* b = v->basketAt(2);
    EXPECT_TRUE(b->caged);
    EXPECT_TRUE(b->cageFront->isVisible());
    EXPECT_FALSE(b->img->isVisible());
    EXPECT_TRUE(b->timeoutText->isVisible());
    EXPECT_TRUE(b->actor->ui->mask());
    // The shipped time-out lasts half an hour.
    EXPECT_TRUE(b->timeoutText->text() == "30:00" || b->timeoutText->text() == "29:59") << b->timeoutText->text();
    prefs->expireTimeout(egg);
    EXPECT_FALSE(b->caged);
    EXPECT_TRUE(b->img->isVisible());
    EXPECT_FALSE(b->cageFront->isVisible());
    EXPECT_FALSE(b->actor->ui->mask());
    // An event for an egg with no basket here changes nothing.
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtEggTimeoutActivated"}, {"eggid", "nope"}, {"timeout", tbl({{"expiry", 1e12}})}}));
}

TEST_F(NurseryTest, ABrawlHidesTheEggsAndTheyComeBackWhenItIsOver) {
    auto egg = eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"},
                                           {"eggid", egg->_id},
                                           {"tantrum", tbl({{"name", "brawl"}, {"ready", false}})}}));
    EXPECT_FALSE(v->basketAt(2)->actor->ui->isVisible());
    EXPECT_FALSE(v->benabled);
    // The fight cloud brawls on the stage over the scene, at the centre, for five seconds and then
    // fades for half a second.
    ASSERT_TRUE(v->brawlCloud && v->brawlCloud->group);
    auto cloud = v->brawlCloud->group;
    EXPECT_TRUE(cloud->isVisible());
    EXPECT_TRUE(v->brawlCloud->animating);
    EXPECT_DOUBLE_EQ(cloud->x(), AS().w50);
    EXPECT_DOUBLE_EQ(cloud->y(), AS().h50);
    EXPECT_EQ(cloud->parent(), platform::display::stage());
    run(5200);
    EXPECT_FALSE(v->basketAt(2)->actor->ui->isVisible()) << "still fading";
    run(400);
    EXPECT_FALSE(cloud->isVisible());
    EXPECT_TRUE(v->basketAt(2)->actor->ui->isVisible());
    EXPECT_TRUE(v->benabled);
    // Announced again with ready: nothing.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"},
                                           {"eggid", egg->_id},
                                           {"tantrum", tbl({{"name", "brawl"}, {"ready", true}})}}));
    EXPECT_TRUE(v->basketAt(2)->actor->ui->isVisible());
}

TEST_F(NurseryTest, LeavingMidWayCancelsTheDelayedStepsAndASecondDestroyIsSafe) {
    auto egg = eggIn(2);
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "partner");
    egg->data.set("wasTaken", true);
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->basketAt(2)->poofTransition);
    // A brawl and a phantom fade pending too, then leave before the poof.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"},
                                           {"eggid", egg->_id},
                                           {"tantrum", tbl({{"name", "brawl"}, {"ready", false}})}}));
    std::weak_ptr<vNursery> weak = v;
    ASSERT_TRUE(v->brawlCloud && v->brawlCloud->group);
    auto cloud = v->brawlCloud->group;
    app->gotoView("views.vGame");
    run(300);
    v->destroy();
    v->destroy();
    v = nullptr;
    run(6000);
    EXPECT_FALSE(cloud->parent()) << "the cloud went with the scene";
    // The hand-over did not play: the flags stay for the next build.
    EXPECT_TRUE(egg->data["wasTaken"].truthy());
    EXPECT_EQ(currentName(), "vGame");
}

TEST_F(NurseryTest, AnEntryDuringARunningRefreshEndsTheOverlayWhenItIsOver) {
    auto egg = eggIn(2);
    egg->data.set("isReferral", true);
    egg->data.set("created", platform::engine().clock.wallSeconds() - 30 * 86400);
    app->session.set("MPUpdateInProgress", true);
    // Without a connection the expired egg stays for a later start; the wait ends all the same.
    vNursery::connectionProbe() = [](std::function<void(bool)> answer) { answer(false); };
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->needDelRefEgg);
    run(200);
    EXPECT_TRUE(app->isLoading());
    app->session.set("MPUpdateInProgress", false);
    run(1500);
    EXPECT_FALSE(v->needDelRefEgg);
    EXPECT_FALSE(app->isLoading());
    vNursery::connectionProbe() = nullptr;
}

TEST_F(NurseryTest, AReferralEggMadeAfterANowSetBackIsNotExpired) {
    auto egg = eggIn(2);
    egg->data.set("isReferral", true);
    egg->data.set("created", platform::engine().clock.wallSeconds() + 30 * 86400);  // clock set back
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->needDelRefEgg);
}

TEST_F(NurseryTest, APartnerHatchedEggIsSentForDeletionAndAFailureIsKeptOnce) {
    auto egg = eggIn(2);
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "partner");
    egg->data.set("MultiplayerHatch", true);
    egg->data.set("MultiplayerCreator", "ann");
    egg->data.set("MultiplayerId", "e1");
    int sent = 0;
    testonline::answer([&](const char* kind, const Value&) {
        if (std::string(kind) == "deletemultiplayeregg") ++sent;
        return tbl({{"resultcode", -2}});
    });
    for (int i = 0; i < 3; ++i) {
        enter();
        run(2500);
        app->gotoView("views.vGame");
        run(300);
    }
    testonline::answer(nullptr);
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), 1u);
}

TEST_F(NurseryTest, TheExitButtonLeadsToTheNeighbourhood) {
    auto v = enter();
    ASSERT_TRUE(v && v->btnBack);
    // The settings shelf's buttons stand at the bottom right until the sliding shelf places them.
    if (app->shelfGroup) app->shelfGroup->setVisible(false);
    const auto b = v->btnBack->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(1500);
    EXPECT_EQ(currentName(), "vNhood");
}

// The back key over the nursery closes the shelves one at a time before it leaves: the
// notification shelf first, then the settings shelf, then back to the scene before.
TEST_F(NurseryTest, TheBackKeyClosesTheNotificationShelfThenTheShelfThenGoesBack) {
    app->gotoView("views.vNhood");
    run(1500);
    auto v = enter();
    ASSERT_TRUE(v);
    ASSERT_TRUE(app->shelf && app->shelf->hamburger);
    auto& shelf = *app->shelf;
    tapOn(*shelf.hamburger);
    run(1500);
    ASSERT_EQ(shelf.state, "opened") << "the hamburger's tap opens the shelf";
    ASSERT_TRUE(shelf.notificationShelf);
    shelf.notificationShelf->open();  // as its button on the shelf does
    run(1500);
    ASSERT_NE(shelf.notificationShelf->state, "closed");
    const struct {
        const char* view;
        bool notifOpen, shelfOpen;
    } presses[] = {{"vNursery", false, true}, {"vNursery", false, false}, {"vNhood", false, false}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.view);
        backKey();
        run(1500);
        EXPECT_EQ(currentName(), p.view);
        if (currentName() != "vNursery") break;
        EXPECT_EQ(shelf.notificationShelf->state != "closed", p.notifOpen);
        EXPECT_EQ(shelf.state != "closed", p.shelfOpen);
    }
}

// While a screen recording runs, the exit asks first whether leaving may stop it: Cancel stays in
// the nursery with the recording on, OK leaves for the neighbourhood; each question is counted.
TEST_F(NurseryTest, TheExitWhileARecordingRunsAsksBeforeLeaving) {
    auto v = enter();
    ASSERT_TRUE(v && v->btnBack && app->replays);
    if (app->shelfGroup) app->shelfGroup->setVisible(false);
    app->replays->recording = true;
    const auto popup = [] { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); };
    for (const char* answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer);
        tapOn(*v->btnBack);
        run(1000);
        auto p = popup();
        ASSERT_TRUE(p) << "the question";
        EXPECT_EQ(currentName(), "vNursery");
        ASSERT_TRUE(p->button(answer));
        tapOn(*p->button(answer));
        run(1500);
    }
    EXPECT_EQ(currentName(), "vNhood");
    EXPECT_EQ(app->manager->getLSItem("recordingConfirmationDisplayCount").toNumber(), 2);
    app->replays->recording = false;
}

TEST_F(NurseryTest, HandOversPoofAfterTheDelay) {
    // Taken by the partner while feral: the note until the poof, then the cardboard cut-out.
    auto taken = eggIn(2, "Taken");
    taken->data.set("isMultiplayer", true);
    taken->data.set("currentOwner", "partner");
    taken->data.set("wasTaken", true);
    taken->setStatus("feral", true);
    // Back with the player for the first time, dead: the cut-out, then the ghost.
    auto back = eggIn(1, "Back");
    back->data.set("isMultiplayer", true);
    back->data.set("currentOwner", "");
    back->data.set("firstTimeBack", true);
    back->data.set("status", "dead");
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b2 = v->basketAt(2);
    auto* b1 = v->basketAt(1);
    ASSERT_EQ(b2->data, taken);
    EXPECT_TRUE(b2->feralNote);
    EXPECT_FALSE(b2->cutout);
    EXPECT_TRUE(b1->cutout);
    EXPECT_FALSE(b1->ghost);
    run(1500);
    EXPECT_FALSE(b2->feralNote);
    EXPECT_TRUE(b2->cutout);
    EXPECT_TRUE(b2->actor->isCutOut);
    EXPECT_FALSE(taken->data["wasTaken"].truthy());
    EXPECT_TRUE(b1->ghost);
    ASSERT_TRUE(b1->ghostSprite);
    // The ghost is cut by the ghost frame table: half of its 310 x 340 trimmed cells.
    auto ghost = std::dynamic_pointer_cast<platform::SpriteObject>(b1->ghostSprite);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->numFrames(), 8);
    ASSERT_TRUE(ghost->currentFrame());
    EXPECT_TRUE(ghost->currentFrame()->trimmed);
    EXPECT_EQ(ghost->currentFrame()->cellWidth(), 310);
    EXPECT_EQ(ghost->currentFrame()->cellHeight(), 340);
    EXPECT_DOUBLE_EQ(ghost->xScale(), 0.5);
    EXPECT_FALSE(back->data["firstTimeBack"].truthy());
}

TEST_F(NurseryTest, TwoClutterTantrumsGiveBackEachPieceToItsOwnPlace) {
    auto victim = eggIn(1, "Victim");
    auto thief = eggIn(2, "Thief");
    auto v = enter();
    ASSERT_TRUE(v);
    auto* vb = v->basketAt(1);
    auto* tb = v->basketAt(2);
    ASSERT_EQ(vb->clutter.size(), 2u);
    const auto original = vb->clutter;
    const Value t = tbl({{"name", "clutter"}, {"victim", victim->_id}, {"ready", false}});
    for (int round = 0; round < 2; ++round) {
        thief->data.set("tantrum", tbl({{"name", "clutter"}, {"victim", victim->_id}, {"expiry", 1e12}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"}, {"eggid", thief->_id}, {"tantrum", t}}));
        EXPECT_EQ(vb->clutter.size(), 1u);
        EXPECT_EQ(tb->clutter.size(), 3u);
        app->manager->eggPrefs->expireTantrum(thief);
        EXPECT_EQ(vb->clutter, original) << round;  // same pieces, same places in the list
        EXPECT_EQ(tb->clutter.size(), 2u);
        EXPECT_NEAR(vb->clutter[0]->x(), -62, 1e-9);
        EXPECT_NEAR(vb->clutter[1]->x(), 62, 1e-9);
    }
}

TEST_F(NurseryTest, APoorPlayerWithoutEggsGetsFreeCoinsOnce) {
    noEggs();
    user()->data.set("coins", 0);
    std::vector<util::frontPopups::Message> shown;
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { shown.push_back(m); };
    enter();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "houseFreeMoney");
    shown[0].onOk();
    run(300);
    EXPECT_GE(user()->getCoins(), 1);
    util::frontPopups::openHook() = nullptr;
}

// The free coins make up the price of the cheapest egg as the store's cost table gives it, also
// when downloaded data changes it.
TEST_F(NurseryTest, FreeCoinsMakeUpTheCostTablesCheapestEgg) {
    noEggs();
    Value costs = data::storedata::costTable();
    ASSERT_TRUE(costs.isTable());
    const Value shipped = costs["priceCheapestEgg"];
    EXPECT_EQ(shipped, Value(1));
    costs.set("priceCheapestEgg", 250);
    data::models::sessionHouse()->data.set("coinMultiplier", 1);
    user()->data.set("coins", 40);
    std::vector<util::frontPopups::Message> shown;
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { shown.push_back(m); };
    enter();
    ASSERT_EQ(shown.size(), 1u) << "40 coins buy no egg of 250";
    shown[0].onOk();
    run(300);
    EXPECT_EQ(user()->getCoins(), 250);
    util::frontPopups::openHook() = nullptr;
    costs.set("priceCheapestEgg", shipped);
}

TEST_F(NurseryTest, APlayerWithCoinsOrEggsGetsNoFreeCoins) {
    std::vector<util::frontPopups::Message> shown;
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { shown.push_back(m); };
    user()->data.set("coins", 5);
    enter();
    EXPECT_TRUE(shown.empty());
    app->gotoView("views.vGame");
    run(300);
    user()->data.set("coins", 0);
    eggIn(2);
    enter();
    EXPECT_TRUE(shown.empty());
    util::frontPopups::openHook() = nullptr;
}

TEST_F(NurseryTest, ValentinesGiftOnceAYearWithAnEgg) {
    noEggs();
    // 14 February 2027, noon.
    platform::engine().clock.setWallSeconds(1802606400);
    enter();
    EXPECT_FALSE(popups::getActivePopup()) << "no egg, no popup";
    app->gotoView("views.vNhood");
    run(300);
    eggIn(2);
    enter();
    run(500);
    EXPECT_TRUE(popups::getActivePopup());
    popups::resetEngine();
    app->gotoView("views.vNhood");
    run(300);
    app->manager->setLSItem("valentine", 2027);
    enter();
    run(500);
    EXPECT_FALSE(popups::getActivePopup()) << "already given this year";
}

TEST_F(NurseryTest, OnResumeFeralEggsGetTheFeralLookAgain) {
    auto egg = eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(2);
    EXPECT_FALSE(b->feralNote);
    egg->data.set("status", "feral");
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    run(200);
    EXPECT_TRUE(b->feralNote);
    EXPECT_TRUE(b->feralBubble);
    EXPECT_TRUE(b->actor->isCutOut);
}

// The shop-keeper's hint "Your egg would love a friend!" stands where the tutorial puts it when the
// player taps the runaway note: while the note's words show, the hint steps aside (it lay over
// "ran away"); with the note closed it is back.
TEST_F(NurseryTest, TheShopKeepersHintStepsAsideWhileTheRunawayNoteIsOpen) {
    auto egg = eggIn(1);
    egg->data.set("status", "feral");
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(1);
    ASSERT_TRUE(b->feralNote && b->feralBubble);
    auto hint = tutorial::tutorialobjects::load()->zaruBubble;
    ASSERT_TRUE(hint);
    const auto at = tutorial::tutorialmacros::placement(tbl({{"bubble", "high"}}));
    hint->setText(tbl({{"text", L("TUTORIAL_BUY_BED")}, {"width", at.width}}));
    hint->ui()->setPosition(at.bubbleX, at.bubbleY);
    hint->ui()->setVisible(true);
    hint->ui()->setAlpha(1);
    run(100);
    ASSERT_TRUE(hint->ui()->isVisible());
    const auto note = b->feralNote->contentBounds();
    tap((note.xMin + note.xMax) / 2, (note.yMin + note.yMax) / 2);
    run(600);
    ASSERT_GT(b->feralBubble->ui()->alpha(), 0.9) << "the note's words open";
    const auto words = b->feralBubble->bg->contentBounds(), over = hint->bg->contentBounds();
    const bool meet = std::min(words.xMax, over.xMax) > std::max(words.xMin, over.xMin) &&
                      std::min(words.yMax, over.yMax) > std::max(words.yMin, over.yMin);
    ASSERT_TRUE(meet) << "the hint's place lies over the note's words";
    EXPECT_FALSE(hint->ui()->isVisible());
    b->feralBubble->fadeOut(0);
    run(300);
    EXPECT_TRUE(hint->ui()->isVisible());
    hint->ui()->setVisible(false);
}

TEST_F(NurseryTest, ThePlayersSharedEggNeedsTheOnlineWorld) {
    auto egg = eggIn(1);
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "");  // the player, who has no online name on the desktop
    std::vector<util::frontPopups::Message> shown;
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { shown.push_back(m); };
    auto v = enter();
    ASSERT_TRUE(v);
    // A newer server first asks for an update.
    user()->data["nestara"].set("serverVersion", 6);
    const auto p = v->basketAt(1)->g->localToContent(0, 20);
    tap(p.x, p.y);
    run(200);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "nestaraIncompatibleVersionDialogTitle");
    // Then no connection (the desktop's probe has no address here): the connection popup, the
    // overlay gone, the nursery still there.
    user()->data["nestara"].set("serverVersion", 5);
    tap(p.x, p.y);
    run(6000);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "MP_EGG_CONNECTION_ERROR");
    EXPECT_FALSE(app->isLoading());
    EXPECT_EQ(currentName(), "vNursery");
    util::frontPopups::openHook() = nullptr;
}

// A shared egg's tap opens its report where the player has something to see: the player's own egg
// back and not yet looked at (after the connection check), another player's egg, one hatched there
// whose report is unseen (the hatch follows the report); one hatched there whose report was seen
// opens its hatch at once.
TEST_F(NurseryTest, ASharedEggsTapOpensItsReportOrItsHatch) {
    struct Case {
        const char* what;
        const char* owner;
        bool hatched, notSeen;
        bool report, hatch;
    } cases[] = {
        {"the player's egg back, unseen", "", false, true, true, false},
        {"the player's egg, seen", "", false, false, false, false},
        {"another player's egg", "partner", false, false, true, false},
        {"hatched with the partner, unseen", "partner", true, true, true, false},
        {"hatched with the partner, seen", "partner", true, false, false, true},
    };
    vNursery::connectionProbe() = [](std::function<void(bool)> answer) { answer(true); };
    testonline::answer([](const char*, const Value&) { return tbl({{"resultcode", -2}}); });
    std::shared_ptr<data::models::modelEgg> egg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (egg) egg->delete_();
        egg = eggIn(1);
        for (auto [k, v] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"currentOwner", c.owner},
                            {"MultiplayerHatch", c.hatched}, {"playerNotSeenFeed", c.notSeen}, {"MultiplayerCreator", "ann"},
                            {"MultiplayerId", "e1"}, {"lastFeedCheck", 0}, {"MultiEggFeed", platform::arr({})}})
            egg->data.set(k, v);
        auto v = enter();
        ASSERT_TRUE(v);
        const auto p = v->basketAt(1)->g->localToContent(0, 20);
        tap(p.x, p.y);
        run(500);
        EXPECT_EQ(egg->data["lastFeedCheck"].toNumber(0) > 0, c.report) << "the report was shown";
        auto top = comps::dialogOf(addons::addonDialog::topDialog());
        EXPECT_EQ(top && std::string(top->typeName()) == "dialogHatch", c.hatch);
        if (c.report) {
            EXPECT_FALSE(egg->data["playerNotSeenFeed"].truthy());
            tap(4, 4);  // the report's dimming: it closes
            run(500);
            top = comps::dialogOf(addons::addonDialog::topDialog());
            EXPECT_EQ(top && std::string(top->typeName()) == "dialogHatch", c.hatched) << "the hatch after the report";
        }
        addons::addonDialog::closeAllDialogs();
        run(300);
    }
    testonline::answer(nullptr);
    vNursery::connectionProbe() = nullptr;
}

// A shared egg the other player took while the nursery was open: the tap puts the cardboard
// cut-out in its place before its report opens.
TEST_F(NurseryTest, AnEggHandedOverWhileTheNurseryIsOpenIsCutOutBeforeItsReport) {
    vNursery::connectionProbe() = [](std::function<void(bool)> answer) { answer(true); };
    testonline::answer([](const char*, const Value&) { return tbl({{"resultcode", -2}}); });
    auto egg = eggIn(1);
    for (auto [k, v] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"currentOwner", ""}, {"MultiplayerCreator", "ann"},
                        {"MultiplayerId", "e1"}, {"lastFeedCheck", 0}, {"MultiEggFeed", platform::arr({})}})
        egg->data.set(k, v);
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(1);
    ASSERT_TRUE(b && b->actor);
    EXPECT_FALSE(b->actor->isCutOut);
    egg->data.set("currentOwner", "partner");
    const auto p = b->g->localToContent(0, 20);
    tap(p.x, p.y);
    run(500);
    EXPECT_TRUE(b->actor->isCutOut);
    EXPECT_FALSE(b->actor->ui->isVisible());
    ASSERT_TRUE(b->cutout);
    EXPECT_EQ(b->cutout->name, "cutout");
    EXPECT_GT(egg->data["lastFeedCheck"].toNumber(0), 0) << "the report was shown";
    addons::addonDialog::closeAllDialogs();
    run(300);
    testonline::answer(nullptr);
    vNursery::connectionProbe() = nullptr;
}

// In another player's house: their copy of an egg the two share is the cardboard cut-out while
// the visitor holds it at home, and the egg itself while they hold it.
TEST_F(NurseryTest, VisitingAnEggTheVisitorHoldsAtHomeIsACutOut) {
    user()->data["nestara"].set("userName", "me");
    auto theirs = eggIn(2);
    for (auto [k, v] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"currentOwner", "ann"},
                        {"owners", platform::arr({"ann", "me"})}})
        theirs->data.set(k, v);
    auto mine = data::models::modelEgg::create(tbl({{"_id", "home-pip"}}));
    ASSERT_TRUE(mine && mine->data.isTable());
    for (auto [k, v] : {std::pair<const char*, Value>{"isMultiplayer", true}, {"name", "Pip"},
                        {"owners", platform::arr({"ann", "me"})}})
        mine->data.set(k, v);
    struct Case {
        const char* holder;  // the home copy's keeper
        bool cutOut;
    } cases[] = {{"me", true}, {"ann", false}};
    for (const auto& c : cases) {
        mine->data.set("currentOwner", c.holder);
        app->session.set("visiting", true);
        app->session.set("visitUN", "ann");
        app->session.set("home", tbl({{"eggs", tbl({{"home-pip", Value(mine)}})}}));
        auto v = enter();
        ASSERT_TRUE(v && v->visiting);
        auto* b = v->basketAt(2);
        ASSERT_TRUE(b && b->actor) << c.holder;
        EXPECT_EQ(b->actor->isCutOut, c.cutOut) << c.holder;
        EXPECT_EQ(static_cast<bool>(b->cutout), c.cutOut) << c.holder;
        app->session.set("visiting", Value());
        app->session.set("home", Value());
        app->gotoView("views.vNhood");
        run(300);
    }
}

TEST_F(NurseryTest, TurningTheEggAwayAndAnEmptyBedToTheFrontAreAnnounced) {
    user()->data.set("totaleggs", 2);  // both adopt buttons on empty owned baskets
    auto egg = eggIn(1);
    std::vector<std::string> seen;
    Value awayEgg;
    std::vector<platform::ListenerId> ids;
    for (const char* n : {"evtEggRotatedAway", "evtEmptyBedRotatedToFront", "evtUnpurchasedBedRotatedToFront"})
        ids.push_back(platform::runtime().addEventListener(n, [&, n](const Value& e) -> Value {
            seen.push_back(n);
            if (std::string(n) == "evtEggRotatedAway") awayEgg = e["egg"];
            return {};
        }));
    auto v = enter();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->basketidx, 1);
    seen.clear();
    // Basket 1 leaves the front window at once; basket 2 (empty, owned) comes to it.
    v->rot += 20;
    v->layout();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "evtEggRotatedAway");
    EXPECT_EQ(awayEgg.as<data::models::modelEgg>(), egg);
    v->rotateToBasket(2);
    v->layout();
    EXPECT_EQ(seen.size(), 1u) << "announced 50 ms later";
    run(100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "evtEmptyBedRotatedToFront");
    for (auto id : ids) platform::runtime().removeEventListener(id);
}

TEST_F(NurseryTest, ASleepingEggShowsSleepAndItsZs) {
    auto egg = eggIn(2);
    egg->setStatus("sleeping", true);
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(2);
    EXPECT_TRUE(b->wasAsleep);
    EXPECT_EQ(b->actor->getMood(), "sleep");
    auto countZ = [&] {
        int n = 0;
        for (int i = 1; i <= v->group()->numChildren(); ++i)
            if (auto c = v->group()->child(i); c && c->isGroup() == false && c->typeName() == std::string("image")) {
                auto img = std::dynamic_pointer_cast<platform::ImageObject>(c);
                if (img && img->file().find("sleep_z") != std::string::npos) ++n;
            }
        return n;
    };
    EXPECT_GE(countZ(), 1);
    // Awake again: the Zs stop and the face goes back to its default.
    egg->setStatus("idle", true);
    run(100);
    EXPECT_FALSE(b->wasAsleep);
}

TEST_F(NurseryTest, DuringTheStartTutorialTheNurseryWaitsForTheEggsTouch) {
    // A new player's nursery holds everything but the first egg until it is touched.
    auto u = user();
    noEggs();
    const int tb = static_cast<int>(N::tuned("tutBasketIndex", 1));
    auto egg = eggIn(tb);
    for (const char* f : {"tutNursery", "tutAll"}) u->data["sess"].set(f, Value());
    int registrations = 0;
    auto l = platform::runtime().addEventListener("evtRegisterNotifications", [&](const Value&) -> Value {
        ++registrations;
        return {};
    });
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isGameStartTutorialDone);
    ASSERT_TRUE(v->tut);
    EXPECT_EQ(machineOf(*v)->state, "waitfortouch");
    EXPECT_EQ(registrations, 1);
    EXPECT_FALSE(v->btnBack);
    EXPECT_FALSE(v->senabled);
    EXPECT_FALSE(v->benabled);
    EXPECT_FALSE(app->session["nurseryWallet"].truthy());
    EXPECT_EQ(data::models::sessionHouse()->lastbasket.toNumber(), tb);
    for (int i = 1; i <= 6; ++i) {
        auto* b = v->basketAt(i);
        if (!b->owns) {
            EXPECT_FALSE(b->g->isVisible()) << i << ": no basket for sale before the tutorial is done";
        }
    }
    // Touching the egg before the pointer shows still leads to the care scene, once.
    auto* b = v->basketAt(tb);
    ASSERT_TRUE(b && b->actor && b->actor->ui);
    for (int i = 0; i < 2; ++i) b->actor->ui->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 0}, {"y", 0}}));
    run(20);
    EXPECT_TRUE(v->senabled && v->benabled) << "whatever they were before";
    run(3000);
    EXPECT_EQ(u->sess("tutNursery"), Value("doneStage1"));
    EXPECT_EQ(app->currentView ? app->currentView->name : std::string(), "vGame");
    platform::runtime().removeEventListener(l);
}

TEST_F(NurseryTest, TheTutorialsPointerComesAfterItsDelayAndOnlyOnce) {
    auto u = user();
    noEggs();
    eggIn(static_cast<int>(N::tuned("tutBasketIndex", 1)));
    for (const char* f : {"tutNursery", "tutAll"}) u->data["sess"].set(f, Value());
    auto v = enter();
    ASSERT_TRUE(v && v->tut);
    const double delay = data::models::tuningValue("tutNurseryHintDelay").toNumber();
    EXPECT_GT(delay, 0);
    EXPECT_EQ(machineOf(*v)->pointed, machineOf(*v)->timer > delay);
    run((delay + 0.5) * 1000);
    EXPECT_TRUE(machineOf(*v)->pointed);
    EXPECT_EQ(machineOf(*v)->state, "waitfortouch");
    v->tut->destroy();
    v->tut->destroy();
}

TEST_F(NurseryTest, TheSiblingsReactToANewEggOnce) {
    noEggs();
    auto calm = eggIn(1, "Calm");
    auto fresh = eggIn(2, "Fresh");
    calm->data.set("jealousy", 0);
    user()->sess("siblingEvent", tbl({{"reaction", "adopted"}, {"eggid", fresh->_id}}));
    auto v = enter();
    ASSERT_TRUE(v);
    run(400);
    EXPECT_EQ(v->basketAt(1)->actor->getMood(), "celebrate");
    EXPECT_NE(v->basketAt(2)->actor->getMood(), "celebrate");
    EXPECT_FALSE(user()->sess("siblingEvent")["eggid"].truthy());
}

TEST_F(NurseryTest, SentInvitationsBurstOnceHalfASecondAfterTheFirstFrame) {
    app->session.set("inviteSentAlert", 2);
    int bursts = 0;
    auto id = platform::runtime().addEventListener("evtHouse", [&](const Value& e) -> Value {
        if (e["etype"] == Value("inviteSent") && e["msgID"] == Value("ADOPTION_MULTIPLAYER_INVITATIONS")) ++bursts;
        return {};
    });
    app->gotoView("views.vNursery");
    run(300);
    EXPECT_EQ(bursts, 0);
    EXPECT_FALSE(app->session["inviteSentAlert"].truthy());
    run(400);
    EXPECT_EQ(bursts, 1);
    auto v = std::dynamic_pointer_cast<vNursery>(app->currentView);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->tutorialBurstImage->alpha(), 0.9, 0.05);
    run(3000);
    EXPECT_EQ(bursts, 1);
    EXPECT_NEAR(v->tutorialBurstImage->alpha(), 0, 1e-9);
    EXPECT_NEAR(v->tutorialBurstImage->y(), AS().h30, 1e-9);
    platform::runtime().removeEventListener(id);
}

TEST_F(NurseryTest, DuringAHauntingThePhantomPulsesInTheFirstFreeOwnedBasket) {
    user()->unlockBasket(3);
    eggIn(1);
    auto house = data::models::sessionHouse();
    ASSERT_TRUE(house);
    // A haunting that began a minute ago.
    house->data.set("haunting", tbl({{"nextHauntTime", data::models::modelBase::now() - 60}}));
    auto v = enter();
    ASSERT_TRUE(v);
    // Placed on entry; another haunting start places no second one.
    platform::runtime().dispatchEvent(tbl({{"name", "evtHauntingStarted"}}));
    v->populateBasketsSpecial();
    auto* b2 = v->basketAt(2);
    ASSERT_TRUE(b2->phantom);
    EXPECT_FALSE(v->basketAt(3)->phantom) << "one phantom at a time";
    EXPECT_FALSE(v->basketAt(1)->phantom) << "never where an egg is";
    ASSERT_TRUE(v->phantomEggActor);
    EXPECT_FALSE(b2->respondToBackTapOnly);
    EXPECT_FALSE(b2->singlePlayer);
    // The fade loop: out over a second, back in over the next.
    double lo = 1, hi = 0;
    for (int i = 0; i < 90; ++i) {
        run(33);
        lo = std::min(lo, v->phantomEggActor->ui->alpha());
        hi = std::max(hi, v->phantomEggActor->ui->alpha());
    }
    EXPECT_LT(lo, 0.05);
    EXPECT_GT(hi, 0.95);
    // Leaving mid-fade stops the loop without touching a destroyed scene.
    app->gotoView("views.vGame");
    run(2500);
    EXPECT_EQ(currentName(), "vGame");
}

// The nursery's peeking wallet goes fully out of sight when the nursery closes, also when its
// panels had already hidden themselves (the next scene showed their edges before).
TEST_F(NurseryTest, LeavingTakesThePeekingWalletOffTheScreen) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v);
    ASSERT_TRUE(app->session["nurseryWallet"].truthy());
    auto w = app->coind;
    ASSERT_TRUE(w);
    w->hideHouse();
    w->hideBank();
    run(500);
    ASSERT_FALSE(w->housevis || w->bankvis);
    EXPECT_EQ(w->housec.g->x(), 194) << "hidden panels peek while the nursery owns the wallet";
    app->gotoView("views.vNhood");
    run(2500);
    EXPECT_EQ(currentName(), "vNhood");
    EXPECT_FALSE(app->session["nurseryWallet"].truthy());
    for (auto* p : {&w->housec, &w->bankc}) EXPECT_EQ(p->g->x(), 400);
}

// Fault mended: after a swipe the hidden wallet waited with 5 points of its rim on the screen's
// right edge, a sliver hanging off it; the whole tab tried once stood under the share button. As the
// player sees it after a real swipe: a shown basket in the front slot, and each hidden panel a whole
// tab (its rim and its whole badge, no cut number) that meets no other control, the share button
// shown as the photo capture shows it included; a tap on a tab shows both panels wholly.
TEST_F(NurseryTest, AfterASwipeTheFrontSlotIsFilledAndTheWalletIsAWholeTabClearOfEveryControl) {
    eggIn(2);
    if (auto house = data::models::sessionHouse()) house->lastbasket = Value(2);
    auto v = enter();
    ASSERT_TRUE(v);
    run(1000);
    auto w = app->coind;
    ASSERT_TRUE(w && app->sharesheet);
    std::vector<std::pair<double, double>> swipe;
    for (double x = 700; x >= 280; x -= 20) swipe.emplace_back(x, 150);
    testsupport::touchDrag(swipe);
    run(5000);
    const auto& sc = AS().screen;
    ASSERT_EQ(sc.right - sc.left, 960);
    auto* front = v->basketAt(v->basketidx);
    ASSERT_TRUE(front && front->g->isVisible() && front->g->alpha() > 0.5) << "a shown basket in front, basket " << v->basketidx;
    const auto fb = platform::display::shownBounds(*front->g);
    EXPECT_NEAR((fb.xMin + fb.xMax) / 2, (sc.left + sc.right) / 2, 40) << "in the front slot";
    // As the photo capture offers it: the share button on top of the stage, its tooltip shown.
    platform::display::stage()->insert(app->sharesheet->group);
    app->sharesheet->position();
    w->placeShareSheetNow();
    app->sharesheet->show(tbl({{"id", "screencapture"}}));
    run(500);
    auto onScreen = [&](platform::Bounds b) {
        return platform::Bounds::box(std::max(b.xMin, sc.left), std::max(b.yMin, sc.top), std::min(b.xMax, sc.right),
                                     std::min(b.yMax, sc.bottom));
    };
    auto meet = [](const platform::Bounds& a, const platform::Bounds& b) {
        return std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
    };
    auto clearOfEveryControl = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<platform::Bounds> controls;
        widgets::InfoBubble::thingsToKeepOff(*platform::display::stage(), w->group().get(),
                                             platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom), controls, false);
        const auto share = platform::display::shownBounds(*app->sharesheet->button);
        ASSERT_GT(share.width(), 0) << "the share button shows";
        for (auto* p : {&w->housec, &w->bankc}) {
            const auto tab = onScreen(platform::display::shownBounds(*p->g));
            if (tab.width() <= 0) continue;
            for (const auto& c : controls) EXPECT_FALSE(meet(tab, c)) << "a control under the wallet";
            EXPECT_FALSE(meet(tab, share)) << "the share button under the wallet";
        }
    };
    ASSERT_FALSE(w->housevis || w->bankvis);
    for (auto* p : {&w->housec, &w->bankc}) {
        const auto badge = p->badge->contentBounds(), label = p->label->contentBounds(), bg = p->bg->contentBounds();
        EXPECT_GE(badge.xMin, bg.xMin) << "the badge on its panel";
        EXPECT_LE(badge.xMax + 8, sc.right) << "the whole badge shows";
        EXPECT_GE(label.xMin, sc.right) << "no cut number";
        EXPECT_LT(bg.xMin, badge.xMin) << "the panel's rim shows before it";
    }
    clearOfEveryControl("hidden: the tabs");
    const auto tab = w->housec.badge->contentBounds();
    tap((tab.xMin + tab.xMax) / 2, (tab.yMin + tab.yMax) / 2);
    run(500);
    EXPECT_TRUE(w->housevis && w->bankvis) << "the tab shows both panels";
    for (auto* p : {&w->housec, &w->bankc}) {
        const auto bg = p->bg->contentBounds();
        EXPECT_GE(bg.xMin, sc.left);
        EXPECT_LE(bg.xMax, sc.right) << "wholly on the screen";
    }
    clearOfEveryControl("shown");
    app->sharesheet->hide(0);
}

TEST_F(NurseryTest, WhileVisitingBasketsForSaleHideAndTheWalletStaysOut) {
    eggIn(2);
    app->session.set("visiting", true);
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->visiting);
    for (int i = 3; i <= 6; ++i) EXPECT_FALSE(v->basketAt(i)->g->isVisible()) << i;
    EXPECT_FALSE(app->session["nurseryWallet"].truthy());
    EXPECT_TRUE(v->btnBack) << "the exit button shows while visiting too";
    // The empty basket's adopt button does nothing for a visitor.
    EXPECT_FALSE(v->onSinglePlayerAdopt(1));
    EXPECT_EQ(currentName(), "vNursery");
    app->session.set("visiting", Value());
}

TEST_F(NurseryTest, AClothesThiefShowsTheStolenPieceUntilTheTantrumEnds) {
    auto victim = eggIn(1, "Victim");
    auto thief = eggIn(2, "Thief");
    victim->data.set("visuals", platform::arr({platform::arr({"iNormal", 0, 0, 0, 1, true}),        // body part: never stolen
                                               platform::arr({"htpartyhat", 10, -80, 5, 0.9, false})}));
    auto v = enter();
    ASSERT_TRUE(v);
    thief->data.set("tantrum", tbl({{"name", "clothes"}, {"victim", victim->_id}, {"expiry", 1e12}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"},
                                           {"eggid", thief->_id},
                                           {"tantrum", tbl({{"name", "clothes"}, {"victim", victim->_id}})}}));
    auto* tb = v->basketAt(2);
    auto* vb = v->basketAt(1);
    ASSERT_TRUE(tb->stolenItem);
    EXPECT_EQ(tb->stolenRecord[1].toString(), "htpartyhat");
    // The victim's hat goes while the thief shows it, at the victim's place (a fixed hat sits at its slot).
    platform::DisplayObjectPtr worn;
    for (const auto& vis : vb->actor->getBodyVisuals())
        if (vis->userData()["pdat"]["id"].toString() == "htpartyhat") worn = vis;
    ASSERT_TRUE(worn);
    EXPECT_FALSE(worn->isVisible());
    EXPECT_NEAR(tb->stolenItem->y(), worn->y(), 1e-9);
    EXPECT_TRUE(tb->actor->propPrev) << "shown as a preview, never worn";
    for (size_t i = 1; i <= thief->data["visuals"].length(); ++i)
        EXPECT_NE(thief->data["visuals"][static_cast<int>(i)][1].toString(), "htpartyhat");
    app->manager->eggPrefs->expireTantrum(thief);
    EXPECT_FALSE(tb->stolenItem);
    EXPECT_FALSE(tb->actor->propPrev);
    EXPECT_TRUE(worn->isVisible());
    // A victim that wears only body parts gives up nothing.
    victim->data.set("visuals", platform::arr({platform::arr({"iNormal", 0, 0, 0, 1, true})}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"},
                                           {"eggid", thief->_id},
                                           {"tantrum", tbl({{"name", "clothes"}, {"victim", victim->_id}})}}));
    EXPECT_FALSE(tb->stolenItem);
}

TEST_F(NurseryTest, TheBackDoorLeadsToTheBackyardAfterAConnectionCheckWithAFeralSharedEgg) {
    auto egg = eggIn(2);
    egg->data.set("isMultiplayer", true);
    egg->data.set("currentOwner", "");
    egg->setStatus("feral", true);
    auto v = enter();
    ASSERT_TRUE(v && v->backDoor);
    ASSERT_TRUE(app->manager->hasFeralMultiplayerEggs());
    const auto b = v->backDoor->contentBounds();
    tap((b.xMin + b.xMax) / 2, b.yMin + 40);
    run(200);
    EXPECT_EQ(currentName(), "vNursery") << "waits for the probe";
    run(6500);
    EXPECT_EQ(currentName(), "vBackyard");
}

TEST_F(NurseryTest, TheBackDoorLeadsStraightToTheBackyardOtherwise) {
    auto v = enter();
    ASSERT_TRUE(v && v->backDoor);
    const auto b = v->backDoor->contentBounds();
    tap((b.xMin + b.xMax) / 2, b.yMin + 40);
    run(1500);
    EXPECT_EQ(currentName(), "vBackyard");
}

// The ring's left basket stands before the back door, its egg's wish cloud reaching up beside the
// door's middle and the box around the two over it: a tap on the door's middle opens the door,
// not the egg (as the journeys' nursery with the golden egg has it).
TEST_F(NurseryTest, ATapOnTheBackDoorsMiddleOpensItWithAWishingEggBeside) {
    auto egg = eggIn(1);
    user()->unlockBasket(6);  // shown in front while basket 1 stands beside it: the ring rests so
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "fdtangelo"}, {"category", "food"}, {"trigger", "test"}}));
    auto v = enter();
    ASSERT_TRUE(v && v->backDoor);
    // Basket 1 one place beside the front, on the door's side.
    auto xAt = [&](double r) {
        v->rot = r;
        v->layout();
        return v->basketAt(1)->g->x();
    };
    const double left = xAt(30) < xAt(150) ? 30 : 150;
    xAt(left);
    run(1500);
    auto* b = v->basketAt(1);
    ASSERT_TRUE(b && b->actor && b->actor->eggPrefLayer && b->actor->eggPrefLayer->isVisible()) << "the wish shows";
    const auto door = v->backDoor->contentBounds(), basket = b->g->contentBounds();
    const double x = (door.xMin + door.xMax) / 2, y = (door.yMin + door.yMax) / 2;
    ASSERT_TRUE(basket.xMin < x && x < basket.xMax && basket.yMin < y && y < basket.yMax) << "the basket's box reaches over the door's middle";
    tap(x, y);
    run(1500);
    EXPECT_EQ(currentName(), "vBackyard");
}

// The wish's cloud is a trimmed frame in a wide cell whose empty margins lie over its egg: a tap
// on the drawn cloud opens the wish's room, one on the egg under the margin the usual room.
TEST_F(NurseryTest, OnlyATapOnTheDrawnWishCloudOpensTheWishesRoom) {
    auto egg = eggIn(2);
    app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "fdtangelo"}, {"category", "food"}, {"trigger", "test"}}));
    struct Where {
        const char* what;
        bool onCloud;
        const char* room;
    };
    for (const Where& w : {Where{"the drawn cloud", true, "kitchen"}, Where{"the egg under the cloud's margin", false, ""}}) {
        auto v = enter();
        run(1500);
        auto* b = v->basketAt(2);
        ASSERT_TRUE(b && b->actor && b->actor->bubbleSprite && b->actor->bubbleSprite->isVisible()) << "the wish shows";
        const auto& cloud = *b->actor->bubbleSprite;
        const platform::Bounds cell = cloud.contentBounds(), drawn = cloud.worldTransform().mapBox(cloud.drawnBox());
        ASSERT_LT(drawn.yMax - drawn.yMin, cell.yMax - cell.yMin) << "a trimmed frame";
        // Where a picture of the basket lies under the point.
        auto reachesTheBasket = [&](double x, double y) {
            for (const auto& h : platform::display::hitTest(platform::display::stage(), x, y)) {
                if (h->isGroup()) continue;
                for (platform::DisplayObject* o = h.get(); o; o = o->parent().get())
                    if (o == b->g.get()) return true;
            }
            return false;
        };
        double x = (drawn.xMin + drawn.xMax) / 2, y = (drawn.yMin + drawn.yMax) / 2;
        bool found = w.onCloud;
        for (double py = cell.yMin + 2; !found && py < cell.yMax; py += 4)
            for (double px = cell.xMin + 2; !found && px < cell.xMax; px += 4)
                if (!drawn.contains(px, py) && reachesTheBasket(px, py)) x = px, y = py, found = true;
        ASSERT_TRUE(found) << "no part of the egg under the cloud's margin";
        ASSERT_TRUE(reachesTheBasket(x, y)) << w.what;
        tap(x, y);
        run(1500);
        auto care = std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
        ASSERT_TRUE(care) << w.what;
        EXPECT_EQ(care->firstRoom, w.room) << w.what;
    }
}

TEST_F(NurseryTest, OnStartTheEggsStateIsAnnouncedAgain) {
    auto wants = eggIn(1, "Wants");
    auto caged = eggIn(2, "Caged");
    auto sharedCaged = eggIn(3, "Shared");
    user()->unlockBasket(3);
    const double later = platform::engine().clock.wallSeconds() + 600;
    caged->data.set("timeout", tbl({{"expiry", later}}));
    sharedCaged->data.set("timeout", tbl({{"expiry", later}}));
    sharedCaged->data.set("isMultiplayer", true);
    sharedCaged->data.set("currentOwner", "partner");  // the partner's keeping: calm here
    std::vector<std::string> seen;
    std::vector<platform::ListenerId> ids;
    for (const char* n : {"evtEggTimeoutActivated", "evtEggPrefActivated"})
        ids.push_back(platform::runtime().addEventListener(n, [&, n](const Value& e) -> Value {
            seen.push_back(std::string(n) + ":" + e["eggid"].toString());
            return {};
        }));
    wants->data.set("request", tbl({{"name", "fdapple"}, {"kind", "food"}, {"lastTime", 0}}));
    app->gotoView("views.vNursery");
    run(300);
    for (auto id : ids) platform::runtime().removeEventListener(id);
    const auto has = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) != seen.end(); };
    EXPECT_TRUE(has("evtEggTimeoutActivated:" + caged->_id));
    EXPECT_FALSE(has("evtEggTimeoutActivated:" + sharedCaged->_id));
    EXPECT_TRUE(has("evtEggPrefActivated:" + wants->_id));
    auto v = std::dynamic_pointer_cast<vNursery>(app->currentView);
    ASSERT_TRUE(v);
    // Rebuilt at start: caged with no poof and no "cage_in".
    EXPECT_TRUE(v->basketAt(2)->caged);
    EXPECT_FALSE(v->basketAt(3)->caged);
}

TEST_F(NurseryTest, TheReferralDebugButtonIsForDevelopmentOnly) {
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->refEggButton) << "not in a live build";
    app->env = qvl1100::qvApplicationBase::ENV_DEV;
    v = enter();
    ASSERT_TRUE(v && v->refEggButton);
    v->refEggButton->trigger();
    run(400);
    EXPECT_NE(app->currentView, v) << "the nursery again";
    // The new entry takes the request: the referral egg shows, and the flag is spent.
    auto again = std::dynamic_pointer_cast<vNursery>(app->currentView);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->referralEggActor);
    EXPECT_FALSE(app->session["debug_forceRefEgg"].truthy());
    app->env = qvl1100::qvApplicationBase::ENV_LIVE;
}

}  // namespace

namespace {

using game::views::vNursery;
using platform::tbl;
using platform::Value;

// The visited player's card offers friendship only to a stranger, on a visit that is not a
// friend's, while the friend list has room; it stays in front of the baskets.
TEST_F(NurseryTest, TheVisitedPlayersCardOffersFriendshipOnlyWhenItMayAndStaysInFront) {
    eggIn(2);
    struct Case {
        const char* what;
        const char* mode;
        bool friendAlready;
        int friends;
        bool offered;
    } cases[] = {
        {"a stranger", "random", false, 3, true},
        {"a friend's visit", "friend", false, 3, false},
        {"already a friend", "random", true, 3, false},
        {"the friend list full", "random", false, 100, false},
    };
    for (const auto& c : cases) {
        Value friends = platform::arr({});
        for (int i = 0; i < c.friends; ++i) friends.table()->append(tbl({{"UN", "f" + std::to_string(i)}}));
        if (c.friendAlready) friends.table()->append(tbl({{"UN", "ann"}}));
        user()->data["nestara"].set("friends", friends);
        app->session.set("visiting", true);
        app->session.set("visitUN", "ann");
        app->session.set("visitMode", c.mode);
        auto v = enter();
        ASSERT_TRUE(v && v->visitorCard) << c.what;
        EXPECT_EQ(static_cast<bool>(v->visitorCard->addBtn), c.offered) << c.what;
        EXPECT_FALSE(v->mailIcon) << "no mail icon in another player's house";
        run(100);
        auto parent = v->visitorCard->group->parent();
        ASSERT_TRUE(parent);
        EXPECT_EQ(parent->child(parent->numChildren()), v->visitorCard->group) << c.what;
        app->session.set("visiting", Value());
        app->session.set("visitMode", Value());
        app->gotoView("views.vNhood");
        run(300);
    }
}

TEST_F(NurseryTest, TheMailIconShowsWithUnreadMailAfterTheTutorials) {
    eggIn(2);
    auto v = enter();
    ASSERT_TRUE(v && v->mailIcon);
    const bool unread = user()->hasUnreadMessage();
    EXPECT_EQ(app->session["mailIconPresent"].truthy(), unread);
    user()->generateTransferMail();
    app->gotoView("views.vNhood");
    run(300);
    v = enter();
    ASSERT_TRUE(v && v->mailIcon);
    EXPECT_TRUE(app->session["mailIconPresent"].truthy());
    run(1000);
    EXPECT_TRUE(v->mailIcon->button && v->mailIcon->button->isVisible());
    // A shelf opening moves it aside.
    platform::runtime().dispatchEvent(tbl({{"name", "evtShelfOpened"}}));
    EXPECT_FALSE(v->mailIcon->blockers.empty());
    platform::runtime().dispatchEvent(tbl({{"name", "evtShelfClosed"}}));
    EXPECT_TRUE(v->mailIcon->blockers.empty());
}

// A shiny referral egg is shown without its full update; its shine still follows the tilt.
TEST_F(NurseryTest, AShinyReferralEggsShineStillMoves) {
    Value body = data::stats::stattables::getBody("galaxy");
    body.set("shiny", tbl({{"opacity", 0.6}}));
    auto e = watchedEgg("galaxy");
    e->data.set("slot", 2);
    e->data.set("isReferral", true);
    e->data.set("isMultiplayer", true);
    e->data.set("created", data::models::modelEgg::now());
    auto v = enter();
    ASSERT_TRUE(v);
    auto* b = v->basketAt(2);
    ASSERT_TRUE(b && b->actor && b->referralEgg);
    ASSERT_TRUE(b->actor->isCutOut);
    ASSERT_TRUE(b->actor->shine && b->actor->accelReader);
    const double before = b->actor->shine->shine->rotation();
    platform::native::AccelerometerEvent ev;
    for (int i = 0; i < 20; ++i) {
        ev.xGravity = 0, ev.yGravity = 1, ev.zGravity = 0;
        b->actor->accelReader->onAccelerometer(ev);
    }
    run(100);
    EXPECT_NE(b->actor->shine->shine->rotation(), before);
    body.set("shiny", Value());
}

}  // namespace
