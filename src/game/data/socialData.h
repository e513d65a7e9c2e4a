#pragma once
// What the saved game takes from the online world when the player visits another player's house:
// the visit result, and the visited player's house snapshot turned back into models the house
// scenes can show. Both come from outside: every field is checked, and what is missing, of the
// wrong kind or out of range is left out with a log line (never the record itself).
//
// Visit result (the online world's result data): sharedData (the house snapshot), CV (the
// server's version of the snapshot), UN (user name), EID, AI (avatar icon), H (hearts), B1H to
// B6H (hearts of the eggs in baskets 1 to 6) and, for a basket with an egg, B<n>EN (its name).
//
// House snapshot: {_id, activeHouse (house type number 1 standard, 2 enchanted, 3 haunted),
// goldenBaskets, houses = {key = {_id, housetype (number)}}, backyard = [{template, critters =
// [{slot, type, perst, x, y, shiny}]}], eggs = [up to 6 egg entries]}; egg entries carry _id, name,
// slot, the stats, growthStage, growthLevel, eggtype (number), dirtspots, person (weights by
// personality number), visuals ([clothing number, x, y, rotation, scale, fixed]) and bodyTextureId.

#include <map>
#include <optional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace data::models {
class modelEgg;
class modelHouse;
}  // namespace data::models

namespace data::socialData {

// Limits of what a snapshot may hold; anything beyond is left out.
constexpr size_t kMaxHouses = 16;
constexpr size_t kMaxEggs = 6;
constexpr size_t kMaxYards = 13;
constexpr size_t kMaxCrittersPerYard = 6;
constexpr size_t kMaxTextLength = 64;

// The checked visit result: a new map holding only the fields above with their kinds (texts for
// UN, EID and the egg names; numbers for CV, AI, H and the hearts, 0 when missing) and sharedData
// with activeHouse a house type number (1 when it is none). nil when the result is no map or holds
// no snapshot map.
platform::Value checkVisitResult(const platform::Value& resultdata);

// The worn-item entries of an egg as its snapshot for the online world carries them: each entry's
// item id replaced by its clothing number (the clothes definition's `index`, which the world
// stores), then positions 2 to 6 (offsets, rotation, scale, fixed-part flag) and nothing after
// them; an entry whose item has none is left out with a log line. A snapshot's loader turns the
// numbers back into ids through the clothes lookup (loadFromSnapshot).
platform::Value visualsForSnapshot(const platform::Value& visuals);

// The house snapshot of the player's own records sent with the sign-up and the share: _id,
// activeHouse (the user's house type as number), goldenBaskets, houses {house id = {_id,
// housetype}}, backyard [{template, critters = 6 x {slot, type, perst, x, y, shiny}}] (an empty
// slot all 0 and false) and eggs (6 entries by basket slot; a slot without a live egg is an empty
// record). Eggs carry their stats, eggtype as number, dirtspots (4 x {id, x, y, rotation, tier}),
// person (weights by personality number), visuals (clothing number first) and looks.
platform::Value createSnapshot(const platform::Value& userData,
                               const std::map<std::string, std::shared_ptr<data::models::modelHouse>>& houses,
                               const std::map<std::string, std::shared_ptr<data::models::modelEgg>>& eggs);

// The shared-egg record (`MultiEggData`) sent with every create and update of a shared egg: the
// egg's stats, looks, owners, preferences, request, sickness, grades and time-out as the online
// world stores them for both owners (egg type as name and as number, personality weights by
// number, worn items by clothing number with their putter's place in `owners` and their house
// type's number). Never the whole record: the update times, the request record and the other
// fields of this device stay home.
platform::Value createMultiplayerSnapshot(const data::models::modelEgg& egg);

// The reverse of the shared-egg record's worn items (outside input): each entry's clothing number
// back to the item id (entries the clothes table lacks are left out), offsets, rotation, scale and
// the stay mark copied, the putter's place to the name at that place of `owners` (when there is
// one) and the house type's number to its name. At most 64 entries.
platform::Value visualsFromMultiplayerSnapshot(const platform::Value& visuals, const platform::Value& owners);
// The clothing number of a clothing item (its definition's `index`), none when it has none.
std::optional<double> clothingIndexOf(const std::string& id);

struct VisitModels {
    platform::Value goldenBaskets;  // list of basket numbers
    std::map<std::string, std::shared_ptr<data::models::modelHouse>> houseModels;  // never saved
    std::map<std::string, std::shared_ptr<data::models::modelEgg>> eggModels;      // never saved
    platform::Value backyard;       // list of yards {template, critters}
    std::string activeHouseId;      // the house of the snapshot's active type ("" without one)
};

// The visited player's houses, eggs and backyard from a snapshot; version is the server's version
// of it (CV): below 3 the eggs' clothes get the egg manager's pre-1010 shift.
VisitModels loadFromSnapshot(const platform::Value& snapshot, double version);

}  // namespace data::socialData
