#pragma once
// Start-up steps both application bases take the same way.

#include <memory>
#include <string>

#include "platform/display/group.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000::appshared {

// Publishes each entry of a map of name to value as a global of that name.
void publishGlobals(const platform::Value& globals);

// Goes through the addon list by position: each text is an addon path, followed by its options
// when the next entry is a record; other entries are passed over. logEach: a debug line per addon.
void applyAddonList(const platform::Value& list, const std::shared_ptr<qvClassBase>& app, bool logEach);

// The default transition from the options' value (a path, or {path, args}; anything else keeps
// the class default). The arguments record (new when none is given) gets parent = uui.
void chooseDefaultTransition(const platform::Value& option, const platform::GroupPtr& uui, std::string& path,
                             platform::Value& args);

// Memory the program holds, in kilobytes (its resident set; 0 where that cannot be read).
double memoryInUseKb();

// Registers the framework's classes under their module paths (once; again after a registry reset).
void registerFrameworkClasses();

}  // namespace qvl1000::appshared
