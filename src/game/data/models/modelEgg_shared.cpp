// What the egg model keeps and decides for a shared egg: its holder, its activity feed, the shine
// of its creature, the other player's clothes, and the check of shared-egg records from peers.
#include <algorithm>
#include <cctype>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelEgg_rules.h"
#include "game/data/models/shine.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace data::models {

using namespace eggrules;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Online-world ids and user names: 1 to 64 letters, digits, '_', '-', '.' or '@'.
bool validId(const Value& v) {
    // The type test must come first, as the text is read right after it. Both ends of the length
    // range are strict: an empty text fails, 64 bytes pass and 65 do not.
    if (!v.isString()) return false;
    const std::string& s = v.str();
    if (s.empty() || s.size() > 64) return false;
    // The characters are read as unsigned because std::isalnum is undefined for negative values,
    // which a plain char can give for bytes above 127.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@') return false;
    return true;
}

// Both bounds are inclusive. The finite test runs first, so toNumber is reached only for real
// numbers.
bool validTime(const Value& v) { return finite(v) && v.toNumber() >= 0 && v.toNumber() <= 4102444800.0; }

}  // namespace

// An egg counts as shared only if the flag is exactly true. With the flag missing or of another
// type, the local player is the owner and the stored holder is not looked at.
bool modelEgg::isCurrentOwner() const {
    if (data["isMultiplayer"] != Value(true)) return true;
    return data["currentOwner"].toString() == currentUserName();
}

// Appends an entry stamped with the current user and time. All argument checks come before the
// first write, so a false result means the egg is unchanged.
bool modelEgg::addToActivityFeed(const Value& activityId, const Value& extra) {
    if (!data.isTable()) return false;
    if (activityId.isNil()) {
        Log::error("activityId must be given when adding to activity feed!");
        return false;
    }
    if (!extra.isNil() && !extra.isTable()) {
        Log::error("extraData can only be nil or a table!");
        return false;
    }
    if (!data["MultiEggFeed"].isTable()) data.set("MultiEggFeed", arr({}));
    auto feed = data["MultiEggFeed"].table();
    const double t = now();
    // At most one entry is dropped per call, before the new one is added. The feed therefore grows
    // to 33 entries and stays there: at 33, one goes and one comes.
    if (feed->length() > 32) {
        size_t drop = 1;
        // The search goes by timestamp, not by position. An entry without a timestamp counts as
        // written now and is not picked over an older one. If nothing is older than now, the first
        // entry goes.
        double oldest = t;
        for (size_t i = 1; i <= feed->length(); ++i) {
            Value e = feed->get(Value(static_cast<double>(i)));
            double ts = num(e["timestamp"], t);
            if (ts < oldest) {
                oldest = ts;
                drop = i;
            }
        }
        feed->remove(drop);
    }
    feed->append(tbl({{"user", currentUserName()}, {"activityId", activityId}, {"timestamp", t}, {"extra", extra}}));
    dirty = true;
    return true;
}

bool isShinyRecord(const Value& record) {
    // Only an explicit false turns the shine off, so a record without the field still shines once
    // it has a transfer time above zero. Taking a plain record lets the same rule serve data that
    // is not yet a modelEgg.
    return record["shinyCreature"] != Value(false) && num(record["lastMultiplayerTransfer"]) > 0;
}

bool modelEgg::isShiny() const { return isShinyRecord(data); }

// Filters the egg's clothes down to those that may stay. The list is read only after
// putClothingBackToInv has run, so the filter works on what that call leaves.
void modelEgg::removeUnownedClothes() {
    if (!data.isTable()) return;
    putClothingBackToInv();
    Value visuals = data["visuals"];
    if (!visuals.isTable()) return;
    const std::string me = currentUserName();
    Value kept = arr({});
    for (const Value& e : items(visuals)) {
        // Slot 6 is a flag that keeps the item whoever owns it, and slot 7 names the owner. An
        // item goes only if the flag is off and slot 7 is a non-empty name other than the current
        // user; items with no name stay.
        bool stay = listAt(e, 6).truthy();
        Value who = listAt(e, 7);
        bool foreign = who.isString() && !who.str().empty() && who.str() != me;
        if (stay || !foreign) kept.table()->append(e);
    }
    data.set("visuals", kept);
    dirty = true;
}

// The match is exact and case-sensitive, so "Idle" or an empty text is unknown.
bool modelEgg::isKnownStatus(std::string_view status) {
    for (const char* k : {"created", "idle", "sleeping", "sick", "preFeral", "feral", "hatchable", "hatched", "dead", "buried"})
        if (status == k) return true;
    return false;
}

// Tests a peer's egg one rule at a time and stops at the first failure, which is logged with the
// caller's name as prefix. It changes nothing in the egg.
bool modelEgg::isMakeablePeerEgg(const Value& egg, const char* who) {
    if (!egg.isTable()) {
        Log::warn("{}: refused a shared egg: not a map", who);
        return false;
    }
    const std::string type = egg["eggtype"].toString("");
    Value body = data::stats::stattables::getBody(type);
    if (type.empty() || type == "tutorial" || !body.isTable() || body["tutorial"].truthy()) {
        Log::warn("{}: refused a shared egg: \"{}\" is no playable egg type", who, type);
        return false;
    }
    if (!isKnownStatus(egg["status"].toString(""))) {
        Log::warn("{}: refused a shared egg: unknown status \"{}\"", who, egg["status"].toString(""));
        return false;
    }
    // A stage the egg type does not have could never be shown or grown.
    if (const Value stage = egg["growthStage"]; !stage.isNil()) {
        // A missing stage is accepted. One that is present must be a whole number from 1 to the
        // type's stage count, so with 3 stages 2.5 and 4 are refused. The lower limit of 1 keeps
        // stage 1 valid even if the count comes back as 0.
        const int stages = std::max(1, data::stats::stattables::getNumGrowthStages(type));
        if (!stage.isInteger() || stage.toNumber() < 1 || stage.toNumber() > stages) {
            Log::warn("{}: refused a shared egg: growth stage {} of {}", who, stage.toString("?"), stages);
            return false;
        }
    }
    const Value name = egg["name"];
    const double maxName = tuning("maxEggNameLength", 16);
    // The length is counted in bytes, so in UTF-8 an accented letter uses up more than one of
    // them.
    if (!name.isString() || name.str().empty() || static_cast<double>(name.str().size()) > maxName) {
        Log::warn("{}: refused a shared egg: the name is no text within {} bytes", who, maxName);
        return false;
    }
    return true;
}

// Builds a new table from the fields named below instead of editing the peer's record, so other
// fields never reach the result. A record that is no map or lacks a valid id gives nil; later
// failures cost only the field or list entry concerned.
Value modelEgg::validatePeerRecord(const Value& record) {
    if (!record.isTable()) {
        Log::warn("modelEgg: shared-egg record dropped: not a map");
        return {};
    }
    if (!validId(record["MultiplayerId"]) || !validId(record["MultiplayerCreator"])) {
        Log::warn("modelEgg: shared-egg record dropped: malformed or missing ids");
        return {};
    }
    Value out = tbl({{"MultiplayerId", record["MultiplayerId"]}, {"MultiplayerCreator", record["MultiplayerCreator"]}});
    // Flags must be real booleans: a 1 or the text "true" is dropped with a warning. A missing
    // flag is simply left out, so readers fall back on their own default.
    for (const char* k : {"isMultiplayer", "inLimbo", "payForFriends", "firstTimeBack", "ressurectedMultiplayer",
                          "wasSent", "wasTaken", "playerNotSeenFeed", "shinyCreature"}) {
        Value v = record[k];
        if (v.isBool()) out.set(k, v);
        else if (!v.isNil()) Log::warn("modelEgg: shared-egg field {} dropped: not a flag", k);
    }
    for (const char* k : {"lastMultiplayerTransfer", "lastMultiplayerUpdate", "sendEggTime", "takeEggTime",
                          "lastFeedCheck"}) {
        Value v = record[k];
        if (validTime(v)) out.set(k, v);
        else if (!v.isNil()) Log::warn("modelEgg: shared-egg field {} dropped: not a time", k);
    }
    if (Value v = record["currentOwner"]; validId(v)) out.set("currentOwner", v);
    else if (!v.isNil()) Log::warn("modelEgg: shared-egg field currentOwner dropped: malformed id");
    if (Value owners = record["owners"]; owners.isTable()) {
        Value list = arr({});
        for (const Value& o : items(owners)) {
            if (!validId(o)) {
                Log::warn("modelEgg: shared-egg owner dropped: malformed id");
                continue;
            }
            // The limit is tested after the id check, so malformed ids use up no room. Reaching it
            // ends the loop, which gives one warning however many owners are left.
            if (list.length() >= kMaxOwners) {
                Log::warn("modelEgg: shared-egg owners beyond {} dropped", kMaxOwners);
                break;
            }
            list.table()->append(o);
        }
        out.set("owners", list);
    } else if (!owners.isNil()) {
        Log::warn("modelEgg: shared-egg field owners dropped: not a list");
    }
    if (Value feed = record["MultiEggFeed"]; feed.isTable()) {
        std::vector<Value> entries = items(feed);
        size_t from = 0;
        // Entries are appended at the end of a feed, so the tail is the part to keep. If the limit
        // were 30, a feed of 40 would start at index 10. The cut comes before the checks, so a
        // dropped entry is not replaced by an earlier one.
        if (entries.size() > kMaxFeed) {
            Log::warn("modelEgg: shared-egg feed of {} entries cut to the last {}", entries.size(), kMaxFeed);
            from = entries.size() - kMaxFeed;
        }
        Value list = arr({});
        for (size_t i = from; i < entries.size(); ++i) {
            const Value& e = entries[i];
            Value id = e["activityId"];
            bool ok = e.isTable() && validId(e["user"]) && id.isInteger() && id.toNumber() >= 1 &&
                      id.toNumber() <= kMaxActivityId && validTime(e["timestamp"]);
            Value extra = e["extra"];
            // The extra part is optional, but if it breaks a limit the whole entry is dropped, not
            // just that part.
            if (ok && !extra.isNil()) {
                if (!extra.isTable() || extra.length() > 8) ok = false;
                else
                    for (const Value& x : items(extra))
                        if (!(x.isString() && x.str().size() <= 256) && !finite(x)) ok = false;
            }
            if (!ok) {
                Log::warn("modelEgg: shared-egg feed entry dropped: unknown kind or missing fields");
                continue;
            }
            // The entry is rebuilt from its four known fields, and the extra table is copied so
            // that later changes to the peer's record do not reach the kept one.
            list.table()->append(tbl({{"user", e["user"]}, {"activityId", id}, {"timestamp", e["timestamp"]},
                                      {"extra", extra.isNil() ? Value() : qvl1100::qvUTable::deepcopy(extra)}}));
        }
        out.set("MultiEggFeed", list);
    } else if (!feed.isNil()) {
        Log::warn("modelEgg: shared-egg field MultiEggFeed dropped: not a list");
    }
    return out;
}

}  // namespace data::models
