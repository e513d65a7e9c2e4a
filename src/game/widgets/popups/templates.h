#pragma once
// The child library (data.popups.commonChildren) and the named templates (data.popups.templates),
// read once, after the fonts, `B`, `AS` and the texts exist, and never changed afterwards: each
// popup merges its arguments into a fresh copy (popups::create).
//
// Data form, both files {"version": 1, "data": {...}}:
//  - a table with "from": NAME is the library entry NAME merged with the table's other fields
//    (merge_tables: nested tables key by key, lists position by position);
//  - a text "$L:key" is the text of the key, "$B:key" the tuning value, "$AS:field" the screen
//    value ("$AS:w90"), each taken at load;
//  - sizes and creation callbacks name hooks of the registry ({"hook": "bodyWidth", ...}).

#include <string>

#include "platform/value/value.h"

namespace popups::templates {

constexpr const char* kModulePath = "com.vantorel.zariri.popups.templates";
constexpr const char* kLibraryModule = "data.popups.commonChildren";
constexpr const char* kTemplatesModule = "data.popups.templates";

// Every template by name (loads on first use; an unreadable file logs and leaves it empty).
const platform::Value& all();
// The template of that name, or nil with the error "Unknown popup template [NAME]" logged.
platform::Value get(const std::string& name);
// The library entries by name.
const platform::Value& library();
// Template names in the catalogue's order (the 19 message templates first).
std::vector<std::string> names();
// Forgets both tables (tests, a change of language in tests).
void reset();

// Resolves one description against the library (its "from" entries and "$" values).
platform::Value resolve(const platform::Value& description);

// In a built popup's description (its own copy): a group child anchored only to library buttons
// the group lacks (the library's "ok" beside a "cancel" the row does not have) loses that anchor.
void dropAnchorsToAbsentButtons(const platform::Value& description, int depth = 0);

}  // namespace popups::templates
