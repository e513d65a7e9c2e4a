// The egg's sparkles: when the main, half and wave sparkles shine, and the tuning they read.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include "game/util/time/faceclock.h"
#include "game/fx/sparkles.h"
#include "game/fx/partclasses.h"

using platform::tbl;
using platform::Value;

namespace {

struct EggSparkles : ptest::ParticleTest {
    // The game time that the sparkles read, in milliseconds, moved by hand. The override reads it
    // through this fixture, so TearDown must remove the override before the fixture is gone.
    double now = 1000;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        comps::faceclock::gameTimeOverride() = [this] { return now; };
        data::sparkles::soundsOn() = [] { return false; };
    }
    void TearDown() override {
        comps::faceclock::gameTimeOverride() = nullptr;
        data::sparkles::destroy();
        ptest::ParticleTest::TearDown();
    }
};

TEST_F(EggSparkles, TheHalfSparkleTrailsTheMainOneAndWavesShineOnceOnlyWithAWave) {
    struct Case {
        bool wave;
        // Twinkles counted by 2300: the main and the half sparkle make 2, and the two waves add
        // one each when there is a wave.
        int after1400;
    };
    const Case cases[] = {{true, 4}, {false, 2}};
    for (const auto& c : cases) {
        now = 1000;
        rng->fallback = 0;  // the shortest times, the farthest offsets left and up
        auto s = data::sparkles::getSpark(c.wave, false);
        EXPECT_EQ(s->waves.size(), c.wave ? 2u : 0u);
        EXPECT_DOUBLE_EQ(s->mainAt, 1300);  // the clean delay
        s->setOrigin(200, 100);
        now = 1299;
        s->update();
        EXPECT_EQ(s->twinkles, 0);
        now = 1300;
        s->update();
        EXPECT_EQ(s->twinkles, 1);
        EXPECT_TRUE(s->main->isVisible());
        // The smallest random value puts the sparkle 50 to the left of the origin: 200 - 50 = 150.
        EXPECT_DOUBLE_EQ(s->main->x(), 150);
        EXPECT_DOUBLE_EQ(s->main->rotation(), -25);
        EXPECT_DOUBLE_EQ(s->main->xScale(), 0.3);
        EXPECT_DOUBLE_EQ(s->mainAt, 1300 + 2000);  // MIN_SPARKLE_TIME
        // The half sparkle follows the main one by 500: 1300 + 500 = 1800. Its next turn is set
        // from the main one's new time, 3300 + 500 = 3800.
        now = 1800;
        s->update();
        EXPECT_EQ(s->twinkles, 2);
        EXPECT_DOUBLE_EQ(s->halfAt, s->mainAt + 500);
        now = 2300;
        s->update();
        EXPECT_EQ(s->twinkles, c.after1400) << c.wave;
        // The last moment before the main sparkle returns at 3300, so nothing but a repeated wave
        // could raise the count here.
        now = 3299;
        s->update();
        EXPECT_EQ(s->twinkles, c.after1400) << "the waves never again";
        s->removeSelf();
    }
}

}  // namespace
