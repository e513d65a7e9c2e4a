// The sleep microgame in the playroom and the bedroom: rocks counted on the egg's displayed lean,
// the lamp that must be off, the dream, a shake's delayed wake (also after the microgame and the
// scene are gone), the rocking time-out, suspend and resume.
#include "game/microgames/mg_fixture.h"

#include <optional>

#include "game/addons/addonAudio.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/mgSleep.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/care/svRooms.h"
#include "game/minigames/sleep/svSleepMinigame.h"
#include "game/comps/meters/CareMeter.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/files.h"
#include "platform/core/runtime.h"
#include "support/device_motion.h"
#include "support/recording_audio.h"

namespace testmg {
namespace {

using microgames::mgSleep;

using testsupport::RecordingAudio;

struct Sleep : MgFixture {
    std::optional<testsupport::DeviceMotion> device;
    void SetUp() override {
        MgFixture::SetUp();
        if (!HasFatalFailure()) device.emplace(docs);
    }
    void TearDown() override {
        MgFixture::TearDown();
        device.reset();
    }
    void enterWith(const char* room, double energy) {
        egg->data.set("energy", energy);
        enter(room);
    }
    std::shared_ptr<game::views::svPlayroom> playroom() const {
        return std::dynamic_pointer_cast<game::views::svPlayroom>(s->sv);
    }
    std::shared_ptr<mgSleep> mg() const { return std::dynamic_pointer_cast<mgSleep>(s->mg); }
    void tapLamp() {
        auto p = playroom();
        ASSERT_TRUE(p && p->lamp);
        const auto b = p->lamp->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        run(100);
    }
    // The device held at this lean from now on; a shake goes out with the next reading.
    static void reading(double y, bool shake = false) {
        testsupport::DeviceMotion::tilt(0, y, -0.8);
        if (shake) testsupport::DeviceMotion::shake();
    }
    // A shake of the device held upright, and the reading that reports it.
    static void shakeDevice() {
        reading(0, true);
        run(testsupport::DeviceMotion::kReadingMs);
    }
    // The device held to one side (-1, +1) long enough for the egg to swing over.
    static void lean(int dir) {
        for (int i = 0; i < 10; ++i) {
            reading(0.6 * dir);
            run(60);
        }
    }
    int zLetters() const {
        int n = 0;
        for (int i = 1; i <= s->fground->numChildren(); ++i) n += s->fground->child(i)->name == "sleepZ";
        return n;
    }
    // Rocks the egg to sleep with the lights out (n swings).
    void rockToSleep(int n) {
        tapLamp();
        ASSERT_TRUE(mg());
        for (int i = 0; i < n; ++i) lean(i % 2 ? 1 : -1);
    }
};

// 50400 energy needs five rocks: the third shows the sleepy face, the fifth puts the egg to sleep
// with the lights out. A tilt held to one side counts once; at full energy there is no dream.
TEST_F(Sleep, FiveRocksPutAFullEggToSleepWithTheLightsOut) {
    record({"evtPlayroomLightsOut", "evtEggAsleep"});
    enterWith("playroom", 50400);
    tapLamp();
    auto m = mg();
    ASSERT_TRUE(m);
    EXPECT_EQ(seen("evtPlayroomLightsOut"), 1);
    EXPECT_TRUE(playroom()->fadeOn());
    EXPECT_EQ(m->drocks, 5);
    lean(-1);
    EXPECT_EQ(m->rocks, 1);
    lean(-1);
    EXPECT_EQ(m->rocks, 1) << "held to one side: one rock";
    lean(1);
    lean(-1);
    EXPECT_EQ(m->rocks, 3);
    EXPECT_EQ(s->actor->getMood(), "sleepy");
    EXPECT_FALSE(egg->isSleeping());
    lean(1);
    EXPECT_FALSE(egg->isSleeping());
    // The needs decay by the wall clock while the rocks are played (more of it on a loaded
    // machine): the egg is full again at the rock that puts it to sleep.
    egg->data.set("energy", egg->bodydata["energy"]["max"]);
    lean(-1);
    EXPECT_TRUE(egg->isSleeping());
    EXPECT_EQ(seen("evtEggAsleep"), 1);
    EXPECT_FALSE(m->dreamButton) << "a full egg is not offered the dream";
    run(3000);
    // Checked once the sleep has settled: under a loaded machine the shelf's own closing can end a
    // frame after the egg falls asleep.
    EXPECT_FALSE(s->inv->isVisible()) << "the shelf stays away while the egg sleeps";
    EXPECT_GT(zLetters(), 0);
    EXPECT_EQ(m->adChecks, 1);
}

// Rocking in the bedroom (no lamp) counts but never puts the egg to sleep; stopping for longer than
// sleepTimeout starts the count again without a wake event.
TEST_F(Sleep, WithoutTheLampRocksCountButTheEggStaysAwakeAndTheCountTimesOut) {
    record({"eggWakeupEvent"});
    enterWith("bedroom", 21600);
    auto m = mg();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->drocks, 2);
    for (int i = 0; i < 4; ++i) lean(i % 2 ? 1 : -1);
    EXPECT_EQ(m->rocks, 4);
    EXPECT_FALSE(egg->isSleeping());
    reading(0);
    run(data::models::tuning("sleepTimeout", 6000) + 500);
    EXPECT_EQ(m->rocks, 0);
    EXPECT_EQ(seen("eggWakeupEvent"), 0);
    EXPECT_TRUE(s->mg) << "still rocking";
}

// Below full energy the dream button fades in after the egg falls asleep; a shake wakes the egg a
// second later while the lights come on at once and the microgame ends; readings after the wake are
// ignored for sleepAccDelay.
TEST_F(Sleep, AShakeWakesTheEggASecondLaterAndTheLightsComeOnAtOnce) {
    record({"eggWakeupEvent", "evtPlayroomLightsOn", "evtEggAwakened"});
    enterWith("playroom", 30000);
    rockToSleep(3);
    ASSERT_TRUE(egg->isSleeping());
    auto m = mg();
    ASSERT_TRUE(m && m->dreamButton);
    run(2200);
    EXPECT_NEAR(m->dreamButton->alpha(), 1, 1e-6);
    EXPECT_TRUE(m->dreamButton->isEnabled());
    shakeDevice();
    EXPECT_EQ(seen("eggWakeupEvent"), 1);
    EXPECT_EQ(seen("evtPlayroomLightsOn"), 1);
    EXPECT_FALSE(playroom()->fadeOn());
    EXPECT_FALSE(s->mg) << "the wake event ends the microgame";
    EXPECT_TRUE(egg->isSleeping()) << "the egg wakes a second later";
    run(600);
    EXPECT_TRUE(egg->isSleeping());
    run(600);
    EXPECT_FALSE(egg->isSleeping());
    EXPECT_EQ(egg->getStatus(), "idle");
    EXPECT_EQ(seen("evtEggAwakened"), 1);
    EXPECT_FALSE(s->actor->busy);
    // The lights are on: the next tap turns them out again and rocking starts afresh.
    tapLamp();
    ASSERT_TRUE(mg());
    EXPECT_EQ(mg()->rocks, 0);
}

// The wake step of a shake runs after the microgame and the scene are gone: under ASan nothing it
// touches may have been freed, and the egg still wakes.
TEST_F(Sleep, AWakePendingWhenTheSceneEndsRunsOnWhatIsLeft) {
    enterWith("playroom", 30000);
    rockToSleep(3);
    ASSERT_TRUE(egg->isSleeping());
    auto weakMg = std::weak_ptr<mgSleep>(mg());
    run(data::models::tuning("sleepAccDelay", 1000) + 100);
    shakeDevice();
    app->gotoView("views.vNursery");
    s = nullptr;
    run(1500);
    EXPECT_FALSE(egg->isSleeping());
    EXPECT_TRUE(weakMg.expired() || weakMg.lock()->destroyed());

    // Again with the microgame cleared by an item drag's clearMG and the dream fading out.
    s = open();
    ASSERT_TRUE(s);
    egg->data.set("energy", 30000);
    rockToSleep(3);
    ASSERT_TRUE(egg->isSleeping());
    auto m = mg();
    ASSERT_TRUE(m);
    m->wakeup(1000, false);
    s->clearMG();
    m.reset();
    s->gotoRoom("kitchen", true);
    run(1500);
    EXPECT_FALSE(egg->isSleeping());
}

// Opening the playroom with a sleeping egg starts dark and asleep: the microgame runs with its lamp
// check set, "Z" letters come and the shelf hides.
TEST_F(Sleep, APlayroomOpenedOnASleepingEggStartsDarkAndAsleep) {
    egg->sleep();
    s = open();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->curroom, "playroom");
    auto m = mg();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lampCheck, std::optional<bool>(true));
    EXPECT_TRUE(playroom()->fadeOn());
    run(600);
    EXPECT_GT(zLetters(), 0);
    // The lamp wakes it (no delay) and turns the lights on.
    tapLamp();
    run(50);
    EXPECT_FALSE(egg->isSleeping());
    EXPECT_FALSE(playroom()->fadeOn());
    EXPECT_FALSE(s->mg);
}

// Suspend stops the lullaby and the readings; resume takes them again.
TEST_F(Sleep, SuspendStopsTheLullabyAndTheReadingsUntilResume) {
    RecordingAudio audio(app, {"rockabye"});
    enterWith("playroom", 50400);
    tapLamp();
    auto m = mg();
    ASSERT_TRUE(m);
    lean(-1);
    ASSERT_EQ(m->rocks, 1);
    EXPECT_TRUE(app->audio->isChannelPlaying(mgSleep::kLullabyChannel));
    // The engine's own suspend event, with the frames left running so a reading would still come.
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationSuspend"}}));
    EXPECT_FALSE(app->audio->isChannelPlaying(mgSleep::kLullabyChannel));
    const double ax = m->ax;
    reading(-0.6);
    run(testsupport::DeviceMotion::kReadingMs);
    EXPECT_EQ(m->ax, ax) << "no listener while suspended";
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    lean(1);
    EXPECT_EQ(m->rocks, 2);
    EXPECT_TRUE(app->audio->isChannelPlaying(mgSleep::kLullabyChannel)) << "the next rock starts it again";
    app->gotoView("views.vNursery");
    run(200);
}

// Tapping the lamp twice quickly leaves the music playing: lights on cancels the pending pause.
TEST_F(Sleep, TheLampTwiceQuicklyLeavesTheMusicPlaying) {
    RecordingAudio audio(app, {"bgm_standard"});
    enterWith("playroom", 50400);
    app->audio->play("bgm_standard", tbl({{"channel", 1}, {"loops", -1}}));
    run(1500);
    ASSERT_TRUE(app->audio->isChannelPlaying(1));
    tapLamp();
    EXPECT_TRUE(playroom()->fadeOn());
    run(data::models::tuning("BUTTON_DELAY_TIME", 250));  // the lamp takes the next tap after its lockout
    tapLamp();
    EXPECT_FALSE(playroom()->fadeOn()) << "within the music's fade";
    run(800);
    EXPECT_FALSE(audio.device->isChannelPaused(1)) << "the pause the first tap asked for never comes";
    run(1700);
    EXPECT_TRUE(app->audio->isChannelPlaying(1));
    EXPECT_FALSE(audio.device->isChannelPaused(1));
    // Once out for good, the music pauses at the end of its fade and comes back when the room closes.
    run(300);
    tapLamp();
    run(1500);
    EXPECT_TRUE(audio.device->isChannelPaused(1));
    s->gotoRoom("kitchen", true);
    run(1500);
    EXPECT_FALSE(audio.device->isChannelPaused(1));
    app->gotoView("views.vNursery");
    run(200);
}

// The dream button blocks every touch and the back key from the press until 500 ms after the zoom,
// which opens the sleep minigame's room.
TEST_F(Sleep, TheDreamButtonZoomsIntoTheSleepMinigame) {
    record({"evtSleepMinigameButtonPressed"});
    enterWith("playroom", 30000);
    rockToSleep(3);
    auto m = mg();
    ASSERT_TRUE(m && m->dreamButton);
    run(2200);
    const auto b = m->dreamButton->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(50);
    EXPECT_EQ(seen("evtSleepMinigameButtonPressed"), 1);
    EXPECT_TRUE(s->transitioningToSleepMinigame);
    backKey();
    EXPECT_EQ(s->curroom, "playroom");
    run(200 + data::models::tuning("SLEEPMG_ZOOM_TIME", 800) + 100);
    EXPECT_EQ(s->curroom, "sleepmg");
    EXPECT_TRUE(s->transitioningToSleepMinigame);
    run(600);
    EXPECT_FALSE(s->transitioningToSleepMinigame);
    for (int i = 1; i <= s->ui->numChildren(); ++i) EXPECT_NE(s->ui->child(i)->name, "sleepDreamBlocker");
}

TEST_F(Sleep, RocksNeededFollowTheEnergy) {
    const std::pair<double, int> cases[] = {{50400, 5}, {21600, 2}, {7200, 2}, {0, 2}, {30000, 3}};
    for (const auto& [energy, rocks] : cases) EXPECT_EQ(mgSleep::rocksFor(energy), rocks) << energy;
}

}  // namespace
}  // namespace testmg


namespace testmg {
namespace {

// The sleep minigame ends the same way from every room it was opened from: it leaves its blocker on
// the scene and, once its picture has dissolved, returns to the playroom, which fades in behind it;
// the blocker goes 500 ms after the playroom's first frame. Its large energy meter lives with it.
// The quit button shows (and takes taps) once play has begun, after the countdown.
TEST_F(Sleep, TheSleepMinigameEndsInThePlayroomBehindItsBlocker) {
    const double dissolve = data::models::tuning("SLEEPMG_DISSOLVE_TIME", 1000);
    for (const char* from : {"playroom", "bedroom", "kitchen"}) {
        SCOPED_TRACE(from);
        enterWith(from, 30000);
        user()->setDataTable("Sleepmg", tbl({{"tutorialCompleted", 1}}));
        s->gotoRoom("sleepmg", true);
        run(100);
        auto game = std::dynamic_pointer_cast<game::views::svSleepMinigame>(s->sv);
        ASSERT_TRUE(game);
        ASSERT_TRUE(game->meterenergy);
        EXPECT_EQ(game->meterenergy->size, 8);
        EXPECT_EQ(game->meterenergy->stat, "energy");
        EXPECT_FALSE(s->sleepmgBlocker);
        std::weak_ptr<comps::CareMeter> meter = game->meterenergy;
        ASSERT_TRUE(game->frame.quitButton);
        run(1000 + 3745 + 800);
        ASSERT_EQ(game->playState, game::views::svSleepMinigame::PLAY_STATE_PLAYING);
        testdialogs::AppFixture::tapOn(*game->frame.quitButton);
        run(20);
        EXPECT_TRUE(s->sleepmgBlocker) << "left as the ending begins";
        EXPECT_EQ(s->curroom, "sleepmg") << "the dream dissolves first";
        run(dissolve + 20);
        EXPECT_EQ(s->curroom, "playroom");
        ASSERT_TRUE(s->sleepmgBlocker) << "left by the minigame";
        EXPECT_TRUE(meter.expired()) << "the meter went with the minigame";
        auto p = playroom();
        ASSERT_TRUE(p && p->books);
        int reached = 0;
        p->books->addEventListener("touch", [&](const Value&) {
            ++reached;
            return Value(true);
        });
        testdialogs::AppFixture::tapOn(*p->books);
        EXPECT_EQ(reached, 0) << "swallowed by the blocker";
        run(700);
        EXPECT_FALSE(s->sleepmgBlocker);
        testdialogs::AppFixture::tapOn(*p->books);
        EXPECT_GT(reached, 0) << "the room takes touches again";
        app->gotoView("views.vNursery");
        run(600);
    }
}

// The back key ends the minigame the same way; the scene left right after, with the blocker's
// removal pending, leaves nothing behind.
TEST_F(Sleep, TheBackKeyEndsTheSleepMinigameAndLeavingAtOnceIsSafe) {
    enterWith("kitchen", 30000);
    s->gotoRoom("sleepmg", true);
    run(100);
    ASSERT_TRUE(std::dynamic_pointer_cast<game::views::svSleepMinigame>(s->sv));
    backKey();
    run(20 + data::models::tuning("SLEEPMG_DISSOLVE_TIME", 1000));
    EXPECT_EQ(s->curroom, "playroom");
    ASSERT_TRUE(s->sleepmgBlocker);
    s = nullptr;
    app->gotoView("views.vNursery");
    run(1200);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
}

}  // namespace
}  // namespace testmg
