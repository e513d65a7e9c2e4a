// The tutorial's glow and outline filters drawn on the headless renderer: where the halo and the
// bloom fall around a 16 x 16 image and what stays as it was.
#include "game/shaders/tutorialEffects.h"

#include "framework/qvl1000/qvGlobals.h"
#include "platform/render/effects.h"
#include "platform/render/render_fixture.h"

using namespace rt;

namespace {

struct TutorialEffectsTest : RenderTest {
    // The image covers 16..32 of a 48 x 48 frame; width 16 grows the quad to 8..40.
    Pixels drawWith(const char* effectName, Color image, std::vector<std::pair<const char*, float>> params, Color fill) {
        shaders::tutorialEffects::define();
        const TextureId tex = renderer->createTexture(checker(16, 16, {image}));
        DrawItem item = makeSprite(tex, Affine{}, 16, 16, 16, 16, {}, fill);
        auto effect = std::make_shared<EffectInstance>(effectName);
        for (auto [k, v] : params) effect->set(k, {v});
        item.effect = effect;
        return draw({item}, 48, 48);
    }
};

TEST_F(TutorialEffectsTest, TheOutlineHaloFollowsTheMeanOpacityOfItsGrid) {
    const Pixels p = drawWith(shaders::tutorialEffects::kOutline, kBlue, {{"width", 16}}, {1, 1, 0, 1});
    EXPECT_TRUE(near(p, 24, 24, kBlue)) << "opaque pixels as they were";
    EXPECT_TRUE(near(p, 17, 24, kBlue));
    // 2 px outside: two of the five columns of samples (3.2 texels apart) fall on the image.
    EXPECT_TRUE(near(p, 14, 24, {0.4f, 0.4f, 0, 1}, 14));
    EXPECT_TRUE(near(p, 33, 24, {0.4f, 0.4f, 0, 1}, 14));
    // 6 px outside: one column.
    EXPECT_TRUE(near(p, 10, 24, {0.2f, 0.2f, 0, 1}, 14));
    EXPECT_TRUE(near(p, 8, 24, kBlack, 8)) << "beyond the kernel's reach";
    EXPECT_TRUE(near(p, 4, 24, kBlack)) << "outside the enlarged quad";
}

TEST_F(TutorialEffectsTest, GlowBrightensAndBloomsWhatGoesAboveOne) {
    struct Case {
        float exposure;
        Color inside, twoOut;
    };
    for (const Case& c : {Case{0.5f, kWhite, {0.2f, 0.2f, 0.2f, 1}}, Case{0, kWhite, kBlack}}) {
        const Pixels p = drawWith(shaders::tutorialEffects::kGlow, kWhite, {{"width", 16}, {"exposure", c.exposure}}, kWhite);
        EXPECT_TRUE(near(p, 24, 24, c.inside)) << c.exposure;
        EXPECT_TRUE(near(p, 14, 24, c.twoOut, 14)) << c.exposure;
        EXPECT_TRUE(near(p, 8, 24, kBlack, 8)) << c.exposure;
    }
    // The fill colour tints the result.
    const Pixels red = drawWith(shaders::tutorialEffects::kGlow, kWhite, {{"width", 16}, {"exposure", 0}}, kRed);
    EXPECT_TRUE(near(red, 24, 24, kRed));
}

TEST(TutorialEffectsRegistry, BothDefinedOnceWithTheirRanges) {
    qvl1000::resetGlobals();
    shaders::tutorialEffects::define();
    const unsigned after = platform::render::effectsVersion();
    shaders::tutorialEffects::define();
    EXPECT_EQ(platform::render::effectsVersion(), after);
    const auto* glow = platform::render::findEffect(shaders::tutorialEffects::kGlow);
    const auto* outline = platform::render::findEffect(shaders::tutorialEffects::kOutline);
    ASSERT_TRUE(glow && outline);
    EXPECT_EQ(glow->param("exposure")->defaults[0], 0.5f);
    EXPECT_EQ(glow->param("exposure")->min[0], -10);
    EXPECT_EQ(glow->param("width")->max[0], 4096);
    EXPECT_EQ(outline->param("width")->defaults[0], 1);
    EXPECT_EQ(qvl1000::global("shaders").get("applyEffectGlow").str(), shaders::tutorialEffects::kGlow);
    qvl1000::resetGlobals();
}

}  // namespace
