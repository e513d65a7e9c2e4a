#pragma once
// Item type bits: an item definition's `type` is the OR of the bits of its kinds (bit n stands for
// 2 to the power n). Bit 30 is unused; CHARMS is bit 31, so types are read as unsigned 32-bit values.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "platform/value/value.h"

namespace data::db {

struct DBTypes {
    static constexpr uint32_t FOOD = 1u << 0;
    static constexpr uint32_t BOOKS = 1u << 1;
    static constexpr uint32_t SLEEP = 1u << 2;
    static constexpr uint32_t TOYS = 1u << 3;
    static constexpr uint32_t HYGENE = 1u << 4;
    static constexpr uint32_t MEDICINE = 1u << 5;
    static constexpr uint32_t TUTORIAL = 1u << 6;
    static constexpr uint32_t CLOTHES = 1u << 7;
    static constexpr uint32_t STICKER = 1u << 8;
    static constexpr uint32_t HAT = 1u << 9;
    static constexpr uint32_t HAIR = 1u << 10;
    static constexpr uint32_t EYEWEAR = 1u << 11;
    static constexpr uint32_t ONSIE = 1u << 12;
    static constexpr uint32_t EYES = 1u << 13;
    static constexpr uint32_t MOUTH = 1u << 14;
    static constexpr uint32_t ACC = 1u << 15;
    static constexpr uint32_t MERCHANDISE = 1u << 16;
    static constexpr uint32_t CLOTHING = 1u << 17;
    static constexpr uint32_t CRAFTING = 1u << 18;
    static constexpr uint32_t FURNISHINGS = 1u << 19;
    static constexpr uint32_t SPELLS = 1u << 20;
    static constexpr uint32_t STORE = 1u << 21;
    static constexpr uint32_t EGG = 1u << 22;
    static constexpr uint32_t YARDS = 1u << 23;
    static constexpr uint32_t COINS = 1u << 24;
    static constexpr uint32_t HOUSE = 1u << 25;
    static constexpr uint32_t POTION = 1u << 26;
    static constexpr uint32_t TICKETUPGRADE = 1u << 27;
    static constexpr uint32_t PACKS = 1u << 28;
    static constexpr uint32_t PROMO = 1u << 29;
    static constexpr uint32_t CHARMS = 1u << 31;
    // Every bit, the reserved bit 30 included.
    static constexpr uint32_t ALL = 0xFFFFFFFFu;
    // The kinds a shelf icon can be dragged onto an egg.
    static constexpr uint32_t DRAGGABLE = FOOD | HYGENE | MEDICINE | BOOKS | SPELLS;

    // The lower-case name of each bit's value (VALUENAMES) and the value of each lower-case name
    // (NAMEVALUES), in bit order.
    static const std::vector<std::pair<uint32_t, std::string>>& VALUENAMES();
    static const std::map<std::string, uint32_t>& NAMEVALUES();
    // The lower-case name of one bit; "" for 0, bit 30 or several bits.
    static std::string nameOf(uint32_t bit);

    // A blank and the lower-case name for every bit of the mask, in bit order (" food books");
    // "" for 0.
    static std::string ValuesToNames(uint32_t mask);
    // The OR of the values of the words of a text (split at white space, any case); unknown words
    // add nothing.
    static uint32_t NamesToValue(std::string_view text);

    // The bit of a type name in any case ("FOOD", "store"); 0 for a name that is no type.
    static uint32_t bit(std::string_view name);
    // The OR of the bits of a type name or a list of names; unknown names add nothing.
    static uint32_t mask(const platform::Value& names);
    // A definition's `type` as bits (0 when it is not a whole number from 0 to ALL).
    static uint32_t of(const platform::Value& type);
    // Whether a value can be a `type`: a whole number from 0 to ALL.
    static bool validType(const platform::Value& type);
};

}  // namespace data::db
