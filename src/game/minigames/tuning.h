#pragma once
// The two board games' tuning, read from `B` and checked where it loads: a downloaded value that the
// games cannot run with keeps the shipped one, with a log line. The code-breaking game builds its
// slots, wheel and history rows once for the hard difficulty, so no difficulty may be wider than
// hard; a code without repeats needs at least as many objects as slots, or it never finishes.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace minigames::tuning {

struct CodeDifficulty {
    std::string name;  // "easy", "medium", "hard"
    int slots = 3, objects = 6, attempts = 8;
    bool repeats = false;
    std::vector<double> payout;
    std::array<double, 3> tiers{};
    std::array<int, 3> charms{};
};

struct Code {
    std::array<CodeDifficulty, 3> difficulties;
    double losePayout = 0, coinsPerScore = 0;
    double energyMultiplier = 0, energyMin = 0, energyMax = 0;
    double excitedMs = 0, concentratingMs = 0, secretSlideMs = 0, showResultMs = 0;
};

struct Tiles {
    double slideTime = 100, swipeDistance = 40, mergeScale = 1.2;
    bool noSwipeDelay = false;
    std::array<double, 3> tiers{};
    std::array<int, 3> charms{};
    double coinMultiplier = 0, energyMultiplier = 0, energyMin = 0, energyMax = 0;
};

// Checked against the shipped table (tests pass both tables; the game passes B and the shipped one).
Code checkCode(const platform::Value& table, const platform::Value& shipped);
Tiles checkTiles(const platform::Value& table, const platform::Value& shipped);
// From the game's B.
Code code();
Tiles tiles();
// The shipped balancing data (before any download).
platform::Value shippedTable();

// A number of the table when it passes the test, else the shipped one, else the fallback; a value
// set but refused is logged under `what`.
double checked(const platform::Value& table, const platform::Value& shipped, const std::string& key, double fallback,
               const std::function<bool(double)>& ok, std::string_view what = "minigame tuning");

}  // namespace minigames::tuning
