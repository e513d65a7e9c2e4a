/*
 * Holds the fragment code of two highlight filters and registers both with the renderer. Each is
 * paired with the shared vertex step that grows the quad, so its fragment has to map uv back onto
 * the image before sampling. The shared registry decides whether a filter still needs defining.
 */
#include "game/shaders/tutorialEffects.h"

#include "game/shaders/shared.h"

namespace shaders::tutorialEffects {

namespace {

constexpr const char* kGlowFragment = R"(
vec4 hw_fragment(vec2 uv) {
    vec2 D = hw_texelSize.zw;
    vec2 base = (uv - 0.5) * (D + width) / D + 0.5;
    vec4 c = hw_texture(base);
    vec2 stepUv = vec2(width / 5.0) * hw_texelSize.xy;
    vec3 bloom = vec3(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            vec4 s = hw_texture(base + vec2(float(i), float(j)) * stepUv);
            bloom += max(s.rgb + exposure * s.a - 1.0, 0.0);
        }
    }
    bloom /= 25.0;
    return vec4(c.rgb + exposure * c.a + bloom, c.a) * hw_color;
}
)";

// If 10 of the 25 samples are opaque and c is fully transparent, a is 0.4 and the pixel becomes
// 0.4 x hw_color.
constexpr const char* kOutlineFragment = R"(
vec4 hw_fragment(vec2 uv) {
    vec2 D = hw_texelSize.zw;
    vec2 base = (uv - 0.5) * (D + width) / D + 0.5;
    vec4 c = hw_texture(base);
    if (c.a >= 1.0) return c;
    vec2 stepUv = vec2(width / 5.0) * hw_texelSize.xy;
    float a = 0.0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            a += hw_texture(base + vec2(float(i), float(j)) * stepUv).a;
        }
    }
    a /= 25.0;
    return hw_color * a * (1.0 - c.a) + c;
}
)";

}  // namespace

void define() {
    platform::Value registry = shaders::registry();
    if (registry.get("applyEffectGlow").isNil()) {
        platform::render::EffectDefinition def;
        def.name = "applyEffectGlow";
        def.vertex = kGrowingQuadVertex;
        def.fragment = kGlowFragment;
        def.params = {numberParam("exposure", 0.5f, -10, 10), numberParam("width", 1, 0, 4096)};
        // A failed definition is not recorded, so the next define() tries again.
        if (platform::render::defineEffect(def)) registry.set("applyEffectGlow", kGlow);
    }
    if (registry.get("applyEffectOutline").isNil()) {
        platform::render::EffectDefinition def;
        def.name = "applyEffectOutline";
        def.vertex = kGrowingQuadVertex;
        def.fragment = kOutlineFragment;
        def.params = {numberParam("width", 1, 0, 4096)};
        if (platform::render::defineEffect(def)) registry.set("applyEffectOutline", kOutline);
    }
}

}  // namespace shaders::tutorialEffects
