#pragma once
// The gravity addon: stores a number on the application object under the option `name`
// ("gravity"): the option `gravity`, else 100. It is the default downward acceleration of the
// framework's 2D and 3D particles, in content points per second squared (600 in the game).

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000::qvAOGravity {

inline constexpr const char* kModulePath = "com.qorvath.qvl1000.addons.qvAOGravity";
inline constexpr const char* kDefaultName = "gravity";
inline constexpr double kDefaultGravity = 100;

// options may be nil: every option takes its default.
void apply(const std::shared_ptr<qvClassBase>& app, const platform::Value& options);

}  // namespace qvl1000::qvAOGravity
