/*
 * Translates between the game's own records and the forms exchanged with the online world, where
 * clothes, house types, personalities and snapshot egg types travel as numbers. createSnapshot()
 * and createMultiplayerSnapshot() write those forms; checkVisitResult() checks an incoming visit,
 * whose snapshot and version loadFromSnapshot() then turns into models that are marked as not to
 * be saved. Egg type and personality numbers are positions in the stattables lists counted from 1,
 * so changing the order of those lists changes the meaning of data already sent. While loading,
 * houses must come before eggs, because the eggs are given the active house's id.
 */
#include "game/data/socialData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/HouseData.h"
#include "game/data/models/modelBase.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"

namespace data::socialData {

using data::models::modelEgg;
using data::models::modelHouse;
using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// A finite number (a number or a text that reads as one), or nil.
Value number(const Value& v) {
    // Booleans and tables are refused before the conversion. A text that does not read as a number
    // gets the NaN fallback, so the finite check below turns it into nil just like an infinity.
    if (!v.isNumber() && !v.isString()) return {};
    double d = v.toNumber(std::nan(""));
    return std::isfinite(d) ? Value(d) : Value();
}

// A whole number from lo to hi, or 0.
int whole(const Value& v, int lo, int hi) {
    // The callers here all pass a lower bound of 1, so 0 can never be a valid answer and serves
    // them as the mark for a missing or refused value.
    const Value n = number(v);
    return n.isNil() ? 0 : static_cast<int>(util::wholeNumber(n, lo, hi).value_or(0));
}

// A text (numbers as their text) cut to the length limit; the fallback for anything else.
std::string text(const Value& v, const std::string& fallback = "") {
    if (!v.isString() && !v.isNumber()) return fallback;
    std::string s = v.toString();
    if (s.size() > kMaxTextLength) s.resize(kMaxTextLength);
    return s;
}

// An id: a non-empty text of at most the length limit, of the characters random ids are made of
// (letters, digits, '!', '_', '-').
std::string id(const Value& v) {
    // A text that is too long is refused, not cut as text() does, since two long ids could become
    // equal once cut.
    if (!v.isString() || v.str().empty() || v.str().size() > kMaxTextLength) return "";
    // The characters are taken as unsigned because isalnum is undefined for negative values, which
    // bytes above 127 would be as a signed char.
    for (unsigned char c : v.str())
        if (!std::isalnum(c) && c != '!' && c != '_' && c != '-') return "";
    return v.str();
}

std::vector<Value> elements(const Value& list, size_t most) {
    std::vector<Value> out;
    if (!list.isTable()) return out;
    // The limit is tested after the push, so most has to be at least 1. The result follows the
    // order of the walk and drops the keys: an element's place in it need not be its index in the
    // table.
    list.table()->forEach([&](const Value&, const Value& e) {
        out.push_back(e);
        return out.size() < most;
    });
    return out;
}

// A stat value: a finite number not below 0 and within reason; else the fallback.
Value stat(const Value& v, const Value& fallback) {
    // The fallback is returned unchecked. Loaded egg stats pass the new egg's own value here,
    // personality weights pass 0.
    Value n = number(v);
    return !n.isNil() && n.toNumber() >= 0 && n.toNumber() <= 1e9 ? n : fallback;
}

// The clothing item of a clothing number (its definition's `index`); "" for none.
std::string clothingForIndex(double index) {
    auto db = comps::dbmanager::instance();
    // Remembers whether this call brought the table in, so that the unload at the end does not
    // take it away from someone who already had it loaded. The result is copied into a string of
    // its own before that.
    bool loadedHere = !db->isLoaded("clothes");
    if (loadedHere) db->load(std::vector<std::string>{"clothes"});
    std::string found;
    auto t = db->tables.find("clothes");
    // The clothes lookup maps each index to its id; a definition whose index is not in it (a
    // downloaded record the table was not prepared with) is still found by its field.
    if (t != db->tables.end() && t->second->lookup.get(Value(index)).isString()) {
        found = t->second->lookup.get(Value(index)).str();
        // The id from the lookup counts only if its definition carries the same index. Otherwise
        // it is cleared, which sends the search on to the walk through the definitions below.
        Value def = t->second->get(found);
        if (!def.isTable() || def["index"] != Value(index)) found.clear();
    }
    if (found.empty() && t != db->tables.end() && t->second->data.isTable())
        t->second->data.table()->forEach([&](const Value& k, const Value& def) {
            if (k.isString() && def.isTable() && def["index"] == Value(index)) found = k.str();
            return found.empty();
        });
    if (loadedHere) db->unload("clothes");
    return found;
}

// The clothing number of a worn item (its definition's `index`); nullopt for none.
std::optional<double> indexForClothing(const std::string& id) {
    auto db = comps::dbmanager::instance();
    bool loadedHere = !db->isLoaded("clothes");
    // The same load and unload pairing as in clothingForIndex(): a table that was loaded before
    // the call stays loaded after it.
    if (loadedHere) db->load(std::vector<std::string>{"clothes"});
    std::optional<double> found;
    if (auto t = db->tables.find("clothes"); t != db->tables.end()) {
        Value index = t->second->get(id)["index"];
        if (index.isNumber() && std::isfinite(index.toNumber())) found = index.toNumber();
    }
    if (loadedHere) db->unload("clothes");
    return found;
}

}  // namespace

Value visualsForSnapshot(const Value& visuals) {
    Value out = arr();
    if (!visuals.isTable()) return out;
    for (size_t i = 1; i <= visuals.length(); ++i) {
        Value entry = visuals[static_cast<int>(i)];
        if (!entry.isTable()) continue;
        Value first = entry[1];
        // An entry may already start with a clothing number, which is kept as it is. Only an item
        // id needs the clothes table.
        std::optional<double> index = first.isNumber() ? std::optional<double>(first.toNumber())
                                                       : indexForClothing(first.toString(""));
        if (!index) {
            Log::warn("socialData: worn item {} has no clothing number; left out of the snapshot", first.describe());
            continue;
        }
        // The wire form is positions 1 to 6; a shared egg's owner and house-type marks (7, 8)
        // belong to its own record, never to the house snapshot.
        Value copy = arr({*index});
        // Copying stops at the first missing position, because append would move later values into
        // the gap. An entry with x and y but no rotation becomes [number, x, y], even if it has a
        // scale.
        for (int k = 2; k <= 6 && !entry[k].isNil(); ++k) copy.table()->append(entry[k]);
        out.table()->append(copy);
    }
    return out;
}

Value checkVisitResult(const Value& resultdata) {
    if (!resultdata.isTable()) {
        Log::warn("socialData: a visit result that is no map is refused");
        return {};
    }
    Value shared = resultdata["sharedData"];
    if (!shared.isTable()) {
        Log::warn("socialData: a visit result without a house snapshot is refused");
        return {};
    }
    Value out = tbl();
    // The copy lets activeHouse be replaced without touching the caller's snapshot. It is shallow,
    // so the nested tables such as houses and eggs are still shared with the caller.
    Value snap(shared.table()->shallowCopy());
    int active = whole(snap["activeHouse"], 1, static_cast<int>(HouseData::HouseTypeLookup().length()));
    if (active == 0) {
        Log::warn("socialData: the visited house type is none; the standard house is shown");
        active = 1;
    }
    snap.set("activeHouse", active);
    out.set("sharedData", snap);
    // A missing field becomes 0 silently; one that is present but no number also becomes 0, with a
    // log line.
    auto num = [&](const char* key) {
        Value n = number(resultdata[key]);
        if (n.isNil() && !resultdata[key].isNil()) Log::warn("socialData: visit field {} is no number; 0 taken", key);
        out.set(key, n.isNil() ? Value(0) : n);
    };
    num("CV");
    num("AI");
    num("H");
    out.set("UN", text(resultdata["UN"]));
    out.set("EID", text(resultdata["EID"]));
    for (int b = 1; b <= 6; ++b) {
        // Appended, not "B" + ...: GCC 12 warns falsely (-Wrestrict) on that.
        std::string h = "B", en = "B";
        h += std::to_string(b);
        h += "H";
        en += std::to_string(b);
        en += "EN";
        num(h.c_str());
        Value name = resultdata[en.c_str()];
        if (!name.isNil()) out.set(en, text(name, "???"));
    }
    return out;
}

namespace {

// The number is the type's position counted from 1, which loadFromSnapshot() reverses with code -
// 1. An unknown type is sent as 1, so the egg still has a type the loader accepts.
double eggTypeCode(const std::string& type) {
    const auto& types = data::stats::stattables::lookupTypes();
    auto at = std::find(types.begin(), types.end(), type);
    return at == types.end() ? 1.0 : static_cast<double>(at - types.begin() + 1);
}

// A creature id is an egg type's name and a personality's name joined.
std::pair<double, double> critterCodes(const std::string& id) {
    // If the lists held "ab" as type 2 and "cd" as personality 3, "abcd" would give {2, 3}. Type 0
    // means that no type name starts the id, and the caller then drops the critter; an unknown
    // personality falls back to 1.
    const auto& types = data::stats::stattables::lookupTypes();
    const auto& perst = data::stats::stattables::lookupPerst();
    double type = 0, person = 1;
    // The first match in list order wins, so where one type name begins with another, their order
    // in the list decides. Empty names are skipped because they would match any id.
    for (size_t i = 0; i < types.size(); ++i)
        if (!types[i].empty() && id.rfind(types[i], 0) == 0) {
            type = static_cast<double>(i + 1);
            break;
        }
    // The personality found nearest the front of the id wins, and on a tie the earlier one in the
    // list. The search starts at the second character, so a name at the very front, where the type
    // stands, is not taken for a personality.
    size_t best = std::string::npos;
    for (size_t i = 0; i < perst.size(); ++i) {
        const size_t at = id.size() > 1 ? id.find(perst[i], 1) : std::string::npos;
        if (at != std::string::npos && at < best) {
            best = at;
            person = static_cast<double>(i + 1);
        }
    }
    return {type, person};
}

Value snapshotEgg(const modelEgg& egg) {
    const Value& d = egg.data;
    Value out = tbl();
    // These values are copied as they are; the checks are made on the reading side, in
    // loadFromSnapshot().
    for (const char* k : {"_id", "name", "slot", "clean1", "clean2", "clean3", "clean4", "energy", "food", "mood", "jealousy", "hp",
                          "status", "growthStage", "growthLevel", "bodyScaleOffset", "bodyTextureId", "eyeLeftScale", "eyeRightScale",
                          "eyeLeftXOffset", "eyeLeftYOffset", "eyeRightXOffset", "eyeRightYOffset"})
        out.set(k, d[k]);
    out.set("eggtype", eggTypeCode(d["eggtype"].toString("normal")));
    Value spots = arr();
    for (int z = 1; z <= 4; ++z) {
        // A zone's record is a list whose positions 1 to 4 and 7 are sent under names. Positions 5
        // and 6 are not sent, and the loader fills them with 0.
        const Value rec = d["dirts"][z];
        auto at = [&](int i) { return number(rec[i]).isNil() ? Value(0) : number(rec[i]); };
        spots.table()->append(tbl({{"id", at(1)}, {"x", at(2)}, {"y", at(3)}, {"rotation", at(4)}, {"tier", at(7)}}));
    }
    out.set("dirtspots", spots);
    Value person = arr();
    const auto& perst = data::stats::stattables::lookupPerst();
    // The weights are stored by name in the egg and sent by position, so the place in the
    // personality list is the only thing that says which weight is which.
    for (size_t i = 0; i < perst.size(); ++i) person.set(static_cast<int>(i + 1), stat(d["person"][perst[i].c_str()], Value(0)));
    out.set("person", person);
    out.set("visuals", visualsForSnapshot(d["visuals"]));
    return out;
}

}  // namespace

Value createSnapshot(const Value& userData, const std::map<std::string, std::shared_ptr<modelHouse>>& houses,
                     const std::map<std::string, std::shared_ptr<modelEgg>>& eggs) {
    Value out = tbl();
    out.set("_id", userData["_id"]);
    out.set("activeHouse", HouseData::houseTypeNumber(userData["houseType"].toString("standard")));
    out.set("goldenBaskets", userData["goldenBaskets"].isTable() ? Value(userData["goldenBaskets"].table()->shallowCopy()) : arr());
    Value hs = tbl();
    for (const auto& [key, house] : houses) {
        if (!house || !house->data.isTable()) continue;
        hs.set(key, tbl({{"_id", key}, {"housetype", HouseData::houseTypeNumber(house->data["housetype"].toString("standard"))}}));
    }
    out.set("houses", hs);
    Value yards = arr();
    for (const Value& y : elements(userData["backyard"], kMaxYards)) {
        // The six slots are filled with empty critters first, so the list has no gaps and slot
        // numbers can be used as positions. Of two critters in the same slot, the later one stays.
        Value critters = arr();
        for (int slot = 1; slot <= static_cast<int>(kMaxCrittersPerYard); ++slot)
            critters.table()->append(tbl({{"slot", slot}, {"type", 0}, {"perst", 0}, {"x", 0}, {"y", 0}, {"shiny", false}}));
        for (const Value& c : elements(y["critters"], 64)) {
            const int slot = whole(c["slot"], 1, static_cast<int>(kMaxCrittersPerYard));
            if (slot == 0) continue;
            auto [type, person] = critterCodes(c["id"].toString(""));
            // No known type starts this id, so the slot keeps its empty entry.
            if (type == 0) continue;
            Value off = c["offset"];
            critters.set(slot, tbl({{"slot", slot},
                                    {"type", type},
                                    {"perst", person},
                                    {"x", number(off["x"]).isNil() ? Value(0) : number(off["x"])},
                                    {"y", number(off["y"]).isNil() ? Value(0) : number(off["y"])},
                                    {"shiny", c["shiny"].truthy()}}));
        }
        yards.table()->append(tbl({{"template", y["template"]}, {"critters", critters}}));
    }
    out.set("backyard", yards);
    Value slots = arr();
    // An empty record is laid down for each basket, and the eggs then replace the one at their
    // slot. With a single egg in basket 3, entries 1, 2, 4, 5 and 6 stay empty tables.
    for (size_t i = 0; i < kMaxEggs; ++i) slots.table()->append(tbl());
    for (const auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable()) continue;
        // Dead and buried eggs are passed over before their slot is looked at, so they cannot
        // overwrite a living egg that has the same basket.
        const std::string status = egg->data["status"].toString("");
        if (status == "dead" || status == "buried") continue;
        const int slot = whole(egg->data["slot"], 1, static_cast<int>(kMaxEggs));
        if (slot == 0) continue;
        slots.set(slot, snapshotEgg(*egg));
    }
    out.set("eggs", slots);
    return out;
}

std::optional<double> clothingIndexOf(const std::string& id) { return indexForClothing(id); }

Value visualsFromMultiplayerSnapshot(const Value& visuals, const Value& owners) {
    Value out = arr();
    for (const Value& v : elements(visuals, 64)) {
        if (!v.isTable()) continue;
        // An unreadable number and a number the clothes table lacks both end as an empty item, and
        // the entry is dropped.
        const Value code = number(v[1]);
        const std::string item = code.isNil() ? "" : clothingForIndex(code.toNumber());
        if (item.empty()) continue;
        Value entry = arr({Value(item)});
        // Missing offsets and rotation become 0 but a missing scale becomes 1, as 0 would shrink
        // the item to nothing. [12, 30] turns into [item, 30, 0, 0, 1].
        for (int i = 2; i <= 5; ++i) entry.set(i, number(v[i]).isNil() ? Value(i == 5 ? 1 : 0) : number(v[i]));
        if (!v[6].isNil()) entry.set(6, v[6].truthy());
        const Value place = number(v[7]);
        // The place is held to the range of the list and to whole numbers before it is cast to an
        // index. With two owners, 2 gives the second name, while 3 or 1.5 leaves position 7 unset
        // and keeps the rest of the entry.
        if (!place.isNil() && owners.isTable() && place.toNumber() >= 1 && place.toNumber() <= static_cast<double>(owners.length()) &&
            place.toNumber() == std::floor(place.toNumber())) {
            const Value name = owners[static_cast<int>(place.toNumber())];
            if (name.isString() && name.str().size() <= 64) entry.set(7, name);
        }
        const Value house = number(v[8]);
        // The bounds keep the cast to int within range; whether the number is a known house type
        // is decided by the name coming back non-empty.
        if (!house.isNil() && house.toNumber() >= 1 && house.toNumber() <= 99 && house.toNumber() == std::floor(house.toNumber()))
            if (const std::string type = HouseData::houseTypeFromNumber(static_cast<int>(house.toNumber())); !type.empty())
                entry.set(8, type);
        out.table()->append(entry);
    }
    return out;
}

Value createMultiplayerSnapshot(const modelEgg& egg) {
    const Value& d = egg.data;
    Value out = tbl();
    if (!d.isTable()) return out;
    const double now = data::models::modelBase::now();
    for (const char* k : {"_id", "name", "created", "clean1", "clean2", "clean3", "clean4", "energy", "food", "mood", "hp",
                          "slot", "status", "lastMultiplayerTransfer", "growthLevel", "growthStage", "jealousy",
                          "bodyScaleOffset", "bodyTextureId", "eyeLeftScale", "eyeRightScale", "eyeLeftXOffset",
                          "eyeLeftYOffset", "eyeRightXOffset", "eyeRightYOffset", "payForFriends", "vaccinated"})
        out.set(k, d[k]);
    const std::string type = d["eggtype"].toString("normal");
    out.set("eggtype", type);
    const auto& types = data::stats::stattables::lookupTypes();
    // The same numbering as eggTypeCode(): position counted from 1, and 1 for a type that is not
    // in the list. The name is sent beside it, so an unknown type is not lost.
    auto at = std::find(types.begin(), types.end(), type);
    out.set("typeicon", at == types.end() ? 1.0 : static_cast<double>(at - types.begin() + 1));

    // Worn items: the clothing number, the offsets, rotation and scale with their defaults, the
    // stay mark, the putter's place among the owners and the house type's number.
    const Value owners = d["owners"].isTable() ? Value(d["owners"].table()->shallowCopy()) : arr();
    Value visuals = arr();
    for (const Value& v : elements(d["visuals"], 64)) {
        if (!v.isTable()) continue;
        std::optional<double> index = v[1].isNumber() ? std::optional<double>(v[1].toNumber()) : indexForClothing(v[1].toString(""));
        if (!index) {
            Log::warn("socialData: worn item {} has no clothing number; left out of the shared egg", v[1].describe());
            continue;
        }
        Value entry = arr({*index});
        // Gaps are filled with the defaults, unlike in visualsForSnapshot(), because positions 6
        // to 8 have a meaning of their own and must not slide forward.
        for (int i = 2; i <= 5; ++i) entry.set(i, number(v[i]).isNil() ? Value(i == 5 ? 1 : 0) : number(v[i]));
        entry.set(6, v[6]);
        // The name is replaced by its first place in owners: with owners "a" and "b", an item put
        // on by "b" carries 2. A name that is not among them leaves the position unset. The owners
        // list sent along must keep this order, since visualsFromMultiplayerSnapshot() reads the
        // name back by place.
        if (v[7].isString() && !v[7].str().empty())
            for (size_t i = 1; i <= owners.length(); ++i)
                if (owners[static_cast<int>(i)] == v[7]) {
                    entry.set(7, static_cast<double>(i));
                    break;
                }
        if (v[8].isString() && !v[8].str().empty()) entry.set(8, HouseData::houseTypeNumber(v[8].str()));
        visuals.table()->append(entry);
    }
    out.set("visuals", visuals);
    out.set("owners", owners);
    const Value pref = d["basePref"];
    out.set("basePref", tbl({{"like", pref["like"]}, {"dislike", pref["dislike"]}, {"indifferent", pref["indifferent"]}}));
    Value person = arr();
    const auto& perst = data::stats::stattables::lookupPerst();
    for (size_t i = 0; i < perst.size(); ++i) person.set(static_cast<int>(i + 1), stat(d["person"][perst[i].c_str()], Value(0)));
    out.set("person", person);
    const Value request = egg.getActiveRequest();
    out.set("lifeDeathRequest_name", request.isTable() ? request["name"].toString("") : std::string());
    out.set("lifeDeathRequest_asked", d["lifeDeathRequest_asked"]);
    // Sickness is sent as the time passed, not as a moment, so the receiver does not depend on
    // this device's clock. At now = 1000 a stored time of 400 is sent as 600; an unreadable one
    // falls back to now and gives 0. A healthy egg carries a fixed 1.
    const std::string sickness = d["sickness"].toString("none");
    if (sickness == "none" || sickness.empty()) {
        out.set("sickness", "none");
        out.set("sicknessTime", 1);
    } else {
        out.set("sickness", sickness);
        out.set("sicknessTime", now - number(d["sicknessTime"]).toNumber(now));
    }
    out.set("inLimbo", d["inLimbo"].truthy());
    out.set("notifications", d["notifications"].isTable() ? Value(d["notifications"].table()->shallowCopy()) : tbl());
    out.set("grades", d["grades"].isTable() ? Value(d["grades"].table()->deepCopy()) : arr());
    out.set("achievements", d["achievements"].isTable() ? Value(d["achievements"].table()->deepCopy()) : tbl());
    // The time-out is likewise sent as what remains: an expiry of 1060 at now = 1000 gives 60. One
    // that has passed or was never set gives 0, never a negative number.
    const double expiry = number(d["timeout"]["expiry"]).toNumber(0);
    out.set("timeout", expiry <= 0 || expiry <= now ? 0.0 : expiry - now);
    return out;
}

VisitModels loadFromSnapshot(const Value& snapshot, double version) {
    VisitModels out;
    // Both lists are made before the first return, so a refused snapshot still gives callers
    // tables to walk instead of nil.
    out.goldenBaskets = arr();
    out.backyard = arr();
    if (!snapshot.isTable()) {
        Log::warn("socialData: a house snapshot that is no map gives an empty house");
        return out;
    }
    double now = data::models::modelBase::now();
    std::string owner = text(snapshot["_id"]);

    // 1. Gilded baskets.
    for (const Value& b : elements(snapshot["goldenBaskets"], 6)) {
        // Numbers outside 1 to 6 and repeats are dropped: [2, 2, 9, 5] becomes [2, 5].
        int n = whole(b, 1, 6);
        if (n == 0) continue;
        bool held = false;
        for (const Value& g : elements(out.goldenBaskets, 6)) held = held || g == Value(n);
        if (!held) out.goldenBaskets.table()->append(Value(n));
    }

    // 2. Houses.
    int active = whole(snapshot["activeHouse"], 1, 99);
    // Counts the entries looked at, including refused ones, so a long list of unusable houses also
    // ends the walk at the limit.
    size_t seen = 0;
    if (snapshot["houses"].isTable())
        snapshot["houses"].table()->forEach([&](const Value&, const Value& e) {
            if (++seen > kMaxHouses) {
                Log::warn("socialData: a snapshot with more than {} houses; the rest are left out", kMaxHouses);
                return false;
            }
            std::string hid = id(e["_id"]);
            int code = whole(e["housetype"], 1, 99);
            std::string type = HouseData::houseTypeFromNumber(code);
            // Of two houses with the same id the first stays, so a later entry cannot replace a
            // model that is already in the map.
            if (hid.empty() || type.empty() || out.houseModels.count(hid)) {
                Log::warn("socialData: a visited house without a usable id or type is left out");
                return true;
            }
            auto house = modelHouse::create(tbl({{"new", true}, {"noSave", true}, {"_id", hid}, {"user_id", owner}}));
            // The title and coin multiplier come from this game's own definition of the house
            // type; from the snapshot only the id, the type and the owner are taken.
            Value create = HouseData::getType(type)["create"];
            house->data.set("housetype", type);
            house->data.set("created", now);
            house->data.set("updated", now);
            if (create["title"].isString()) house->data.set("title", create["title"]);
            if (number(create["coinMultiplier"]).toNumber(0) > 0) house->data.set("coinMultiplier", create["coinMultiplier"]);
            house->data.set("state", "normal");
            house->data.set("inv", arr());
            house->data.set("coins", 0);
            out.houseModels[hid] = house;
            // The snapshot names its active house by type, not by id, so the first house of that
            // type is chosen. The id stays empty when none matches.
            if (code == active && out.activeHouseId.empty()) out.activeHouseId = hid;
            return true;
        });

    // 3-6. Eggs.
    const auto& types = data::stats::stattables::lookupTypes();
    for (const Value& e : elements(snapshot["eggs"], kMaxEggs)) {
        if (!e.isTable() || e["_id"].isNil()) continue;  // an empty basket
        std::string eid = id(e["_id"]);
        int code = whole(e["eggtype"], 1, static_cast<int>(types.size()));
        int slot = whole(e["slot"], 1, 6);
        // The checks come before the model is made; the type number in particular is used below as
        // an index into types without another test.
        if (eid.empty() || code == 0 || slot == 0 || out.eggModels.count(eid)) {
            Log::warn("socialData: a visited egg without a usable id, type or basket is left out");
            continue;
        }
        // The active house's id is taken from the houses loaded above. It is empty if no house of
        // the active type was usable, and the egg is still made.
        auto egg = modelEgg::create(tbl({{"new", true}, {"noSave", true}, {"_id", eid},
                                         {"house_id", out.activeHouseId}, {"basket_id", slot}}));
        const Value& d = egg->data;
        d.set("eggtype", types[static_cast<size_t>(code - 1)]);
        // The body data is set before the stats and the texture, so usable snapshot values written
        // below are the last word.
        egg->setBodyData(data::stats::stattables::getBody(types[static_cast<size_t>(code - 1)]));
        // The snapshot's own times are not used: these all start at the one moment taken at the
        // top of the load.
        for (const char* k : {"created", "updated", "cleanupdate", "sleepupdate", "foodupdate", "moodupdate",
                              "energyupdate", "sweettick"})
            d.set(k, now);
        d.set("name", text(e["name"], "???"));
        d.set("slot", slot);
        // A stat that is missing, negative or too large leaves the new egg's own value in place.
        for (const char* k : {"clean1", "clean2", "clean3", "clean4", "mood", "food", "energy", "jealousy", "hp", "growthLevel"})
            d.set(k, stat(e[k], d[k]));
        // At least one stage is assumed, so the range below is never empty. With three stages, 3
        // is kept and 4 falls back to 1, not to the highest stage.
        int stages = std::max(1, data::stats::stattables::getNumGrowthStages(d["eggtype"].str()));
        int stage = whole(e["growthStage"], 1, stages);
        d.set("growthStage", stage ? stage : 1);
        // The status in the snapshot is ignored; a visited egg always starts idle.
        d.set("status", "idle");
        Value tex = number(e["bodyTextureId"]);
        if (!tex.isNil()) d.set("bodyTextureId", std::floor(tex.toNumber()));
        d.set("timeout", tbl({{"expiry", 0}}));

        // Dirt of the four zones: positions 1-4 and 7 of each zone's record.
        Value dirts = d["dirts"].isTable() ? d["dirts"] : tbl();
        auto spots = elements(e["dirtspots"], 4);
        for (int z = 1; z <= 4; ++z) {
            // Spot n belongs to zone n by its place in the list. A zone without a spot gets a
            // record of zeros, which replaces whatever the new egg had there.
            Value s = z <= static_cast<int>(spots.size()) ? spots[static_cast<size_t>(z - 1)] : Value();
            Value rec = arr({0, 0, 0, 0, 0, 0, 0});
            const char* fields[] = {"id", "x", "y", "rotation"};
            for (int i = 0; i < 4; ++i) rec.set(i + 1, number(s[fields[i]]).isNil() ? Value(0) : number(s[fields[i]]));
            rec.set(7, number(s["tier"]).isNil() ? Value(0) : number(s["tier"]));
            dirts.set(z, rec);
        }
        d.set("dirts", dirts);

        // Personality weights by personality number.
        if (e["person"].isTable()) {
            Value person = tbl();
            // Turns the positions written by snapshotEgg() back into names. A weight that is
            // missing or unusable becomes 0, so the six personalities are set whenever the
            // snapshot has a person table.
            for (int i = 1; i <= 6; ++i) person.set(data::stats::stattables::personalityFromIndex(i), stat(e["person"][i], Value(0)));
            d.set("person", person);
        }

        // Clothes whose number the clothing table knows.
        Value visuals = arr();
        for (const Value& v : elements(e["visuals"], 32)) {
            Value codeV = number(v[1]);
            std::string item = codeV.isNil() ? "" : clothingForIndex(codeV.toNumber());
            if (item.empty()) continue;
            Value entry = arr({Value(item)});
            for (int i = 2; i <= 5; ++i) entry.set(i, number(v[i]).isNil() ? Value(i == 5 ? 1 : 0) : number(v[i]));
            if (!v[6].isNil()) entry.set(6, v[6].truthy());
            visuals.table()->append(entry);
        }
        // The shift works on the finished list, before the egg receives it. It needs the owner
        // model and is skipped when there is none.
        if (version < 3)
            if (auto o = data::models::owner()) o->fixPre1010Visuals(visuals);
        d.set("visuals", visuals);
        out.eggModels[eid] = egg;
    }

    // 7. Backyard.
    const auto& perst = data::stats::stattables::lookupPerst();
    // The critter counter runs on across the yards, so no two critters share an egg_id: after two
    // in yard 1, the first in yard 2 gets 3. The yard number is the yard's place in the list.
    int numbered = 0, yardNo = 0;
    for (const Value& y : elements(snapshot["backyard"], kMaxYards)) {
        ++yardNo;
        Value yard = tbl({{"template", whole(y["template"], 1, static_cast<int>(kMaxYards))}, {"critters", arr()}});
        // An unusable template is replaced by 1 for odd yards and 2 for even ones.
        if (yard["template"] == Value(0)) yard.set("template", yardNo % 2 ? 1 : 2);
        for (const Value& c : elements(y["critters"], kMaxCrittersPerYard)) {
            int type = whole(c["type"], 1, static_cast<int>(types.size()));
            if (type == 0) continue;  // an empty slot
            int p = whole(c["perst"], 1, static_cast<int>(perst.size()));
            // Joins the two names into the creature id that critterCodes() takes apart. An
            // unusable personality number takes the first personality, while an unusable type has
            // already skipped the critter.
            std::string critterId = types[static_cast<size_t>(type - 1)] + perst[static_cast<size_t>(p ? p - 1 : 0)];
            // The slot may be 0 and the coordinates nil here when the snapshot's values were
            // unusable; shiny is accepted as either 1 or true.
            Value rec = modelHouse::makeCritterData(tbl({{"id", critterId},
                                                         {"yard", yardNo},
                                                         {"slot", whole(c["slot"], 1, static_cast<int>(kMaxCrittersPerYard))},
                                                         {"egg_id", ++numbered},
                                                         {"x", number(c["x"])},
                                                         {"y", number(c["y"])},
                                                         {"shiny", c["shiny"] == Value(1) || c["shiny"] == Value(true)}}));
            rec.set("rewarded", true);
            yard["critters"].table()->append(rec);
        }
        out.backyard.table()->append(yard);
    }
    return out;
}

}  // namespace data::socialData
