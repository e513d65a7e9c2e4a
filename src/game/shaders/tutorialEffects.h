#pragma once
// The tutorial's highlight filters, beside the outline fill filter:
//  - "applyEffectGlow" (exposure, width): the image brightened by exposure x its opacity, plus a
//    bloom, the mean over a 5 x 5 grid (width / 5 texels apart) of what each sample's brightened
//    colour has above 1, tinted by the fill colour;
//  - "applyEffectOutline" (width): around the shape a halo of the fill colour at the mean opacity
//    of the same grid; opaque pixels stay as they are.
// Both draw a quad `width` pixels larger than the image in each dimension, the image at its own
// size in the middle, transparent outside it.

#include "platform/display/object.h"

namespace shaders::tutorialEffects {

inline constexpr const char* kGlow = "filter.custom.applyEffectGlow";
inline constexpr const char* kOutline = "filter.custom.applyEffectOutline";

// Defines both once per run (recorded in the global registry `shaders`).
void define();

}  // namespace shaders::tutorialEffects
