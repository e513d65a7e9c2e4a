#pragma once
// The nursery's carousel as plain arithmetic: six baskets on a flat ellipse seen from the front,
// turned by dragging (1 degree per 7 points after a dead zone), flicked, coasting and settling
// with one basket at the front. The scene (views/nursery/vNursery) holds the display objects; everything
// here is tested without a display.
//
// Coasting damps by 0.9 per frame of the game's 30 frames a second; it is written per second
// (0.9 ^ (seconds x 30)), so a runner at another rate coasts as far.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace game::views::nursery {

constexpr int kSlots = 6;
constexpr double kSlotAngle = 360.0 / kSlots;
constexpr double kDeadZone = 600;        // squared points a touch travels before it drags
constexpr double kPointsPerDegree = 7;
constexpr double kDamp = 0.9;            // per frame at kDesignFps
constexpr double kDesignFps = 30;

struct Geometry {
    double cx = 0, cy = 0;
    double width = 25 * kSlots + 50;  // 200
    double height = 5 * kSlots;       // 30
    double scale = 1.5;
};

// The ring of a house type ("standard", "enchanted", "haunted"); nothing for another type.
std::optional<Geometry> geometryFor(const std::string& housetype, double w50, double h50);

struct Place {
    double rot = 0, sx = 0, sy = 0, x = 0, y = 0, scale = 1;
};
// Where a basket at angle degrees stands.
Place place(const Geometry& g, double degrees);

// The ring rotation that puts basket i (1 to 6) at the front (90 degrees).
inline double rotationForBasket(int i) { return 510.0 - kSlotAngle * i; }
// Within about 14.7 degrees of the front.
inline bool isFront(double sx, double sy) { return sx > -0.38 && sx < 0.38 && sy > 0; }
// True once a touch has travelled beyond the dead zone (dx, dy from its start).
inline bool leftDeadZone(double dx, double dy) { return dx * dx + dy * dy >= kDeadZone; }
// The rotation while dragging: anchored at (sr, sx), finger at x.
inline double dragRotation(double sr, double anchorX, double x) { return sr - (x - anchorX) / kPointsPerDegree; }
// Flick velocity (degrees a second) from the rotation now and its last samples (newest first, up
// to three): 20 x (rot - their mean); 0 without samples.
double flickVelocity(double rot, const std::vector<double>& samples);
// Keeps the newest three samples, newest first.
void pushSample(std::vector<double>& samples, double rot);
// The velocity factor over one step of `seconds`.
double dampOver(double seconds);

// A table of (bound, value) rows, first row whose bound holds.
using Rows = std::vector<std::pair<double, double>>;
// Rows from a data list of [bound, value] pairs; rows that are not two numbers are dropped.
Rows rowsFrom(const platform::Value& list);

// The settling nudge of a resting basket at sy: the speed of the first row whose bound is above
// sy, for 1.3 < sy < 1.49; nothing outside that window.
std::optional<double> settleSpeed(const Rows& table, double sy);
// A tap's turn towards a basket not in front: back rows for any basket, then front rows for an
// owned basket without an egg: the first row whose bound is at least sy gives k, and the velocity
// is (k - |sx|) x 300, signed by sx. Nothing when no row applies.
std::optional<double> turnVelocity(const Rows& back, const Rows& front, double sx, double sy, bool ownedEmpty);

// The drawing order of baskets given as (index, y) in slot order: sorted by y ascending, each
// inserted before the first entry whose y is at least its own (so for equal y the later, higher
// numbered basket is drawn behind).
std::vector<int> drawOrder(const std::vector<std::pair<int, double>>& indexY);

// The data table "data.nursery": in-game sounds, settle and turn tables, request rooms, clutter.
const platform::Value& table();
void resetTable();

}  // namespace game::views::nursery

namespace game::views::nursery {

// The basket an egg record's `slot` names: a list counts as its first element, none as basket 1;
// 0 when it names no basket 1 to 6 (another number, a fraction, text).
int storedSlot(const platform::Value& slot);

// Seats the eggs (their stored slots, in the house's egg order) in the baskets: each egg in its
// basket; an egg whose slot names no basket, or whose basket an earlier egg holds, goes to the
// first free owned basket (owned[0] is basket 1), else stays out. Gives the basket of each egg,
// 0 for one left out.
std::vector<int> seatEggs(const std::vector<platform::Value>& slots, const std::vector<bool>& owned);

}  // namespace game::views::nursery
