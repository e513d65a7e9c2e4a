#pragma once
// The maneggquin (the small mannequin egg that wears clothes in shop windows) and its dressing,
// shared by the item icon, the shop-keeper's store and the item information popup: the figure
// from the store sheet, one clothing piece put on it in its three layers, and an outfit pack's
// pieces put on one by one. Item tables a call had to load are unloaded again by that call, so a
// table loaded before stays loaded after.

#include <string>

#include "game/data/items/ItemBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps::maneggquin {

constexpr const char* kSheet = "art/store/store";
constexpr const char* kFigure = "maneggquin_large";
constexpr const char* kGoldFigure = "maneggquin_gold_large";

// The figure (gold for an outfit) in the group, centred at 0, 0; a labelled stand-in when the
// sheet lacks the frame.
platform::DisplayObjectPtr newFigure(const platform::GroupPtr& parent, bool gold = false);

// Where a piece is drawn: its back picture, the piece itself, its front picture.
struct Layers {
    platform::GroupPtr back, main, front;
};

// The figure a piece is put on: its mean scale and its drawn height.
struct Figure {
    double scale = 1, height = 0;
};

// Puts one clothing piece on: the item given, else the id in `table` (loaded for this call when it
// is not loaded). None found: logs `errorText` and draws nothing. Returns the piece's picture.
platform::DisplayObjectPtr addProp(const Layers& layers, const Figure& figure, const std::string& id,
                                   const std::string& table, const platform::Value& placement, ItemPtr item,
                                   const char* errorText);

// Puts on every entry {id, count, placement} of the pack's `contents.inv.clothes` from the table
// "clothes"; returns how many pieces were put on. A pack without that list dresses nothing.
int buildOutfit(const Layers& layers, const Figure& figure, const ItemBase& pack, const char* errorText);

}  // namespace comps::maneggquin
