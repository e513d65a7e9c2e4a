#pragma once
// The wallet addon: makes the one wallet of the run when the application applies its addons and
// stores it on the application's addon records under the options' `key` ("coind" by default); the
// wallet is reached as `APP.coind` (comps::coind()). Its group lies in the top layer, above the
// scenes; it starts disabled.

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace comps {
class coinDisplay;
}

namespace addons::addonCoinDisplay {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonCoinDisplay";
constexpr const char* kDefaultKey = "coind";

std::shared_ptr<comps::coinDisplay> apply(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                          const platform::Value& options = {});
void registerAddon();

}  // namespace addons::addonCoinDisplay
