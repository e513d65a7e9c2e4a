// Questions several scenes ask about the player's eggs: the encyclopaedia's homeland marks, the
// revive list, the profile statistics, the costumed eggs, the longest-serving egg, the healthy
// count and runaway shared eggs.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"

namespace data {

using models::modelEgg;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kCostumePack = "PZ_PID_HalloweenPack";
constexpr size_t kCostumedListLength = 6;

// The home player's egg map while a visit runs, else the manager's.
std::map<std::string, std::shared_ptr<modelEgg>> homeEggMap(const eggmanager& m) {
    // Without a visit this is a copy of the manager's map. The copy shares the egg models, so a
    // change to a model is seen everywhere, but adding or erasing entries in it changes nothing.
    if (!m.isVisiting()) return m.eggs;
    std::map<std::string, std::shared_ptr<modelEgg>> out;
    Value home = m.appsession.path("home.eggs");
    // During a visit the home eggs are read back from the session's home table. Entries that are
    // not egg models or have no text key are dropped, and a missing table gives an empty map.
    if (home.isTable())
        home.table()->forEach([&](const Value& k, const Value& v) {
            if (auto e = v.as<modelEgg>(); e && k.isString()) out[k.str()] = e;
            return true;
        });
    return out;
}

// Reads a 1-based list into plain strings so callers can look ids up in a map. Numbers become text
// and other kinds of element are skipped; a value that is no table gives an empty vector.
std::vector<std::string> listIds(const Value& list) {
    std::vector<std::string> out;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
        if (Value v = list[static_cast<int>(i)]; v.isString() || v.isNumber()) out.push_back(v.toString());
    return out;
}

// The entry of a tally with the highest count; an entry must be above the best so far.
std::pair<Value, double> highest(const Value& tally) {
    // With no count above 0, best stays nil and the count 0. On a tie the entry met first stays.
    // The tally must be a table, since it is walked unchecked.
    Value best;
    double count = 0;
    tally.table()->forEach([&](const Value& k, const Value& v) {
        if (v.toNumber(0) > count) {
            best = k;
            count = v.toNumber(0);
        }
        return true;
    });
    return {best, count};
}

}  // namespace

// Picks the key with the largest finite weight above 0. Weights of 0.2 and 0.7 give the second
// key; an empty table, or one with only zero or negative weights, gives "normal".
std::string eggmanager::dominantPersonality(const Value& person) {
    std::string best = "normal";
    double weight = 0;
    if (person.isTable())
        person.table()->forEach([&](const Value& k, const Value& w) {
            // The finite check matters for infinity, which would otherwise beat every real weight.
            if (k.isString() && w.isNumber() && std::isfinite(w.toNumber()) && w.toNumber() > weight) {
                best = k.str();
                weight = w.toNumber();
            }
            return true;
        });
    return best;
}

// Finds or creates the egg's entry among the released eggs, then marks it. An egg that already has
// an entry keeps its timestamp, type and personality; only the mark and the critter record are
// renewed.
void eggmanager::critterReleased(const std::string& eggId, const Value& record) {
    auto user = currentuser;
    if (!user || !user->data.isTable()) return;
    Value encyc = user->data["encyc"];
    if (!encyc.isTable()) {
        encyc = platform::tbl({{"releasedeggs", platform::arr()}, {"hatchedeggs", platform::tbl()}});
        user->data.set("encyc", encyc);
    }
    // The encyclopaedia can exist without this list, so it is created separately and the hatched
    // eggs beside it are kept.
    if (!encyc["releasedeggs"].isTable()) encyc.set("releasedeggs", platform::arr());
    Value list = encyc["releasedeggs"];
    Value entry;
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)]["instanceid"].toString() == eggId) entry = list[static_cast<int>(i)];
    if (!entry.isTable()) {
        Value def = critters::getData(record["id"].toString());
        std::string img = def["img"].toString();
        // The personality is whatever follows the first underscore of the critter's image name:
        // "fox_shy" would give "shy", and a name without an underscore gives "normal".
        auto us = img.find('_');
        entry = platform::tbl({{"instanceid", eggId},
                               {"timestamp", models::modelBase::now()},
                               {"eggtype", def["egg"].isString() ? def["egg"] : Value("normal")},
                               {"personality", us == std::string::npos ? std::string("normal") : img.substr(us + 1)},
                               {"name", record["name"]},
                               {"msgtime", models::modelBase::now()}});
        list.table()->append(entry);
    }
    // The entry is already in the list here. It is a handle on the same table, so these writes
    // reach the user's record for new and old entries alike.
    entry.set("inzoo", true);
    if (record.isTable()) entry.set("critter", record);
    user->dirty = true;
}

// The form for callers without a critter record: it marks an existing entry and never creates one.
// An unknown id changes nothing and leaves the user unmarked for saving.
void eggmanager::critterReleased(const std::string& eggId) {
    auto user = currentuser;
    Value list = user && user->data.isTable() ? user->data.path("encyc.releasedeggs") : Value();
    if (!list.isTable()) return;
    for (size_t i = 1; i <= list.length(); ++i) {
        Value e = list[static_cast<int>(i)];
        if (e.isTable() && e["instanceid"].toString() == eggId) {
            e.set("inzoo", true);
            user->dirty = true;
            return;
        }
    }
}

// Keeps at most one entry per egg id. A repeated call leaves the first entry, and the model it
// holds, in place.
void eggmanager::addDeadEggToReviveList(const std::shared_ptr<modelEgg>& egg) {
    if (!egg || !egg->data.isTable()) return;
    if (!revivableEggs.isTable()) revivableEggs = arr();
    // The record's own id is used first, with the model's id as the fallback; removal compares
    // against this same stored text.
    const std::string id = egg->data["_id"].toString(egg->_id);
    for (size_t i = 1; i <= revivableEggs.length(); ++i)
        if (revivableEggs[static_cast<int>(i)]["instanceid"].toString() == id) return;
    revivableEggs.table()->append(tbl({{"instanceid", id}, {"eggmodel", egg}}));
}

// Returns true only if an entry was removed. Leaving right after the removal is needed because
// later indexes would have shifted; one match is enough, since adding refuses duplicates.
bool eggmanager::removeBuriedEggFromReviveList(const std::string& eggId) {
    if (!revivableEggs.isTable()) return false;
    for (size_t i = 1; i <= revivableEggs.length(); ++i)
        if (revivableEggs[static_cast<int>(i)]["instanceid"].toString() == eggId) {
            revivableEggs.table()->remove(i);
            return true;
        }
    return false;
}

Value eggmanager::compileProfileStatistics() const {
    Value hatchedMap = session()["hatched"], diedMap = session()["died"];
    const bool noHatched = !hatchedMap.isTable() || hatchedMap.table()->empty();
    const bool noDied = !diedMap.isTable() || diedMap.table()->empty();
    Value hearted = tbl({{"count", 0}});
    Value stats = tbl({{"hearted", hearted}, {"adopted", tbl()}, {"hatched", tbl()}, {"personality", tbl()},
                       {"hatchedCount", 0}, {"mostAdopted", tbl({{"count", 0}})},
                       {"mostHatched", tbl({{"count", 0}})}});
    // With nothing to count, the result keeps its zero counts and empty tallies, without even the
    // zero entries for each egg type.
    if (eggs.empty() && noHatched && noDied) return stats;

    Value adopted = stats["adopted"], hatched = stats["hatched"], personality = stats["personality"];
    // Each known egg type starts at 0. These entries also decide what is counted later, so leaving
    // out "tutorial" here keeps it out of both tallies.
    if (const Value& bodies = stats::stattables::body(); bodies.isTable())
        bodies.table()->forEach([&](const Value& type, const Value&) {
        if (type.isString() && type.str() != "tutorial") {
            adopted.set(type, 0);
            hatched.set(type, 0);
        }
        return true;
    });
    if (Value person = modelEgg::getCopyOfDefault()["person"]; person.isTable())
        person.table()->forEach([&](const Value& k, const Value&) {
            personality.set(k, 0);
            return true;
        });
    // Raises only keys that were seeded with a number, so an unknown type or personality is
    // ignored instead of adding a new row.
    auto count = [](const Value& tally, const Value& key) {
        if (tally[key].isNumber()) tally.set(key, tally[key].toNumber() + 1);
    };

    // A current egg needs more than 0 hearts to be named, and an equal count does not replace the
    // earlier one. If no egg qualifies, the table keeps its count of 0 and has no name.
    double best = 0;
    for (const auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable()) continue;
        Value rec = egg->data;
        count(adopted, rec["eggtype"]);
        if (rec["hearts"].toNumber(0) > best) {
            best = rec["hearts"].toNumber(0);
            hearted.set("name", rec["name"]);
            hearted.set("count", best);
            hearted.set("eggtype", rec["eggtype"]);
        }
    }
    // Adopted covers current, hatched and dead eggs together. Two current, one hatched and one
    // dead egg of a seeded type give 4 adopted but 1 hatched. The total counts each hatched
    // record, even if its type has no tally.
    double hatchedCount = 0;
    if (!noHatched)
        hatchedMap.table()->forEach([&](const Value&, const Value& rec) {
            if (!rec.isTable()) return true;
            ++hatchedCount;
            count(adopted, rec["eggtype"]);
            count(hatched, rec["eggtype"]);
            // Here no weight above 0 means no personality at all.
            std::string p;
            double w = 0;
            if (Value person = rec["person"]; person.isTable())
                person.table()->forEach([&](const Value& k, const Value& v) {
                    if (k.isString() && v.toNumber(0) > w) {
                        p = k.str();
                        w = v.toNumber(0);
                    }
                    return true;
                });
            if (!p.empty()) count(personality, p);
            return true;
        });
    if (!noDied)
        diedMap.table()->forEach([&](const Value&, const Value& rec) {
            if (rec.isTable()) count(adopted, rec["eggtype"]);
            return true;
        });
    stats.set("hatchedCount", hatchedCount);
    auto [type, typeCount] = highest(adopted);
    stats.set("mostAdopted", tbl({{"eggType", type}, {"count", typeCount}}));
    auto [pers, persCount] = highest(personality);
    stats.set("mostHatched", tbl({{"personality", pers}, {"count", persCount}}));
    return stats;
}

// Ranks the eggs that wear more than two items and stores the best as id and score pairs in the
// session, replacing the previous list. Without the item database or the pack, the ranking uses
// item counts alone.
void eggmanager::updateCostumedEggList() {
    auto map = homeEggMap(*this);
    auto db = comps::dbmanager::instance();
    std::vector<std::string> costume;
    if (db) {
        db->load(Value("store"));
        if (auto item = db->getById(kCostumePack, "store"))
            costume = listIds(item->def.path("contents.unlock.clothes"));
    }
    struct Entry {
        std::string id;
        double score;
    };
    std::vector<Entry> list;
    std::vector<std::string> seen;
    auto user = currentuser;
    for (const std::string& id : listIds(user && user->data.isTable() ? user->data["eggs"] : Value())) {
        auto it = map.find(id);
        if (it == map.end() || !it->second || !it->second->data.isTable()) continue;
        // An id listed twice would otherwise take two of the limited places.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        Value visuals = it->second->data["visuals"];
        const size_t n = visuals.isTable() ? visuals.length() : 0;
        if (n <= 2) continue;
        // One point per item worn and 100 more for each item from the pack. Five items with two
        // from the pack score 205, ahead of twelve ordinary items at 12.
        double score = static_cast<double>(n);
        for (size_t i = 1; i <= n; ++i) {
            std::string item = visuals[static_cast<int>(i)][1].toString();
            if (std::find(costume.begin(), costume.end(), item) != costume.end()) score += 100;
        }
        list.push_back({id, score});
    }
    // The stable sort keeps eggs with equal scores in the order of the user's list. Cutting comes
    // after it, so the highest scores are the ones kept.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    if (list.size() > kCostumedListLength) list.resize(kCostumedListLength);
    Value out = arr();
    for (auto& e : list) out.table()->append(tbl({{"eggid", e.id}, {"score", e.score}}));
    appsession.set("costumedEggs", out);
}

// Returns the listed egg with the smallest creation time, or null if no listed egg has a usable
// model. Times of 500 and 300 give the second; equal times keep the earlier in the list, and a
// missing time counts as 0.
std::shared_ptr<modelEgg> eggmanager::getLongestServingEgg() const {
    auto map = homeEggMap(*this);
    auto user = currentuser;
    std::shared_ptr<modelEgg> best;
    double created = 0;
    for (const std::string& id : listIds(user && user->data.isTable() ? user->data["eggs"] : Value())) {
        auto it = map.find(id);
        if (it == map.end() || !it->second || !it->second->data.isTable()) continue;
        double c = it->second->data["created"].toNumber(0);
        if (!best || c < created) {
            best = it->second;
            created = c;
        }
    }
    return best;
}

// Counts by exclusion: a status other than the four below passes, unless the egg is in limbo or a
// referral.
int eggmanager::numHealthyEggs() const {
    int n = 0;
    for (const auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable()) continue;
        std::string s = egg->getStatus();
        if (s == "hatched" || s == "feral" || s == "dead" || s == "buried") continue;
        if (egg->data["inLimbo"].truthy() || egg->data["isReferral"].truthy()) continue;
        ++n;
    }
    return n;
}

// True as soon as one feral shared egg belongs to the current owner. Ownership is asked through
// the replaceable rule, and without that rule no egg matches.
bool eggmanager::hasFeralMultiplayerEggs() const {
    for (const auto& [id, egg] : eggs)
        if (egg && egg->data.isTable() && egg->data["isMultiplayer"].truthy() && egg->getStatus() == "feral" &&
            eggRules.isCurrentOwner && eggRules.isCurrentOwner(*egg))
            return true;
    return false;
}

}  // namespace data
