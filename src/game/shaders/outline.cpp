#include "game/shaders/outline.h"

#include "framework/qvl1000/qvGlobals.h"
#include "platform/render/effects.h"

namespace shaders::outline {

namespace {

// D is the object's size in texels; every corner moves away from the centre so the quad grows by
// width in each dimension.
constexpr const char* kVertex = R"(
vec2 hw_vertex(vec2 position) {
    vec2 D = hw_texelSize.zw;
    vec2 topLeft = position - hw_texCoord * D;
    vec2 centre = topLeft + 0.5 * D;
    return centre + (position - centre) * (D + width) / D;
}
)";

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
    platform::Value registry = qvl1000::global("shaders");
    if (!registry.isTable()) {
        registry = platform::tbl({});
        qvl1000::setGlobal("shaders", registry);
    }
    if (!registry.get("outline").isNil()) return;
    platform::render::EffectDefinition def;
    def.category = "filter";
    def.name = "outline";
    def.vertex = kVertex;
    def.fragment = kFragment;
    platform::render::EffectParam width;
    width.name = "width";
    width.defaults = {1};
    width.min = {0};
    width.max = {4096};
    width.perVertex = true;
    def.params = {width};
    if (platform::render::defineEffect(def)) registry.set("outline", kEffectName);
}

void apply(const platform::DisplayObjectPtr& object) {
    if (!object) return;
    define();
    object->setFillEffect(kEffectName);
}

}  // namespace shaders::outline
