// The shine and sparkles of a shiny egg following the device's tilt.
#include "game/util/shineHelpers.h"

#include "framework/qvl1000/qvServices.h"
#include "game/util/random.h"
#include "toolkit_fixture.h"

using platform::tbl;
using util::shine::TiltRecord;

namespace {

struct ShineTest : ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        util::installRandom();
    }
};

TEST_F(ShineTest, ShineScaleRotationAndSlideFollowTheTilt) {
    auto s = util::shine::shineInit(tbl({{"shiny", tbl({{"opacity", 0.6}})}}), 200);
    EXPECT_DOUBLE_EQ(s->shine->alpha(), 0.6);
    EXPECT_DOUBLE_EQ(s->shine->y(), 100);
    struct Case {
        double ax, scale, rotation, dx;
    } cases[] = {
        {0.5, 1.3, 4.5, -100.0 / 35 * 0.5 * 3},
        {7, 0.05, -2, -0.3 * 200},  // 0.3 times the height left (and down)
        {12, 0.05, -2, -0.3 * 200},  // clamped to 7
        {-6, 0.05, 11, 100.0 / 35 * 6 * 3},
        {-20, 0.05, 11, 100.0 / 35 * 6 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ax);
        util::shine::shineUpdate(*s, TiltRecord{c.ax, c.ax, 35});
        EXPECT_NEAR(s->shine->xScale(), c.scale, 1e-9);
        EXPECT_NEAR(s->shine->yScale(), c.scale, 1e-9);
        EXPECT_NEAR(s->shine->rotation(), c.rotation, 1e-9);
        EXPECT_NEAR(s->group->x(), c.dx, 1e-9);
        EXPECT_NEAR(s->group->y(), -c.dx, 1e-9);
    }
    s->group->removeSelf();
}

TEST_F(ShineTest, SparklesLightOnlyWhileTheDeviceMovesAndHideAtExtremeTilt) {
    auto g = util::shine::sparkleInit(tbl({}), 180, 240);
    ASSERT_EQ(g->sparkle.size(), 10u);
    for (const auto& s : g->sparkle) {
        EXPECT_DOUBLE_EQ(s.sprite->alpha(), 0);
        EXPECT_GE(s.scaleSpeed, 0.1 - 1e-12);
        EXPECT_LE(s.scaleSpeed, 0.15 + 1e-12);
        EXPECT_TRUE(s.maxScale == 0.5 || std::abs(s.maxScale - 0.6) < 1e-12);
    }
    // A moving device lights some sparkles sooner or later.
    int lit = 0;
    for (int i = 0; i < 200 && lit == 0; ++i) {
        util::shine::sparkleUpdate(*g, TiltRecord{(i % 2) * 2.0, ((i + 1) % 2) * 2.0, 35});
        for (const auto& s : g->sparkle) lit += s.direction != 0;
    }
    ASSERT_GT(lit, 0);
    // Held steady, lit sparkles grow, shrink, go out and stay dark.
    for (int i = 0; i < 60; ++i) util::shine::sparkleUpdate(*g, TiltRecord{1, 1.05, 35});
    for (const auto& s : g->sparkle) {
        EXPECT_EQ(s.direction, 0);
        EXPECT_DOUBLE_EQ(s.sprite->alpha(), 0);
    }
    // Light one by hand: a reading of 8 hides it that frame.
    auto& one = g->sparkle[0];
    one.sprite->setAlpha(1);
    one.direction = 1;
    util::shine::sparkleUpdate(*g, TiltRecord{8, 8, 35});
    EXPECT_DOUBLE_EQ(one.sprite->alpha(), 0);
    // The spread pulls every sparkle towards the middle at the ends of the range.
    util::shine::sparkleUpdate(*g, TiltRecord{0.5, 0.5, 35});
    EXPECT_DOUBLE_EQ(g->sparkle[3].sprite->x(), g->sparkle[3].ox);
    util::shine::sparkleUpdate(*g, TiltRecord{7, 7, 35});
    EXPECT_NEAR(g->sparkle[3].sprite->x(), g->sparkle[3].ox * 0.05, 1e-9);
    g->group->removeSelf();
}

// Another kind of generator with the game's sequence, which the sparkles reach only through the
// framework's interface.
struct Forwarding final : qvl1000::RandomGenerator {
    util::Random inner;
    double random() override { return inner.random(); }
    double random(double n) override { return inner.random(n); }
    double random(double a, double b) override { return inner.random(a, b); }
    void randomseed(double seed) override { inner.randomseed(seed); }
    double scurr() const override { return inner.scurr(); }
};

// A moving frame draws one number from 1 to 100 per sparkle, in order, and lights those that
// drew 5 or less: the very draws and state of the game's generator, whether it is the installed
// game generator (drawn inline) or another.
TEST_F(ShineTest, AMovingFrameDrawsOncePerSparkleInOrder) {
    for (bool gameGenerator : {true, false}) {
        SCOPED_TRACE(gameGenerator);
        auto g = util::shine::sparkleInit(tbl({}), 180, 240);
        ASSERT_EQ(g->sparkle.size(), 10u);
        if (!gameGenerator) qvl1000::services().rng = std::make_shared<Forwarding>();
        int litFrames = 0;
        for (double seed = 1; seed < 400 && litFrames < 3; ++seed) {
            for (auto& s : g->sparkle) {
                s.sprite->setAlpha(0);
                s.direction = 0;
            }
            util::randomseed(seed);
            util::Random twin;
            twin.randomseed(seed);
            util::shine::sparkleUpdate(*g, TiltRecord{2, 1, 35});
            bool anyLit = false;
            for (const auto& s : g->sparkle) {
                const bool lit = twin.random(1, 100) <= 5;
                anyLit = anyLit || lit;
                ASSERT_EQ(s.direction != 0, lit) << "seed " << seed;
                ASSERT_DOUBLE_EQ(s.sprite->alpha(), lit ? 1 : 0) << "seed " << seed;
            }
            ASSERT_EQ(util::scurr(), twin.scurr()) << "seed " << seed;
            litFrames += anyLit;
        }
        EXPECT_EQ(litFrames, 3);
        g->group->removeSelf();
    }
    util::installRandom();
}

}  // namespace
