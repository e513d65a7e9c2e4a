/*
 * Holds the player's saved record and the operations that change it: wallet, inventory, unlocks,
 * rewards, tickets, purchases, houses, baskets, backyard and creatures. A loaded record first
 * passes through onDataLoaded, which fills missing fields and has repairRecord bring damaged ones
 * back to a usable shape; the later methods lean on that shape but still check that data is a
 * table. Rewards flow downwards: giveItems splits them, giveReward picks the kind, and
 * giveStoreItem or adjustItem carry it out, the latter ending in updateItem. Wallet and inventory
 * changes call persistChange, while many others only set dirty. Tables read from the record are
 * edited in place, so a change to a returned entry is a change to the record.
 */
#include "game/data/stats/stattables.h"
#include "game/data/models/modelUser.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/HauntingEvents.h"
#include "game/data/HouseData.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/listParts.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/serviceLinks.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/random.h"
#include "game/util/time/timestamp.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// The one slot behind classDefault and resetClassDefault. It is handed out by reference so that
// both can write to it, and it starts as nil, which is how classDefault knows that the record has
// yet to be built.
Value& defaultSlot() {
    static Value rec;
    return rec;
}


// Only a nil field is written, so a stored false, 0 or empty text survives. A value of the wrong
// type survives too; where a map is required, ensureMap is the one to use.
void fill(const Value& t, const char* key, const Value& v) {
    if (t.isTable() && t[key].isNil()) t.set(key, v);
}

// The map under the key; a missing value, or one that is no map (a damaged file), becomes `fresh`.
Value ensureMap(const Value& t, const char* key, const Value& fresh) {
    // Reads the field again after writing it, so the caller gets the map that sits in the record
    // and can go on filling it there.
    if (!t[key].isTable()) t.set(key, fresh);
    return t[key];
}

// A wallet amount as a whole number, never below 0 (stored text that reads as a number counts).
Value wholeAmount(const Value& v) {
    // 12.7 becomes 12, while -5, NaN and infinity become 0. The finite test comes before the floor
    // because flooring infinity or NaN would leave it as it is.
    double d = v.toNumber(0);
    if (!std::isfinite(d) || d < 0) d = 0;
    return Value(std::floor(d));
}

}  // namespace

// Builds new tables at each call, so a record that receives this block shares none of its lists or
// maps with the class default. Tickets start equal to maximumTickets, which means that
// refreshTickets has nothing to add until one is spent.
Value modelUser::defaultNestara() {
    return tbl({
        {"lastRefresh", 0},
        {"lastRefreshSucceeded", true},
        {"serverVersion", 0},
        {"shareRequired", false},
        {"userName", ""},
        {"email", ""},
        {"avatarIcon", 0},
        {"hearts", 0},
        {"friends", arr()},
        {"toplists", tbl({{"randomUsers", arr()}, {"topUsers", arr()}})},
        {"heartedEggs", tbl()},
        {"tickets", 5},
        {"nextTicketTime", 0},
        {"maximumTickets", 5},
        {"hasReceivedGift", false},
        {"nextRandomUser", -1},
        {"trickOrTreatDates", tbl()},
        {"trickOrTreated", 0},
        {"giftDates", tbl()},
        {"valentinesSent", 0},
        {"pandemic", tbl()},
        {"friendsFeed", tbl({{"lastUpdate", 0}, {"list", arr()}})},
        {"phils", tbl({{"lastUpdate", 0}, {"list", arr()}})},
        {"vantorelNews", tbl({{"lastUpdate", 0},
                              {"popularEgg", "normal"},
                              {"popularItems", arr()},
                              {"spotLight", arr()}})},
        {"rainbowGift", tbl({{"lastCollected", 0}})},
        {"spellEvents", tbl({{"lastUpdate", 0}, {"spells", arr()}})},
        {"myFeed", arr()},
        {"eventFilters", tbl({{"spells", 0},
                              {"spellsDirty", true},
                              {"mpInvites", 0},
                              {"mpInvitesDirty", true},
                              {"mpInvitesBlockAllTimeStamp", 0}})},
    });
}

// Used both for the class default and for loaded records that have no requests field yet, so the
// two start with the same counters, all at 0.
Value modelUser::defaultRequests() {
    return tbl({
        {"dismissStack", 0},
        {"minigameStacks", tbl({{"sleep", 0},
                                {"rirevide", 0},
                                {"rorarizariz", 0},
                                {"eggbalance", 0},
                                {"vuvirezu", 0},
                                {"dovovazadev", 0},
                                {"dozodaderidav", 0}})},
    });
}

// Built on the first call and then returned as the same table each time. Code that puts a part of
// it into a player's record has to deep-copy that part, as repairRecord and addBackyard do, or the
// player's changes would end up in the default. The starting coins are the sum of a user amount
// and a house amount from the tuning values. lastSyncTimestamp holds the time of this build, not
// the time a player's record was made.
Value modelUser::classDefault() {
    Value& rec = defaultSlot();
    if (rec.isTable()) return rec;
    rec = tbl({
        {"_id", ""},
        {"id", ""},
        {"created", 0},
        {"updated", 0},
        {"version", kVersion},
        {"noteid", 0},
        {"houses", arr()},
        {"purchases", arr()},
        {"encyc", tbl({{"releasedeggs", arr()}, {"hatchedeggs", tbl()}})},
        {"coins", tuning("startUserCoins", 0) + tuning("startHouseCoins", 1000)},
        {"charms", tuning("startUserCharms", 0)},
        {"eggsAdopted", 0},
        {"totaleggs", 0},
        {"stats", tbl()},
        {"sess", tbl({{"bank", true}, {"nhood", true}, {"tutorial", true}, {"siblingEvent", tbl()}})},
        {"unlocked", tbl()},
        {"nextAdTime", 0},
        {"alertRecord", tbl()},
        {"lifePotions", 1},
        // activeEvent's name and state are none at first
        {"pigWizardEvents", tbl({{"activeEvent", tbl()}, {"queue", arr()}})},
        {"stickers", tbl()},
        {"nestara", defaultNestara()},
        {"acceptedInvites", arr()},
        {"lastGuestListUpdateTime", 0},
        {"pendingInvites", arr()},
        {"rewardMeterPercentage", 0},
        {"viewedNumAcceptedInvites", 0},
        {"visitedReferralMenu", false},
        {"achievements", tbl()},
        {"challenge", tbl()},
        {"redeemedCodes", tbl()},
        {"MultiEggDeleteList", arr()},
        {"MultiEggUpdateList", arr()},
        {"houseType", "standard"},
        {"eggs", arr()},
        // harvestObject is none until the tree's first harvest
        {"backyard", arr({tbl({{"critters", arr()}, {"template", 1}})})},
        {"baskets", arr()},
        {"goldenBaskets", arr()},
        {"rentedBaskets", arr()},
        {"referralBaskets", arr()},
        {"zaruStore", tbl({{"visits", tbl({{"withPurchase", 0}, {"withoutPurchase", 0}})}, {"delivery", arr()}})},
        {"inv", arr()},
        {"dailyCharmReset", 0},
        {"messages", arr()},
        {"declinedInvites", arr()},
        {"nestaraPermisson", "EMPTY"},
        {"pushId", "NO_PUSH_ID"},
        {"referralEggStart", 0},
        {"referralEggOnHold", false},
        {"referralEggTouched", false},
        {"referralEggDeclines", 0},
        {"referralEggCount", 0},
        {"referralEggInvitedCode", ""},
        {"referralEggEntranceShown", false},
        {"referralCodeHandled", false},
        {"itemsUsed", tbl()},
        {"itemPersonalitySeen", tbl()},
        {"collectedGiftYears", arr()},
        {"rewardVideosViewed", 0},
        {"friendCode", tbl({{"codeSaved", false},
                            {"codeLinked", false},
                            {"nestaraVisits", 0},
                            {"lastUseCount", 0},
                            {"lastSyncTimestamp", now()}})},
        {"requests", defaultRequests()},
    });
    return rec;
}

// Empties the slot, so the next classDefault call builds the record again with the tuning values
// and the clock of that moment.
void modelUser::resetClassDefault() { defaultSlot() = Value(); }

modelUser::modelUser() {
    name = "User Model";
    modelname = "user";
    version = kVersion;
    default_ = classDefault();
}

// The id from options is written after the base has run, so it replaces whatever _id the data
// holds by then. A number is stored as text; an id of another type is ignored.
void modelUser::init(const Value& options) {
    modelBase::init(options);
    Value id = options["_id"];
    if (id.isString() || id.isNumber()) data.set("_id", id.toString());
}

// Mends the record in place. The order matters: nestara must be a map before its filters are
// filled and before repairRecord reads it, and the version is written last, once the contents
// match it. The steps run for any stored version, so they must do no harm to a record that is
// already up to date.
void modelUser::onDataLoaded(const Value& record) {
    if (!record.isTable()) return;
    // 1. Fields added since older records. A record damaged where a map belongs gets a fresh one
    // rather than failing every later read.
    fill(record, "eggsAdopted", 0);
    fill(record, "messages", arr());
    fill(record, "collectedGiftYears", arr());
    fill(record, "rewardVideosViewed", 0);
    Value nestara = ensureMap(record, "nestara", defaultNestara());
    fill(nestara, "myFeed", arr());
    // An empty map is enough as the fallback: the fills below add the counters and the two dirty
    // flags are set a little later.
    Value filters = ensureMap(nestara, "eventFilters", tbl());
    fill(filters, "spells", 0);
    Value friendCode = ensureMap(record, "friendCode", tbl());
    fill(friendCode, "lastUseCount", 0);
    fill(filters, "mpInvites", 0);
    fill(filters, "mpInvitesBlockAllTimeStamp", 0);
    fill(record, "rentedBaskets", arr());
    fill(record, "referralBaskets", arr());
    fill(record, "requests", defaultRequests());

    // 2. The filters go to the server once after every start.
    filters.set("spellsDirty", true);
    filters.set("mpInvitesDirty", true);

    // 3. The rating visit has its own form on Google's store.
    if (isGoogleStore && isGoogleStore()) {
        Log::debug("checking google specific pig wizard events");
        Value active = record.path("pigWizardEvents.activeEvent");
        // Only the exact old name is replaced, so a record that already carries the Google name
        // passes through a later load unchanged.
        if (active.isTable() && active["name"] == Value("PigWizardRateUs")) {
            Log::debug("updating user data to load PigWizardRateUsGoogle instead");
            // active is the table inside the record, so setting the name here changes what will be
            // saved.
            active.set("name", "PigWizardRateUsGoogle");
        }
    }

    // 4. The first ad waits a while after the first start.
    if (record["nextAdTime"].toNumber(0) == 0) record.set("nextAdTime", now() + tuning("appLovinInitialAdDelay", 300));

    // 5. Whole coins and charms.
    record.set("coins", wholeAmount(record["coins"]));
    record.set("charms", wholeAmount(record["charms"]));
    // Runs after nestara has been made a map, since the repair reads its ticket fields without
    // testing the map itself.
    repairRecord(record);

    // 6, 7. The current version.
    Value stored = record["version"];
    // The comparison decides only whether the upgrade is logged. A record without a version
    // differs from kVersion as well and is logged too.
    if (stored != Value(kVersion)) Log::info("Upgrading user data from version {} to {}.", stored, kVersion);
    record.set("version", kVersion);
}

// Keeps the updated stamp from ever moving backwards: with 1000 stored and a clock at 900, 1000
// stays. A stored stamp that is no number is simply replaced.
void modelUser::onSave() {
    if (!data.isTable()) return;
    double t = now();
    Value stored = data["updated"];
    if (stored.isNumber() && t < stored.toNumber()) return;  // the clock was set back
    data.set("updated", t);
}

// Reads and writes a session flag in one call: a nil value only reads, any other value is stored
// first and then returned. Nil therefore cannot clear a flag, which is what clearSess is for.
// Without a data table the answer is true, so callers see the flag as set.
Value modelUser::sess(const std::string& key, const Value& value) {
    if (!data.isTable()) return Value(true);
    Value flags = data["sess"];
    if (!flags.isTable()) {
        // A mere read does not create the flag map; it is made only when there is something to
        // store in it.
        if (value.isNil()) return Value();
        flags = Value(Table::make());
        data.set("sess", flags);
    }
    // An equal value is not written again, so repeating the same call each frame costs no further
    // persistChange.
    if (!value.isNil() && flags[key.c_str()] != value) {
        flags.set(key, value);
        // A tutorial's step or a game's counter the player saw pass: killed now, the game comes back
        // to it, not to the step before.
        persistChange();
    }
    return flags[key.c_str()];
}

// Stores nil under the key and saves with true, even if there was no flag map to clear.
void modelUser::clearSess(const std::string& key) {
    if (!data.isTable()) return;
    if (data["sess"].isTable()) data["sess"].set(key, Value());
    save(true);
}

// ---------------------------------------------------------------------------------------------
// Shared helpers of the operations below.

namespace {

using data::db::DBTypes;

// A finite number, or nil.
Value finite(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) ? v : Value(); }

// A positive finite number of a definition field, or 0.
double positive(const Value& v) {
    // Text is not converted here, unlike in wholeAmount. NaN, infinity, negative numbers and other
    // types give 0, so callers can test the result with a simple "above 0".
    double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) && d > 0 ? d : 0;
}

// A basket number 1..6 (a whole number), or 0.
int basketNumber(double n) {
    // Fractions are refused, not rounded: 2.5 gives 0, and so does 7. Because 0 is no valid
    // basket, callers use it as the sign of a bad number. The cast below is reached only with a
    // whole number in range.
    if (!std::isfinite(n) || n != std::floor(n) || n < 1 || n > modelUser::kBasketCount) return 0;
    return static_cast<int>(n);
}

// A value that is no table holds nothing. The callback returns false once the value is found,
// which ends the walk early.
bool listHolds(const Value& list, const Value& v) {
    if (!list.isTable()) return false;
    bool found = false;
    list.table()->forEach([&](const Value&, const Value& e) {
        if (e == v) found = true;
        return !found;
    });
    return found;
}

// Removes the first element equal to v; whether there was one.
bool removeFirst(const Value& list, const Value& v) {
    // Positions count from 1. The loop returns straight after the removal, so the shift of the
    // later elements cannot make it skip or misread one.
    if (!list.isTable()) return false;
    const auto& t = list.table();
    for (size_t i = 1; i <= t->arraySize(); ++i)
        if (t->get(static_cast<int64_t>(i)) == v) {
            t->remove(i);
            return true;
        }
    return false;
}

using listParts::elements;
using listParts::rewrite;

void dispatch(Value event) { platform::runtime().dispatchEvent(event); }

// A table of the record that must be a map or a list; a missing or damaged one starts afresh.
Value ensureTable(const Value& record, const char* key, const Value& fresh, bool logIt = true) {
    // Returns the table as it sits in the record, so that callers may append to it or repair it
    // directly. A missing field is filled silently; only a value of the wrong type is logged,
    // since that one is lost.
    Value v = record[key];
    if (v.isTable()) return v;
    if (logIt && !v.isNil()) Log::warn("USERMODEL: stored {} is a {}; starting it afresh", key, v.typeName());
    record.set(key, fresh);
    return record[key];
}

// A whole number of the record, not below lo; a damaged one becomes the fallback.
void ensureWhole(const Value& record, const char* key, double lo, double fallback) {
    // With lo at 0, a stored 3.7 becomes 3, while -2, NaN or the text "5" are replaced by the
    // fallback. The fallback may differ from lo: lifePotions accepts 0 but falls back to 1.
    Value v = record[key];
    double d = v.isNumber() ? v.toNumber() : std::numeric_limits<double>::quiet_NaN();
    if (std::isfinite(d) && d >= lo) {
        if (d != std::floor(d)) record.set(key, std::floor(d));
        return;
    }
    if (!v.isNil()) Log::warn("USERMODEL: stored {} is not a usable number; set to {}", key, fallback);
    record.set(key, fallback);
}

// Keeps the elements that pass (mended in place by the test), once each when unique; logs what
// was dropped. The list itself stays the same table.
template <class Keep>
void filterList(const Value& list, const char* what, Keep keep, bool unique = false) {
    // The survivors are gathered in their old order and written back only if needed, so an intact
    // list is not touched.
    std::vector<Value> kept;
    size_t dropped = 0;
    for (const Value& e : elements(list)) {
        // The test runs before the search for duplicates, as it may mend the element or keep notes
        // of its own, as the one for purchases does. The search compares with each survivor, so
        // the first of several equal elements stays.
        if (!keep(e) || (unique && std::find(kept.begin(), kept.end(), e) != kept.end())) {
            ++dropped;
            continue;
        }
        kept.push_back(e);
    }
    // The second condition catches a list whose elements differ in number from its array part.
    // Such a list is rewritten though nothing was dropped, because position loops over arraySize
    // would miss entries.
    if (dropped == 0 && kept.size() == list.table()->arraySize()) return;
    if (dropped) Log::warn("USERMODEL: {} damaged entries of {} dropped", dropped, what);
    rewrite(list, kept);
}

}  // namespace

// An item database set on this model takes precedence over the shared instance, and all item
// lookups here go through this method.
std::shared_ptr<comps::dbmanager> modelUser::itemDb() const { return items ? items : comps::dbmanager::instance(); }

// Creates the list in the record when it is missing or damaged, so a mere call can change the
// data. Without a data table the result is nil; callers that go on to use table() test data first.
Value modelUser::list(const char* key) {
    if (!data.isTable()) return {};
    return ensureTable(data, key, arr());
}

// The same contract as list(), with an empty map as the fresh value.
Value modelUser::map(const char* key) {
    if (!data.isTable()) return {};
    return ensureTable(data, key, tbl());
}

// Falls back to this model when no session has a user, so callers get a model to work on in either
// case.
modelUser& modelUser::sessionUser() {
    auto u = data::models::sessionUser();
    return u ? *u : *this;
}

// ---------------------------------------------------------------------------------------------
// Repairs of a loaded record.

void modelUser::repairRecord(const Value& record) {
    {
        // The names are collected before any repair, because the ensureTable calls further down
        // fill these fields and would hide what was missing. They serve the log alone.
        std::string missing;
        for (const char* key : {"inv", "unlocked", "stickers", "purchases", "houses", "eggs", "houseType", "baskets",
                                "goldenBaskets", "backyard", "encyc", "lifePotions", "zaruStore"})
            if (record[key].isNil()) missing += (missing.empty() ? "" : ", ") + std::string(key);
        if (!missing.empty()) Log::info("USERMODEL: stored record lacked {}; defaults filled", missing);
    }
    // Inventory: entries {id, src, count, uses, extra, durability} with a text id and a count
    // above 0; entries of ids no table defines are kept (they may come with a later download).
    Value inv = ensureTable(record, "inv", arr());
    {
        // kept holds the surviving entries in order, and byId finds the kept entry of an id. Both
        // refer to the same tables, so a merge through byId shows up in kept.
        std::vector<Value> kept;
        std::unordered_map<std::string, Value> byId;
        size_t dropped = 0, merged = 0, reshaped = 0;
        for (Value e : elements(inv)) {
            // An entry with a hole (no extra, a durability) is written as a map of position texts.
            if (e.isTable() && e[1].isNil() && !e["1"].isNil()) {
                // Rebuilds the entry with number positions: one stored under "1", "3" and "6" gets
                // its values at 1, 3 and 6, and the rest are nil. The result is a new table that
                // inv does not hold yet, which is why reshaped alone forces the rewrite below.
                Value positions = arr();
                for (int i = 1; i <= 6; ++i) positions.table()->set(i, e[std::to_string(i)]);
                e = positions;
                ++reshaped;
            }
            // Position 1 is the id by which the entry is found, so an entry without a usable one
            // could never be reached and is dropped.
            if (!e.isTable() || !e[1].isString() || e[1].str().empty()) {
                ++dropped;
                continue;
            }
            const auto& t = e.table();
            double count = finite(t->get(3)).toNumber(0);
            // Rounded down before the test for 0, so that 0.6 is dropped and not kept as an entry
            // of no items; 2.9 stays as 2.
            count = std::floor(count);
            if (count <= 0) {
                ++dropped;
                continue;
            }
            t->set(3, count);
            double uses = finite(t->get(4)).toNumber(0);
            // An entry that is held has at least one use left: 3.7 becomes 3, while 0, 0.5 or a
            // damaged value becomes 1.
            t->set(4, uses >= 1 ? std::floor(uses) : 1.0);
            // A source that is no text is cleared. getItem then searches the loaded tables for the
            // id instead of asking for a table by a bad name.
            if (!t->get(2).isString()) t->set(2, Value());
            // Durability is optional: nil is left alone, and an unusable value is removed instead
            // of being turned into a number the item never had.
            if (!t->get(6).isNil() && finite(t->get(6)).isNil()) t->set(6, Value());
            // findEntry returns the first match only, so a second entry of the same id would be
            // out of reach. Counts of 3 and 2 become one entry of 5, which keeps the uses, source
            // and durability of the first.
            auto it = byId.find(e[1].str());
            if (it != byId.end()) {
                // One entry per id: a second one adds its items to the first.
                it->second.table()->set(3, it->second[3].toNumber() + count);
                ++merged;
                continue;
            }
            byId.emplace(e[1].str(), e);
            kept.push_back(e);
        }
        // Corrections inside an entry need no rewrite, since they were made in the entry's own
        // table. The list is rewritten only when its set of entries changed.
        if (dropped || merged || reshaped || kept.size() != inv.table()->arraySize()) {
            if (dropped || merged)
                Log::warn("USERMODEL: inventory repaired: {} damaged entries dropped, {} merged", dropped, merged);
            rewrite(inv, kept);
        }
    }

    ensureTable(record, "unlocked", tbl());
    ensureTable(record, "stickers", tbl());

    Value purchases = ensureTable(record, "purchases", arr());
    {
        // Two records of one product may be separate tables with different dates, so duplicates
        // are recognised by iap_id and not by comparing the entries. The first record stays, with
        // its date.
        std::vector<std::string> seen;
        filterList(purchases, "purchases", [&](const Value& e) {
            if (!e.isTable() || !e["iap_id"].isString() || e["iap_id"].str().empty()) return false;
            if (std::find(seen.begin(), seen.end(), e["iap_id"].str()) != seen.end()) return false;
            seen.push_back(e["iap_id"].str());
            // A damaged date costs only the date: the purchase is kept, since
            // preMadeAndPurchasedHouseScan relies on it to give back a bought house.
            if (finite(e["date"]).isNil()) e.set("date", 0);
            return true;
        });
    }

    // Shared by houses and eggs, which are both lists of id texts. With the unique flag, an id
    // listed twice is kept once.
    auto isText = [](const Value& e) { return e.isString() && !e.str().empty(); };
    filterList(ensureTable(record, "houses", arr()), "houses", isText, true);
    filterList(ensureTable(record, "eggs", arr()), "eggs", isText, true);
    Value houseType = record["houseType"];
    if (!houseType.isString() || houseType.str().empty()) {
        if (!houseType.isNil()) Log::warn("USERMODEL: stored houseType is no house type; set to standard");
        record.set("houseType", "standard");
    }

    // Only whole numbers from 1 to 6 stay in either list, the same range that unlockBasket and
    // gildBasket accept when they add one.
    auto isBasket = [](const Value& e) { return e.isNumber() && basketNumber(e.toNumber()) != 0; };
    filterList(ensureTable(record, "baskets", arr()), "baskets", isBasket, true);
    filterList(ensureTable(record, "goldenBaskets", arr()), "goldenBaskets", isBasket, true);

    // Backyard: yards are maps with a list of creature maps; the first yard always exists.
    Value yards = ensureTable(record, "backyard", arr());
    // The test mends each yard while it looks at it: a yard that is a map gets a creature list,
    // loses entries that are no maps, and is kept. Only a yard that is no map at all is dropped.
    filterList(yards, "backyard", [](const Value& y) {
        if (!y.isTable()) return false;
        Value critters = ensureTable(y, "critters", arr());
        filterList(critters, "backyard creatures", [](const Value& c) { return c.isTable(); });
        return true;
    });
    if (yards.length() == 0) {
        Log::warn("USERMODEL: stored backyard has no yard; the free one is put back");
        // A deep copy, because the class default is shared: creatures appended to the yard itself
        // would turn up in each later default.
        yards.table()->append(Value(classDefault()["backyard"][1].table()->deepCopy()));
    }
    {
        // One free yard plus the possible expansions. The first loop notes the templates of all
        // yards before any is assigned, so a damaged yard does not take the picture of a good one
        // further down the list.
        const int maxTemplate = MAX_BACKYARD_EXPANSIONS + 1;
        std::vector<int> used;
        auto yardList = elements(yards);
        for (const Value& y : yardList) {
            double t = y["template"].isNumber() ? y["template"].toNumber() : 0;
            if (t == std::floor(t) && t >= 1 && t <= maxTemplate) used.push_back(static_cast<int>(t));
        }
        for (size_t i = 0; i < yardList.size(); ++i) {
            const Value& y = yardList[i];
            double t = y["template"].isNumber() ? y["template"].toNumber() : 0;
            if (t == std::floor(t) && t >= 1 && t <= maxTemplate) continue;
            // A yard without a usable picture gets the first free one of its number's parity.
            int n = static_cast<int>(i) + 1;
            // Odd yards look through 1, 3, 5 and so on, even ones through 2, 4, 6. If the third
            // yard has no template and 1 and 2 are taken, it gets 3, provided that maxTemplate
            // reaches that far. With none free, pick keeps its start value and the picture is
            // shared with another yard.
            int pick = (n % 2 == 1) ? 1 : 2;
            for (int c = pick; c <= maxTemplate; c += 2)
                if (std::find(used.begin(), used.end(), c) == used.end()) {
                    pick = c;
                    break;
                }
            Log::warn("USERMODEL: yard {} had no usable template; it gets {}", n, pick);
            y.set("template", pick);
            // Noted at once, so that the next damaged yard of the same parity looks further.
            used.push_back(pick);
        }
    }

    // The full fallback helps only if encyc itself was missing or damaged. The two calls below see
    // to an existing map that lacks one of its parts.
    Value encyc = ensureTable(record, "encyc", tbl({{"releasedeggs", arr()}, {"hatchedeggs", tbl()}}));
    filterList(ensureTable(encyc, "releasedeggs", arr()), "encyclopaedia", [](const Value& e) { return e.isTable(); });
    ensureTable(encyc, "hatchedeggs", tbl());

    ensureWhole(record, "lifePotions", 0, 1);

    Value nestara = record["nestara"];  // a map: loading made sure of it
    ensureWhole(nestara, "tickets", 0, 5);
    ensureWhole(nestara, "maximumTickets", 0, 5);
    // Any finite time is accepted, since it is a time and not a count. With 0 the next ticket
    // counts as due already.
    if (finite(nestara["nextTicketTime"]).isNil()) nestara.set("nextTicketTime", 0);

    Value zaru = ensureTable(record, "zaruStore",
                             tbl({{"visits", tbl({{"withPurchase", 0}, {"withoutPurchase", 0}})}, {"delivery", arr()}}));
    // isItemUnlocked finds packages by their itemID, so one without it is of no use there.
    filterList(ensureTable(zaru, "delivery", arr()), "deliveries", [](const Value& p) {
        return p.isTable() && p["itemID"].isString() && !p["itemID"].str().empty();
    });
    repairSocial(record);
}

// ---------------------------------------------------------------------------------------------
// Wallet

double modelUser::getCoins() const { return data.isTable() ? finite(data["coins"]).toNumber(0) : 0; }

// Accepts stored numbers only, not text; loading has already turned an amount stored as text into
// a number.
double modelUser::getCharms() const { return data.isTable() ? finite(data["charms"]).toNumber(0) : 0; }

// Applies a relative change and returns the new balance. A missing or unusable amount changes
// nothing and announces nothing; the balance is returned as it was.
double modelUser::adjustCoins(const Value& options) {
    if (!data.isTable()) return 0;
    Value change = finite(options["coins"]);
    double current = std::max(0.0, getCoins());
    if (change.isNil()) {
        Log::error("USERMODEL: coin change is a {}, not a number; ignored", options["coins"].typeName());
        return current;
    }
    // What is announced is what changed: a spending beyond the balance stops at 0.
    double total = std::max(0.0, current + change.toNumber());
    // With 30 coins and a change of -50, total is 0 and delta is -30, not -50.
    double delta = total - current;
    // Stored before any event goes out, so a listener that calls getCoins sees the new balance.
    data.set("coins", total);
    persistChange();
    // noevent silences only coinupdate. evtCoinsUpdated below goes out regardless and carries the
    // change, not the balance.
    if (!options["noevent"].truthy())
        dispatch(tbl({{"name", "coinupdate"},
                      {"coins", total},
                      {"delta", delta},
                      {"source", "user"},
                      {"customsrc", options["eventArgs"]["customsrc"]}}));
    dispatch(tbl({{"name", "evtCoinsUpdated"}, {"numCoins", delta}}));
    syncCoinsWithWatch();
    return total;
}

// Works like adjustCoins, but its coinupdate carries a charms field in place of coins and names
// "bank" as the source, which sets it apart from the event for coins.
double modelUser::adjustCharms(const Value& options) {
    if (!data.isTable()) return 0;
    Value change = finite(options["charms"]);
    double current = std::max(0.0, getCharms());
    if (change.isNil()) {
        Log::error("USERMODEL: charm change is a {}, not a number; ignored", options["charms"].typeName());
        return current;
    }
    // What is announced is what changed: a spending beyond the balance stops at 0.
    double total = std::max(0.0, current + change.toNumber());
    double delta = total - current;
    data.set("charms", total);
    persistChange();
    if (!options["noevent"].truthy())
        dispatch(tbl({{"name", "coinupdate"},
                      {"charms", total},
                      {"delta", delta},
                      {"source", "bank"},
                      {"customsrc", options["eventArgs"]["customsrc"]}}));
    dispatch(tbl({{"name", "evtCharmsUpdated"}, {"numCharms", delta}}));
    return total;
}

// Announces the balance without changing it, so the event has no delta. A delay that is not finite
// is left out of the event.
void modelUser::showCoins(double delayMs) {
    dispatch(tbl({{"name", "coinupdate"}, {"coins", getCoins()}, {"source", "user"}, {"delay", finite(Value(delayMs))}}));
}

void modelUser::syncCoinsWithWatch() {
    auto watch = data::watchLink();
    if (!watch || !watch->isSupported()) return;
    // The watch gets one sum for the user and the current house: 200 coins here and 50 in the
    // house are sent as 250. Without a current house, the user's coins go alone.
    auto house = getHouseData();
    double houseCoins = house ? house->getCoins() : 0;
    watch->sync("coins", tbl({{"coins", getCoins() + houseCoins}, {"charms", getCharms()}}), 0);
}

// ---------------------------------------------------------------------------------------------
// Inventory

Value modelUser::findEntry(const std::string& id) const {
    // Returns the stored entry itself, which updateItem then edits in place. An unknown id, an
    // empty id or a missing inventory gives nil. Stopping at the first match is enough because
    // loading merges entries that share an id.
    if (!data.isTable() || id.empty()) return {};
    Value inv = data["inv"];
    if (!inv.isTable()) return {};
    Value found;
    inv.table()->forEach([&](const Value&, const Value& e) {
        if (e.isTable() && e[1].isString() && e[1].str() == id) found = e;
        return found.isNil();
    });
    return found;
}

// Expects data to be a table, which updateItem has tested before it calls this. The entry is
// looked up by comparison with the one passed in, so it should come from findEntry. Nothing is
// persisted if it is not in the list.
void modelUser::removeEntry(const Value& entry) {
    Value inv = data["inv"];
    if (!inv.isTable()) return;
    const auto& t = inv.table();
    for (size_t i = 1; i <= t->arraySize(); ++i)
        if (t->get(static_cast<int64_t>(i)) == entry) {
            t->remove(i);
            persistChange();
            return;
        }
}

void modelUser::clearInv() {
    if (!data.isTable()) return;
    Value inv = data["inv"];
    // Clears the existing list instead of replacing it, so code that still holds the table sees it
    // empty as well.
    if (inv.isTable()) inv.table()->clear();
    else data.set("inv", arr());
    persistChange();
}

// The presence of an entry is enough, since updateItem removes an entry whose count falls to 0 or
// below.
bool modelUser::hasItem(const std::string& id) const { return findEntry(id).isTable(); }

// With raw the stored entry comes back as it is; otherwise an item object is made from its
// definition and given the entry. This method loads no tables itself.
Value modelUser::getItem(const std::string& id, bool raw) const {
    Value entry = findEntry(id);
    if (!entry.isTable()) return {};
    if (raw) return entry;
    auto db = itemDb();
    comps::ItemPtr item;
    if (entry[2].isString()) {
        item = db->getById(id, entry[2].str());
    } else {
        // Granted without a table name: whichever loaded table defines it.
        for (const auto& n : comps::dbmanager::tableNames())
            if (db->isLoaded(n) && (item = db->getById(id, n))) break;
    }
    // Nil here means that no definition was found, not that the player lacks the item: hasItem may
    // still say true for the same id.
    if (!item) return {};
    item->setData(entry);
    return Value(item);
}

// Turns relative changes into the absolute values that updateItem stores. With 3 held and a count
// of -1, it passes on 2; a field left out counts as 0. For an item not held yet, the options go on
// as they are, so the change becomes the starting count. The shallow copy keeps the caller's
// options table unaltered.
std::pair<Value, bool> modelUser::adjustItem(const Value& options) {
    Value o = options.isTable() ? Value(options.table()->shallowCopy()) : tbl();
    Value entry = findEntry(o["id"].toString());
    if (entry.isTable()) {
        o.set("count", finite(entry[3]).toNumber(0) + finite(o["count"]).toNumber(0));
        o.set("uses", finite(entry[4]).toNumber(0) + finite(o["uses"]).toNumber(0));
        // An item without durability does not get one from an adjustment.
        if (!finite(entry[6]).isNil() || !finite(o["durability"]).isNil())
            o.set("durability", finite(entry[6]).toNumber(0) + finite(o["durability"]).toNumber(0));
    }
    return updateItem(o);
}

// Stores the given count, uses and durability as absolute values; fields that are nil or not
// finite leave an existing entry as it is. An existing entry is edited and returned with false. A
// count of 0 or below removes it, and the result is then nil. An id that is not held leads to the
// second half, which adds an entry.
std::pair<Value, bool> modelUser::updateItem(const Value& options) {
    if (!data.isTable()) return {Value(), false};
    Value o = options.isTable() ? options : tbl();
    std::string id = o["id"].isString() ? o["id"].str() : std::string();
    if (id.empty()) {
        Log::error("USERMODEL: cannot update an item without an id");
        return {Value(), false};
    }
    // An empty source text is treated like none, so that it is never stored as a table name.
    Value src = o["src"].isString() && !o["src"].str().empty() ? o["src"] : Value();
    Value count = finite(o["count"]);
    Value uses = finite(o["uses"]);
    Value durability = finite(o["durability"]);
    auto db = itemDb();

    Value entry = findEntry(id);
    if (entry.isTable()) {
        const auto& t = entry.table();
        // A source is only added where there was none; the table already named by an entry is not
        // replaced.
        if (!t->get(2).isString()) t->set(2, src);
        if (!count.isNil()) t->set(3, count);
        if (!uses.isNil()) t->set(4, uses);
        if (!durability.isNil()) t->set(6, durability);
        persistChange();
        // The entry has to go at this point: hasItem goes by the entry's presence alone, so one
        // with a count of 0 would still count as held.
        if (finite(t->get(3)).toNumber(0) <= 0) {
            removeEntry(entry);
            return {Value(), false};
        }
        double held = finite(t->get(4)).toNumber(0);
        if (held > 1) {
            // The definition is needed only when more than one use is stored, so the possible
            // loading of a table is spared in the other cases.
            auto look = db->loadDatabaseForId(id, t->get(2).isString() ? t->get(2).str() : std::string());
            double defUses = positive(look.def["uses"]);
            if (defUses > 0 && defUses < held) {
                // Whole rounds at once: a huge stored use count must not spin here.
                double rounds = std::ceil((held - defUses) / defUses);
                // Uses beyond those of one item turn into whole items. If the definition gives 5
                // and 12 are held, rounds is ceil(7 / 5) = 2, leaving 2 uses and 2 more items.
                // With 10 held, rounds is 1 and 5 uses remain, so the rest never falls to 0.
                t->set(4, held - rounds * defUses);
                t->set(3, t->get(3).toNumber() + rounds);
            }
            // loaded names the table that this lookup brought in. Only that one is released, so
            // tables which were loaded before stay available to others.
            if (!look.loaded.empty()) db->unload(look.loaded);
        }
        return {entry, false};
    }

    // Taking away from an item that is not held ends here, without an entry and without an error
    // in the log.
    if (count.isNil() || count.toNumber() <= 0) return {Value(), false};
    bool skip = o["skipvalidation"].truthy();
    comps::dbmanager::Lookup look;
    // With skipvalidation the lookup stays empty, so the id is accepted without a definition.
    // Source, uses and durability then come from the options alone, and uses falls back to 1.
    if (!skip) look = db->loadDatabaseForId(id, src.isString() ? src.str() : std::string());
    Value made;
    if (!look.def.isNil() || skip) {
        Value defUses = finite(look.def["uses"]);
        // For a new entry, 0 uses means "as many as the definition says". giveReward relies on
        // this when it passes 0.
        if (uses.isNumber() && uses.toNumber() == 0) uses = defUses;
        // The layout that the repair and the readers expect: id at 1, source at 2, count at 3,
        // uses at 4 and durability at 6. Position 5 is left unset.
        made = Value(Table::make());
        const auto& t = made.table();
        t->set(1, id);
        // An item granted without a table name keeps the table that defines it.
        t->set(2, src.isNil() && !look.table.empty() ? Value(look.table) : src);
        t->set(3, count);
        t->set(4, !uses.isNil() ? uses : (!defUses.isNil() ? defUses : Value(1)));
        Value dur = !durability.isNil() ? durability : finite(look.def["durability"]);
        if (!dur.isNil()) t->set(6, dur);
        list("inv").table()->append(made);
    } else {
        Log::error("USERMODEL: cannot update non-existant item with index of \"{}\" (src: \"{}\")", id, src);
    }
    if (!look.loaded.empty()) db->unload(look.loaded);
    persistChange();
    return {made, true};
}

std::vector<comps::ItemPtr> modelUser::getInv(const Value& typeNames, bool, const std::shared_ptr<modelStore>& store) {
    return itemDb()->getByNames(typeNames, data.isTable() ? data["inv"] : Value(),
                                store && store->data.isTable() ? store->data["inv"] : Value());
}

// ---------------------------------------------------------------------------------------------
// Unlocks

void modelUser::unlockItem(const std::string& id) {
    if (!data.isTable() || id.empty()) return;
    Value unlocked = map("unlocked");
    // An id that is unlocked already returns early, so the record is not marked as changed for
    // nothing.
    if (unlocked[Value(id)].truthy()) return;
    unlocked.set(id, true);
    dirty = true;
}

// Asks in turn: the unlocked map, the special rule for the phantom egg, the inventory and, on
// request, the packages still on their way. The first yes settles it.
bool modelUser::isItemUnlocked(const std::string& id, const Value& options) {
    if (id.empty()) return false;
    if (data.isTable() && data["unlocked"][Value(id)].truthy()) return true;
    // In this mode the answer for the phantom egg depends on the event alone: neither an inventory
    // entry nor a package is looked at. It comes after the unlocked map, so an egg that was
    // unlocked stays so when the event is over.
    if (id == kPhantomEgg && appSession()["singleEggBuyMode"].truthy())
        return HauntingEvents::isHauntingEventActive(sessionUser().getHouseData());

    auto db = itemDb();
    // Remembers whether the store table was absent before, so that the end of the method releases
    // it only if it was loaded here.
    bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    // Looked up after the load, as the table may not have been there before. If it is still
    // missing, storeDef answers nil for every id and the inventory check is passed over.
    auto table = db->tables.find("store");
    auto storeDef = [&](const std::string& pid) {
        return table == db->tables.end() ? Value() : table->second->get(pid);
    };
    bool answer = false;
    // Holding an entry counts as unlocked only for products of the store table. An ordinary item
    // in the inventory does not become unlocked that way.
    if (!storeDef(id).isNil()) {
        Value entry = findEntry(id);
        answer = entry.isTable() && finite(entry[3]).toNumber(0) > 0;
    }
    if (!answer && options["checkDeliveries"].truthy() && data.isTable()) {
        // Goes from the last package back to the first and stops at the first that fits. A package
        // fits if it is the item itself, or if it is a store product whose contents unlock the id.
        auto packages = elements(data.path("zaruStore.delivery"));
        for (auto it = packages.rbegin(); it != packages.rend() && !answer; ++it) {
            const Value& pkg = *it;
            if (!pkg.isTable() || !pkg["itemID"].isString()) continue;
            if (pkg["itemID"].str() == id) {
                answer = true;
            } else if (pkg["isStoreItem"].truthy()) {
                Value unlock = storeDef(pkg["itemID"].str()).path("contents.unlock");
                if (!unlock.isTable()) continue;
                unlock.table()->forEach([&](const Value&, const Value& ids) {
                    if (listHolds(ids, Value(id))) answer = true;
                    return !answer;
                });
            }
        }
    }
    // Nothing between the load and this line returns, so the table is released on each path; an
    // early return added above would leave it loaded.
    if (loadedHere) db->unload("store");
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Rewards, store products and packs

void modelUser::giveItems(const Value& rewards) {
    // Tells a list of rewards from a single one: a table with elements at number positions and no
    // item field is a list. {item = "coins", quantity = 50} has an item and goes to giveReward as
    // a whole.
    if (rewards.isTable() && rewards.table()->arraySize() > 0 && rewards["item"].isNil()) {
        for (const Value& r : elements(rewards)) giveReward(r);
        return;
    }
    // An empty table means no rewards. Without this line giveReward would log it as a reward
    // without an item.
    if (rewards.isTable() && rewards.table()->empty()) return;
    giveReward(rewards);
}

// Takes a plain id text or a map with item, quantity and src. All three are checked before
// anything is given, so a bad reward is skipped whole. The fixed words come first, then the two id
// prefixes, and whatever is left is treated as an inventory item.
void modelUser::giveReward(const Value& reward) {
    Value item, quantity, src;
    if (reward.isString()) {
        item = reward;
    } else if (reward.isTable()) {
        item = reward["item"];
        quantity = reward["quantity"];
        src = reward["src"];
    } else {
        Log::warn("USERMODEL: a reward is a {}; skipped", reward.typeName());
        return;
    }
    if (!item.isString() || item.str().empty()) {
        Log::warn("USERMODEL: a reward without an item; skipped");
        return;
    }
    const std::string& what = item.str();
    double q = 1;
    if (!quantity.isNil()) {
        if (finite(quantity).isNil() || quantity.toNumber() > kMaxRewardQuantity) {
            Log::warn("USERMODEL: reward \"{}\" has an unusable quantity; skipped", what);
            return;
        }
        // 2.9 gives 2, while 0 and negative amounts give 1, so a reward can never take something
        // away. A missing quantity also gives 1.
        q = std::max(1.0, std::floor(quantity.toNumber()));
    }
    if (!src.isNil() && !(src.isString() && (src.str().empty() || comps::dbmanager::knownTable(src.str())))) {
        Log::warn("USERMODEL: reward \"{}\" names no item table; skipped", what);
        return;
    }
    // The check above lets an empty source pass; here it becomes nil, so that it is treated as not
    // given.
    if (src.isString() && src.str().empty()) src = Value();

    if (what == "coins") {
        adjustCoins(tbl({{"coins", q}}));
    } else if (what == "charms") {
        adjustCharms(tbl({{"charms", q}}));
    } else if (what == "ticket") {
        giveTickets(q);
    } else if (what == "lifepotion") {
        if (!data.isTable()) return;
        data.set("lifePotions", finite(data["lifePotions"]).toNumber(0) + q);
        dirty = true;
    } else if (what.rfind("PZ_PID_", 0) == 0) {
        giveStoreItem(what);
    } else if (what.rfind("basket.", 0) == 0) {
        // Drops the 7 characters of "basket.". A number after them names the basket: "basket.3"
        // unlocks the third, and "basket.9" is skipped. NaN as the fallback marks a rest that is
        // no number, for which the player gets a basket still missing.
        std::string rest = what.substr(7);
        double n = Value(rest).toNumber(std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(n)) {
            if (basketNumber(n) == 0) {
                Log::warn("USERMODEL: reward \"{}\" names no basket; skipped", what);
                return;
            }
            unlockBasket(n);
            return;
        }
        // Takes the lowest number not owned: with 1 and 3 in the list, basket 2 is unlocked.
        Value owned = getBaskets();
        for (int b = 1; b <= kBasketCount; ++b)
            if (!listHolds(owned, Value(b))) {
                unlockBasket(b);
                return;
            }
        Log::debug("USERMODEL: every basket is owned already; reward \"{}\" gives nothing", what);
    } else {
        // The 0 uses suit both cases of adjustItem: an entry already held gains no uses, and a new
        // one takes those of its definition.
        adjustItem(tbl({{"id", what}, {"src", src}, {"count", q}, {"uses", 0}}));
    }
}

// Finds the product among the store items, refuses one that is owned already unless it is
// consumable, and then gives what its type stands for. A product that is not found changes
// nothing.
void modelUser::giveStoreItem(const std::string& productId) {
    if (productId.empty()) return;
    auto db = itemDb();
    bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    // Releases the store table when the method ends, whichever return is taken, and only if it was
    // loaded here. The shared pointer keeps the database alive until then.
    struct Unload {
        std::shared_ptr<comps::dbmanager> db;
        bool on;
        ~Unload() {
            if (on) db->unload("store");
        }
    } unload{db, loadedHere};

    // Declared after the guard and therefore destroyed before it: the product is let go before the
    // table it came from is unloaded.
    comps::ItemPtr product;
    for (const auto& item : getInv("store", true, sessionStore()))
        if (item->id == productId) {
            product = item;
            break;
        }
    if (!product) {
        Log::info("could not find store item {}", productId);
        return;
    }
    Log::info("item was located");
    Log::info("We are going to give this item: {}", productId);
    uint32_t type = product->type();
    // Coins, potions and packs can be given again and again. Of any other type the player gets
    // one, so a product that is unlocked already is turned away.
    bool consumable = (type & (DBTypes::COINS | DBTypes::POTION | DBTypes::PACKS)) != 0;
    if (!consumable && isItemUnlocked(productId)) {
        Log::debug("USERMODEL: {} is owned already", productId);
        return;
    }
    const Value& def = product->def;
    // The type is a set of bits and the branches are tried in this order, so a product with
    // several of them is handled by the first that matches.
    if (type & DBTypes::EGG) {
        unlockItem(productId);
    } else if (type & DBTypes::YARDS) {
        addBackyard();
    } else if (type & DBTypes::COINS) {
        // A missing or damaged amount counts as 0 and leaves the balance alone.
        adjustCoins(tbl({{"coins", positive(def["coins"])}}));
    } else if (type & DBTypes::HOUSE) {
        giveHouse(productId);
    } else if (type & DBTypes::POTION) {
        if (productId == kTicketsProduct && data.isTable()) {
            Value nestara = map("nestara");
            double tickets = finite(nestara["tickets"]).toNumber(0) + finite(def["ticketCount"]).toNumber(0);
            // A sum below 0 sets the tickets to the maximum: 3 tickets with a ticketCount of -10
            // make -7, which is replaced by maximumTickets. There is no upper limit, so the stock
            // may exceed the maximum.
            if (tickets < 0) tickets = finite(nestara["maximumTickets"]).toNumber(0);
            nestara.set("tickets", tickets);
        }
    } else if (type & DBTypes::TICKETUPGRADE) {
        if (data.isTable()) {
            Value nestara = map("nestara");
            double count = finite(def["ticketCount"]).toNumber(0);
            // The maximum only ever rises. Going from 5 to 10 with 3 tickets in stock sets both to
            // 10; a stock of 12 stays at 12. An upgrade to the current maximum or less changes
            // nothing.
            if (finite(nestara["maximumTickets"]).toNumber(0) < count) {
                nestara.set("maximumTickets", count);
                nestara.set("tickets", std::max(finite(nestara["tickets"]).toNumber(0), count));
            }
        }
    } else if (type & DBTypes::PACKS) {
        awardStorePackItems(def);
    }
    if (data.isTable()) dirty = true;
}

namespace {

// The {id, count} pairs of one list of a pack's `contents.inv`; damaged pairs are logged and left out.
std::vector<std::pair<std::string, double>> packPairs(const Value& list, const std::string& table) {
    // Each pair holds the id at 1 and the count at 2. A bad pair costs only itself; the others of
    // the list are still given.
    std::vector<std::pair<std::string, double>> out;
    for (const Value& pair : elements(list)) {
        Value count = finite(pair[2]);
        if (!pair.isTable() || !pair[1].isString() || pair[1].str().empty() || count.isNil() || count.toNumber() <= 0 ||
            count.toNumber() > modelUser::kMaxRewardQuantity) {
            Log::warn("USERMODEL: a damaged item of a pack's \"{}\" list was left out", table);
            continue;
        }
        // Rounds down but never below 1: 2.7 gives 2 and 0.4 gives 1. Counts of 0 or less were
        // already sorted out above.
        out.emplace_back(pair[1].str(), std::floor(count.toNumber()) > 0 ? std::floor(count.toNumber()) : 1.0);
    }
    return out;
}

// Every text of every list of a map of lists (a pack's `contents.unlock`).
std::vector<std::string> idsOfLists(const Value& lists) {
    std::vector<std::string> out;
    for (const Value& l : elements(lists))
        for (const Value& id : elements(l))
            if (id.isString() && !id.str().empty()) out.push_back(id.str());
    return out;
}

// For a flat list such as contents.eggs, where idsOfLists expects one list per key.
std::vector<std::string> ids(const Value& list) {
    std::vector<std::string> out;
    for (const Value& id : elements(list))
        if (id.isString() && !id.str().empty()) out.push_back(id.str());
    return out;
}

}  // namespace

// Gives a store pack to this user. skipInventory leaves out the items, while the unlocks and eggs
// are still given.
void modelUser::awardStorePackItems(const Value& definition, bool skipInventory) {
    if (!definition.isTable()) {
        Log::warn("USERMODEL: a pack without a definition gives nothing");
        return;
    }
    // The pack's own id is unlocked before its contents are looked at, so a pack without contents
    // still counts as unlocked afterwards.
    if (definition["id"].isString()) unlockItem(definition["id"].str());
    Value contents = definition["contents"];
    if (!contents.isTable()) return;
    if (!skipInventory && contents["inv"].isTable()) {
        contents["inv"].table()->forEach([&](const Value& table, const Value& pairs) {
            if (!table.isString() || !comps::dbmanager::knownTable(table.str())) {
                Log::warn("USERMODEL: a pack names the unknown item table \"{}\"; its items were left out", table);
                return;
            }
            for (const auto& [id, count] : packPairs(pairs, table.str()))
                adjustItem(tbl({{"id", id}, {"src", table}, {"count", count}, {"skipvalidation", true}}));
        });
    }
    for (const auto& id : idsOfLists(contents["unlock"])) unlockItem(id);
    for (const auto& id : ids(contents["eggs"])) unlockItem(id);
}

// Differs from awardStorePackItems in three ways: the receiver is the session's user, who may be
// another model than this one; the pack's own id is not unlocked; and the items are stored without
// the name of their table.
void modelUser::awardPackItems(const Value& pack, bool skipInventory) {
    if (!pack.isTable()) return;
    Value contents = pack["contents"];
    if (!contents.isTable()) return;
    modelUser& user = sessionUser();
    // Houses keep no inventory of their own: the items go to the user once, whichever houses
    // the pack is meant for.
    if (!skipInventory && contents["inv"].isTable()) {
        contents["inv"].table()->forEach([&](const Value& table, const Value& pairs) {
            for (const auto& [id, count] : packPairs(pairs, table.toString()))
                user.adjustItem(tbl({{"id", id}, {"count", count}, {"skipvalidation", true}}));
        });
    }
    for (const auto& id : idsOfLists(contents["unlock"])) user.unlockItem(id);
    for (const auto& id : ids(contents["eggs"])) user.unlockItem(id);
}

// ---------------------------------------------------------------------------------------------
// Tickets

namespace {

// Falls back to 3600 when the tuning value is missing, not finite or below 1. The result is thus
// at least 1, and refreshTickets can divide by it.
double ticketRegenTime() {
    Value v = modelUser::B["ticketRegenTime"];
    double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) && d >= 1 ? d : 3600;
}

}  // namespace

// Credits the tickets that have come due since the last look. The time may be passed in; without
// one, or with one that is not finite, the clock is used. Nothing happens at or above the maximum,
// or before the next ticket is due.
void modelUser::refreshTickets(std::optional<double> t) {
    if (!data.isTable()) return;
    Value nestara = map("nestara");
    double when = t && std::isfinite(*t) ? *t : now();
    double r = ticketRegenTime();
    double tickets = finite(nestara["tickets"]).toNumber(0);
    double most = finite(nestara["maximumTickets"]).toNumber(0);
    double next = finite(nestara["nextTicketTime"]).toNumber(0);
    if (tickets >= most || when < next) return;
    // As many tickets as whole periods passed since the next one was due, up to the maximum.
    double due = std::floor((when - next) / r) + 1;
    // With a period of 3600, 3 of 5 tickets, the next due at 1000 and the time at 9000, due is
    // floor(8000 / 3600) + 1 = 3, but only 2 fit. The tickets become 5 and the next time 1000 + 2
    // * 3600 = 8200. Counting on from the due time, not from now, keeps the part of a period that
    // has already passed.
    double k = std::min(most - tickets, due);
    nestara.set("tickets", tickets + k);
    nestara.set("nextTicketTime", next + k * r);
    dirty = true;
}

// Limits the wait for the next ticket to one period from now, for instance when the clock has been
// set back since the time was stored. Returns whether the time was changed.
bool modelUser::boundTicketWait(std::optional<double> t) {
    if (!data.isTable()) return false;
    Value nestara = map("nestara");
    const double when = t && std::isfinite(*t) ? *t : now();
    const double r = ticketRegenTime();
    Value next = finite(nestara["nextTicketTime"]);
    if (finite(nestara["tickets"]).toNumber(0) >= finite(nestara["maximumTickets"]).toNumber(0)) return false;
    // With a period of 3600 and the time at 1000, a stored 9000 is brought down to 4600; anything
    // up to 4600 stays.
    if (!next.isNumber() || next.toNumber() <= when + r) return false;
    nestara.set("nextTicketTime", when + r);
    dirty = true;
    return true;
}

// Adds n tickets without regard to the maximum, so a gift can lift the stock above it.
void modelUser::giveTickets(double n) {
    if (!data.isTable() || !std::isfinite(n)) return;
    // Tickets already earned are credited first. Were the gift added before that, it could reach
    // the maximum, and refreshTickets would then pass over the earned ones.
    refreshTickets();
    Value nestara = map("nestara");
    double t = now();
    double r = ticketRegenTime();
    double tickets = finite(nestara["tickets"]).toNumber(0) + n;
    nestara.set("tickets", tickets);
    if (tickets < finite(nestara["maximumTickets"]).toNumber(0)) {
        double next = finite(nestara["nextTicketTime"]).toNumber(0);
        // While the stock is below the maximum, the next ticket comes a full period from now at
        // the earliest: at time 1000 with a period of 3600, a stored 2000 becomes 4600. A later
        // time is left as it is.
        if (next == 0 || next < t + r) nestara.set("nextTicketTime", t + r);
    }
    dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Owned products

Value modelUser::getPurchase(const std::string& productId) const {
    // Returns the stored purchase record, or nil when the product was never bought or the id is
    // empty.
    if (!data.isTable() || productId.empty()) return {};
    Value found;
    for (const Value& p : elements(data["purchases"]))
        if (p.isTable() && p["iap_id"].isString() && p["iap_id"].str() == productId) {
            found = p;
            break;
        }
    return found;
}

// Keeps one record per product: a second purchase of the same id returns false and leaves the
// first date in place.
bool modelUser::addPurchased(const std::string& productId) {
    if (!data.isTable() || productId.empty()) return false;
    if (getPurchase(productId).isTable()) {
        Log::debug("Skipping adding product, already there");
        return false;
    }
    list("purchases").table()->append(tbl({{"iap_id", productId}, {"date", now()}}));
    dirty = true;
    // The timer must not keep the model alive or call into one that is gone. If it has been
    // destroyed within the 100 ms, the lock fails and nothing is saved.
    std::weak_ptr<modelBase> weak = selfModel();
    platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        if (auto m = weak.lock()) m->save();
    });
    return true;
}

bool modelUser::hasPurchased() const { return data.isTable() && data["purchases"].isTable() && data["purchases"].length() > 0; }

// ---------------------------------------------------------------------------------------------
// Houses

std::string modelUser::getHouseType() const {
    // Missing or empty types read as "standard", so callers always get a usable name, even before
    // a record is loaded.
    if (!data.isTable()) return "standard";
    Value t = data["houseType"];
    return t.isString() && !t.str().empty() ? t.str() : std::string("standard");
}

void modelUser::setHouseType(const std::string& type) {
    // Setting the type that is already set ends here, so the analytics event and the write happen
    // only on an actual move. While visiting, the move is stored but not reported.
    if (!data.isTable() || type.empty() || type == getHouseType()) return;
    if (!isVisiting()) analytics("changehouse", tbl({{"house", type}}));
    data.set("houseType", type);
    // The move reaches the file with the frame, as the price paid for the house does.
    persistChange();
}

void modelUser::setHouse(const std::shared_ptr<modelHouse>& house) {
    if (!house || !house->data.isTable()) return;
    setHouseType(house->data["housetype"].toString());
}

// Finds the house the player lives in: the first listed one whose type equals getHouseType. Null
// is a normal answer, for example without an owner or when that house is not loaded, so callers
// must test for it.
std::shared_ptr<modelHouse> modelUser::getHouseData() const {
    auto o = owner();
    if (!data.isTable() || !o) return nullptr;
    std::string type = getHouseType();
    for (const Value& id : elements(data["houses"])) {
        auto house = o->getHouseById(id.toString());
        if (!house || !house->data.isTable()) continue;
        // A house record without a type counts as "standard" here too, in step with getHouseType;
        // otherwise such a house would never be found.
        Value t = house->data["housetype"];
        if ((t.isString() && !t.str().empty() ? t.str() : std::string("standard")) == type) return house;
    }
    return nullptr;
}

// Looks through the owner's houses for the one whose definition asks for this product as the price
// of its present state. Only the first match becomes owned, and then its gift items are checked.
void modelUser::giveHouse(const std::string& productId) {
    if (auto o = owner())
        for (const auto& [id, house] : o->houses) {
            if (!house || !house->data.isTable()) continue;
            auto [def, state] = modelHouse::getHouseData(*house);
            if (def[Value(state)]["price"] != Value(productId)) continue;
            house->setOwned(productId);
            house->checkGiftInventoryItems();
            return;
        }
    Log::debug("USERMODEL: no house is bought with {}", productId);
}

// Takes the id off the player's list and leaves the rest of the record alone, houseType included.
// If that was the current house, getHouseData finds another of the same type or returns null.
void modelUser::removeHouse(const std::string& houseId) {
    if (!data.isTable()) return;
    Log::debug("Removing house \"{}\" from user house list: house file could not be loaded!", houseId);
    removeFirst(data["houses"], Value(houseId));
    dirty = true;
}

namespace {

// The product that makes a house of the type the player's: the first state record whose `price`
// is a product id; "" when the type has none (a free house, or a type the table lacks).
std::string purchaseProductOf(const std::string& type) {
    Value entry = HouseData::getType(type);
    if (!entry.isTable()) return "";
    std::string found;
    entry.table()->forEach([&](const Value& state, const Value& rec) {
        // Returning true goes on to the next state. The "create" state is passed over, so its
        // price is never the answer; a price that is a number is no product id either.
        if (state == Value("create") || !rec.isTable()) return true;
        Value price = rec["price"];
        if (price.isString() && !price.str().empty()) found = price.str();
        return found.empty();
    });
    return found;
}

// The type of a listed house: its record's when the map has one, else the one its id names.
std::string houseTypeOf(const Value& houseMap, const std::string& id) {
    // The map may lack a listed house, and a record in it may lack the type; in both cases the
    // type is read from the second part of the id.
    Value t = houseMap[Value(id)]["housetype"];
    if (t.isString() && !t.str().empty()) return t.str();
    return modelHouse::decomposeHouseNameOrID(id).second;
}

}  // namespace

// Adds houses that the player should have but does not: first the bought ones, then the premade
// ones in season. The data of each new house goes into houseMap, which the caller passes in and
// which is therefore changed, and its id goes into the player's list.
void modelUser::preMadeAndPurchasedHouseScan(const Value& houseMap) {
    if (!data.isTable()) return;
    if (!houseMap.isTable()) {
        Log::error("USERMODEL: no house map to scan; no house added");
        return;
    }
    Value houses = list("houses");
    // Built anew at each call, so that the second pass also sees the houses added by the first.
    auto listed = [&] {
        std::vector<std::string> ids;
        for (const Value& id : elements(houses))
            if (id.isString()) ids.push_back(id.str());
        return ids;
    };
    bool added = false;
    auto makeHouse = [&](const std::string& type, bool atEnd) {
        auto house = modelHouse::create(tbl({{"new", true}, {"user_id", data["_id"]}, {"housetype", type}}));
        if (!house->data.isTable() || house->_id.empty()) {
            Log::error("USERMODEL: a house of type \"{}\" could not be made", type);
            return;
        }
        // The data is handed to the map before destroy() is called on the temporary model, so the
        // record outlives the model that made it.
        houseMap.set(house->_id, house->data);
        if (atEnd) houses.table()->append(Value(house->_id));
        else houses.table()->insert(1, Value(house->_id));
        Log::debug("USERMODEL: house \"{}\" of type {} added", house->_id, type);
        house->destroy();
        added = true;
    };

    // 1, 2. Houses the player bought and has no house of.
    std::vector<std::string> bought;
    for (const Value& p : elements(data["purchases"])) {
        if (!p.isTable() || !p["iap_id"].isString()) continue;
        std::string product = p["iap_id"].str();
        Value entry = HouseData::getHouseForIAPID(product);
        if (!entry.isTable()) continue;
        std::string type = HouseData::typeOfEntry(entry);
        if (type.empty() || std::find(bought.begin(), bought.end(), type) != bought.end()) continue;
        bool held = false;
        // Compares products, not types: a listed house of another type counts as held if the same
        // product buys it.
        for (const auto& id : listed())
            if (purchaseProductOf(houseTypeOf(houseMap, id)) == product) held = true;
        if (!held) bought.push_back(type);
    }
    // Each house is put in at position 1, so going backwards keeps the order: for A and B, B goes
    // in first and A before it. The type "expanded" goes to the end of the list instead. Making
    // the houses only after the scan leaves the list unchanged while it is being read.
    for (auto it = bought.rbegin(); it != bought.rend(); ++it) makeHouse(*it, *it == "expanded");

    // 3, 4. Premade houses in season that the list lacks.
    std::vector<std::string> premade;
    double t = now();
    for (const Value& e : elements(HouseData::HPREMADE())) {
        if (!e.isTable() || !e["name"].isString() || e["name"].str().empty()) continue;
        std::string name = e["name"].str();
        // A premade house is present when a listed id begins with its name, so the whole id need
        // not be known here.
        bool present = false;
        for (const auto& id : listed())
            if (id.rfind(name, 0) == 0) present = true;
        if (present || std::find(premade.begin(), premade.end(), name) != premade.end()) continue;
        double from = util::makeTimeStamp(e["from"]), to = util::makeTimeStamp(e["to"]);
        // The season includes its start and excludes its end. If either time is 0, the house is in
        // season at all times, even if the other one is set.
        if (from == 0 || to == 0 || (from <= t && t < to)) premade.push_back(name);
    }
    for (auto it = premade.rbegin(); it != premade.rend(); ++it) makeHouse(*it, false);

    if (added) dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Baskets

Value modelUser::getBaskets() const {
    // Being const, it does not repair the record as list() does. Without a stored list it returns
    // a new empty one, and what is appended to that does not reach the record.
    if (!data.isTable() || !data["baskets"].isTable()) return arr();
    return data["baskets"];
}

void modelUser::unlockBasket(double basket) {
    if (!data.isTable()) return;
    // The number is checked before it is stored, because the repair at the next load would drop an
    // invalid one again. An owned basket is not added a second time.
    int n = basketNumber(basket);
    if (n == 0) {
        Log::warn("USERMODEL: {} is no basket number", Value(basket));
        return;
    }
    Value baskets = list("baskets");
    if (!listHolds(baskets, Value(n))) baskets.table()->append(Value(n));
    dirty = true;
}

// Needs no range check: a number that is not in the list removes nothing. The golden list is left
// alone, so a locked basket stays gilded.
void modelUser::lockBasket(double basket) {
    if (!data.isTable()) return;
    removeFirst(list("baskets"), Value(basket));
    dirty = true;
}

bool modelUser::isBasketGilded(double basket) const {
    return data.isTable() && listHolds(data["goldenBaskets"], Value(basket));
}

// Does not ask whether the basket is unlocked; the two lists are kept independently of each other.
void modelUser::gildBasket(double basket) {
    if (!data.isTable()) return;
    int n = basketNumber(basket);
    if (n == 0) {
        Log::warn("USERMODEL: {} is no basket number", Value(basket));
        return;
    }
    Value golden = list("goldenBaskets");
    if (!listHolds(golden, Value(n))) golden.table()->append(Value(n));
    dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Backyard

Value modelUser::getBackyard(const Value& yard) const {
    // With nil the whole list is returned, with a number that one yard, counted from 1. When the
    // record has no backyard, the answer is a new list of one empty yard that is not stored.
    Value yards = data.isTable() && data["backyard"].isTable()
                      ? data["backyard"]
                      : arr({tbl({{"critters", arr()}, {"graphics", 1}})});
    if (yard.isNil()) return yards;
    double n = yard.isNumber() ? yard.toNumber() : 0;
    // 0, 1.5 or a number past the last yard gives nil. So does a yard given as text, as it was
    // turned into 0 above.
    if (n != std::floor(n) || n < 1 || n > static_cast<double>(yards.length())) return {};
    return yards[static_cast<int>(n)];
}

// Adds a yard with a random picture that no other yard shows and whose number is odd or even like
// the yard's own. With two yards showing 1 and 2, the third picks among 3, 5 and so on, up to
// maxTemplate.
void modelUser::addBackyard() {
    if (!data.isTable()) return;
    Value yards = list("backyard");
    const int maxTemplate = MAX_BACKYARD_EXPANSIONS + 1;
    int n = static_cast<int>(yards.length()) + 1;
    std::vector<int> candidates;
    // Once all yards exist, the candidates stay empty and the branch below ends the call without a
    // change.
    if (n <= maxTemplate)
        for (int t = 1; t <= maxTemplate; ++t) {
            if (t % 2 != n % 2) continue;
            bool used = false;
            for (const Value& y : elements(yards))
                if (y.isTable() && y["template"] == Value(t)) used = true;
            if (!used) candidates.push_back(t);
        }
    if (candidates.empty()) {
        Log::debug("USERMODEL: no further yard can be added");
        return;
    }
    auto pick = static_cast<size_t>(util::random(static_cast<double>(candidates.size())));
    // Whatever the random call returns is brought into 1 to the number of candidates, so pick - 1
    // is a valid index below.
    pick = std::min(std::max<size_t>(pick, 1), candidates.size());
    Value yard(classDefault()["backyard"][1].table()->deepCopy());
    // The copied yard carries template 1 from the default, so it must be overwritten, or two yards
    // would show the same picture.
    yard.set("template", candidates[pick - 1]);
    yards.table()->append(yard);
    dirty = true;
}

// Accepts either the bare record or a wrapper marked with critter = true that has the record under
// data.
void modelUser::addCritter(const Value& creature) {
    Value rec = creature.isTable() && creature["critter"] == Value(true) ? creature["data"] : creature;
    if (!data.isTable()) return;
    if (!rec.isTable()) {
        Log::warn("USERMODEL: a creature without a record is not added");
        return;
    }
    Value eggId = rec["egg_id"];
    Value yards = list("backyard");
    // A creature is in the backyard once, whichever yard it is in. Records without an egg id, or
    // with "debug", cannot be told apart this way and may be added repeatedly.
    if (!eggId.isNil() && eggId != Value("debug"))
        for (const Value& y : elements(yards))
            for (const Value& c : elements(y["critters"]))
                if (c.isTable() && c["egg_id"] == eggId) {
                    Log::debug("USERMODEL: creature of egg {} is in the backyard already", eggId);
                    return;
                }
    // The record itself says which yard it belongs to. A missing number or one without a yard
    // gives nil, and the creature is then refused, not put somewhere else.
    Value yard = rec["yard"].isNumber() ? getBackyard(rec["yard"]) : Value();
    if (!yard.isTable()) {
        Log::warn("USERMODEL: creature of egg {} names no yard of the backyard; not added", eggId);
        return;
    }
    ensureTable(yard, "critters", arr()).table()->append(rec);
    // The creature is now in a yard, so the entry of its egg in the encyclopaedia stops counting
    // it as being in the zoo.
    critterReturned(eggId.toString());
    // The event passes on the creature as the caller gave it, wrapper included, and not the bare
    // record that was stored.
    dispatch(tbl({{"name", "evtCritterAdded"}, {"house", Value(selfModel())}, {"critter", creature}}));
    dirty = true;
}

void modelUser::removeCritterByEggId(const std::string& eggId) {
    if (!data.isTable()) return;
    for (const Value& y : elements(data["backyard"])) {
        Value critters = y["critters"];
        if (!critters.isTable()) continue;
        const auto& t = critters.table();
        for (size_t i = 1; i <= t->arraySize(); ++i) {
            Value c = t->get(static_cast<int64_t>(i));
            if (c.isTable() && c["egg_id"] == Value(eggId)) {
                // Ends the search with the first match, which is enough as addCritter keeps
                // creatures of one egg from being added twice.
                t->remove(i);
                dirty = true;
                return;
            }
        }
    }
}

// A new list, but its elements are the record's own entries, so changing one changes the record.
// Only an inzoo of exactly true counts.
Value modelUser::getReleasedCritters() const {
    Value out = arr();
    if (!data.isTable()) return out;
    for (const Value& e : elements(data.path("encyc.releasedeggs")))
        if (e.isTable() && e["inzoo"] == Value(true)) out.table()->append(e);
    return out;
}

void modelUser::critterReturned(const std::string& eggId) {
    if (!data.isTable()) return;
    for (const Value& e : elements(data.path("encyc.releasedeggs")))
        if (e.isTable() && e["instanceid"] == Value(eggId)) {
            // A missing inzoo is also set to false. An entry that is false already stays untouched
            // and does not mark the record as changed.
            if (e["inzoo"] != Value(false)) {
                e.set("inzoo", false);
                dirty = true;
            }
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Eggs and stickers

std::vector<std::shared_ptr<modelEgg>> modelUser::getEggs() const {
    // Ids for which the owner has no egg model are passed over, so the result can be shorter than
    // numEggs, which counts the listed ids.
    std::vector<std::shared_ptr<modelEgg>> out;
    auto o = owner();
    if (!data.isTable() || !o) return out;
    for (const Value& id : elements(data["eggs"]))
        if (auto egg = o->getEggById(id.toString())) out.push_back(std::move(egg));
    return out;
}

size_t modelUser::numEggs() const { return data.isTable() && data["eggs"].isTable() ? data["eggs"].length() : 0; }

// Counts the stickers in state 2 across the whole map, which leads from egg type to personality to
// state. A type with the states 2, 1 and 2 adds 2 to the result.
size_t modelUser::numUnstuckStickers() const {
    size_t n = 0;
    if (!data.isTable()) return n;
    // Only stickers of the book's egg types wait to be placed (the tutorial's has no page).
    const Value stickers = data["stickers"];
    if (!stickers.isTable()) return n;
    stickers.table()->forEach([&](const Value& type, const Value& personalities) {
        if (!type.isString() || data::stats::stattables::getEggIndex(type.str()) <= 0) return;
        for (const Value& state : elements(personalities))
            if (state == Value(2)) ++n;
    });
    return n;
}

}  // namespace data::models
