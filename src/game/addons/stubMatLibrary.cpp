/*
 * Stands in for the native plugin library, answering the game's server, ad, replay, cloud save and
 * watch calls from sample data and timers, with no service behind them. Most server requests go
 * through nestara(), which marks lastResultData as in progress and lets a timer store the answer;
 * the caller polls nestaraResultDataAvailable and then takes it once with
 * nestaraGetLastResultData. Ads and cloud saves follow the same pattern with adResult_ and
 * cloudStatus_, while replays and the watch use callbacks. The application context must already
 * hold a library, or server and ad requests are turned away.
 */
#include "game/addons/stubMatLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/adService.h"
#include "game/data/icons.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/replays.h"
#include "game/util/datatable.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/system.h"

namespace util {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;
namespace ad = data::adService;

// ---- the stub ----

namespace {
// Read when a library is loaded, so a change does not touch a stub already handed out.
bool stubAvailable = true;
}  // namespace

void setStubAvailable(bool on) { stubAvailable = on; }

// An env below 1 gets the stub only when HW_SIMULATOR is exactly "1"; with "true" the result is
// null. From env 1 on the variable does not matter.
std::shared_ptr<matLibrary> loadStubLibrary(int env) {
    if (!stubAvailable) return nullptr;
    const char* sim = std::getenv("HW_SIMULATOR");
    const bool simulator = sim && std::string(sim) == "1";
    if (env < 1 && !simulator) return nullptr;
    return std::make_shared<stubMatLibrary>();
}


namespace {

const Value& samples() {
    // Loaded on first use and kept for the life of the program. A failed load is kept as well: it
    // is logged once and not tried again.
    static const Value s = [] {
        util::DataTableResult r = util::loadDataTable("data.nestara.stubAnswers");
        if (!r.data.isTable()) Log::error("stub library: no sample answers ({})", r.error);
        return r.data;
    }();
    return s;
}

// A deep copy, so an answer never shares tables with the samples (the snapshot aside).
Value copy(const Value& v) {
    // Plain values come back as they are. Tables are rebuilt level by level, so a table that
    // contains itself would never finish.
    if (!v.isTable()) return v;
    Value out(platform::Table::make());
    v.table()->forEach([&](const Value& k, const Value& e) { out.set(k, copy(e)); });
    return out;
}

// Whole seconds, so the timestamps in the answers carry no fraction.
double now() { return std::floor(platform::engine().clock.wallSeconds()); }

Value nestaraRecord() {
    auto user = data::models::sessionUser();
    return user ? user->data["nestara"] : Value();
}

// Empty when there is no session user.
std::string myName() { return nestaraRecord()["userName"].toString(""); }

// A number in the operation's row wins over everything. Otherwise a nestaraDelayTimer above 0
// replaces the default, which is 2000 for "T2" and 3000 for any other text. With a timer of 100, a
// row of 500 stays at 500 and a "T2" row drops to 100.
double delayOf(const Value& delay) {
    auto app = game::context();
    const double override = app ? app->nestaraDelayTimer : 0;
    if (delay.isNumber()) return delay.toNumber();
    const double base = delay.toString() == "T2" ? 2000 : 3000;
    return override > 0 ? override : base;
}

Value operationRow(const std::string& operation) {
    Value rows = samples()["operations"];
    for (size_t i = 1; i <= rows.length(); ++i)
        if (rows[static_cast<int>(i)]["operation"].toString() == operation) return rows[static_cast<int>(i)];
    // nestara() takes this nil as an unknown operation.
    return Value();
}

// A user with that UN in the kept top lists, the friends, then the session's search results.
Value findKnownUser(const std::string& un) {
    Value n = nestaraRecord();
    auto app = game::context();
    // The first match wins, so the order decides which entry's HT nestaraVisit uses when a user
    // stands in several lists.
    for (const Value& list : {n["topUsers"], n["randomUsers"], n["friends"], app ? app->getNestaraSearchResults() : Value()}) {
        for (size_t i = 1; i <= list.length(); ++i) {
            Value u = list[static_cast<int>(i)];
            if (u["UN"].toString() == un) return u;
        }
    }
    return Value();
}

Value findUsers(const Value& req, Value& cancontinue) {
    const Value f = samples()["findUser"];
    Value list = platform::arr({});
    // All found users share this D, 14400 seconds (four hours) back.
    const double d = now() - 14400;
    auto add = [&](const std::string& un, const Value& s) {
        list.table()->append(tbl({{"UN", un}, {"AI", s["AI"]}, {"H", s["H"]}, {"D", d}, {"HT", s["HT"]}}));
    };
    // The special cases come first: the address that finds nobody, then the continued scan. Both
    // set cancontinue to 0, so only a first search offers a continuation.
    if (req["E"].toString() == f["nobodyAddress"].toString()) {
        cancontinue = 0;
        return list;
    }
    if (req["continueScan"].toNumber() == 1) {
        cancontinue = 0;
        for (size_t i = 1; i <= f["continueScan"].length(); ++i) add(f["continueScan"][static_cast<int>(i)]["UN"].toString(), f["continueScan"][static_cast<int>(i)]);
        return list;
    }
    cancontinue = 1;
    // An address goes before a name when the request has both. With neither, the list is empty but
    // cancontinue is still 1.
    if (req["E"].isString()) {
        add(f["byAddress"]["UN"].toString(), f["byAddress"]);
    } else if (req["UN"].isString()) {
        const std::string un = req["UN"].str();
        for (size_t i = 1; i <= f["byName"].length(); ++i) {
            Value s = f["byName"][static_cast<int>(i)];
            // The names are built around the searched text, so each one contains it: before "x"
            // and after "7" turn "bo" into "xbo7".
            add(s["before"].toString("") + un + s["after"].toString(""), s);
        }
    }
    return list;
}

Value redeem(const Value& req, int& code) {
    Value data = tbl({{"CIC", req["CIC"]}, {"active", 1}});
    // This stands unless one of the sample words equals the code.
    code = nr::kResultCICInvalid;
    const std::string cic = req["CIC"].toString();
    Value words = samples()["redeem"];
    words.table()->forEach([&](const Value&, const Value& w) {
        if (w["word"].toString() != cic) return;
        // A word with a code of its own answers with that code and adds no fields. A word without
        // one succeeds and copies its add fields into the data, where they may replace CIC or
        // active.
        if (w["code"].isNumber()) {
            code = static_cast<int>(w["code"].toNumber());
            return;
        }
        code = nr::kResultSuccess;
        w["add"].table()->forEach([&](const Value& k, const Value& v) { data.set(k, v); });
    });
    return data;
}

Value queryEvents(const Value& req) {
    const std::string eid = req["EID"].toString();
    if (eid == nr::kEventIdValentinesGift) {
        Value v = samples()["valentines"];
        Value list = platform::arr({});
        // senders, houses and items are parallel lists: gift i takes slot i of each. The time is
        // drawn from the last 86400 seconds, one day.
        for (int i = 1; i <= 4; ++i)
            list.table()->append(tbl({{"RU", req["RU"]},
                                      {"TS", now() - std::floor(util::random(1, 86400))},
                                      {"SU", v["senders"][i]},
                                      {"EID", eid},
                                      {"EP1", v["houses"][i]},
                                      {"EP2", v["items"][i]}}));
        return list;
    }
    if (eid == nr::kEventIdSendSpell) {
        Value list = platform::arr({});
        auto user = data::models::sessionUser();
        Value eggs = user ? user->data["eggs"] : Value();
        // Each spell's EP4 is drawn from the player's eggs, and a draw from 1 to 0 has no valid
        // result, so without eggs the list stays empty.
        if (eggs.length() == 0) return list;
        Value s = samples()["spells"];
        for (size_t i = 1; i <= s.length(); ++i) {
            // Copied because the fields set below would otherwise remain in the samples.
            Value e = copy(s[static_cast<int>(i)]);
            e.set("RU", req["RU"]);
            e.set("EID", eid);
            e.set("EP4", eggs[static_cast<int>(std::floor(util::random(1, static_cast<double>(eggs.length()))))]);
            list.table()->append(e);
        }
        return list;
    }
    // Any other event id is answered with nil, not with an empty list.
    return Value();
}

// "inv" with at least three characters before it, at its first place after the first character.
bool registersInvitee(const std::string& un) {
    // "bobinv" has it at 3 and qualifies, "alinv" has it at 2 and does not. Searching from 1 skips
    // an "inv" that opens the name, so "invinv" is found at 3. Later places are not looked at:
    // "ainvbobinv" stops at 1.
    const size_t at = un.find("inv", 1);
    return at != std::string::npos && at >= 3;
}


// One sample shared egg of the list and invitation answers.
Value sharedEggEntry(const Value& sample, bool invites, bool referral) {
    const Value S = samples()["sharedEggs"];
    const std::string me = myName();
    auto user = data::models::sessionUser();
    const std::string creator = S["creator"].toString();
    const double t = now();
    Value egg = tbl({{"name", S["eggName"]},
                     {"_id", S["ids"][static_cast<int>(sample["id"].toNumber(1))]},
                     {"created", t},
                     {"clean1", 4040}, {"clean2", 4040}, {"clean3", 4040}, {"clean4", 4040},
                     {"energy", 2000}, {"food", 2000}, {"mood", 1000}, {"hp", 500}, {"slot", 1}, {"typeicon", 4},
                     {"eggtype", sample["eggtype"]}, {"status", sample["status"]},
                     {"growthStage", sample["growthStage"]}, {"growthLevel", sample["growthLevel"]},
                     {"basePref", addons::addonEggPrefs::generateRandomPreferences()},
                     {"person", sample["person"].isTable() ? copy(sample["person"]) : platform::arr({1, 100, 0, 0, 0, 0})},
                     {"lifeDeathRequest_name", "juggleChainSaws"}, {"lifeDeathRequest_asked", "none"},
                     {"jealousy", 300}, {"lastMultiplayerTransfer", 14529273}, {"sickness", "none"}, {"sicknessTime", 0},
                     {"bodyScaleOffset", 0}, {"bodyTextureId", sample["bodyTextureId"]},
                     {"eyeLeftScale", 0.98}, {"eyeRightScale", 0.98}, {"eyeLeftXOffset", 1.89}, {"eyeRightXOffset", 1.89},
                     {"eyeLeftYOffset", 0.5}, {"eyeRightYOffset", 0.5}, {"payForFriends", false},
                     {"timeWithPlayer", 200}, {"meterGreenTime", 100}, {"cleanGreenTime", 50},
                     {"sickCount", 0}, {"deathCount", 0}, {"spoiledCount", 0},
                     {"achievement", tbl({{"feral", 0}, {"sick", 0}, {"tantrum", 0}})},
                     {"visuals", copy(sample["visuals"])},
                     {"timeout", sample[invites ? "timeoutInvites" : "timeoutList"]}});
    Value grades = platform::arr({});
    for (int i = 0; i < 2; ++i)
        grades.table()->append(tbl({{"checkpoints", 0}, {"food", platform::arr({0, 0, 0})}, {"mood", platform::arr({0, 0, 0})},
                                    {"energy", platform::arr({0, 0, 0})}, {"clean", platform::arr({0, 0, 0})},
                                    {"sick", 0}, {"death", 0}, {"tantrum", 0}, {"feral", 0}}));
    egg.set("grades", grades);
    // Copied over only when the sample has it, so the other eggs have no such field at all.
    if (!sample["inLimbo"].isNil()) egg.set("inLimbo", sample["inLimbo"]);
    // A referral egg is shared with the holder of the stored invitation code, the other samples
    // with the player's own name.
    const std::string second = referral && user ? user->data["referralEggInvitedCode"].toString("") : me;
    egg.set("owners", platform::arr({creator, second}));
    Value feed = platform::arr({});
    for (size_t i = 1; i <= sample["feed"].length(); ++i) {
        Value f = sample["feed"][static_cast<int>(i)];
        const std::string by = f["by"].toString("creator");
        // The first form present decides: a fixed timestamp, then ahead (seconds after now), then
        // age (seconds before now, 0 when missing). An age of 3600 gives t - 3600.
        double ts = f["timestamp"].isNumber() ? f["timestamp"].toNumber() : f["ahead"].isNumber() ? t + f["ahead"].toNumber() : t - f["age"].toNumber(0);
        Value extra = copy(f["extra"]);
        // The marker is replaced in the copy, so the sample still has it for the next answer.
        for (size_t k = 1; k <= extra.length(); ++k)
            if (extra[static_cast<int>(k)].toString() == "<newEggName>") extra.set(static_cast<int>(k), S["newEggName"]);
        Value e = tbl({{"user", by == "creator" ? S["creator"] : S["otherUser"]}, {"activityId", f["activityId"]}, {"timestamp", ts}});
        if (extra.isTable()) e.set("extra", extra);
        feed.table()->append(e);
    }
    // UN is the creator in every entry; currentuser is the player only where the sample's holder
    // is "player".
    Value entry = tbl({{"UN", creator},
                       {"CEID", sample["CEID"]},
                       {"currentuser", sample["holder"].toString() == "player" ? Value(me) : Value(creator)},
                       {"lasttransfertime", S["lastTransferTime"]},
                       {"MultiEggData", egg},
                       {"MultiEggFeed", feed}});
    if (!referral) entry.set(nr::kNestaraMPEggCreatedTime, t - sample["age"].toNumber(0));
    else entry.set("isReferral", true);  // the friend egg's code road takes only a referral egg
    return entry;
}

// The list and the invitations: four sample eggs (none at all 5 times in 100) and the server
// time, or the referral egg when the player holds a referral invitation code.
Value sharedEggList(bool invites) {
    const Value S = samples()["sharedEggs"];
    auto user = data::models::sessionUser();
    const bool referral = user && !user->data["referralEggInvitedCode"].toString("").empty();
    if (referral)
        return platform::arr({sharedEggEntry(S["referral"], invites, true), tbl({{"currServerTime", S["referralServerTime"]}})});
    // This draw comes after the referral branch, so a referral answer is never replaced by nil.
    if (util::random(1, 100) <= 5) return Value();
    Value list = platform::arr({});
    for (size_t i = 1; i <= S["samples"].length(); ++i) list.table()->append(sharedEggEntry(S["samples"][static_cast<int>(i)], invites, false));
    // The server time is the last element of the same list, so a reader must not take every
    // element for an egg.
    list.table()->append(tbl({{"currServerTime", now()}}));
    return list;
}

// "<text>" + c + "reg" + c + <n>, or "exp": the suffix's place and its number; npos without one.
struct Suffix {
    // npos means no suffix was found; number counts only when this is set.
    size_t at = std::string::npos;
    double number = 0;
};
Suffix suffix(const std::string& address, const char* word) {
    Suffix out;
    // In "bob-reg-3" the word is found at 4 and its number at 4 + 4 = 8; at becomes 3, so
    // substr(0, at) gives "bob". The characters on both sides of the word are not compared. A
    // place without a digit after it is passed over and the search goes on.
    for (size_t at = address.find(word, 1); at != std::string::npos; at = address.find(word, at + 1)) {
        // The 4 fits only words of three letters.
        const size_t digits = at + 4;  // the word, one character after it
        if (at < 1 || digits >= address.size() || !std::isdigit(static_cast<unsigned char>(address[digits]))) continue;
        // The search starts at 1, so this subtraction cannot wrap.
        out.at = at - 1;
        out.number = std::atof(address.c_str() + digits);
        return out;
    }
    return out;
}

Value invitees(const Value& req) {
    Value list = platform::arr({});
    const Value invited = req["INVITED"];
    for (size_t i = 1; i <= invited.length(); ++i) {
        const std::string address = invited[static_cast<int>(i)].toString("");
        // Without an '@' find gives npos and the whole text counts as the local part.
        const std::string local = address.substr(0, address.find('@'));
        // "reg" is tried first, so an address that carries both suffixes is answered here.
        if (Suffix r = suffix(address, "reg"); r.at != std::string::npos) {
            Value names = platform::arr({}), avatars = platform::arr({});
            // At most 50 names are made. A number of 3 and the local part "ann" give ann1, ann2
            // and ann3 with the avatars 1, 2 and 3; a number of 0 leaves both lists empty.
            for (int n = 1; n <= static_cast<int>(std::min(r.number, 50.0)); ++n) {
                names.table()->append(local + std::to_string(n));
                avatars.table()->append(n);
            }
            list.table()->append(tbl({{"E", address.substr(0, r.at)}, {"UN", names}, {"AI", avatars}, {"D", 0}}));
        } else if (Suffix e = suffix(address, "exp"); e.at != std::string::npos) {
            // The suffix's number is taken off the request's D: 1000 with a suffix of 200 is
            // answered with 800.
            list.table()->append(tbl({{"E", address.substr(0, e.at)}, {"UN", samples()["inviterName"]}, {"AI", 0}, {"D", req["D"].toNumber(0) - e.number}}));
        } else {
            list.table()->append(tbl({{"E", address}, {"UN", req["UN"]}, {"AI", 0}, {"D", req["D"]}}));
        }
    }
    return list;
}

Value guests(const Value& req) {
    Value list = platform::arr({});
    const Value invited = req["INVITED"];
    // At least 1, so the range of the avatar draws stays valid when no icons are defined.
    const double avatars = std::max(1.0, static_cast<double>(data::icons::getAvatarIconDefs().length()));
    for (size_t i = 1; i <= invited.length(); ++i) {
        const std::string address = invited[static_cast<int>(i)].toString("");
        const std::string local = address.substr(0, address.find('@'));
        if (util::random(1, 10) == 1) {
            // names and ais are parallel, so whatever adds to one must add to the other. An
            // address has one name here and gets a second on another draw of 1.
            Value names = platform::arr({local}), ais = platform::arr({std::floor(util::random(1, avatars))});
            if (util::random(1, 10) == 1) {
                names.table()->append(local + "x");
                ais.table()->append(std::floor(util::random(1, avatars)));
            }
            list.table()->append(tbl({{"E", address}, {"UN", names}, {"AI", ais}, {"D", 0}}));
        } else {
            // The shape is the same as above, lists of one included; D holds the current time
            // instead of 0.
            list.table()->append(tbl({{"E", address}, {"UN", platform::arr({req["UN"]})}, {"AI", platform::arr({0})}, {"D", now()}}));
        }
    }
    return list;
}

}  // namespace

void stubMatLibrary::init(AlertFn alert) {
    auto app = game::context();
    // The context must hold its library before init runs, otherwise the alert function is dropped.
    if (app && app->matLibrary) alert_ = std::move(alert);
}

int stubMatLibrary::nestaraSetUsingEmbeddedCredentials(bool) { return nr::kResultSuccess; }
int stubMatLibrary::nestaraSetUsingStagingServer(bool) { return nr::kResultSuccess; }

Value stubMatLibrary::nestaraGetLastResultData() {
    // A finished result is handed out once: the slot is cleared and the next call gets nil. One
    // still in progress stays in place, so polling does not disturb it.
    Value r = lastResultData;
    if (r.isTable() && r["resultcode"].toNumber() != nr::kResultInProgress) lastResultData = Value();
    return r;
}

bool stubMatLibrary::nestaraResultDataAvailable() {
    // Only looks at the slot, so it can be asked repeatedly before the result is taken.
    return lastResultData.isTable() && lastResultData["resultcode"].toNumber() != nr::kResultInProgress;
}

Value stubMatLibrary::sampleSnapshot() {
    // Copied from the samples once and then returned itself, not as a copy. Changes made to it
    // therefore last into later answers, which nestaraVisit relies on for activeHouse.
    if (!snapshot_.isTable()) snapshot_ = copy(samples()["snapshot"]);
    return snapshot_;
}

void stubMatLibrary::nestara(const std::string& operation, const Value& req) {
    Log::debug("plugin.library {}() called on stub library", operation);
    auto app = game::context();
    if (!app || !app->matLibrary) {
        Log::debug("Mat Library stub {}() called with no stub in the APP table", operation);
        return;
    }
    const std::string request = nr::requestOfOperation(operation);
    const Value row = operationRow(operation);
    // An operation must be known twice, to requestOfOperation and as a row in the samples.
    // Otherwise lastResultData keeps its old content and no answer follows.
    if (request.empty() || !row.isTable()) {
        Log::warn("stub library: no operation {}", operation);
        return;
    }
    const double delay = delayOf(row["delay"]);
    std::weak_ptr<stubMatLibrary> weak = std::static_pointer_cast<stubMatLibrary>(shared_from_this());
    // make runs when the timer fires, not at the call. The lock holds the stub while make runs,
    // and the this captured by house depends on that. If the stub is gone, nothing happens.
    auto finishLater = [weak, delay](std::function<Value()> make) {
        platform::engine().timers.performWithDelay(delay, [weak, make](const Value&) {
            if (auto self = weak.lock()) self->lastResultData = make();
        });
    };
    // Handled before the slot is marked in progress, because this operation answers through
    // nrCallback_ and leaves lastResultData alone. The answer is always
    // kResultUnavailableMaintenance with resultavail false.
    if (operation == "nestaraConfigure") {
        if (!nrCallback_) {
            Log::debug("Mat Library stub nestaraConfigure() called with no callback");
            return;
        }
        platform::engine().timers.performWithDelay(delay, [weak, request](const Value&) {
            auto self = weak.lock();
            // Tested again because the callback may have been removed while the timer ran.
            if (!self || !self->nrCallback_) return;
            Value r = nr::resultRecord(request, nr::kResultUnavailableMaintenance);
            r.set("resultavail", false);
            self->nrCallback_(r);
        });
        return;
    }
    // From here until the answer is stored, nestaraResultDataAvailable reports false.
    lastResultData = nr::resultRecord(request, nr::kResultInProgress);
    // A row can force another result code, but it reaches only the answers sent through fixed.
    const int code = row["result"].isNumber() ? static_cast<int>(row["result"].toNumber()) : nr::kResultSuccess;
    const Value S = samples();
    auto house = [this](const Value& un, const Value& ai) {
        Value snap = sampleSnapshot();
        // The answer names the snapshot's second egg, so the samples need at least two. The
        // snapshot itself goes into sharedData uncopied.
        Value egg = snap["eggs"][2];
        Value a = copy(samples()["houseAnswer"]);
        a.set("CV", nr::kNestaraClientVersion);
        a.set("UN", un);
        a.set("AI", ai);
        a.set("B2EN", egg["name"]);
        a.set("B2EID", egg["_id"]);
        a.set("sharedData", snap);
        return a;
    };
    // The data is worked out at the call and only its delivery waits. The inner closure captures
    // by value because these locals are gone when the timer fires.
    auto fixed = [&](const Value& data) {
        finishLater([request, code, data] { return nr::resultRecord(request, code, data); });
    };
    if (operation == "nestaraGetContentVersion") return fixed(tbl({{"CONTENT", S["contentVersion"]}}));
    if (operation == "nestaraRegister")
        return fixed(registersInvitee(req["UN"].toString()) ? tbl({{"INVITEE", S["inviterName"]}, {"EXPIRY", now()}}) : Value());
    if (operation == "nestaraShare")
        return finishLater([request] {
            // Read when the timer fires: with 4 hearts at that moment the answer says 5. The
            // user's record is not written here.
            Value n = nestaraRecord();
            return nr::resultRecord(request, nr::kResultSuccess,
                                    tbl({{"H", n["hearts"].toNumber(0) + 1}, {"TT", n["trickOrTreated"].toNumber(0) + 1}}));
        });
    if (operation == "nestaraVisit") {
        const Value user = findKnownUser(req["UN"].toString());
        // A user found in none of the lists is visited in house 1.
        const Value ht = user["HT"].isNumber() ? user["HT"] : Value(1);
        // A test form: a name ending in "junk" is answered with a name and avatar that are no
        // plain values, as a broken server might.
        const std::string un = req["UN"].toString("");
        // The length test leaves the name "junk" itself out; at least one character must come
        // before it.
        const bool junk = un.size() > 4 && un.compare(un.size() - 4, 4, "junk") == 0;
        return finishLater([weak, request, req, ht, house, junk] {
            // house() puts this same snapshot into the answer, so the visited house shows there
            // and in later answers.
            if (auto self = weak.lock()) self->sampleSnapshot().set("activeHouse", ht);
            return nr::resultRecord(request, nr::kResultSuccess, junk ? house(Value(42), Value("?")) : house(req["UN"], 1));
        });
    }
    if (operation == "nestaraFindUser") {
        Value cancontinue;
        Value list = findUsers(req, cancontinue);
        return finishLater([request, list, cancontinue] {
            // cancontinue is set on the result record, beside the list of users and not within it.
            Value r = nr::resultRecord(request, nr::kResultSuccess, list);
            r.set("cancontinue", cancontinue);
            return r;
        });
    }
    if (operation == "nestaraGetTopLists") {
        // Copied because CV is written into it.
        Value t = copy(S["topLists"]);
        t.set("CV", nr::kNestaraClientVersion);
        return fixed(t);
    }
    if (operation == "nestaraGetTopUser") return fixed(house(req["UN"], 1));
    if (operation == "nestaraGetTopEgg") {
        Value a = house(req["UN"], 501);
        a.set("EID", a["B2EID"]);
        return fixed(a);
    }
    if (operation == "nestaraGetRandomEgg") {
        Value a = house(Value(S["randomEggPrefix"].toString() + req["RID"].toString()), 501);
        a.set("RID", req["RID"]);
        return fixed(a);
    }
    if (operation == "nestaraCountEvents") return fixed(tbl({{"count", 0}}));
    if (operation == "nestaraQueryEvents") return fixed(queryEvents(req));
    if (operation == "nestaraRedeemCode") {
        int c = nr::kResultCICInvalid;
        // redeem sets c, so the code word decides the result and not the operation's row.
        Value data = redeem(req, c);
        return finishLater([request, c, data] { return nr::resultRecord(request, c, data); });
    }
    if (operation == "nestaraCheckPermissions")
        return fixed(tbl({{"permission", util::random(1, 100) > 90 ? "DENIED" : "ACCEPTED"}}));
    if (operation == "nestaraGetFeed") {
        return finishLater([request, req] {
            Value feed = platform::arr({});
            Value acts = samples()["feedActivities"];
            for (size_t i = 1; i <= req["UL"].length(); ++i) {
                const double pick = std::floor(util::random(1, static_cast<double>(acts.length())));
                // One entry for each name in UL, each 10800 seconds further back: the first lies
                // three hours ago, the second six.
                feed.table()->append(tbl({{"TS", now() - static_cast<double>(i) * 10800},
                                          {"UN", req["UL"][static_cast<int>(i)]},
                                          {"ACT", acts[static_cast<int>(pick)]}}));
            }
            return nr::resultRecord(request, nr::kResultSuccess, tbl({{"FEED", feed}}));
        });
    }
    // An empty table, so the answer does carry data, unlike the nil of the fallback at the end.
    if (operation == "nestaraGetPhils" || operation == "nestaraUseReferralCode") return fixed(Value(platform::Table::make()));
    if (operation == "nestaraGetNews") return fixed(copy(S["news"]));
    if (operation == "nestaraCheckGiveaway") return fixed(copy(S["giveaway"]));
    if (operation == "nestaraSyncReferralCode")
        return fixed(tbl({{"UN", req["UN"]}, {"UID", req["UID"]}, {"RC", req["RC"]}, {"RUC", 0}}));
    if (operation == "nestaraAcceptMultiplayerInvite")
        return fixed(req["isReferral"].truthy() ? tbl({{"UN", S["ownerName"]}, {"CEID", 88}}) : Value());
    if (operation == "nestaraDeleteMultiplayerEgg") return fixed(tbl({{"UN", myName()}, {"CEID", req["CEID"]}}));
    // Without giveToUser the control goes to the sample owner, and with it to the user named in
    // the request.
    if (operation == "nestaraTransferMultiplayerControl")
        return fixed(req["giveToUser"].isNil()
                         ? tbl({{"UN", myName()}, {"CEID", 88}, {"currentuser", S["ownerName"]}})
                         : tbl({{"UN", S["ownerName"]}, {"CEID", 3}, {"currentuser", req["giveToUser"]}}));
    if (operation == "nestaraCheckNumMultiplayerInvites") return fixed(tbl({{"numInvites", std::floor(util::random(0, 11))}}));
    if (operation == "nestaraCheckMultiplayerPermissions")
        return fixed(tbl({{"inviteAllowed", util::random(1, 100) > 90 ? 0 : 1}}));
    if (operation == "nestaraCheckMultiplayerLock") {
        // Three outcomes: below 10 another user holds a lock stamped now, from 10 to below 80 that
        // user's lock has the timestamp 1, and from 80 on the lock is the player's own, also
        // stamped 1.
        const double r = std::floor(util::random(1, 100));
        Value lock = r < 10 ? tbl({{"eggLock", S["lockUserName"]}, {"locktimestamp", now()}})
                   : r < 80 ? tbl({{"eggLock", S["lockUserName"]}, {"locktimestamp", 1}})
                            : tbl({{"eggLock", myName()}, {"locktimestamp", 1}});
        lock.set("currServerTime", S["lockServerTime"]);
        return fixed(lock);
    }
    // sharedEggList may return nil; the result code is the row's all the same, so a reader has to
    // expect an answer without a list.
    if (operation == "nestaraGetMultiplayerList") return fixed(sharedEggList(false));
    if (operation == "nestaraGetMultiplayerInvites") return fixed(sharedEggList(true));
    if (operation == "nestaraInvite") return fixed(invitees(req));
    if (operation == "nestaraUpdateGuestList") return fixed(guests(req));
    // An operation that has a row but no branch above ends with the row's code and nil data.
    fixed(Value());
}


// ---- the stub ----

// The stub may go while the engine's timers are being torn down (a timer's closure held the last
// reference): its own timers are left to fire into nothing instead of being cancelled there.
stubMatLibrary::~stubMatLibrary() = default;

namespace {

// The stub answers only while it is the application's library.
bool inApp(const char* operation) {
    auto app = game::context();
    if (app && app->matLibrary) return true;
    Log::debug("Mat library stub {}() called with no stub in the APP table", operation);
    return false;
}

}  // namespace

int stubMatLibrary::adsInitialize(const Value&) {
    Log::debug("plugin.library adsInitialize() called on stub library");
    // Turned away before adResult_ is touched, so an earlier ad result stays readable.
    if (!inApp("adsInitialize")) return ad::kResultPluginError;
    adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultInProgress);
    // Both ad calls share one timer and one result. A new request cancels the pending one, so
    // adsShowVideo called before the initialisation finishes leaves only the video's result.
    platform::engine().timers.cancel(adTimer_);
    adTimer_ = platform::engine().timers.performWithDelay(1500, [this, alive = std::weak_ptr<int>(alive_)](const Value&) {
        // The closure holds a raw this, and alive_ tells whether it still stands. This test has to
        // come before any use of a member; the cloud and watch timers rely on the same guard.
        if (alive.expired()) return;
        adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultSuccess);
    });
    // Success means only that the request was accepted; the outcome appears in adResult_ once the
    // timer fires.
    return ad::kResultSuccess;
}

int stubMatLibrary::adsShowVideo(const Value&) {
    Log::debug("plugin.library adsShowVideo() called on stub library");
    if (!inApp("adsShowVideo")) return ad::kResultPluginError;
    adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultInProgress);
    platform::engine().timers.cancel(adTimer_);
    adTimer_ = platform::engine().timers.performWithDelay(3000, [this, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (alive.expired()) return;
        // The video always counts as viewed and brings a reward of 1 "charms", so the failure
        // results of a video do not occur here.
        adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultSuccess,
                             tbl({{"showVideoResult", ad::kResultVideoAdViewed},
                                  {"showVideoRewardName", "charms"},
                                  {"showVideoRewardAmount", 1}}));
    });
    return ad::kResultSuccess;
}

void stubMatLibrary::replayStartRecording(ReplayFn callback) {
    // replay_ doubles as the sign that a recording runs. A second start reports the failure to its
    // own callback and leaves the running recording with the first one.
    if (replay_) {
        if (callback) callback(tbl({{"phase", "began"}, {"result", replayCode("kReplayResultFailedToStart", -5803)}}));
        return;
    }
    // A missing callback is replaced by an empty function; otherwise replay_ would stay unset and
    // the recording would not count as started.
    replay_ = callback ? std::move(callback) : ReplayFn([](const Value&) {});
    replay_(tbl({{"phase", "began"}, {"result", replayCode("kReplayResultSuccess", 0)}}));
}

void stubMatLibrary::replayStopRecording() {
    if (!replay_) return;
    // Taken out and cleared before the call, so the callback can start a new recording at once.
    // The explicit reset is needed because a moved-from function need not be empty.
    auto cb = std::move(replay_);
    replay_ = nullptr;
    cb(tbl({{"phase", "ended"}, {"result", replayCode("kReplayResultSuccess", 0)}, {"replayAvailable", false}}));
}

// Shows the busy status at once and the final one when the timer fires. A call made while another
// step is pending replaces it, and that step's done never runs, so callers test for a busy status
// first.
void stubMatLibrary::cloudLater(int busy, int then, std::function<void()> done) {
    cloudStatus_ = busy;
    platform::engine().timers.cancel(cloudTimer_);
    cloudTimer_ = platform::engine().timers.performWithDelay(1000, [this, then, done, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (alive.expired()) return;
        // done runs while the status is still busy, so its effect is in place when the final
        // status shows. It must not start another cloudLater, because the next line would
        // overwrite the new busy status.
        if (done) done();
        cloudStatus_ = then;
    });
}

void stubMatLibrary::cloudsaveSignIn() {
    // Statuses above kStatusBusyBase mean a step is under way. Signing in twice, or during another
    // step, does nothing.
    if (cloudStatus_ > kStatusBusyBase || cloudStatus_ == kStatusSignedIn) return;
    cloudLater(kStatusSigningIn, kStatusSignedIn);
}

void stubMatLibrary::cloudsaveSignOut() {
    // Only a signed-in, idle account can be signed out.
    if (cloudStatus_ > kStatusBusyBase || cloudStatus_ != kStatusSignedIn) return;
    cloudLater(kStatusSigningOut, kStatusSignedOut);
}

Value stubMatLibrary::cloudsaveGetSaveList(const Value& record) {
    if (cloudStatus_ > kStatusBusyBase) return {};
    if (cloudStatus_ != kStatusSignedIn) {
        // Asking for the list starts a sign-in unless the caller forbids it. This call still
        // returns nil, so the caller has to ask again.
        if (!record["disableSignIn"].truthy()) cloudsaveSignIn();
        return {};
    }
    // The first request when signed in starts the wait and returns nil; after the timer a later
    // call gets the empty list. That list is not nil, so no further wait is started.
    if (saveList_.isNil()) cloudLater(kStatusWaiting, kStatusSignedIn, [this] { saveList_ = platform::arr(); });
    return saveList_;
}

// Not a plain test: when signed out it also starts a sign-in, unless disableSignIn is set, and
// returns false. The caller has to repeat its request later.
bool stubMatLibrary::cloudReady(const Value& record) {
    if (cloudStatus_ > kStatusBusyBase) return false;
    if (cloudStatus_ != kStatusSignedIn) {
        if (!record["disableSignIn"].truthy()) cloudsaveSignIn();
        return false;
    }
    return true;
}

namespace {

// A cloud record must name its files: the first missing field is told.
bool hasFields(const Value& record, std::initializer_list<const char*> fields) {
    // Each field must be a string; a number is refused like a missing field. The check ends at the
    // first one that fails, so only that one is logged.
    for (const char* f : fields)
        if (!record[f].isString()) {
            Log::error("Caller must provide args.{}", f);
            return false;
        }
    return true;
}

}  // namespace

bool stubMatLibrary::cloudsaveDownloadData(const Value& record) {
    // The fields are checked before cloudReady, so an incomplete record does not start a sign-in.
    if (!hasFields(record, {"filename", "savename"})) return false;
    if (!cloudReady(record)) return false;
    // Only the status moves, to downloading and back to signed in; no file is written.
    cloudLater(kStatusDownloading, kStatusSignedIn);
    return true;
}

bool stubMatLibrary::cloudsaveUploadData(const Value& record) {
    if (!hasFields(record, {"filename", "savename", "savedesc"})) return false;
    if (!cloudReady(record)) return false;
    // The name is built now and captured by value, so the timer does not depend on the record.
    const std::string zip = record["savename"].str() + ".zip";
    cloudLater(kStatusUploading, kStatusSignedIn, [zip] {
        const std::string path = platform::pathFor(zip, platform::Folder::Documents);
        std::string why;
        // The upload ends by removing the save's zip from the documents folder. A missing file is
        // fine, and a failed removal is only logged: the status returns to signed in either way.
        if (!path.empty() && platform::fileExists(path) && !platform::removeFile(path, &why))
            Log::error("Failed to remove '{}' because '{}'", path, why);
    });
    return true;
}

// A watch counts as paired from the start only on the simulator.
stubMatLibrary::stubMatLibrary() : watchPaired(platform::isSimulator()) {}

bool stubMatLibrary::showAchievements() {
    Log::debug("plugin.library showAchievements() called on stub library");
    return false;
}

Value stubMatLibrary::getOpenFileHandles() {
    Log::debug("plugin.library getOpenFileHandles() called on stub library");
    return {};
}

Value stubMatLibrary::copyToExternalStorage(const Value&) {
    Log::debug("plugin.library copyToExternalStorage() called on stub library");
    return {};
}

void stubMatLibrary::watchSync(const Value& data) {
    // Without a paired watch the data is dropped and the former watchData stays.
    if (watchPaired) watchData = data;
}

void stubMatLibrary::watchSendEggImage(const std::string& path) {
    if (!watchPaired) return;
    // "a/b/egg.png" gives "egg.png". Without a slash find_last_of returns npos, and adding 1 makes
    // it 0, so the whole path is kept.
    const std::string file = path.substr(path.find_last_of('/') + 1);
    // Plays the watch's confirmation of the transfer. An earlier timer is not cancelled, so two
    // images sent in quick succession get a confirmation each.
    watchTimer_ = platform::engine().timers.performWithDelay(500, [this, file, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (!alive.expired()) watchAsks(tbl({{"request", "fileTransferComplete"}, {"filename", file}}));
    });
}

void stubMatLibrary::watchAsks(const Value& request) {
    // The pairing is tested again here, because it may have ended while a confirmation was
    // waiting.
    if (watchPaired && watchCallback_) watchCallback_(request);
}

}  // namespace util
