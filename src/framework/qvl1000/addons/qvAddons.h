#pragma once
// Addon modules: a module path with an apply(app, options) that sets the addon up on the
// application object. The application bases apply the addon list of their start-up options.

#include <functional>
#include <memory>
#include <string>

#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

using AddonApply = std::function<void(const std::shared_ptr<qvClassBase>& app, const platform::Value& options)>;

// Registers (or replaces) the addon of a path. False (logged) for an invalid path or no function.
bool registerAddon(const std::string& path, AddonApply apply);
void unregisterAddon(const std::string& path);
// Applies the addon of the path: a registered one, else a module of the module table with an
// "apply" function (called with the application object and the options). False, logged, when
// there is neither.
bool applyAddon(const std::string& path, const std::shared_ptr<qvClassBase>& app, const platform::Value& options);

}  // namespace qvl1000
