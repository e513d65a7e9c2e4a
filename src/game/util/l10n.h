#pragma once
// Text lookup by key in the current language. Text tables are assets/data/l10n/<language>.json,
// shipped as {"version": 1, "data": {"data": {KEY: text}}}; a plain JSON map of key to text is read
// as well.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace util::l10n {

// Sets the text table of a language (a map of key to text) and makes the lookup usable.
void setTable(const std::string& language, const platform::Value& table);
// Reads a language's table from a JSON file; false (logged) when the file is missing or bad.
bool loadFile(const std::string& language, const std::string& path);
// Reads data/l10n/<language>.json from the resources.
bool load(const std::string& language);

void setLanguage(const std::string& language);
const std::string& language();
bool initialized();
// Forgets every table (tests).
void reset();

}  // namespace util::l10n

// The text of the key in the current language; the key itself when the language has no text for it
// (with the console line: WARN: L10N: cannot find token "KEY" [language]).
std::string L(std::string_view key);
