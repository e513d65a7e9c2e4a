// The settings gear and the sparkle burst, which no scene places: their turning, touch and life.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include "game/comps/hud/gear.h"
#include "game/fx/sparkles.h"
#include "game/fx/vividsparkles.h"

using platform::tbl;
using platform::Value;

namespace {

struct GearBurst : ptest::ParticleTest {
    void TearDown() override {
        data::sparkles::soundsOn() = nullptr;
        ptest::ParticleTest::TearDown();
    }
};

TEST_F(GearBurst, TheGearTurnsByItsRateAFrameScaledAndSignedAndClaimsOnlyATouchThatBegins) {
    struct Case {
        Value options;
        double perFrame;
    };
    // The turn per frame is rate times direction divided by scale: 2 * -1 = -2, and 1 / 0.5 = 2,
    // so a smaller gear turns faster. With no options it is 0.5.
    const Case cases[] = {{tbl({}), 0.5}, {tbl({{"rate", 2}, {"dir", -1}}), -2}, {tbl({{"rate", 1}, {"scale", 0.5}}), 2}};
    for (const auto& c : cases) {
        auto g = comps::gear::create(c.options);
        g->update();
        g->update();
        EXPECT_DOUBLE_EQ(g->image->rotation(), 2 * c.perFrame);
        g->destroy();
    }
    int touched = 0;
    auto g = comps::gear::create(tbl({{"tint", true}, {"fn", platform::fn([&](const platform::Args&) -> Value {
                                           ++touched;
                                           return {};
                                       })}}));
    // A touch that slides onto the gear is left unhandled and does not run fn, so others can still
    // take it. The count of 1 below covers both calls.
    EXPECT_FALSE(g->ui->dispatchUntilHandled(tbl({{"name", "touch"}, {"phase", "moved"}})).truthy());
    EXPECT_TRUE(g->ui->dispatchUntilHandled(tbl({{"name", "touch"}, {"phase", "began"}})).truthy());
    EXPECT_EQ(touched, 1);
    g->destroy();
    g->destroy();  // once
}

TEST_F(GearBurst, ABurstPlansItsSparksSwellsThemAndEndsWithLifeZero) {
    struct Case {
        bool extra;
        size_t planned;
    };
    for (const auto& c : {Case{false, 2}, Case{true, 4}}) {
        data::sparkles::soundsOn() = [] { return true; };
        auto b = data::vividsparkles::getSpark(c.extra, false);
        ASSERT_EQ(b->spawnlist.size(), c.planned);
        // The burst takes its time from the caller, so every later step is measured from the
        // planned birth of the first spark.
        const double t0 = *b->spawnlist[0].time;
        b->setOrigin(100, 100);
        b->update(t0 - 1);
        EXPECT_TRUE(b->list.empty());
        b->update(t0);
        ASSERT_EQ(b->list.size(), 1u);
        EXPECT_EQ(b->sounds, 1);
        // 105 ms at 0.21 of a life means a spark lives about 500 ms. The expected scale is 0.101 +
        // 0.5 * 0.899 = 0.55, give or take 0.03.
        b->update(t0 + 105);  // about 0.21 of its life: near halfway between 0.101 and 1
        EXPECT_NEAR(b->list[0].image->xScale(), 0.101 + 0.5 * (1 - 0.101), 0.03);
        EXPECT_GT(b->list[0].image->rotation(), -25);
        b->update(t0 + 500);
        EXPECT_EQ(b->list.size(), 1u) << "the first gone, the second born";
        EXPECT_EQ(b->life, 1);
        b->update(t0 + 1000);
        // Without extra, both planned sparks are gone by now. With it, the other two are alive
        // together.
        EXPECT_EQ(b->list.size(), c.extra ? 2u : 0u);
        b->update(t0 + 1600);
        // Life drops to 0 only when no spark is planned or alive, and by then the group holds no
        // leftover images.
        EXPECT_EQ(b->life, 0);
        EXPECT_EQ(b->group->numChildren(), 0);
    }
}

}  // namespace
