#include "game/shaders/tutorialEffects.h"

#include "framework/qvl1000/qvGlobals.h"
#include "platform/render/effects.h"

namespace shaders::tutorialEffects {

namespace {

// The quad grows by width in each dimension about its centre.
constexpr const char* kVertex = R"(
vec2 hw_vertex(vec2 position) {
    vec2 D = hw_texelSize.zw;
    vec2 topLeft = position - hw_texCoord * D;
    vec2 centre = topLeft + 0.5 * D;
    return centre + (position - centre) * (D + width) / D;
}
)";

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

platform::render::EffectParam param(const char* name, float def, float lo, float hi) {
    platform::render::EffectParam p;
    p.name = name;
    p.defaults = {def};
    p.min = {lo};
    p.max = {hi};
    p.perVertex = true;
    return p;
}

}  // namespace

void define() {
    platform::Value registry = qvl1000::global("shaders");
    if (!registry.isTable()) {
        registry = platform::tbl({});
        qvl1000::setGlobal("shaders", registry);
    }
    if (registry.get("applyEffectGlow").isNil()) {
        platform::render::EffectDefinition def;
        def.name = "applyEffectGlow";
        def.vertex = kVertex;
        def.fragment = kGlowFragment;
        def.params = {param("exposure", 0.5f, -10, 10), param("width", 1, 0, 4096)};
        if (platform::render::defineEffect(def)) registry.set("applyEffectGlow", kGlow);
    }
    if (registry.get("applyEffectOutline").isNil()) {
        platform::render::EffectDefinition def;
        def.name = "applyEffectOutline";
        def.vertex = kVertex;
        def.fragment = kOutlineFragment;
        def.params = {param("width", 1, 0, 4096)};
        if (platform::render::defineEffect(def)) registry.set("applyEffectOutline", kOutline);
    }
}

}  // namespace shaders::tutorialEffects
