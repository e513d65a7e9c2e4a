// The glowing ring: its breathing opacity, the pulse copy and the scale correction.
#include "game/widgets/glowingcircle.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "toolkit_fixture.h"

using widgets::glowingcircle;

namespace {

struct GlowingCircleTest : ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        AS().refresh();
    }
};

// A scale set from outside is multiplied by the ratio on the next frame: 2 becomes 3. Setting 3
// again must leave 3, not 4.5, or the ring would grow with every repeat.
TEST_F(GlowingCircleTest, ScaleIsCorrectedOnceByTheMeasuredRatio) {
    auto ring = glowingcircle::create({nullptr, 1200, 1.5});
    ASSERT_TRUE(ring->path);
    EXPECT_DOUBLE_EQ(ring->group->x(), AS().w50);
    EXPECT_NEAR(ring->_sxm, 1.5, 1e-9);
    ring->group->setScale(2, 2);
    platform::engine().stepFrame();
    EXPECT_NEAR(ring->group->xScale(), 3, 1e-9);
    EXPECT_NEAR(ring->group->yScale(), 3, 1e-9);
    ring->group->setScale(3, 3);
    platform::engine().stepFrame();
    EXPECT_NEAR(ring->group->xScale(), 3, 1e-9) << "the same scale again changes nothing";
    ring->setSequence("ellipse");
    EXPECT_EQ(ring->path->sequence(), "ellipse");
    EXPECT_EQ(ring->_hidden->sequence(), "ellipse");
    std::weak_ptr<glowingcircle> weak = ring;
    // Keeps the display group alive after the test drops the ring, so its removal, not its
    // destruction, must release the last reference.
    auto group = ring->group;
    ring.reset();
    group->removeSelf();
    EXPECT_TRUE(weak.expired()) << "removal lets the ring go";
}

TEST_F(GlowingCircleTest, OpacityBreathesAndThePulseFadesByMidPeriod) {
    auto ring = glowingcircle::create({nullptr, 1200, 2});
    double lowest = 1;
    bool pulseSeen = false;
    for (int f = 0; f < 90; ++f) {  // three seconds: two and a half breaths
        platform::engine().stepFrame();
        lowest = std::min(lowest, ring->path->alpha());
        double phase = std::fmod(now(), 1200.0) / 1200.0;
        // The margins keep samples near the middle and the end of the period out of the check.
        if (phase > 0.55 && phase < 0.95) {
            EXPECT_DOUBLE_EQ(ring->pulse->alpha(), 0) << "at " << now();
        }
        pulseSeen = pulseSeen || ring->pulse->alpha() > 0.5;
    }
    EXPECT_GE(lowest, 0.5 - 1e-9);
    // Frames may miss the exact low point of 0.5, so a little room is left above it.
    EXPECT_LT(lowest, 0.52);
    EXPECT_TRUE(pulseSeen);
    EXPECT_DOUBLE_EQ(glowingcircle::breath(0), 1);
    EXPECT_DOUBLE_EQ(glowingcircle::breath(0.5), 0.5);
    ring->group->removeSelf();
}

}  // namespace
