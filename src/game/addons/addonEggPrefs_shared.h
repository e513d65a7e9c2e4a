#pragma once
// Small helpers shared by the request engine's files (addonEggPrefs*.cpp); not for other modules.

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/db/DBTypes.h"
#include "platform/value/value.h"

namespace addons::eggprefs {

// The text of a value ("" for anything else).
std::string text(const platform::Value& v);
// A set of names as the records keep it: a map name -> true (or, from older data, a list).
bool setHas(const platform::Value& set, const std::string& name);
std::vector<std::string> setNames(const platform::Value& set);
// The food categories in order (data.foodcategories).
std::vector<std::string> foodCategories();
// The max of a stat family of the egg's body (0 without one).
double statMax(const EggPtr& egg, const char* family);
std::string dateText(double seconds);

inline std::string upperText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The growth key of a minigame's fulfilment; null for a name that is no minigame.
inline const char* minigameGrowthKey(const std::string& game) {
    if (game == "sleep") return "EGGPREF_GROWTH_MINIGAME_SLEEPING";
    if (game == "rirevide") return "EGGPREF_GROWTH_MINIGAME_RIREVIDE";
    if (game == "rorarizariz") return "EGGPREF_GROWTH_MINIGAME_RORARIZARIZ";
    if (game == "eggbalance") return "EGGPREF_GROWTH_MINIGAME_EGGBALANCE";
    if (game == "vuvirezu") return "EGGPREF_GROWTH_MINIGAME_VUVIREZU";
    if (game == "dovovazadev") return "EGGPREF_GROWTH_MINIGAME_DOVOVAZADEV";
    if (game == "dozodaderidav") return "EGGPREF_GROWTH_MINIGAME_DOZODADERIDAV";
    return nullptr;
}

// The seven clothing categories: mask (CLOTHES | the category's type) and the category's bit.
struct ClothingCategory {
    uint32_t mask;
    uint32_t bit;
};
inline const std::vector<ClothingCategory>& clothingCategories() {
    using T = data::db::DBTypes;
    static const std::vector<ClothingCategory> c = {
        {T::CLOTHES | T::ACC, T::ACC},         {T::CLOTHES | T::HAIR, T::HAIR},   {T::CLOTHES | T::HAT, T::HAT},
        {T::CLOTHES | T::ONSIE, T::ONSIE},     {T::CLOTHES | T::STICKER, T::STICKER},
        {T::CLOTHES | T::EYES, T::EYES},       {T::CLOTHES | T::MOUTH, T::MOUTH}};
    return c;
}
inline uint32_t allClothingCategories() {
    uint32_t all = 0;
    for (const auto& c : clothingCategories()) all |= c.bit;
    return all;
}

}  // namespace addons::eggprefs
