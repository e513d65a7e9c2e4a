#pragma once
// The fonts addon: the family names of the game's font roles, stored on the application object
// under the option `key` ("fonts": APP.fonts). Every text of the game takes its family from there
// (APP.fonts.Andes for body text, APP.fonts.BangoPro for titles).
//
// Roles and names: on Android "bango_pro", "Andesregular", "AndesExtraBold"; everywhere else (iOS,
// and the desktop) "BangoPro", "Andes", "Andes-ExtraBold", which the desktop's font table draws
// with Comic Neue Bold and Quicksand (Debian's fonts-comic-neue and fonts-quicksand). System and
// SystemBold are the platform's system fonts. Chinese and Japanese come from the platform's CJK
// fallback faces.
//
// On the desktop the check logs one error for each face that is missing, naming the Debian
// package that brings it, and the platform's fallback serves; start-up goes on.

#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "game/data/fontNames.h"

namespace addons::addonFonts {

constexpr const char* kModulePath = "com.vantorel.zariri.addons.addonFonts";
constexpr const char* kDefaultKey = data::fontNames::kField;

// The fonts record of a platform.
platform::Value fontsRecord(bool android);
// The desktop check: the error lines it logged (one per missing face). fileOf gives the file a
// font name resolves to (the platform's font table when null; tests give their own).
using FontFileFn = std::string (*)(const std::string& name);
std::vector<std::string> checkFaces(FontFileFn fileOf = nullptr);
// Makes the record (checking the faces off Android), stores it and returns it.
platform::Value apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const platform::Value& options = {});
// The record of the published application object (nil without one).
platform::Value fonts();
void registerAddon();

}  // namespace addons::addonFonts
