#pragma once
// Which of the meters food, mood and energy an egg's face expresses, and the tier rule the face
// and the idle behaviours share.

#include <string>

#include "platform/value/value.h"

namespace util {

// "food", "mood" or "energy" for the stats record {food, mood, energy} and the egg type's body
// record (max, min, baseidx, steps, decay, decayrate per meter). One low meter wins outright;
// with none low the meter closest to its low mark wins, with several low the one closest to
// empty; ties go to mood, else food.
std::string prioritizedMeter(const platform::Value& stats, const platform::Value& body);

// The name of the last tier (tiers listed from the highest val down) whose val is at or above
// the value; "" when the value lies above every tier.
std::string meterTier(const platform::Value& tiers, double value);

}  // namespace util
