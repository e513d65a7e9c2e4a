/*
 * Builds the default record of a player, repairs and upgrades a loaded one, and keeps its session
 * flags. The default is built once from the tuning table and cached for later models until it is
 * reset. A loaded record is changed in place: missing fields are filled, damaged maps replaced,
 * amounts made whole and the version stamped, so later code can read nested maps without checking
 * them again. Session flags live in the record's sess map; writing one marks the model dirty,
 * while clearing one saves at once.
 */
#include "data/models/modelUser.h"

#include <cmath>

#include "Lumarind/lmLog.h"
#include "qvl1100/utils/qvUTable.h"

namespace data::models {

using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;

namespace {

// Nil until classDefault builds the record. The static sits in a function so that building and
// resetting share it.
Value& defaultSlot() {
    static Value rec;
    return rec;
}

// A number of the tuning table, or the shipped value.
double tuning(const char* key, double shipped) {
    // A tuned 0 counts as a value and is kept; text, NaN and infinity give way to the shipped
    // number.
    Value v = modelUser::B[key];
    return v.isNumber() && std::isfinite(v.toNumber()) ? v.toNumber() : shipped;
}

// Only a nil field is filled. A stored 0, false or value of the wrong type stays as it is, so
// fields that must be maps go through ensureMap instead.
void fill(const Value& t, const char* key, const Value& v) {
    if (t.isTable() && t[key].isNil()) t.set(key, v);
}

// The map under the key; a missing value, or one that is no map (a damaged file), becomes `fresh`.
Value ensureMap(const Value& t, const char* key, const Value& fresh) {
    // The fresh map is put in the record before it is read back, so what callers then set on the
    // result lands in the record itself.
    if (!t[key].isTable()) t.set(key, fresh);
    return t[key];
}

// A wallet amount as a whole number, never below 0 (stored text that reads as a number counts).
Value wholeAmount(const Value& v) {
    // Examples: 12.9 becomes 12, -3 becomes 0, and infinity or NaN becomes 0. The finite check
    // comes before the floor, which would pass both of those through.
    double d = v.toNumber(0);
    if (!std::isfinite(d) || d < 0) d = 0;
    return Value(std::floor(d));
}

}  // namespace

// Makes new tables on each call, so a repaired record does not share its friends or feeds with the
// cached default.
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

// Used as a whole: a loaded record that already has requests keeps them unchanged, so a stack
// added here does not reach older records by itself.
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

// Tuning values and the friendCode timestamp are read when the record is first built, and later
// changes to the tuning show only after resetClassDefault. With nothing tuned, coins start at 0 +
// 1000 = 1000. The result shares its tables with the cache, so treat it as read-only.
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

// Models already constructed keep the default_ they took; the next classDefault call builds a new
// record.
void modelUser::resetClassDefault() { defaultSlot() = Value(); }

modelUser::modelUser() {
    name = "User Model";
    modelname = "user";
    version = kVersion;
    default_ = classDefault();
}

// The base's init runs first, so an id from the options replaces whatever it put in data. Numbers
// are stored as text; an id of another type is ignored.
void modelUser::init(const Value& options) {
    modelBase::init(options);
    Value id = options["_id"];
    if (id.isString() || id.isNumber()) data.set("_id", id.toString());
}

// Runs on every loaded record whatever its version, so each step must be harmless when repeated.
// The maps are ensured before their fields are filled, since fill skips anything that is no table.
void modelUser::onDataLoaded(const Value& record) {
    if (!record.isTable()) return;
    // 1. Fields added since older records. A record damaged where a map belongs gets a fresh one
    // rather than failing every later read.
    fill(record, "eggsAdopted", 0);
    fill(record, "messages", arr());
    fill(record, "collectedGiftYears", arr());
    fill(record, "rewardVideosViewed", 0);
    // The complete default is used only when nestara is no map at all. An existing map gets just
    // the fields filled below, and its other gaps remain.
    Value nestara = ensureMap(record, "nestara", defaultNestara());
    fill(nestara, "myFeed", arr());
    // An empty map is enough here, because the counters, the timestamp and both dirty flags are
    // set further down.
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
    // Set outright rather than filled, so a false saved by the last run does not survive the load.
    filters.set("mpInvitesDirty", true);

    // 3. The rating visit has its own form on Google's store.
    if (isGoogleStore && isGoogleStore()) {
        Log::debug("checking google specific pig wizard events");
        Value active = record.path("pigWizardEvents.activeEvent");
        // The name is changed inside the record, so the next save stores the new one. A second
        // load no longer matches and changes nothing.
        if (active.isTable() && active["name"] == Value("PigWizardRateUs")) {
            Log::debug("updating user data to load PigWizardRateUsGoogle instead");
            active.set("name", "PigWizardRateUsGoogle");
        }
    }

    // 4. The first ad waits a while after the first start.
    if (record["nextAdTime"].toNumber(0) == 0) record.set("nextAdTime", now() + tuning("appLovinInitialAdDelay", 300));

    // 5. Whole coins and charms.
    record.set("coins", wholeAmount(record["coins"]));
    record.set("charms", wholeAmount(record["charms"]));

    // 6, 7. The current version.
    Value stored = record["version"];
    // Compared before the stamp below overwrites it, so the log can still name the old version. No
    // upgrade step depends on the number.
    if (stored != Value(kVersion)) Log::info("Upgrading user data from version {} to {}.", stored, kVersion);
    record.set("version", kVersion);
}

// The updated time never moves backwards: with 1000 stored and a clock at 900, the record keeps
// 1000. A stored value that is no number is simply replaced.
void modelUser::onSave() {
    if (!data.isTable()) return;
    double t = now();
    Value stored = data["updated"];
    if (stored.isNumber() && t < stored.toNumber()) return;  // the clock was set back
    data.set("updated", t);
}

// Reads and writes in one call: a nil value only reads, any other value is stored first and then
// returned. Without a data table it answers true for every key, so flags look set.
Value modelUser::sess(const std::string& key, const Value& value) {
    if (!data.isTable()) return Value(true);
    Value flags = data["sess"];
    if (!flags.isTable()) {
        // Reading leaves a missing sess map missing; only a write creates it, and attaches it to
        // data before the flag goes in.
        if (value.isNil()) return Value();
        flags = Value(Table::make());
        data.set("sess", flags);
    }
    // Writing the value already held does not mark the model dirty. Nothing is saved here, so the
    // change waits for a later save.
    if (!value.isNil() && flags[key.c_str()] != value) {
        flags.set(key, value);
        dirty = true;
    }
    return flags[key.c_str()];
}

// Needed for removal because sess takes a nil value as a read. The save follows even when the key
// or the whole map was absent.
void modelUser::clearSess(const std::string& key) {
    if (!data.isTable()) return;
    if (data["sess"].isTable()) data["sess"].set(key, Value());
    save(true);
}

}  // namespace data::models
