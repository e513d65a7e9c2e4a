#pragma once
// The screen recorder's result codes and the texts of its error popup (data table "data.replays",
// assets/data/replays.json): `results` by name {value, text}, the popup's `title` and `icon`. Rows
// that are no whole number with a text key are left out with a log line; a result the table does
// not name shows the text of kReplayResultUnknown.

#include <optional>
#include <string>

namespace data::replays {

constexpr const char* kModule = "data.replays";

// The code of a result name ("kReplayResultUnsupported"), none when the table lacks it.
std::optional<int> code(const std::string& name);
// The error popup's text key for a result code.
std::string textKey(int result);
std::string titleKey();
std::string icon();
void reset();

}  // namespace data::replays
