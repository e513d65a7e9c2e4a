// The sick-egg pieces built into an egg's group: flakes, circling butterflies and flowers, drops,
// the barf and the shimmer, stepped frame by frame as the egg actor steps them.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <string>

#include "game/fx/sickParticles.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

using platform::tbl;
using platform::Value;

namespace {

// Holds the bare group that pieces build themselves into. There is no layer: each test calls
// update with its own time in milliseconds and step in seconds.
struct SickEffects : ptest::ParticleTest {
    platform::GroupPtr egg;
    // The sizes are the base of the positions expected below: 0.9 of the height 240 gives the
    // circling centre at -216. Pieces are numbered from 1.
    fx::sick::Context ctx(int idx) {
        fx::sick::Context c;
        c.eggUI = egg;
        c.bodyW = 200;
        c.bodyH = 240;
        c.idx = idx;
        c.mouthX = 10;
        c.mouthY = -60;
        return c;
    }
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        egg = platform::display::newGroup();
    }
};

TEST_F(SickEffects, AFlakeFadesInOverTenFramesFallsAndFinishesOnlyInvisibleAndPastItsDelay) {
    auto p = (*fx::sick::findPart("sickEggCold"))(0, ctx(1));
    ASSERT_TRUE(p && p->obj);
    const double y0 = p->obj->y();
    double now = 0;
    // Ten updates carry the flake down 40, which is 4 an update, while its alpha climbs from clear
    // to 1.
    for (int i = 0; i < 10; ++i) p->update(now += 33, 1 / 30.0);
    EXPECT_DOUBLE_EQ(p->obj->alpha(), 1);
    EXPECT_DOUBLE_EQ(p->obj->y(), y0 + 40);
    EXPECT_FALSE(p->handleRemoval());
    // Finishing needs both conditions: at 363 ms the flake is invisible, but its delay has not run
    // out.
    p->obj->setAlpha(0);  // invisible but young: not finished
    p->update(now += 33, 1 / 30.0);
    EXPECT_FALSE(p->handleRemoval());
    // The delay is in seconds and the clock in milliseconds, hence the factor of 1000.
    now = p->delay * 1000 + 100;
    p->update(now, 1 / 30.0);
    p->update(now + 150, 1 / 30.0);  // 250 ms into a 200 ms fade
    EXPECT_TRUE(p->handleRemoval());
    EXPECT_FALSE(p->handleRemoval()) << "reported once";
    // The finished piece has also left the egg's group, so the caller has nothing more to remove.
    EXPECT_EQ(egg->numChildren(), 0);
}

TEST_F(SickEffects, EightCirclingPiecesStartApartAlternateAndShowTheFlowersInOrder) {
    const auto& make = *fx::sick::findPart("sickEggCutePoison");
    const char* flowers[] = {"daisy_yellow", "pink_rose", "daisy_pink", "violet_rose"};
    for (int idx = 1; idx <= 8; ++idx) {
        auto p = make(0, ctx(idx));
        ASSERT_TRUE(p) << idx;
        auto g = std::dynamic_pointer_cast<platform::Group>(p->obj);
        ASSERT_TRUE(g);
        auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(g->child(1));
        ASSERT_TRUE(sprite);
        // Odd numbers 1, 3, 5 and 7 take flowers 0 to 3; even numbers are butterflies.
        const std::string want = idx % 2 == 1 ? flowers[(idx - 1) / 2] : "flutter";
        EXPECT_EQ(sprite->sequence(), want) << idx;
        p->update(0, 1 / 30.0);
        // Angle 45 idx + 1 degrees on the ellipse round (0, -0.9 body height).
        const double a = (45.0 * idx + 1) * 3.14159265358979 / 180;
        // For piece 1 the angle is 46 degrees, giving x = 0.695 x 202.5, about 140.7, and y = -216
        // + 0.719 x 37.5, about -189.
        EXPECT_NEAR(sprite->x(), std::cos(a) * 1.5 * 135, 1e-6) << idx;
        EXPECT_NEAR(sprite->y(), -216 + std::sin(a) * 1.5 * 25, 1e-6) << idx;
        // Smaller y is higher up, which is the far side. The extra degree keeps piece 4 (181
        // degrees) just inside the far half and piece 8 (361) just outside, so only butterflies 4
        // and 6 are mirrored.
        const bool far = sprite->y() < -216;
        if (idx % 2 == 0) {
            EXPECT_EQ(sprite->xScale() < 0, far) << "a butterfly is mirrored in the far half, " << idx;
        }
        p->removeSelf();
    }
}

TEST_F(SickEffects, DropsFallAndFadeAfterTheirDelayAndTheBarfLoopsItsLastTwoFrames) {
    for (const char* name : {"sickEggTerror", "sickEggSoftBoiled"}) {
        auto p = (*fx::sick::findPart(name))(0, ctx(1));
        ASSERT_TRUE(p) << name;
        auto g = std::dynamic_pointer_cast<platform::Group>(p->obj);
        // The drop moves inside its own group, so its height is read from the child and not from
        // the group.
        auto img = g->child(1);
        const double y0 = img->y();
        p->update(100, 1 / 30.0);
        p->update(133, 1 / 30.0);
        EXPECT_DOUBLE_EQ(img->y(), y0 + 3.5) << name;
        EXPECT_FALSE(p->handleRemoval());
        // One update 150 ms past the delay is enough to finish a drop.
        p->update(p->delay * 1000 + 150, 1 / 30.0);
        EXPECT_TRUE(p->handleRemoval()) << name;
    }
    auto barf = std::dynamic_pointer_cast<platform::SpriteObject>((*fx::sick::findEffect("sickEggCuteBarf"))(ctx(1)));
    ASSERT_TRUE(barf);
    EXPECT_EQ(barf->sequence(), "startBarf");
    EXPECT_EQ(barf->numFrames(), 4);
    // The end of the first sequence is sent by hand, as no clock runs here. The sprite's own
    // listener then changes the sequence, and numFrames follows it from 4 to 2.
    barf->dispatchEvent(tbl({{"name", "sprite"}, {"phase", "ended"}}));
    EXPECT_EQ(barf->sequence(), "holdBarf");
    EXPECT_EQ(barf->numFrames(), 2);
    auto heat = std::dynamic_pointer_cast<platform::SpriteObject>((*fx::sick::findEffect("sickEggSoftBoiledHeat"))(ctx(1)));
    ASSERT_TRUE(heat);
    // The shimmer sits one whole body height above the egg's origin.
    EXPECT_DOUBLE_EQ(heat->y(), -240);
    EXPECT_TRUE(heat->isPlaying());
}

}  // namespace
