#pragma once
// The fashion game's rules as plain functions: the tier table, chances, the outfits and item pools
// (checked against the item database when a game is built), what a new bubble holds, what a tap
// on it means, lane reversals, recycling at the bounds, and the clock's warnings and its end.
// Nothing here draws; the sub-view svDozodaderidav calls these with the game's generator.

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace minigames::fashion {

constexpr int kLevels = 20;
constexpr double kStartClockMs = 15000;
constexpr double kFoundGainMs = 2000, kWrongLossMs = 5000, kTimeGainMs = 3000;
constexpr int kLanes = 3, kBubblesPerLane = 5;
constexpr std::array<double, 3> kLaneX{90, 245, 400};
constexpr std::array<double, 3> kLaneBaseSpeeds{170, 180, 200};
constexpr int kForceOutfitItemAfter = 10;
constexpr int kDecoyFromOutfitCategory = 90;
constexpr int kMaxReversals = 3;
// The clock ends the game at this or less.
constexpr double kTimeUpMs = 900;

struct Tier {
    int lastLevel;  // 0: the last tier
    double speed;
    int outfitItemChance, timeBubbleChance, reversalChance, score;
};
const std::array<Tier, 6>& tiers();
// The tier (1 to 6) of a level (1 up).
int tierOfLevel(int level);
const Tier& tier(int tier);

// A whole number from a to b (the game's generator in play, a script in tests).
using Draw = std::function<int(int a, int b)>;
// A chance of p %: a draw of 1 to 100 at most p; 0 % never succeeds.
bool roll(int percent, const Draw& draw);

// Categories in their order: ac, hr, ht, on, st; eyewear ("ey") counts as ac. -1 for other ids.
enum Category { AC = 0, HR, HT, ON, ST };
constexpr int kCategories = 5;
int categoryOf(const std::string& id);
// The item type name whose items fill each category's pool.
const char* poolTypeName(int category);

struct OutfitItem {
    std::string id;
    platform::Value placement;  // x, y, rot, scale when given
};
using Outfit = std::vector<OutfitItem>;

struct Catalogue {
    std::vector<std::string> sheets, exclusions;
    Outfit tutorial;
    std::vector<std::vector<Outfit>> groups;  // one per tier
    std::array<std::vector<std::string>, kCategories> pools;
};

// What the catalogue needs to know of an item: whether the database has it, its sheet.
struct ItemInfo {
    std::string id, sheet;
};
// The outfits of the data (assets/data/fashionoutfits.json) made safe to play: an excluded item or
// one the database lacks (known answers false) leaves its outfit with a log line; an outfit left
// with fewer than two items is dropped, so a level can always be completed. `pools` are the items
// of each category's type: those on a sheet of the list and not excluded are kept.
Catalogue makeCatalogue(const platform::Value& data, const std::function<bool(const std::string&)>& known,
                        const std::array<std::vector<ItemInfo>, kCategories>& typeItems);

// The outfit of a level: an even pick among the group's outfits not chosen yet in this game (all
// of them again when none is left); its flag is set. -1 for an empty group.
int pickOutfit(std::vector<bool>& chosen, const Draw& draw);

// What the level knows while bubbles are made and tapped.
struct Level {
    Outfit outfit;
    std::set<std::string> keys, found;
    std::array<bool, kCategories> categories{true, true, true, true, true};
    int correctItemNeeded = 0;  // bubbles in a row without an outfit item, kept across levels
    int reversals = 0;
    int tier = 1;
    void start(Outfit o);
    bool complete() const { return !outfit.empty() && found.size() >= outfit.size(); }
};

struct BubbleContent {
    bool isTime = false;
    std::string itemId;
    bool outfitItem = false;  // counted as one for the forcing count
};
// A new bubble's content. A given item makes an item bubble of it whatever the roll.
BubbleContent makeBubble(Level& level, const Catalogue& cat, const std::optional<std::string>& given, const Draw& draw);

enum class Tap { Found, Repeat, Wrong };
// What a tap on an item means; a found item is added to the level's found set.
Tap tapItem(Level& level, const std::string& id);
// The clock change of a tap in ms (0 for a repeat).
double clockChange(Tap tap);

// After a tap: whether the lane reverses (at most three a level, by the tier's chance).
bool reverses(Level& level, const Draw& draw);

// Recycling at the bounds: the colour after c (1 becomes 3, 2 becomes 1, 3 becomes 2), and the y
// where the new bubble enters, the overshoot carried over.
int nextColour(int c);
double reenterY(double y, int direction, double top, double bottom);
// Whether a bubble at y is past the bound where bubbles of that direction leave.
bool pastExit(double y, int direction, double top, double bottom);

// The clock's warnings, each window once until a gain clears them, and its end.
struct ClockFlags {
    std::array<bool, 5> low{};
    bool timedOut = false;
    void gain() { low = {}; }
};
enum class ClockEvent { None, Warning, TimeUp };
ClockEvent checkClock(double ms, ClockFlags& flags);
// Whole minutes, a colon and the whole seconds in two digits ("0:15").
std::string clockText(double ms);

// The encouragement text key of a level ("" for none).
std::string encouragementKey(int level);

}  // namespace minigames::fashion

namespace minigames::fashion {
// The shipped outfits ("data.fashionoutfits", a download may override it) checked against the item
// database's clothes table, which this loads when it is not loaded.
Catalogue loadCatalogue();
}  // namespace minigames::fashion
