#pragma once
// The colour-border addon: four black rectangles of thickness `thick` (100) over the bands just
// outside the content area (W x H), as left, top, width, height: (-t, 0, t, H), (0, -t, W, t),
// (W, 0, t, H), (0, H, W, t). They are kept as the entry "qvCBorders" of the application's
// `addons` map; applying the addon again replaces them.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000::qvAOColorBorders {

inline constexpr const char* kModulePath = "com.qorvath.qvl1000.addons.qvAOColorBorders";
inline constexpr const char* kEntry = "qvCBorders";
inline constexpr double kDefaultThick = 100;

void apply(const std::shared_ptr<qvClassBase>& app, const platform::Value& options);

}  // namespace qvl1000::qvAOColorBorders
