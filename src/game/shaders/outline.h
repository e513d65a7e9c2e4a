#pragma once
// The outline fill filter ("filter.custom.outline"): draws an image with a band of its fill colour
// around its silhouette. The drawn quad is `width` larger than the image in each dimension (half on
// each side); the image sits at its own size in the middle, untinted, and the band is the image's
// opacity stretched over the whole quad in the fill colour.
//
// Use: apply(object), then set the effect's width and the object's fill colour (the outline's
// colour); to remove it set the fill colour back to white and clear the fill effect.

#include "platform/display/object.h"

namespace shaders::outline {

inline constexpr const char* kEffectName = "filter.custom.outline";

// Defines the filter once per run and records it in the global registry `shaders` under "outline".
void define();
// Defines the filter when needed and sets it as the object's fill effect.
void apply(const platform::DisplayObjectPtr& object);

}  // namespace shaders::outline
