#pragma once
// The feral-egg game's meter: a base with five empty cells, filled one by one as runaway eggs are
// tapped. Cells stand at x = (base width - 10) / 10 * (2i - 6), i = 1..5 (with the 306-point base
// -118.4, -59.2, 0, 59.2, 118.4), y 0.

#include <memory>
#include <vector>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps::feralGameMeter {

struct Meter {
    platform::GroupPtr group;
    std::vector<double> cellX;
    int count = 0;
    // One more filled cell, fading in over 200 ms.
    void increment();
    int getValue() const { return count; }
};

// {x, y, parent}.
std::shared_ptr<Meter> create(const platform::Value& options);

}  // namespace comps::feralGameMeter
