#pragma once
// The rules of the item information popup that hold without a screen: fitting a picture into a
// box, placing a clothing piece on the maneggquin, the attribute meter, the personality stamps,
// prices and quantities, the restock countdown, the quantity counter's pace and the shake.

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace popups::iteminfoRules {

// The scale that fits a w x h picture into W x H keeping its proportions and never enlarging.
// A zero size leaves it unscaled; when both sides exceed, the side that exceeds its limit by
// more points decides (ties: the height).
double shrinkToFit(double w, double h, double W, double H);

// One clothing piece on the maneggquin: placement {x, y, scale, angle} over the definition's
// dx, dy, scale, rot; the slot offsets fx, fy; the maneggquin's scale and drawn height.
struct PropPlace {
    double dx = 0, y = 0, angle = 0, scale = 1;  // dx is added to the picture's own x
};
PropPlace propPlacement(const platform::Value& placement, const platform::Value& def, double fx, double fy,
                        double maneggquinScale, double maneggquinHeight);

// The attribute meter: the leading attribute and its level 1..4 (level 0, name "" for none).
struct Meter {
    std::string attribute;  // "food", "mood", "energy", "clean"
    std::string color;      // "green" or "red"
    int level = 0;
    // The four icon files, left to right.
    std::vector<std::string> icons() const;
};
// scales: ITEMINFO_ATTRIBUTE_SCALES ({attribute: [thresholds]}).
Meter attributeMeter(const platform::Value& def, const std::string& table, const platform::Value& scales);

// The personality stamps shown (at most two, heaviest first; equal weights in the list order).
std::vector<std::string> personalityStamps(const platform::Value& person);

// The unit price: a definition with `charms` is sold for charms; else `cost` coins, 1000000
// without one; during a sale `salePrice` when set.
struct UnitPrice {
    double amount = 0;
    bool charms = false;
};
UnitPrice unitPrice(const platform::Value& def, bool saleNow);

// The restock countdown text of s seconds.
std::string restockText(double seconds);

// The wait before the next step of a held quantity button after k steps (the first comes 1 ms
// after the press).
double counterDelay(int stepsDone);

// The buy row's horizontal offset t ms into a shake (three periods of 167 ms; 0 after).
double shakeOffset(double ms);
constexpr double kShakePeriod = 167;
constexpr int kShakePeriods = 3;

// The days box's label key and whether it is red.
struct DaysLabel {
    std::string key;
    bool red = false;
};
DaysLabel daysLabel(double days);

// The count badge's text and size ("" when none shows).
struct Badge {
    std::string text;
    double size = 30;
};
Badge countBadge(bool owns, double count);

}  // namespace popups::iteminfoRules
