#pragma once
// The space flyer's settings, read from `B` each run and checked against the shipped table: a
// downloaded value the game cannot use keeps the shipped one, with a log line ("minigame tuning:
// ..."). Coins per point, charms and the energy multiplier are never negative; the tiers are
// positive and rising (else all three are the shipped ones); the energy cost's minimum is at most
// its maximum (else both are the shipped ones).

#include <array>

#include "platform/value/value.h"

namespace minigames::flyer {

struct Tuning {
    double coinMultiplier = 0;
    std::array<double, 3> tiers{};
    std::array<int, 3> charms{};
    double energyMultiplier = 0, energyMin = 0, energyMax = 0;
};

Tuning checkTuning(const platform::Value& table, const platform::Value& shipped);
// From the game's B and the shipped balancing table.
Tuning tuning();

}  // namespace minigames::flyer
