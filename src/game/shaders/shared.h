#pragma once
// What the game's fill filters share: the global registry `shaders` their names are recorded in,
// the vertex step that grows the quad about its centre, and a one-number parameter.

#include "platform/render/effects.h"
#include "platform/value/value.h"

namespace shaders {

// The quad grows by `width` in each dimension about its centre, so a filter can draw outside the
// image (D is the object's size in texels).
inline constexpr const char* kGrowingQuadVertex = R"(
vec2 hw_vertex(vec2 position) {
    vec2 D = hw_texelSize.zw;
    vec2 topLeft = position - hw_texCoord * D;
    vec2 centre = topLeft + 0.5 * D;
    return centre + (position - centre) * (D + width) / D;
}
)";

// The global table `shaders`, made on first use.
platform::Value registry();

// A per-vertex number with its default and bounds.
platform::render::EffectParam numberParam(const char* name, float def, float lo, float hi);

}  // namespace shaders
