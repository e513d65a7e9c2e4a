#pragma once
// What the egg-type shop's side panel shows for one egg type: its price and sale, whether a
// progression unlock still holds it back, its difficulty pips and the buttons the player's wallet
// allows. The panel (widgets.egginfopanel) draws these; they are kept apart so they can be checked
// for every egg type without drawing.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace widgets::egginfopanel {

// What the rules read of the rest of the game.
struct Context {
    double now = 0;  // epoch seconds
    double coins = 0, charms = 0;
    bool freeEgg = false;
    std::function<platform::Value(const std::string& product)> storeRecord;  // db_store record
    std::function<bool(const std::string& product)> isItemUnlocked;
    std::function<platform::Value(const std::string& unlock)> progress;      // eggs hatched; nil when none
    platform::Value unlocks;                                                 // progressionUnlocks
    std::function<bool(const std::string& eggType, const std::string& personality)> hasSticker;
    // Reads the wallet and the clock again; the panel calls it each time it shows a type.
    std::function<void(Context&)> refresh;
};

enum class Pip { Empty, Half, Whole };

struct EggInfo {
    std::string eggType, product, storename;
    std::string costType = "coins";  // "coins" or "charms"
    double fullPrice = 0, cost = 0;
    bool onSale = false;
    int discount = 0;                // percent, shown only during a sale of a full price above 0
    bool canAfford = false;
    bool locked = false;
    int remaining = 0;               // eggs still to hatch for the unlock
    Pip pips[4] = {Pip::Empty, Pip::Empty, Pip::Empty, Pip::Empty};
    std::vector<std::string> buttons;  // "coins", "coinsShop", "charms", "share", "charmsShop"
};

EggInfo describe(const std::string& eggType, const Context& ctx);
// The four pips of a difficulty (halves allowed).
void pipsFor(double difficulty, Pip out[4]);
// "FREE_PRICE" text for 0, else the price with grouping.
std::string priceText(double price);

}  // namespace widgets::egginfopanel
