// The risky request popup over the care scene: the success roll, and that however it ends the
// borrowed egg goes back where it stood, the requests resume once and one result is reported.
#include <gtest/gtest.h>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/app/Application.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/popups/riskyRequest.h"
#include "game/util/random.h"
#include "game/views/care/vGame.h"
#include "gamepopups_fixture.h"
#include "platform/display/touch.h"

using namespace testgamepopups;

namespace {

// Runs the risky request popup on the live care scene, drives it with taps, the back key and
// forced closes, and checks the scene, the pause flag and what was reported. A test notes where
// the actor stands, calls open, ends the popup, lets time run and compares through expectHome. The
// results vector is filled by the onComplete callback, so its size tells how often the popup
// reported. The last two tests let the care scene open the popup itself from a bubble tap and look
// it up with current.
struct RiskyTest : GamePopupsFixture {
    std::shared_ptr<game::views::vGame> scene() const { return std::dynamic_pointer_cast<game::views::vGame>(app->currentView); }
    std::vector<Value> results;
    // Earlier results are cleared, so a test that opens the popup in a loop counts each opening on
    // its own. The popup is returned even when it is null, which is why callers assert on it
    // first.
    popups::PopupPtr open(const char* request) {
        auto s = scene();
        EXPECT_TRUE(s && s->actor);
        results.clear();
        auto p = popups::riskyRequest::create(tbl({{"request", request},
                                                   {"host", Value(std::static_pointer_cast<platform::Object>(s))},
                                                   {"onComplete", platform::fn([this](const platform::Args& a) -> Value {
                                                        // A completion without an argument is stored as an
                                                        // empty Value rather than dropped, so it still
                                                        // counts as a report.
                                                        results.push_back(a.empty() ? Value() : a[0]);
                                                        return {};
                                                    })}}));
        run(400);
        return p;
    }
    bool paused() const { return app->manager->eggPrefs->paused; }
    // A tap on the middle of the egg's request bubble, through the platform's touch input; the
    // bubble then sends "evtEggPrefTouched".
    void tapBubble() {
        auto s = scene();
        ASSERT_TRUE(s && s->actor && s->actor->bubbleSprite);
        // Touch input takes content coordinates, so the sprite's own origin is converted first.
        // Began and Ended then use the same point and the same touch id, which makes them one tap.
        const auto c = s->actor->bubbleSprite->localToContent(0, 0);
        platform::display::input().touch(platform::display::TouchPhase::Began, c.x, c.y, 1);
        run(40);
        platform::display::input().touch(platform::display::TouchPhase::Ended, c.x, c.y, 1);
        run(120);  // the bubble tells of the tap 100 ms later
    }
    // The actor stands in the scene's layer as it stood before.
    void expectHome(double x, double y, double sx) {
        auto s = scene();
        ASSERT_TRUE(s && s->actor);
        // Children count from 1 and indexOf gives 0 for an object that is not in the group, so any
        // positive index means the actor is back.
        EXPECT_TRUE(s->gamelayer->indexOf(s->actor.get()) > 0) << "back in the game layer";
        EXPECT_DOUBLE_EQ(s->actor->x, x);
        EXPECT_DOUBLE_EQ(s->actor->y, y);
        // The scale is read from the actor's ui, which the popup shrinks to 0.75 while it borrows
        // the egg; restoring only the position would fail here.
        EXPECT_DOUBLE_EQ(s->actor->ui->xScale(), sx);
        EXPECT_FALSE(s->actor->canRestoreStatusVisuals) << "status visuals shown again";
        // The link is a weak pointer, so this holds both when it was cleared and when the picture
        // itself is gone.
        EXPECT_TRUE(s->actor->requestImage.expired()) << "the eyes no longer look for the request's picture";
    }
};

TEST(RiskyRoll, ARollAtTheThresholdSucceeds) {
    for (const char* risk : {"low", "medium", "high"}) {
        // The threshold is the highest roll that still wins: at a threshold of 60, a roll of 60
        // would succeed and 61 fail. A larger threshold therefore means a better chance.
        const double t = popups::riskyRequest::threshold(risk);
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 100);
        EXPECT_TRUE(popups::riskyRequest::succeeds(risk, t)) << risk;
        EXPECT_FALSE(popups::riskyRequest::succeeds(risk, t + 1)) << risk;
    }
    EXPECT_GT(popups::riskyRequest::threshold("low"), popups::riskyRequest::threshold("high")) << "riskier, rarer";
}

TEST_F(RiskyTest, EveryEndingGivesTheEggBackAndReportsOnce) {
    struct Case {
        const char* what;
        const char* request;
        std::function<void(RiskyTest&, const popups::PopupPtr&)> end;
        // Null stands for a granted dare, whose outcome hangs on the roll; then the only demand is
        // that the state is not "cancelled".
        const char* state;
    };
    const Case cases[] = {
        {"cancel", "skateboard", [](RiskyTest& t, const popups::PopupPtr& p) { t.tapOn(*p->button("cancel")); }, "cancelled"},
        {"the back key presses cancel", "skateboard", [](RiskyTest&, const popups::PopupPtr&) { backKey(); }, "cancelled"},
        {"a forced close by anyone else", "skydive",
         [](RiskyTest&, const popups::PopupPtr& p) { p->close(tbl({{"force", true}})); }, "cancelled"},
        {"a grant of a low risk resolves 10 ms later", "skateboard",
         [](RiskyTest& t, const popups::PopupPtr& p) { t.tapOn(*p->button("ok")); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = scene();
        ASSERT_TRUE(s && s->actor);
        // Read before open, because the popup moves and scales the actor. Each round reads again,
        // so the rounds do not depend on one another.
        const double x = s->actor->x, y = s->actor->y, sx = s->actor->ui->xScale();
        auto p = open(c.request);
        ASSERT_TRUE(p);
        EXPECT_EQ(s->gamelayer->indexOf(s->actor.get()), 0u) << "borrowed";
        EXPECT_TRUE(paused());
        EXPECT_DOUBLE_EQ(s->actor->ui->xScale(), 0.75);
        c.end(*this, p);
        // Long enough for the 10 ms delay of a low risk and for the closing, so the checks below
        // see the finished state.
        run(600);
        ASSERT_EQ(results.size(), 1u);
        // The branch is needed because a null state cannot be compared as a string.
        if (c.state) {
            EXPECT_EQ(results[0]["state"].toString(), c.state);
        } else {
            EXPECT_NE(results[0]["state"].toString(), "cancelled");
        }
        expectHome(x, y, sx);
        EXPECT_FALSE(paused()) << "requests resumed";
        EXPECT_FALSE(popups::getActivePopup());
        // Nothing more comes later.
        p->close(tbl({{"force", true}}));
        run(300);
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(RiskyTest, OutsideTapsDoNotCloseItAndAGrantDisablesBothButtons) {
    auto p = open("skydive");
    ASSERT_TRUE(p);
    tap(3, 3);
    run(300);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(p->destroyed) << "an outside tap does nothing";
    EXPECT_TRUE(p->childNamed("cautionBanner")->isVisible()) << "a high risk warns";
    tapOn(*p->button("ok"));
    run(100);
    auto cancel = std::dynamic_pointer_cast<platform::widgets::Widget>(p->button("cancel"));
    EXPECT_FALSE(cancel->isEnabled());
    backKey();
    run(100);
    EXPECT_TRUE(results.empty()) << "the back key cannot cancel once granted";
    EXPECT_TRUE(p->childNamed("revealBackground")->isVisible()) << "the heart monitor plays";
    // The two earlier waits add up to 200 ms with no result yet; the high risk reports only within
    // this longer wait, after the monitor has played.
    run(5500);
    ASSERT_EQ(results.size(), 1u);
    const std::string state = results[0]["state"].toString();
    EXPECT_TRUE(state == "success" || state == "failure");
    // The roll is not fixed, so either outcome passes, and the egg's death is checked only in a
    // run that loses.
    if (state == "failure") {
        EXPECT_TRUE(results[0]["eggDied"].truthy()) << "a failed high risk kills";
    }
}

TEST_F(RiskyTest, ALowRiskShowsNoCautionAndAnUnknownRequestOpensNothing) {
    auto p = open("skateboard");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->childNamed("cautionBanner")->isVisible());
    EXPECT_FALSE(p->childNamed("heartIcon")->isVisible());
    // Closed before the refused openings, so that a pause seen at the end could come only from
    // them and not from this popup.
    p->close(tbl({{"force", true}}));
    run(300);
    EXPECT_FALSE(popups::riskyRequest::create(tbl({})));
    EXPECT_TRUE(log.has("Missing request identifier for popup!"));
    EXPECT_FALSE(popups::riskyRequest::create(tbl({{"request", "juggling"}})));
    EXPECT_FALSE(paused()) << "a refused opening pauses nothing";
}

}  // namespace

namespace {

TEST_F(RiskyTest, TheCareSceneOpensItFromTheRequestBubbleAndARefusalDismissesTheRequest) {
    // Past the tutorial the request bubble takes taps.
    for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) user()->sess(k, "done");
    data::models::appSession().set("intutorial", false);
    app->gotoView("views.vGame");
    run(1500);
    auto s = scene();
    ASSERT_TRUE(s && s->egg);
    // The category given here comes back as the "kind" of the active request.
    app->manager->eggPrefs->activatePreference(s->egg, tbl({{"item", "skateboard"}, {"category", "riskyrequest"}, {"trigger", "test"}}));
    ASSERT_EQ(s->egg->getActiveRequest()["kind"].toString(), "riskyrequest");
    run(3000);
    tapBubble();
    run(400);
    auto p = popups::riskyRequest::current();
    // A fatal assertion inside tapBubble leaves only that helper and the test goes on, so a
    // missing bubble also ends up here as a null popup.
    ASSERT_TRUE(p) << "opened by the bubble's tap";
    ASSERT_EQ(popups::getActivePopup(), p) << "open, not queued";
    // The egg's risky-request face looks at the request's picture in the popup.
    auto picture = p->childNamed("requestImage");
    ASSERT_TRUE(picture);
    EXPECT_EQ(s->actor->requestImage.lock(), picture);
    // The face of a risky request (the mood table's "expRequestRisky" tracks "requestImage").
    s->actor->setMood("expRequestRisky");
    run(100);
    // The eyes hold their target as a table of content coordinates, so the picture's middle is
    // converted to the same space before the two are compared.
    const Value looked = s->actor->eyes->trackingTarget;
    ASSERT_TRUE(looked.isTable());
    const auto at = picture->localToContent(0, 0);
    EXPECT_NEAR(looked["x"].toNumber(0), at.x, 0.5);
    EXPECT_NEAR(looked["y"].toNumber(0), at.y, 0.5);
    tapOn(*p->button("cancel"));
    run(600);
    EXPECT_EQ(s->gamelayer->indexOf(s->actor.get()) > 0, true) << "the egg is back in the scene";
    EXPECT_TRUE(s->actor->requestImage.expired());
    // Only the kind is ruled out, so another request may already have taken the place of the
    // refused one.
    EXPECT_NE(s->egg->getActiveRequest()["kind"].toString(), "riskyrequest") << "a refused request is dismissed";
}

// A won dare pays the dare table's coins for the egg's type once, raised by the house's coin
// multiplier, into the wallet.
TEST_F(RiskyTest, AWonDarePaysItsCoinsThroughTheHouseMultiplierOnce) {
    for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) user()->sess(k, "done");
    data::models::appSession().set("intutorial", false);
    app->gotoView("views.vGame");
    run(1500);
    auto s = scene();
    ASSERT_TRUE(s && s->egg);
    auto house = data::models::sessionHouse();
    ASSERT_TRUE(house);
    house->data.set("coinMultiplier", 2);
    const Value reward = data::RiskyRequestData::rewardFor("skateboard", s->egg->getEggtype());
    ASSERT_EQ(reward["kind"], Value("coins"));
    const double prize = reward["coins"].toNumber();
    // A prize of 0 would make a won dare look like a lost one, since the loop tells them apart by
    // the balance.
    ASSERT_GT(prize, 0);
    // A low dare is lost now and then (the egg lives): dare again until one is won.
    bool won = false;
    // Ends at the first win or after twelve tries. Each try activates a new request, because the
    // previous one was used up.
    for (int attempt = 0; attempt < 12 && !won; ++attempt) {
        app->manager->eggPrefs->activatePreference(s->egg, tbl({{"item", "skateboard"}, {"category", "riskyrequest"}, {"trigger", "test"}}));
        ASSERT_EQ(s->egg->getActiveRequest()["kind"].toString(), "riskyrequest");
        run(3000);
        // Read just before the tap, so that only this dare's payout lies between the two balances.
        const double before = user()->getCoins();
        tapBubble();
        run(400);
        auto p = popups::riskyRequest::current();
        ASSERT_TRUE(p);
        tapOn(*p->button("ok"));
        run(6000);
        // The scene opened this popup, so the test has no onComplete of its own and knows a win by
        // the changed purse.
        won = user()->getCoins() != before;
        if (won) {
            EXPECT_EQ(user()->getCoins(), before + 2 * prize) << "the table's coins, doubled by the house";
            // A late second payment would show here: with a prize of 50 the purse must stay at 100
            // above the start and not reach 200.
            run(3000);
            EXPECT_EQ(user()->getCoins(), before + 2 * prize) << "paid once";
        }
    }
    EXPECT_TRUE(won) << "no dare won in twelve";
}

}  // namespace
