#pragma once
// The hatch sequence's tuning table: 205 named numbers, colours and fonts that set the look and the
// rhythm of the hatch (script waits, scene positions, titles, shell explosion, coin showers, and the
// particle and hit settings of the sparkle titles, badge, banner and bonus panel). Built once, on
// first use, after the screen metrics and fonts exist; nothing writes to it. Colours are {r, g, b}
// lists of 0..1; fonts are font names. Readers index it by key; there are no defaults.

#include "platform/value/value.h"

namespace data {

const platform::Value& TweakHatchSequence();
// Builds it again (tests that change the screen metrics).
void resetTweakHatchSequence();
// A number of the table (0 and an error line for a missing key).
double tweak(const char* key);

}  // namespace data
