#include "game/shaders/outline.h"

#include "game/shaders/shared.h"

namespace shaders::outline {

namespace {

// The image at its own size in the middle of the enlarged quad (transparent outside it), over the
// silhouette: the image's opacity stretched over the whole quad, in the fill colour.
constexpr const char* kFragment = R"(
vec4 hw_fragment(vec2 uv) {
    vec2 D = hw_texelSize.zw;
    vec4 image = hw_texture((uv - 0.5) * (D + width) / D + 0.5);
    float s = hw_texture(uv).a;
    vec4 silhouette = hw_color * vec4(s, s, s, 1.0) * s;
    return silhouette * (1.0 - image.a) + image;
}
)";

}  // namespace

void define() {
    platform::Value registry = shaders::registry();
    if (!registry.get("outline").isNil()) return;
    platform::render::EffectDefinition def;
    def.category = "filter";
    def.name = "outline";
    def.vertex = kGrowingQuadVertex;
    def.fragment = kFragment;
    def.params = {numberParam("width", 1, 0, 4096)};
    if (platform::render::defineEffect(def)) registry.set("outline", kEffectName);
}

void apply(const platform::DisplayObjectPtr& object) {
    if (!object) return;
    define();
    object->setFillEffect(kEffectName);
}

}  // namespace shaders::outline
