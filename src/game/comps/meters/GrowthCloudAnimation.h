#pragma once
// `GrowthCloudAnimation`: the burst played when one of the egg's requests is fulfilled. The
// request's thought bubble flies to its target, squeezes, and lets growth drops fall that burst into
// sparkles in a 2D layer; the effect level ("low", "medium", "high", anything else is "medium")
// sets how many drops and sparkles there are. A module with state of its own: load before play,
// unload stops whatever is still running (every play since load).

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps::GrowthCloudAnimation {

constexpr const char* kSheet = "art/global_assets/animation/vfx_thought_bubble";
constexpr const char* kNotLoaded = "GrowthCloudAnimation play called without having been initialized";

void load();
void unload();
bool loaded();
// Options: parent, layer (a qv2DLayer object), x, y, xScale, yScale, tx, ty, effectLevel.
// False (the error logged) before load.
bool play(const platform::Value& options);
// Options: layer, x, y, effectLevel. The number of sparkles made.
int spawnParticles(const platform::Value& options);

// Counts for a level (tuning with shipped fallbacks).
int dropsFor(const std::string& effectLevel);
int particlesFor(const std::string& effectLevel);
// Clouds and drops still running (tests).
size_t runningClouds();
size_t pendingDrips();

}  // namespace comps::GrowthCloudAnimation
