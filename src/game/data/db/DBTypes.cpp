/*
 * Translates between item-type bits and their names in both directions and decides which values
 * count as a type. One constant table feeds it: bit and mask search the upper-case names directly,
 * while the lower-case list and the map derived from it are built on first use and then serve
 * nameOf, ValuesToNames and NamesToValue. Unknown names and unusable values come out as 0, so
 * results can be OR-ed together without a check.
 */
#include "game/data/db/DBTypes.h"

#include <array>
#include <cmath>
#include <cctype>
#include <string>
#include <utility>

#include "platform/value/bits.h"

namespace data::db {

namespace {

// The rows rise by bit and VALUENAMES copies their order, which is what puts the names of
// ValuesToNames in bit order. A new row needs a larger array size too, or the table no longer
// compiles.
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
    // The values of the list count and its keys are ignored: {"food", "HAT"} gives 1 | 512 = 513.
    if (names.isTable())
        names.table()->forEach([&](const platform::Value&, const platform::Value& v) {
            if (v.isString()) m |= bit(v.str());
        });
    return m;
}

bool DBTypes::validType(const platform::Value& type) {
    if (!type.isNumber()) return false;
    double d = type.toNumber();
    // NaN and infinity fail first, floor turns down a value such as 2.5, and the upper limit of
    // 4294967295 keeps the conversion in `of` within 32 bits.
    return std::isfinite(d) && d >= 0 && d <= static_cast<double>(ALL) && std::floor(d) == d;
}

uint32_t DBTypes::of(const platform::Value& type) {
    return validType(type) ? platform::Bits::u32(type.toNumber()) : 0;
}

const std::vector<std::pair<uint32_t, std::string>>& DBTypes::VALUENAMES() {
    static const std::vector<std::pair<uint32_t, std::string>> names = [] {
        std::vector<std::pair<uint32_t, std::string>> out;
        for (const auto& [n, b] : kNames) {
            std::string lower(n);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.emplace_back(b, lower);
        }
        return out;
    }();
    return names;
}

const std::map<std::string, uint32_t>& DBTypes::NAMEVALUES() {
    static const std::map<std::string, uint32_t> values = [] {
        std::map<std::string, uint32_t> out;
        // Reading VALUENAMES here builds that list first when nothing has asked for it yet.
        for (const auto& [b, n] : VALUENAMES()) out.emplace(n, b);
        return out;
    }();
    return values;
}

std::string DBTypes::nameOf(uint32_t bit) {
    // The match is exact, so 3 (food and books together) equals no row and falls through to "".
    for (const auto& [b, n] : VALUENAMES())
        if (b == bit) return n;
    return "";
}

std::string DBTypes::ValuesToNames(uint32_t mask) {
    std::string out;
    for (const auto& [b, n] : VALUENAMES())
        if (mask & b) out += " " + n;
    return out;
}

uint32_t DBTypes::NamesToValue(std::string_view text) {
    uint32_t m = 0;
    size_t i = 0;
    // Each round skips blanks to i, runs j to the end of the word and goes on from there. In "
    // Food hat" the first word spans 2 to 6 and adds 1, the second adds 512, giving 513. Blanks at
    // the end leave j equal to i, so no empty word is looked up.
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i) {
            std::string word(text.substr(i, j - i));
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = NAMEVALUES().find(word);
            if (it != NAMEVALUES().end()) m |= it->second;
        }
        i = j;
    }
    return m;
}

}  // namespace data::db
