#pragma once
// Preferences (locale, language, country) and device information.
//
// The locale comes from the environment (LC_ALL, then LC_MESSAGES, then LANG; "C", "POSIX" or
// nothing means en_US); the preferred interface language is the first entry of LANGUAGE, else the
// locale's language. Setters override what the environment says (a --locale flag uses them).

#include <string>

namespace platform {

std::string localeLanguage();     // "en"
std::string localeIdentifier();   // "en_US"
std::string localeCountry();      // "US" (empty when the locale names no country)
std::string preferredLanguage();  // "en", or with a region "pt-BR"

// "fr_FR", "fr_FR.UTF-8", "pt-BR", "de": sets identifier, language, country and the preferred
// language. False (nothing changed) for a malformed identifier.
bool setLocale(const std::string& identifier);
void setPreferredLanguage(const std::string& language);

std::string platformName();     // "Linux"
std::string platformVersion();  // the kernel release (uname)
std::string deviceName();       // the host name
std::string deviceModel();      // the machine's product name where the system tells it, else "Linux PC"
// 32 lowercase hex digits, made once per installation and kept in the documents folder as
// "deviceid".
std::string deviceId();

// Off unless switched on (setter, or HW_SIMULATOR=1 in the environment).
bool isSimulator();
void setSimulator(bool on);

// Forgets overrides and cached answers (tests).
void resetSystemInfo();

// Parses a locale string into identifier ("en_US"), language and country; false when malformed.
bool parseLocale(const std::string& text, std::string& identifier, std::string& language, std::string& country);

}  // namespace platform
