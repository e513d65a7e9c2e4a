#pragma once
// The localisation addon: applied first of all addons, it widens the game's text formatting with
// ordered placeholders, makes the localiser with the addon's options (`prefix`, `lang`, `global`),
// loads the device's language unless `lang` loaded one, and stores the localiser on the application
// object under the option `key` ("l10n": APP.l10n).

#include <memory>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "game/util/l10n.h"

namespace addons::addonL10N {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonL10N";
constexpr const char* kDefaultKey = "l10n";

std::shared_ptr<util::qvLocalizer> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const platform::Value& options = {});
void registerAddon();

}  // namespace addons::addonL10N
