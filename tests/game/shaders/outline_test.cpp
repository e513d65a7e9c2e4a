// The outline filter drawn on the headless renderer: the band of the fill colour around an image.
#include "game/shaders/outline.h"

#include "framework/qvl1000/qvGlobals.h"
#include "platform/display/display.h"
#include "platform/render/effects.h"
#include "platform/render/render_fixture.h"

using namespace rt;

namespace {

// Draws a blue 16 by 16 image at 16..32 of a 48 by 48 frame with a yellow fill, so that image,
// band and background each read as a different colour.
struct OutlineTest : RenderTest {
    Pixels drawOutlined(float width) {
        // The effect instance below goes by name, so the effect is defined first. Repeated calls
        // add nothing, which lets more than one test come through here.
        shaders::outline::define();
        const TextureId tex = renderer->createTexture(checker(16, 16, {kBlue}));
        DrawItem item = makeSprite(tex, Affine{}, 16, 16, 16, 16, {}, {1, 1, 0, 1});
        auto effect = std::make_shared<EffectInstance>(shaders::outline::kEffectName);
        effect->set("width", {width});
        item.effect = effect;
        return draw({item}, 48, 48);
    }
};

TEST_F(OutlineTest, TheBandShowsTheFillColourAndTheImageStaysUntinted) {
    const Pixels p = drawOutlined(8);  // the quad grows from 16..32 to 12..36
    EXPECT_TRUE(near(p, 24, 24, kBlue)) << "the image at its own size, no tint";
    EXPECT_TRUE(near(p, 17, 24, kBlue));
    // These points lie inside the enlarged quad but off the image, one or two pixels from the
    // quad's edge. The last, (13, 13), shows that the corners are filled too.
    for (auto [x, y] : {std::pair{13, 24}, {34, 24}, {24, 13}, {24, 34}, {13, 13}})
        EXPECT_TRUE(near(p, x, y, {1, 1, 0, 1})) << x << "," << y;
    EXPECT_TRUE(near(p, 10, 24, kBlack)) << "outside the enlarged quad";
}

TEST_F(OutlineTest, WidthZeroAddsNoBand) {
    const Pixels p = drawOutlined(0);
    EXPECT_TRUE(near(p, 24, 24, kBlue));
    EXPECT_TRUE(near(p, 17, 17, kBlue));
    // Both points are within two pixels of the image and would be yellow at width 8.
    EXPECT_TRUE(near(p, 14, 24, kBlack));
    EXPECT_TRUE(near(p, 33, 24, kBlack));
}

TEST(OutlineRegistry, DefinedOncePerRunAndAppliedByName) {
    qvl1000::resetGlobals();
    shaders::outline::define();
    // The version is read after the first call, so the test holds whether or not an earlier test
    // already defined the effect.
    unsigned after = platform::render::effectsVersion();
    shaders::outline::define();
    EXPECT_EQ(platform::render::effectsVersion(), after) << "a second load defines nothing";
    EXPECT_EQ(qvl1000::global("shaders").get("outline").str(), shaders::outline::kEffectName);
    const auto* def = platform::render::findEffect(shaders::outline::kEffectName);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->param("width"), nullptr);
    EXPECT_EQ(def->param("width")->defaults[0], 1);
    EXPECT_EQ(def->param("width")->max[0], 4096);
    auto r = platform::display::newRect(nullptr, 0, 0, 10, 10);
    shaders::outline::apply(r);
    ASSERT_TRUE(r->fillEffect());
    r->removeSelf();
    qvl1000::resetGlobals();
}

}  // namespace
