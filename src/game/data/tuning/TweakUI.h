#pragma once
// The layout tuning table of the item icons, the shelves and the stores (`TweakUI`): one flat map of
// names to values, shipped as data (assets/data/TweakUI.json, with the downloaded override of
// "data.TweakUI"), loaded once and shared. The shop-keeper's two maneggquin offsets are fractions
// of the screen and are taken from `AS` when the table loads.

#include <string>

#include "platform/display/paint.h"
#include "platform/value/value.h"

namespace data::TweakUI {

constexpr const char* kModulePath = "com.vantorel.zariri.data.TweakUI";
constexpr const char* kDataTable = "data.TweakUI";

// The size modes of the icons' pictures.
enum SizeMode { SetToCellSize = 1, SetToCustomSize = 2, SetToBackgroundSize = 3, SetToPercentageOfCellSize = 4,
                SetToPercentageOfBackgroundSize = 5 };

// The table (loaded on first use).
platform::Value get();
double num(const std::string& key, double fallback = 0);
bool flag(const std::string& key, bool fallback = false);
std::string str(const std::string& key, const std::string& fallback = "");
// A list of three or four fractions; white when absent.
platform::Color color(const std::string& key);
// A font role name ("BangoPro", "AndesExtraBold", "SystemBold") as the family to draw with.
std::string font(const std::string& key);
// Forgets the table (tests, a new screen size).
void reset();

}  // namespace data::TweakUI
