#pragma once
// The risky request table (`RiskyRequestData`, name "RiskyRequests"): the dares an egg may ask to
// be allowed, in three lists by risk level ("low" 1, "medium" 2, "high" 3, `riskMap`), each dare
// {name, reward = {egg type or "default" -> {kind "coins", coins}}}. The data module
// "data.RiskyRequestData" (assets/data/RiskyRequestData.json) holds them; dare names are unique
// across the lists. A dare without a text name, or whose reward map lacks a "default" of whole
// coins, is left out when the table loads (log line), so every dare a caller meets pays something.
//
// Texts and pictures of a dare come from its name: "RISKYREQUEST_" + NAME (+ "_SUCCESS",
// "_FAILURE"), "art/menus/preference/request_<name>.png" and ".../failure_<name>.png".

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace data::RiskyRequestData {

constexpr const char* kModule = "data.RiskyRequestData";
constexpr const char* kName = "RiskyRequests";

// The localised text of a key (the key itself when it is missing).
std::string getString(std::string_view key);
// 1, 2, 3 for "low", "medium", "high"; 0 for any other name.
int riskLevel(std::string_view level);
// The list of a level ("low", "medium", "high"); an empty list for any other name.
platform::Value dares(std::string_view level);
// A dare drawn uniformly from the lists of the range (low list when lo is 1, medium when lo <= 2
// and hi >= 2, high when hi is 3); "" when the range holds no dare (nothing is drawn then).
std::string getRandomRequest(std::string_view lowest, std::string_view highest);
// The display record of a dare, the feral failure record for "feral" (a medium or high dare's
// failure picture and text, drawn anew on each call), or nil for a name no list holds.
platform::Value getRequestInfoByName(std::string_view name);
// {risk, riskLevel, rewardLevel, requestImage, requestText, successImage, successText,
// failureImage, failureText, reward (the dare's own map)}.
platform::Value createRequestInfo(std::string_view level, const platform::Value& entry);
// The level name of a dare ("" when no list holds it).
std::string levelOf(std::string_view name);
// The reward of a dare for an egg type (its own entry, else "default"); nil for an unknown dare.
platform::Value rewardFor(std::string_view name, std::string_view eggtype);

void reset();

}  // namespace data::RiskyRequestData
