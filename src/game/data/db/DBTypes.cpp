#include "game/data/db/DBTypes.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "platform/value/bits.h"

namespace data::db {

namespace {

constexpr std::array<std::pair<std::string_view, uint32_t>, 31> kNames = {{
    {"FOOD", DBTypes::FOOD},
    {"BOOKS", DBTypes::BOOKS},
    {"SLEEP", DBTypes::SLEEP},
    {"TOYS", DBTypes::TOYS},
    {"HYGENE", DBTypes::HYGENE},
    {"MEDICINE", DBTypes::MEDICINE},
    {"TUTORIAL", DBTypes::TUTORIAL},
    {"CLOTHES", DBTypes::CLOTHES},
    {"STICKER", DBTypes::STICKER},
    {"HAT", DBTypes::HAT},
    {"HAIR", DBTypes::HAIR},
    {"EYEWEAR", DBTypes::EYEWEAR},
    {"ONSIE", DBTypes::ONSIE},
    {"EYES", DBTypes::EYES},
    {"MOUTH", DBTypes::MOUTH},
    {"ACC", DBTypes::ACC},
    {"MERCHANDISE", DBTypes::MERCHANDISE},
    {"CLOTHING", DBTypes::CLOTHING},
    {"CRAFTING", DBTypes::CRAFTING},
    {"FURNISHINGS", DBTypes::FURNISHINGS},
    {"SPELLS", DBTypes::SPELLS},
    {"STORE", DBTypes::STORE},
    {"EGG", DBTypes::EGG},
    {"YARDS", DBTypes::YARDS},
    {"COINS", DBTypes::COINS},
    {"HOUSE", DBTypes::HOUSE},
    {"POTION", DBTypes::POTION},
    {"TICKETUPGRADE", DBTypes::TICKETUPGRADE},
    {"PACKS", DBTypes::PACKS},
    {"PROMO", DBTypes::PROMO},
    {"CHARMS", DBTypes::CHARMS},
}};

}  // namespace

uint32_t DBTypes::bit(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [n, b] : kNames)
        if (n == upper) return b;
    return 0;
}

uint32_t DBTypes::mask(const platform::Value& names) {
    if (names.isString()) return bit(names.str());
    uint32_t m = 0;
    if (names.isTable())
        names.table()->forEach([&](const platform::Value&, const platform::Value& v) {
            if (v.isString()) m |= bit(v.str());
        });
    return m;
}

uint32_t DBTypes::of(const platform::Value& type) {
    return type.isNumber() ? platform::Bits::u32(type.toNumber()) : 0;
}

}  // namespace data::db
