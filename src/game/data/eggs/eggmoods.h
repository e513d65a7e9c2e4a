#pragma once
// The egg's faces: the mood table (`data.eggmoods`: mood name -> {left, right, mouth[, track]}) and
// the tier expressions (`data.tierExpressions`: for the stats mood, food and energy, tier name ->
// the mood table's own record). Both are data files under assets/data; rows whose states are no
// names of the eyes or the mouth are left out when they load, with a log line, so a downloaded
// table cannot hand the face a state it cannot draw.

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace data::eggmoods {

constexpr const char* kModule = "data.eggmoods";
constexpr const char* kTierModule = "data.tierExpressions";

// The 16 eye states and the 18 mouth states, in index order (the mouth's "pout" and "surprised"
// share 16; "chewing" is 18).
const std::vector<std::string>& eyeStates();
int eyeStateIndex(std::string_view state);  // 0 for a name that is none
int mouthStateIndex(std::string_view state);
// The mouth state shown for an index (16 -> "pout"); "" for an index without one.
std::string mouthStateOf(int index);

// Mood name -> record; the names in the order of the file.
const platform::Value& moods();
const std::vector<std::string>& moodlist();
// The record of a mood; nil for a name that is none.
platform::Value mood(std::string_view name);

// {mood, food, energy}: tier name -> mood record.
const platform::Value& tierExpressions();

// The tier of a stat value by the body's tier list of that stat: the last entry whose val is at
// or above the value; "" when the value is above every entry.
std::string tierOf(const platform::Value& body, std::string_view stat, double value);
// The face of a stat value: the tier's record in the stat's map ("food", "mood", anything else is
// energy); nil without a tier or a record.
platform::Value faceOf(const platform::Value& body, std::string_view stat, double value);

// Forgets the loaded tables.
void reset();

}  // namespace data::eggmoods
