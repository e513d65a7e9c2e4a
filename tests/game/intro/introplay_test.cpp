// The opening cinematic as a player meets it on the started game, through the real screen and
// keys: the back key on the naming popup never leaves the cinematic waiting for a name that cannot
// come, the finger points at the egg and at the door, the developer shortcuts, a suspend in the
// middle of the flight, and a restart after a kill in the middle of the speech.
#include <gtest/gtest.h>

#include <cmath>

#include "intro_fixture.h"
#include "game/comps/hud/finger.h"
#include "game/comps/actor/zaririactor.h"
#include "game/widgets/popups/base.h"
#include "game/popups/eggRenaming.h"
#include "game/popups/frontPopupsEngine.h"
#include "game/tutorial/tutorialintroscript.h"
#include "game/views/front/vTutorialIntro.h"
#include "game/widgets/button.h"
#include "platform/display/touch.h"
#include "platform/native/textfield.h"

using platform::tbl;
using platform::Value;

// The scene holds its script through the intro's seam; the tests read the script itself.
static std::shared_ptr<tutorial::tutorialintroscript> scriptOf(const game::views::vTutorialIntro& v) {
    return std::dynamic_pointer_cast<tutorial::tutorialintroscript>(v.process);
}

class IntroPlayTest : public IntroTest {
protected:
    void SetUp() override {
        IntroTest::SetUp();
        // The popups answer the back key as in the game.
        util::frontPopups::installEngine();
    }
    std::shared_ptr<game::views::vTutorialIntro> enter(Value flag = Value()) {
        data::models::sessionUser()->sess("tutIntro", flag);
        game::APP()->gotoView("views.vTutorialIntro");
        for (int i = 0; i < 20; ++i) platform::engine().stepFrame();
        view = std::dynamic_pointer_cast<game::views::vTutorialIntro>(game::APP()->currentView);
        return view;
    }
    intro::Scene& sc() { return *scriptOf(*view)->introscene; }
    static double now() { return platform::engine().clock.platformMs(); }
    // Frames until pred holds (or ms of the clock pass); false if it never did.
    template <class F> bool until(F pred, double ms) {
        const double end = now() + ms;
        while (now() < end) {
            if (pred()) return true;
            platform::engine().stepFrame();
        }
        return pred();
    }
    void run(double ms) {
        until([] { return false; }, ms);
    }
    static void tapAt(double x, double y) {
        platform::display::input().touch(platform::display::TouchPhase::Began, x, y);
        platform::display::input().touch(platform::display::TouchPhase::Ended, x, y);
    }
    static void tapOn(const platform::DisplayObjectPtr& d) {
        ASSERT_TRUE(d);
        auto b = d->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    static void backKey() {
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
    }
    bool fingerShown() {
        auto& f = sc().finger;
        return f && f->ui && f->ui->isVisible() && f->hand && f->hand->alpha() > 0.5;
    }
    // The fingertip on the screen: the hand's tip, half its height from its centre, turned with it.
    platform::Point fingertip() {
        auto& h = sc().finger->hand;
        auto c = h->localToContent(0, -h->height() / 2);
        return c;
    }
    // Whether the fingertip, on the screen all the while, comes into the box within one bob.
    bool reaches(const platform::Bounds& b) {
        bool in = false;
        for (int i = 0; i < 30; ++i) {
            auto tip = fingertip();
            EXPECT_TRUE(tip.x >= 0 && tip.x <= 960 && tip.y >= 0 && tip.y <= 640) << tip.x << ", " << tip.y;
            in = in || (tip.x >= b.xMin && tip.x <= b.xMax && tip.y >= b.yMin && tip.y <= b.yMax);
            platform::engine().stepFrame();
        }
        return in;
    }
    // The egg woken and touched on the screen, up to the naming popup.
    bool toNaming() {
        if (!until([&] { return scriptOf(*view)->listenerCount("eggtouched") > 0; }, 25000)) return false;
        tapOn(sc().getObjectByName("egg").object->eggActor->body);
        return until([&] { return sc().banner && sc().banner->popup; }, 2000);
    }
    // A name typed into the popup's field and its accept pressed, on the screen, once it is open.
    void name(const std::string& typed) {
        run(1500);
        ASSERT_TRUE(sc().banner && sc().banner->field);
        tapOn(sc().banner->field);
        platform::native::textInput().onText(typed);
        run(100);
        tapOn(sc().banner->part("accept"));
        run(100);
    }
    std::shared_ptr<game::views::vTutorialIntro> view;
};

TEST_F(IntroPlayTest, TheBackKeyOnTheNamingPopupLeavesTheEggToTouchAgainAndTheNamingStillComes) {
    ASSERT_TRUE(enter());
    ASSERT_TRUE(toNaming());
    auto first = sc().banner->popup;
    // The key once the popup stands open: one still coming in is a choice not yet seen.
    ASSERT_TRUE(until([] { return popups::frontPopup() && popups::frontPopup()->everEnabled; }, 2000));
    backKey();
    run(300);
    EXPECT_FALSE(popups::getActivePopup()) << "the popup closes, as the back key closes popups";
    auto egg = sc().getObjectByName("egg").object;
    EXPECT_TRUE(egg->ui->hasEventListener("touch")) << "the egg answers a touch again at once";
    // Once the camera has risen (within a second of the key) the finger shows it.
    run(800);
    EXPECT_TRUE(fingerShown());
    ASSERT_TRUE(egg->eggActor && egg->eggActor->body);
    auto b = egg->eggActor->body->contentBounds();
    EXPECT_TRUE(b.yMin >= 0 && b.yMax <= 645 && b.xMin >= 0 && b.xMax <= 960) << "the egg in sight";
    EXPECT_TRUE(reaches(b)) << "the fingertip comes onto the egg";
    tapOn(egg->eggActor->body);
    ASSERT_TRUE(until([&] { return sc().banner && sc().banner->popup && sc().banner->popup != first; }, 2000))
        << "the touch opens the naming again";
    name("Maple");
    EXPECT_EQ(this->egg->data["name"], Value("Maple"));
    EXPECT_EQ(data::models::sessionUser()->sess("tutIntro"), Value("named"));
    EXPECT_TRUE(until([&] { return sc().zaruBubbleTapper != nullptr; }, 30000)) << "the cinematic goes on to the speech";
}

TEST_F(IntroPlayTest, TheDoorHintPointsAtTheDoorAndATapOnTheDoorEndsTheCinematic) {
    ASSERT_TRUE(enter(Value("named")));
    ASSERT_TRUE(until([&] { return sc().zaruBubbleTapper != nullptr; }, 30000));
    for (int line = 0; line < 3; ++line) {
        run(600);
        tapAt(480, 600);
    }
    ASSERT_TRUE(until([&] { return sc().houseDoor->hasEventListener("touch"); }, 15000));
    ASSERT_TRUE(until([&] { return fingerShown() && sc().finger->isCurrentAction("pingpong"); }, 6000));
    // Over the bob the fingertip comes down onto the door, never off the screen.
    auto door = sc().houseDoor->contentBounds();
    EXPECT_NEAR(sc().finger->hand->rotation(), -180, 1e-6) << "pointing down";
    EXPECT_TRUE(reaches(door)) << "the fingertip reaches the door";
    EXPECT_TRUE(door.xMin >= 0 && door.xMax <= 960 && door.yMin >= 0 && door.yMax <= 640) << "the door in sight";
    // The house frame: the egg stands on the doorstep beside the door, no wider than it, leaning
    // out a little as it peeks; the descent's clouds have cleared from the sky.
    ASSERT_TRUE(sc().houseEgg && sc().houseEgg->body);
    for (int i = 0; i < 5; ++i) {
        const auto egg = sc().houseEgg->body->contentBounds();
        EXPECT_LE(egg.width(), door.width() * 1.4) << "leaning or not, about the door's width (it stood over the wall)";
        EXPECT_GT(egg.xMax, door.xMax) << "out beside the door";
        EXPECT_LT(egg.xMin, door.xMax) << "tucked behind the door's edge";
        EXPECT_NEAR(egg.yMax, door.yMax, door.height() * 0.25) << "on the doorstep";
        run(900);
    }
    for (const auto& o : sc().displayList) {
        if (!o->ui || o->eggName.rfind("clouds_", 0) != 0) continue;
        EXPECT_EQ(o->ui->alpha(), 0) << o->eggName;
    }
    tapOn(sc().houseDoor);
    EXPECT_TRUE(until([&] { return game::APP()->currentView && game::APP()->currentView->name == "vNursery"; }, 5000));
}

TEST_F(IntroPlayTest, FingerVerbsRunTheirOwnMotionsAndAQueuedCircleCircles) {
    shippedScene();
    auto& f = scene->finger;
    ASSERT_TRUE(f && f->hand);
    EXPECT_FALSE(f->ui->isVisible()) << "hidden at start";
    struct Case {
        const char* motion;
        std::function<void()> start;
    } cases[] = {
        {"move", [&] { scene->moveFinger(tbl({{"sx", 100}, {"sy", 100}, {"dx", 300}, {"dy", 100}, {"time", 300}})); }},
        {"circle", [&] { scene->circleFinger(tbl({{"sx", 400}, {"sy", 300}, {"radius", 100}, {"time", 900}})); }},
        {"pingpong", [&] { scene->pingpongFinger(tbl({{"sx", 200}, {"sy", 200}, {"dx", 0}, {"dy", 40}, {"offset", true}})); }},
        {"rotate", [&] { scene->rotateFinger(tbl({{"sangle", 0}, {"dangle", 90}, {"time", 300}})); }},
        {"circle", [&] {
             scene->queueFingerAction(tbl({{"action", "circle"}, {"sx", 400}, {"sy", 300}, {"radius", 100}, {"time", 900}}));
             platform::engine().stepFrame();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.motion);
        f->stop();
        f->ui->setVisible(false);
        c.start();
        EXPECT_TRUE(f->ui->isVisible()) << "shown";
        EXPECT_TRUE(f->isCurrentAction(c.motion));
        if (std::string(c.motion) == "circle") {
            platform::engine().stepFrames(5);
            EXPECT_NEAR(std::hypot(f->hand->x() - 400, f->hand->y() - 300), 100, 1e-6) << "on the circle, not moving away";
        }
    }
    f->stop();
    const double sx = f->hand->xScale();
    scene->flipFinger();
    EXPECT_DOUBLE_EQ(f->hand->xScale(), -sx);
}

TEST_F(IntroPlayTest, TheDeveloperShortcutsSkipToTheNamingOrToTheNursery) {
    auto app = game::APP();
    const int env = app->env;
    app->env = 0;
    ASSERT_TRUE(enter());
    EXPECT_FALSE(view->btnSkipIntro || view->btnSkipToNaming) << "none outside development";
    app->env = qvl1100::qvApplicationBase::ENV_DEV;
    ASSERT_TRUE(enter());
    ASSERT_TRUE(view->btnSkipIntro && view->btnSkipToNaming);
    for (const auto& b : {view->btnSkipIntro, view->btnSkipToNaming}) {
        auto bb = b->contentBounds();
        EXPECT_TRUE(bb.xMin >= 0 && bb.xMax <= 960 && bb.yMax <= 640 && bb.yMin > 320) << b->name << " at the bottom, in sight";
        EXPECT_EQ(b->parent(), view->buttonGroup);
    }
    EXPECT_EQ(view->buttonGroup->parent()->child(view->buttonGroup->parent()->numChildren()), view->buttonGroup) << "over the scene";
    tapOn(view->btnSkipToNaming);
    ASSERT_TRUE(until([&] { return scriptOf(*view)->listenerCount("eggtouched") > 0; }, 3000)) << "straight to the egg's touch";
    EXPECT_LT(sc().sceneTimer, 17);
    tapOn(view->btnSkipIntro);
    ASSERT_TRUE(until([&] { return app->currentView && app->currentView->name == "vNursery"; }, 5000));
    EXPECT_EQ(data::models::sessionUser()->sess("tutIntro"), Value("done"));
    app->env = env;
}

TEST_F(IntroPlayTest, ASuspendInTheFlightNeitherSkipsItNorStartsTheSoundsDueMeanwhile) {
    ASSERT_TRUE(enter());
    ASSERT_TRUE(until([&] { return sc().sceneTimer >= 5; }, 10000));
    const double before = sc().sceneTimer;
    const size_t played = backend()->calls("start").size();
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationSuspend"}}));
    platform::engine().clock.advance(10000);
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    platform::engine().stepFrames(2);
    EXPECT_LT(sc().sceneTimer - before, 0.2) << "the time away is not the scene's";
    EXPECT_EQ(backend()->calls("start").size(), played) << "none of the sounds of 6 s to 15 s started at once";
}

TEST_F(IntroPlayTest, ARestartAfterAKillInTheSpeechShowsNoExplosion) {
    // The save a kill in the middle of the speech leaves: the egg named, the intro not done.
    egg->data.set("name", "Pip");
    ASSERT_TRUE(enter(Value("named")));
    auto explosion = sc().getObjectByName("explosion").object;
    ASSERT_TRUE(explosion);
    bool seen = false;
    ASSERT_TRUE(until([&] {
        seen = seen || (explosion->ui->isVisible() && explosion->ui->alpha() > 0.05);
        return sc().zaruBubbleTapper != nullptr;
    }, 30000));
    EXPECT_FALSE(seen) << "the explosion of the flight is long over";
}
