#pragma once
// The localisation addon: applied first of all addons, it widens the game's text formatting with
// ordered placeholders, makes the localiser with the addon's options (`prefix`, `lang`, `global`),
// loads the device's language unless `lang` loaded one, and stores the localiser on the application
// object under the option `key` ("l10n": APP.l10n).

#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "game/util/l10n.h"

namespace addons::addonL10N {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonL10N";
constexpr const char* kDefaultKey = "l10n";

std::shared_ptr<util::qvLocalizer> apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const platform::Value& options = {});
void registerAddon();

// The code the start-up options named (`lang`: the command line's --language), empty when none.
// It holds for the whole run: scripts and screenshots in a language stay in it.
const std::string& pinnedLanguage();
void setPinnedLanguage(const std::string& code);

// The eleven codes of the developer choosers, in their order.
const std::vector<std::string>& languageCodes();

// Makes a code (one of the eleven) the current language: its tables are loaded, and rich texts laid
// out from now on wrap in its mode (by character for Japanese and Chinese). Texts already drawn
// keep their words until their screen is built again.
void switchLanguage(const std::string& code);

// The developer's choice, the local setting "chosenLanguage", in a development build: made current
// when one is stored and the command line pinned no language. True when the language changed.
bool applyChosenLanguage();
// A developer's choice: stored as "chosenLanguage" and made current (development builds only;
// false, and nothing stored, in any other build).
bool chooseLanguage(const std::string& code);

}  // namespace addons::addonL10N
