// The cinematic's script object over the shipped scene on the virtual clock: the egg's touch and
// its hint, the naming stored once, the speech, the door and its hints, the skipped naming, and
// what a destroy stops (and what it does not).
#include <gtest/gtest.h>

#include <cmath>

#include "intro_fixture.h"
#include "game/comps/hud/finger.h"
#include "game/comps/actor/zaririactor.h"
#include "game/popups/eggRenaming.h"
#include "game/tutorial/tutorialintroscript.h"
#include "platform/native/textfield.h"

using platform::tbl;
using platform::Value;
using tutorial::tutorialintroscript;

class IntroScriptTest : public IntroTest {
protected:
    std::shared_ptr<tutorialintroscript> intro;
    void TearDown() override {
        if (intro) intro->destroy();
        intro = nullptr;
        IntroTest::TearDown();
    }
    intro::Scene& sc() { return *intro->introscene; }
    double now() const { return platform::engine().clock.platformMs(); }
    void frame(const std::shared_ptr<tutorialintroscript>& o = nullptr) {
        platform::engine().stepFrame();
        auto& x = o ? o : intro;
        if (x) x->update();
    }
    // Frames until pred holds (or ms of the clock pass); the clock's ms when it held, -1 if never.
    template <class F> double until(F pred, double ms = 60000) {
        const double end = now() + ms;
        while (now() < end) {
            if (pred()) return now();
            frame();
        }
        return pred() ? now() : -1;
    }
    static void touch(const platform::DisplayObjectPtr& d) {
        ASSERT_TRUE(d);
        d->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 0}, {"y", 0}}));
    }
    void accept(const std::string& name) {
        ASSERT_TRUE(sc().banner && sc().banner->popup);
        if (sc().banner->field) sc().banner->field->setText(name);
        Value onRelease = sc().banner->popup->args["buttons"]["accept"]["onRelease"];
        ASSERT_TRUE(onRelease.isFunction());
        onRelease.call({tbl({{"phase", "ended"}})});
    }
    bool fingerShown() {
        auto& f = sc().finger;
        return f && f->ui && f->ui->isVisible() && f->hand && f->hand->alpha() > 0;
    }
};

TEST_F(IntroScriptTest, TheFullOpeningNamesTheEggOnceAndEndsAtTheDoor) {
    data::models::sessionUser()->sess("tutIntro", Value());
    intro = tutorialintroscript::create(nullptr, false);
    // The egg sleeps until the camera path ends; untouched, the finger comes 5500 ms after the touch
    // listener, and only then.
    ASSERT_GT(until([&] { return intro->isRegistered("eggtouched") && intro->listenerCount("eggtouched") > 0; }), 0);
    const double listening = now();
    EXPECT_FALSE(fingerShown());
    ASSERT_GT(until([&] { return fingerShown(); }, 7000), 0);
    EXPECT_NEAR(now() - listening, 5500, 80);
    touch(intro->introscene->getObjectByName("egg").object->ui);
    ASSERT_GT(until([&] { return sc().banner != nullptr; }, 2000), 0);
    accept("50%s Pip");
    accept("Other");  // a second accept changes nothing
    EXPECT_EQ(egg->data["name"], Value("50%s Pip"));
    EXPECT_EQ(data::models::sessionUser()->sess("tutIntro"), Value("named"));
    // The speech: each tap skips one line; the bubble's tap catcher exists once.
    ASSERT_GT(until([&] { return sc().zaruBubbleTapper != nullptr; }, 30000), 0);
    EXPECT_EQ(sc().zaruNextTextSeq, 1);
    for (int line = 2; line <= 3; ++line) {
        touch(sc().zaruBubbleTapper);
        ASSERT_GT(until([&] { return sc().zaruNextTextSeq == line; }, 500), 0) << line;
    }
    touch(sc().zaruBubbleTapper);
    ASSERT_GT(until([&] { return sc().houseEgg != nullptr; }, 10000), 0);
    EXPECT_EQ(sc().zaruBubbleTapper, nullptr) << "the catcher goes with the bubble";
    // The door: left alone it pulses after 2000 ms, the finger comes 2000 ms later; a tap ends it.
    ASSERT_GT(until([&] { return sc().houseDoor->hasEventListener("touch"); }, 8000), 0);
    EXPECT_FALSE(intro->isdone());
    ASSERT_GT(until([&] { return fingerShown(); }, 6000), 0);
    touch(sc().houseDoor);
    ASSERT_GT(until([&] { return intro->isdone(); }, 2000), 0);
    EXPECT_FALSE(sc().houseDoor->hasEventListener("touch"));
    EXPECT_EQ(egg->data["name"], Value("50%s Pip"));
}

TEST_F(IntroScriptTest, ASkippedNamingStartsAtTheDescentWithoutTouchOrPopup) {
    intro = tutorialintroscript::create(nullptr, true);
    EXPECT_TRUE(intro->isRegistered("camerapathdone"));
    intro->skip2naming();  // raised already: nothing more
    auto explosion = sc().getObjectByName("explosion").object;
    ASSERT_TRUE(explosion);
    bool popup = false, listened = false;
    ASSERT_GT(until([&] {
                  popup = popup || sc().banner != nullptr;
                  listened = listened || intro->listenerCount("eggtouched") > 0;
                  return sc().zaruBubbleTapper != nullptr;
              }, 20000),
              0);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(listened);
    EXPECT_FALSE(explosion->ui->isVisible() && explosion->ui->alpha() > 0) << "faded 2 s into the descent";
    EXPECT_EQ(egg->data["name"], Value("Pip"));
}

TEST_F(IntroScriptTest, DestroyingOneObjectStopsOnlyItsOwnScript) {
    intro = tutorialintroscript::create(nullptr, true);
    auto other = tutorialintroscript::create(nullptr, true);
    ASSERT_GT(until([&] { return sc().zaruBubbleTapper != nullptr; }, 20000), 0);
    // The view goes in the middle of the speech: nothing of a later step runs.
    const size_t timers = platform::engine().timers.activeCount();
    intro->destroy();
    intro->destroy();
    for (int i = 0; i < 60; ++i) frame(other);
    EXPECT_LT(platform::engine().timers.activeCount(), timers);
    EXPECT_EQ(intro->introscene, nullptr);
    // The other one goes on to the house.
    const double end = now() + 30000;
    while (now() < end && !other->introscene->houseEgg) frame(other);
    EXPECT_TRUE(other->introscene->houseEgg) << "its script was not stopped by the first one's destroy";
    other->destroy();
}

TEST_F(IntroScriptTest, TheCharactersVerbs) {
    shippedScene();
    // Speech lines and their delays, then nothing; a line past the end leaves the text.
    EXPECT_EQ(scene->setNextZaruText(), std::optional<double>(8000));
    EXPECT_EQ(scene->setNextZaruText(), std::optional<double>(6000));
    EXPECT_EQ(scene->setNextZaruText(), std::optional<double>(4000));
    EXPECT_EQ(scene->setNextZaruText(), std::nullopt);
    // Wavering from x0: +10 at 0.5 s, about +17.32 at 1 s, -10 at 1.75 s, back at x0 when off.
    auto e = object("egg");
    ASSERT_TRUE(e && e->eggActor);
    const double x0 = e->eggPosX;
    scene->setEggWavering("egg", true);
    const struct {
        double at, dx;
    } sway[] = {{0.5, 10}, {1.0, 17.3205}, {1.75, -10}};
    double t = 0;
    for (const auto& s : sway) {
        while (t + 1e-9 < s.at) {
            scene->eggActorStep(*e->eggActor, e->motion, e.get(), 0.05);
            t += 0.05;
        }
        EXPECT_NEAR(e->eggPosX - x0, s.dx, 0.01) << s.at;
    }
    scene->setEggWavering("egg", false);
    EXPECT_DOUBLE_EQ(e->eggPosX, x0);
    // Peeking switches on the first frame more than 2 s after the last switch.
    scene->simTimer = 30;
    scene->setEggPeeking("egg", true);
    scene->eggActorStep(*e->eggActor, e->motion, e.get(), 0.03);
    EXPECT_EQ(e->motion.lastPeekType, "inv");
    scene->simTimer = 32;
    scene->eggActorStep(*e->eggActor, e->motion, e.get(), 0.03);
    EXPECT_EQ(e->motion.lastPeekType, "inv");
    scene->simTimer = 32.01;
    scene->eggActorStep(*e->eggActor, e->motion, e.get(), 0.03);
    EXPECT_EQ(e->motion.lastPeekType, "norm");
    // A missing egg is logged; the hidden finger stays hidden without a fade.
    scene->setEggWavering("nothing", true);
    EXPECT_TRUE(log.has("setEggWavering() - Cannot find: nothing"));
    scene->showFinger(false, tbl({{"time", 300}}));
    EXPECT_FALSE(scene->finger->ui->isVisible());
    // The house egg is made even when the egg object has gone.
    scene->removeObject(e);
    scene->showHouse(tbl({{"time", 10}}));
    EXPECT_TRUE(scene->houseEgg);
}

TEST_F(IntroScriptTest, TheCinematicsCannedAnimationsPlayToTheirEndAndAMissingOneEndsAtOnce) {
    shippedScene();
    auto e = object("egg");
    ASSERT_TRUE(e && e->eggActor);
    for (const char* name : {"wake_up_fbf", "blink_look_left_fbf", "jump_down_fbf", "zip_offscreen_fbf"}) {
        scene->playEggAnimation("egg", tbl({{"animation", name}}));
        EXPECT_FALSE(scene->isEggAnimationDone("egg")) << name << " plays";
        for (int i = 0; i < 120 && !scene->isEggAnimationDone("egg"); ++i) {
            platform::engine().stepFrame();
            scene->update();
        }
        EXPECT_TRUE(scene->isEggAnimationDone("egg")) << name << " ends";
    }
    scene->playEggAnimation("egg", tbl({{"animation", "no_such_fbf"}}));
    EXPECT_TRUE(scene->isEggAnimationDone("egg")) << "nothing to wait for";
    EXPECT_TRUE(scene->isEggAnimationDone("nothing")) << "no egg: done";
}
