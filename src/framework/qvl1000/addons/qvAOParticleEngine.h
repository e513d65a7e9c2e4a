#pragma once
// The particle-engine addon: stores a new particle engine on the application object under the
// option `name` ("PE"), with `max` the option `partmax` (200) and as its layer the application's
// field named by `layername` ("ui": the application's root display group; "uui": its view
// group; any other name: a field an addon stored). The game's particles come from the engines of
// its 2D layers; nothing steps this one.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000::qvAOParticleEngine {

inline constexpr const char* kModulePath = "com.qorvath.qvl1000.addons.qvAOParticleEngine";
inline constexpr const char* kDefaultName = "PE";
inline constexpr const char* kDefaultLayer = "ui";
inline constexpr double kDefaultMax = 200;

void apply(const std::shared_ptr<qvClassBase>& app, const platform::Value& options);

}  // namespace qvl1000::qvAOParticleEngine
