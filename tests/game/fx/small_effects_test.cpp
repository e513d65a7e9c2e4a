// The spinner and the poof, stepped on the engine's virtual clock at 30 frames a second.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <string>

#include "game/comps/hud/spinner.h"
#include "game/vfx/flyOutAnimation.h"
#include "game/vfx/sparkleEffect.h"
#include "game/vfx/whiteflash.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/display/display.h"

using platform::tbl;
using platform::Value;

namespace {

struct SmallEffects : ptest::ParticleTest {
    platform::GroupPtr root;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        root = platform::display::newGroup();
    }
    // The poof's picture sheet is shared and outlives a single poof, so it is unloaded here or it
    // would still be loaded in the next test. This runs after tests that never made a poof, and
    // after one that has already unloaded it, so unload has to accept having nothing to do.
    void TearDown() override {
        comps::poof::unload();
        root.reset();
        ptest::ParticleTest::TearDown();
    }
    // Each frame moves the clock by 1000 / fps and hands the same time to timers, then
    // transitions, then the display. Timers go first, so a transition started by a timer is
    // already there when transitions are stepped. At the default rate 6 frames are 200 ms and 30
    // are one second.
    static void frames(int n, double fps = 30) {
        auto& e = platform::engine();
        for (int i = 0; i < n; ++i) {
            e.clock.advance(1000 / fps);
            const double now = e.clock.platformMs();
            e.timers.step(now);
            e.transitions.step(now);
            platform::display::update(now);
        }
    }
    static Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }
};

// Nothing here moves the clock: update() is called by hand, and the rotation depends on the number
// of calls. Two updates give 6 and -4, so the small ring turns 3 degrees a call and the big one 2
// the other way.
TEST_F(SmallEffects, ASpinnerTurnsBySpeedsPerFrameOnlyWhileSpinningVisibleAndOpaque) {
    auto s = comps::spinner::create(tbl({{"parent", obj(root)}}));
    s->update();
    EXPECT_DOUBLE_EQ(s->big->rotation(), 0) << "not before play";
    s->play();
    s->update();
    s->update();
    EXPECT_DOUBLE_EQ(s->small->rotation(), 6);
    EXPECT_DOUBLE_EQ(s->big->rotation(), -4);
    // Alpha and visibility are each switched off for one update with the other left on, so each
    // has to stop the turning by itself. The single check for 6 afterwards covers both updates.
    s->ui->setAlpha(0);
    s->update();
    s->ui->setAlpha(1);
    s->ui->setVisible(false);
    s->update();
    EXPECT_DOUBLE_EQ(s->small->rotation(), 6);
    s->ui->setVisible(true);
    s->stop();
    s->update();
    EXPECT_DOUBLE_EQ(s->small->rotation(), 6);
    // Small under big.
    EXPECT_EQ(s->ui->child(1), s->small);
}

TEST_F(SmallEffects, TheEffectLevelChoosesTheRings) {
    struct Case {
        Value settings;
        bool big;
    };
    // Absent settings and an empty table both count as showing the big ring; of these cases only
    // "low" hides it. The small ring shows in each.
    const Case cases[] = {{Value(), true}, {tbl({{"effectLevel", "high"}}), true}, {tbl({{"effectLevel", "medium"}}), true},
                          {tbl({{"effectLevel", "low"}}), false}, {tbl({}), true}};
    for (const auto& c : cases) {
        auto s = comps::spinner::create(tbl({{"parent", obj(root)}}));
        s->play(0, c.settings);
        EXPECT_TRUE(s->small->isVisible());
        EXPECT_EQ(s->big->isVisible(), c.big) << c.settings["effectLevel"].toString();
        s->destroy();
    }
}

TEST_F(SmallEffects, ASpinnerFadesOutAfterItsDelayAndItsRemovalCancelsTheFade) {
    auto s = comps::spinner::create(tbl({{"parent", obj(root)}}));
    s->play(300);
    frames(6);  // 200 ms: still waiting
    EXPECT_DOUBLE_EQ(s->ui->alpha(), 1);
    // Together with the first 6 frames this makes 1200 ms, which has to cover the 300 ms delay and
    // the whole fade.
    frames(30);
    EXPECT_DOUBLE_EQ(s->ui->alpha(), 0);

    auto t = comps::spinner::create(tbl({{"parent", obj(root)}}));
    t->play(300);
    // Read after play(), so the waiting fade is already counted. Comparing with this number
    // instead of zero keeps the check independent of anything else that may be running.
    const size_t before = platform::engine().transitions.activeCount();
    t->ui->removeSelf();
    t->update();
    EXPECT_EQ(platform::engine().transitions.activeCount(), before - 1);
    frames(30);  // nothing left running on it
}

TEST_F(SmallEffects, APoofPlaysItsFramesFadingThenGoesAndReportsOnce) {
    int done = 0;
    // The returned pointer is kept so that the poof can still be asked about its state after it
    // has left the display.
    auto p = comps::poofAnimation(tbl({{"parent", obj(root)}}), [&] { ++done; });
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x(), 0);  // only a parent: at its origin
    EXPECT_DOUBLE_EQ(p->y(), 0);
    EXPECT_EQ(p->numFrames(), 6);
    frames(6);  // 200 ms of the default 500 ms in-quad fade
    // In-quad progress is the square of the elapsed share: 200 / 500 = 0.4, squared 0.16, so alpha
    // is about 0.84. The tolerance leaves room for a fade that counts its start one frame later:
    // 167 / 500 squared is 0.11, giving 0.89.
    EXPECT_NEAR(p->alpha(), 1 - 0.4 * 0.4, 0.05);
    EXPECT_FALSE(p->isRemoved());
    frames(10);  // past 417 ms
    EXPECT_TRUE(p->isRemoved());
    EXPECT_EQ(done, 1);
    frames(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(platform::engine().transitions.activeCount(), 0u);
}

TEST_F(SmallEffects, APoofFollowsItsTargetAndTheCreatureSequenceIsQuicker) {
    auto target = platform::display::newRect(root, 120, 80, 10, 10);
    // No parent is given: the poof takes both its parent and its position from the target.
    auto p = comps::poofAnimation(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(target))},
                                       {"sequence", "creature"}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parent(), root);
    EXPECT_DOUBLE_EQ(p->x(), 120);
    EXPECT_EQ(p->sequence(), "creature");
    // The default sequence was still on screen after 200 ms in the test above, so being gone by
    // 167 ms shows that the sequence sets the lifetime.
    frames(5);  // 167 ms > 134 ms
    EXPECT_TRUE(p->isRemoved());
    // The sheet is shared until unload.
    EXPECT_TRUE(comps::poof::loaded());
    comps::poof::unload();
    EXPECT_FALSE(comps::poof::loaded());
}

// A rate of 3 a second at 30 frames: one sparkle every tenth frame, the fraction carried over.
TEST_F(SmallEffects, ASparkleCloudSpawnsItsRateCarryingTheFractionAndNeverFades) {
    // Equal life limits and no scale variance take the chance out of lifetime and size, so the
    // step counts and the scale bound below hold for whatever is drawn.
    auto c = vfx::sparkleEffect::create(tbl({{"parent", obj(root)}, {"rate", 3}, {"x1", 100}, {"x2", 200}, {"y1", 50},
                                             {"y2", 60}, {"minlife", 1000}, {"maxlife", 1000}, {"rotatevel", 30},
                                             {"maxscalevariance", 0}}));
    std::vector<size_t> counts;
    // Growth of the live list equals spawns only while nothing dies. The first sparkle comes in
    // the tenth step and lives 1000 ms, or 30 steps, so none leaves during this loop.
    size_t spawned = 0;
    for (int f = 0; f < 30; ++f) {
        const size_t before = c->live.size();
        c->step(1 / 30.0);
        spawned += c->live.size() - before;
        counts.push_back(spawned);
    }
    EXPECT_EQ(spawned, 3u);
    EXPECT_EQ(counts[8], 0u) << "nothing before the balance reaches one";
    EXPECT_EQ(counts[9], 1u);
    for (const auto& s : c->live) {
        EXPECT_GE(s.image->x(), 100);
        EXPECT_LE(s.image->x(), 200);
        EXPECT_DOUBLE_EQ(s.image->alpha(), 1);
    }
    // Half-way through its life the first has swelled toward halfway between its scales and come back.
    const auto first = c->live.front();
    EXPECT_LT(first.image->xScale(), 0.101 + 0.5 * (1 - 0.101) + 1e-9);
    EXPECT_GT(first.image->rotation(), 0);
    // Spawned in step 10, the first sparkle reaches its 30 steps of life at step 40. The copy
    // taken above still gives access to its image once the cloud has dropped the entry.
    for (int f = 0; f < 10; ++f) c->step(1 / 30.0);
    EXPECT_TRUE(first.image->isRemoved()) << "gone once its life is over";
    c->destroy();
    EXPECT_TRUE(c->live.empty());
    c->step(1 / 30.0);  // destroyed: nothing more
    EXPECT_FALSE(c->group);
}

TEST_F(SmallEffects, ASparkleCloudsBoxFollowsItsTarget) {
    auto target = platform::display::newRect(root, 300, 200, 40, 20);
    auto c = vfx::sparkleEffect::create(root, target, 0, 12, 2);
    // The target's position is its centre, so the box spans half its size each way: 300 - 20 = 280
    // and 200 + 10 = 210. After the move, updateTarget gives 500 + 20 = 520 and 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(c->x1, 280);
    EXPECT_DOUBLE_EQ(c->y2, 210);
    target->setPosition(500, 100);
    c->updateTarget(target);
    EXPECT_DOUBLE_EQ(c->x2, 520);
    EXPECT_DOUBLE_EQ(c->y1, 90);
    c->destroy();
}

TEST_F(SmallEffects, AFlyOutEndsShrunkAtTheTopLeftAndItsRemovalStopsEverything) {
    auto o = platform::display::newRect(root, 400, 300, 40, 40);
    vfx::flyOutAnimation::Options opt;
    opt.displayObject = o;
    opt.xDelta = 0;
    opt.yTarget = 350;
    vfx::flyOutAnimation::Play(opt);
    frames(6);  // 200 ms: still waiting out its 300 ms
    EXPECT_DOUBLE_EQ(o->y(), 300);
    frames(60);  // 2 s: all moves done, not removed
    EXPECT_FALSE(o->isRemoved());
    EXPECT_NEAR(o->xScale(), 0.001, 1e-9);
    // The object ends wholly off the left edge; on a screen 960 wide that is -0.5 * (960 + 40) =
    // -500. The 40 is its unshrunk width, although its scale is 0.001 by now.
    EXPECT_NEAR(o->x(), -0.5 * (AS().screen.width + 40), 1e-6);  // its width as the last move began
    EXPECT_EQ(platform::engine().transitions.activeCount(), 0u);

    // The first removal falls inside the 300 ms wait and the other two after it. No frame runs
    // between removeSelf() and the checks, so the removal itself has to cancel the timers and
    // transitions.
    for (double at : {100.0, 500.0, 1000.0}) {
        auto p = platform::display::newRect(root, 400, 300, 40, 40);
        vfx::flyOutAnimation::Options o2;
        o2.displayObject = p;
        o2.removeSelf = true;
        vfx::flyOutAnimation::Play(o2);
        frames(static_cast<int>(at / (1000 / 30.0)));
        p->removeSelf();
        EXPECT_EQ(platform::engine().transitions.activeCount(), 0u) << at;
        EXPECT_EQ(platform::engine().timers.activeCount(), 0u) << at;
    }
}

TEST_F(SmallEffects, TheWhiteFlashWaitsFlashesHoldsFadesAndGoesRoundUntilDestroyed) {
    rng->fallback = 0;  // the shortest wait of each range
    auto w = vfx::whiteflash::create(tbl({{"parent", obj(root)}}));
    ASSERT_TRUE(w->flash);
    EXPECT_DOUBLE_EQ(w->flash->width(), 1140);
    EXPECT_DOUBLE_EQ(w->flash->alpha(), 0);
    frames(299);  // 9967 ms
    EXPECT_EQ(w->flashes, 0);
    frames(2);  // past 10 s
    EXPECT_EQ(w->flashes, 1);
    EXPECT_DOUBLE_EQ(w->flash->alpha(), 1);
    frames(1);  // within its 100 ms hold
    EXPECT_DOUBLE_EQ(w->flash->alpha(), 1);
    frames(11);  // held, then faded in 250 ms
    EXPECT_DOUBLE_EQ(w->flash->alpha(), 0);
    // This makes 613 frames, about 20430 ms: 10 s of waiting, 350 ms of hold and fade, and another
    // 10 s of waiting just fit.
    frames(300);
    EXPECT_EQ(w->flashes, 2) << "round again after another wait";
    // destroy() comes shortly after the second flash, while its cycle is still under way, so the
    // zero counts below show that pending work was cancelled.
    frames(1);
    w->destroy();
    EXPECT_FALSE(w->flash);
    EXPECT_EQ(platform::engine().timers.activeCount(), 0u);
    EXPECT_EQ(platform::engine().transitions.activeCount(), 0u);
}

}  // namespace
