#pragma once
// The egg-timer addon: makes the stats engine when the application applies its addons, stores it
// on the application object under the options' `key` ("eggtimer" by default, in the application's
// addon records), publishes it as `APP.eggtimer` (data::stats::eggtimer()) and starts it.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::stats {
class statengine;
}

namespace addons::addonEggtimer {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonEggtimer";
constexpr const char* kDefaultKey = "eggtimer";

// Makes, stores, publishes and starts the engine (an engine published before is destroyed).
std::shared_ptr<data::stats::statengine> apply(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                              const platform::Value& options = {});
// Registers the addon under its module path.
void registerAddon();

}  // namespace addons::addonEggtimer
