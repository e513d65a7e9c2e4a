/*
 * Turns each action of the online world into one Request record and hands it to send together with
 * the listener. The checks here don't stop a bad request: they write a failure code into the
 * record, and send gets it all the same, so refusals and real answers reach the listener by one
 * road. Simple field checks go through plain, shared-egg requests through shared, and the rest
 * fill a record with make. Valentines and spells are built on the general event requests, so they
 * pass those checks too. The house snapshot and the version check read the session user's data at
 * the moment of the call.
 */
#include "game/online/requests.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online {

using platform::tbl;
namespace nr = data::nestara;

namespace {

// Nil alone counts as missing: 0, false and an empty string all pass as present.
bool present(const Value& args, const char* field) { return !args[field].isNil(); }
bool allPresent(const Value& args, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        if (!present(args, f)) return false;
    return true;
}
// A number passes as text whatever its value, even 0; nil, tables and booleans fail.
bool notEmptyText(const Value& v) { return v.isString() ? !v.str().empty() : v.isNumber(); }
bool hasEntry(const Value& v) { return v.isTable() && v.length() > 0; }

// Nil without a session user. Callers read fields from it with a default, so a missing record
// behaves like an empty one.
Value nestaraRecord() {
    auto user = data::models::sessionUser();
    return user ? user->data["nestara"] : Value();
}
using comps::hud::ownUserName;
// A missing record or version reads as 0, so a player without online data isn't held back by this
// check. A server version equal to the client's passes; it must be greater to count as too new.
bool versionTooNew() { return nestaraRecord()["serverVersion"].toNumber(0) > nr::kNestaraClientVersion; }
double nowSeconds() { return std::floor(platform::engine().clock.wallSeconds()); }

// The house snapshot of the player's own records.
Value houseSnapshot() {
    // Needs the context, its manager and a session user. If one is missing the result is nil, and
    // the requests that carry the snapshot still go out, with no "user" under sharedData.
    auto app = game::context();
    auto user = data::models::sessionUser();
    if (!app || !app->manager || !user) return Value();
    return data::socialData::createSnapshot(user->data, app->manager->houses, app->manager->eggs);
}

// A failure of 0 means the checks passed. Any other value travels with the record, so callers
// don't answer the listener themselves.
Request make(const char* request, const char* operation, const Value& sent, int failure = 0) {
    Request r;
    r.request = request;
    r.operation = operation;
    r.sent = sent;
    r.failure = failure;
    return r;
}

// A request whose checks are only "these fields present" (InvalidParameter), sent as given.
void plain(const char* request, const char* operation, const Value& args, std::initializer_list<const char*> fields,
           ResultFn listener) {
    // The args go into the record as they came, even when a field is missing; the failure code
    // marks the refusal.
    send(make(request, operation, args, allPresent(args, fields) ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

// The shared-egg family: a listener needed, the version checked (unless `noVersion`).
void shared(const char* request, const char* operation, const Value& args, ResultFn listener, bool version = true,
            bool silentWithoutLibrary = false) {
    // The version is tested first and its code stored. needsListener and silentWithoutLibrary are
    // left to send, which gets them as flags on the record.
    Request r = make(request, operation, args, version && versionTooNew() ? nr::kResultIncompatibleVersion : 0);
    r.needsListener = true;
    r.silentWithoutLibrary = silentWithoutLibrary;
    send(r, std::move(listener));
}

}  // namespace

// Both groups of fields give the same code, so their order doesn't show in the answer. HT is
// passed on but not required.
void socialActionRegister(const Value& args, ResultFn listener) {
    int failure = 0;
    if (!allPresent(args, {"E", "UN", "AI", "P"}) || !allPresent(args, {"BDM", "BDD", "ME"})) failure = nr::kResultInvalidParameter;
    // Stays nil when a field is missing, so no house snapshot is built for a request that is
    // refused anyway.
    Value sent;
    if (!failure)
        sent = tbl({{"E", args["E"]}, {"UN", args["UN"]}, {"AI", args["AI"]}, {"HT", args["HT"]}, {"P", args["P"]},
                    {"BDM", args["BDM"]}, {"BDD", args["BDD"]}, {"ME", args["ME"]}, {"sharedData", tbl({{"user", houseSnapshot()}})}});
    send(make(nr::kNestaraRequestRegister, "nestaraRegister", sent, failure), std::move(listener));
}

void socialActionConfigure(const Value& args, ResultFn listener) {
    int failure = 0;
    // UN says whose record is meant; without at least one of the other three there would be
    // nothing to change.
    if (!present(args, "UN") || !(present(args, "P") || present(args, "E") || present(args, "AI"))) failure = nr::kResultInvalidParameter;
    send(make(nr::kNestaraRequestConfigure, "nestaraConfigure", args, failure), std::move(listener));
}

void socialActionShare(const Value& args, ResultFn listener) {
    // UN alone is required here. AI, HT and FL are copied as they are and may be nil.
    const int failure = present(args, "UN") ? 0 : nr::kResultInvalidParameter;
    Value sent;
    if (!failure)
        sent = tbl({{"UN", args["UN"]}, {"AI", args["AI"]}, {"HT", args["HT"]}, {"FL", args["FL"]},
                    {"sharedData", tbl({{"user", houseSnapshot()}})}});
    send(make(nr::kNestaraRequestShare, "nestaraShare", sent, failure), std::move(listener));
}

void socialActionRedeemCode(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestRedeemCode, "nestaraRedeemCode", args, {"CIC"}, std::move(listener));
}

void socialActionSyncReferralCode(const Value& args, ResultFn listener) {
    // Comparing the two booleans with != is an exclusive or: UN alone or UID alone passes, while
    // both together or neither gives the invalid-parameter code.
    const bool ok = present(args, "RC") && (present(args, "UN") != present(args, "UID"));
    // The record is rebuilt from three fields, so anything else in args isn't sent.
    send(make(nr::kNestaraRequestSyncReferralCode, "nestaraSyncReferralCode",
              tbl({{"UN", args["UN"]}, {"UID", args["UID"]}, {"RC", args["RC"]}}), ok ? 0 : nr::kResultInvalidParameter),
         std::move(listener));
}

void socialActionUseReferralCode(const Value& args, ResultFn listener) {
    // Presence is tested before equality. With RC and RCC both nil the two would compare as equal,
    // and the player would be told about using their own code instead of about a missing field.
    int failure = 0;
    if (!allPresent(args, {"RC", "RCC"})) failure = nr::kResultInvalidParameter;
    else if (args["RC"] == args["RCC"]) failure = nr::kResultReferralOwnCodeError;
    send(make(nr::kNestaraRequestUseReferralCode, "nestaraUseReferralCode", tbl({{"RC", args["RC"]}, {"RCC", args["RCC"]}}), failure),
         std::move(listener));
}

void socialActionChangePublicSettings(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestChangePublicSettings, "nestaraChangePublicSettings", args, {"UN", "SEF", "MIF"}, std::move(listener));
}

void socialActionCheckGiveaway(ResultFn listener) {
    // Sends an empty table, where requests such as socialActionGetContentVersion send nil.
    send(make(nr::kNestaraRequestCheckGiveaway, "nestaraCheckGiveaway", Value(platform::Table::make())), std::move(listener));
}

void socialActionGetContentVersion(ResultFn listener) {
    send(make(nr::kNestaraRequestGetContentVersion, "nestaraGetContentVersion", Value()), std::move(listener));
}

void socialActionCheckNestaraPermission(const Value& args, ResultFn listener) {
    // Checks no field and no version. The flag asks send to stay quiet when there is no native
    // library.
    Request r = make(nr::kNestaraRequestNestaraPermissionStatus, "nestaraCheckPermissions", args);
    r.silentWithoutLibrary = true;
    send(r, std::move(listener));
}

void socialActionVisit(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestVisit, "nestaraVisit", args, {"UN"}, std::move(listener));
}

void socialActionFindUser(const Value& args, ResultFn listener) {
    // continueScan is enough by its presence, whatever its value, so a further page can be asked
    // for without repeating the name.
    const bool ok = present(args, "UN") || present(args, "E") || present(args, "continueScan");
    send(make(nr::kNestaraRequestFindUser, "nestaraFindUser", args, ok ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

void socialActionGetTopLists(ResultFn listener) {
    send(make(nr::kNestaraRequestTopLists, "nestaraGetTopLists", Value()), std::move(listener));
}
void socialActionGetTopUser(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestTopUser, "nestaraGetTopUser", args, {"UN"}, std::move(listener));
}
void socialActionGetTopEgg(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestTopEgg, "nestaraGetTopEgg", args, {"UN", "EID"}, std::move(listener));
}
void socialActionGetRandomEgg(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestRandomEgg, "nestaraGetRandomEgg", args, {"RID"}, std::move(listener));
}

void socialActionHeartEgg(const Value& args, ResultFn listener) {
    Request r = make(nr::kNestaraRequestHeartEgg, "nestaraHeartEgg", args, allPresent(args, {"UN", "B"}) ? 0 : nr::kResultInvalidParameter);
    // The hook keeps its own copy of UN and so needs nothing from args when it runs.
    const Value un = args["UN"];
    // The event always reports one heart and doesn't read the server's answer, so what it
    // announces is the sending, not the result.
    r.afterSend = [un] { platform::runtime().dispatchEvent(tbl({{"name", "evtEggHearted"}, {"username", un}, {"numHearts", 1}})); };
    send(r, std::move(listener));
}

void socialActionTrickOrTreat(const Value& args, ResultFn listener) {
    plain(nr::kNestaraRequestTrickOrTreat, "nestaraTrickOrTreat", args, {"UN"}, std::move(listener));
}

void socialActionInvite(const Value& args, ResultFn listener) {
    // INVITED may be an empty table here, unlike the lists in the two feed requests, which need at
    // least one entry.
    const bool ok = notEmptyText(args["UN"]) && args["INVITED"].isTable() && allPresent(args, {"EXPIRY", "D"});
    send(make(nr::kNestaraRequestInvite, "nestaraInvite", args, ok ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

void socialActionUpdateGuestList(const Value& args, ResultFn listener) {
    const bool ok = notEmptyText(args["UN"]) && args["INVITED"].isTable();
    send(make(nr::kNestaraRequestUpdateGuestList, "nestaraUpdateGuestList", args, ok ? 0 : nr::kResultInvalidParameter),
         std::move(listener));
}

void socialActionGetFeed(const Value& args, ResultFn listener) {
    // UL must be a table with at least one entry; an empty list is refused before it reaches the
    // library.
    const bool ok = present(args, "UN") && hasEntry(args["UL"]);
    send(make(nr::kNestaraRequestGetFeed, "nestaraGetFeed", args, ok ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

void socialActionPushFeed(const Value& args, ResultFn listener) {
    const bool ok = present(args, "UN") && hasEntry(args["AL"]);
    send(make(nr::kNestaraRequestPushFeed, "nestaraPushFeed", args, ok ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

void socialActionGetPhils(const Value& args, ResultFn listener) {
    send(make(nr::kNestaraRequestGetPhils, "nestaraGetPhils", args), std::move(listener));
}
void socialActionGetNews(const Value& args, ResultFn listener) {
    send(make(nr::kNestaraRequestGetNews, "nestaraGetNews", args), std::move(listener));
}
void socialActionGetPandemicInfo(const Value& args, ResultFn listener) {
    send(make(nr::kNestaraRequestPandemicInfo, "nestaraGetPandemicInfo", args), std::move(listener));
}

// The checks run in order and the first that fails decides the code. A spell without its EP fields
// gives the missing-parameter code, while a valentine without its own gives the invalid-parameter
// code, so callers can't treat the two alike.
void socialActionSendEvent(const Value& event, ResultFn listener) {
    int failure = 0;
    // A missing EID becomes an empty string, which the first check below then refuses.
    const std::string eid = event["EID"].toString("");
    if (!allPresent(event, {"EID", "RU", "SU"})) failure = nr::kResultInvalidParameter;
    else if (eid == nr::kEventIdValentinesGift && !allPresent(event, {"EP1", "EP2"})) failure = nr::kResultInvalidParameter;
    else if (eid == nr::kEventIdSendSpell && !allPresent(event, {"EP1", "EP2", "EP3"})) failure = nr::kResultMissingParameter;
    // Writes TS into the caller's own table, in whole seconds, over any TS already there. Sending
    // the same table again gives it a new time; a refused event keeps what it had.
    if (!failure && event.isTable()) event.set("TS", nowSeconds());
    send(make(nr::kNestaraRequestSendEvent, "nestaraSendEvent", event, failure), std::move(listener));
}

void socialActionQueryEvents(const Value& query, ResultFn listener) {
    plain(nr::kNestaraRequestQueryEvents, "nestaraQueryEvents", query, {"RU"}, std::move(listener));
}
void socialActionCountEvents(const Value& query, ResultFn listener) {
    plain(nr::kNestaraRequestCountEvents, "nestaraCountEvents", query, {"RU"}, std::move(listener));
}

// The list counts from 1. The loop ends at the first record that lacks a field, so a refused list
// logs one warning with that record's position, and no part of the list is removed on its own.
void socialActionRemoveEvents(const Value& events, ResultFn listener) {
    const size_t n = events.isTable() ? events.length() : 0;
    bool ok = n > 0;
    // The first record sets the rule for the whole list, and ok guards the read of an empty one.
    // With a valentine first and a spell second, the spell must have EP1 and EP2 as well; with the
    // spell first, both are checked for four fields.
    const bool valentine = ok && events[1]["EID"].toString("") == nr::kEventIdValentinesGift;
    for (size_t i = 1; ok && i <= n; ++i) {
        const Value e = events[static_cast<int>(i)];
        ok = e.isTable() && (valentine ? allPresent(e, {"RU", "TS", "SU", "EID", "EP1", "EP2"}) : allPresent(e, {"RU", "SU", "TS", "EID"}));
        if (!ok) Log::warn("Nestara: removeevents refused: event {} lacks a field", static_cast<double>(i));
    }
    send(make(nr::kNestaraRequestRemoveEvents, "nestaraRemoveEvents", events, ok ? 0 : nr::kResultInvalidParameter), std::move(listener));
}

// Valentines are addressed by house, not just by player: house type "x" and receiver "bob" give RU
// "VG#x#bob". The list and count requests below build the same key, so all three must change
// together.
void socialActionSendValentine(const std::string& receiver, const std::string& houseType, const std::string& item, ResultFn listener) {
    Value e = tbl({{"RU", "VG#" + houseType + "#" + receiver}, {"SU", ownUserName()}, {"EID", nr::kEventIdValentinesGift}});
    // An empty house type or item leaves its field unset instead of storing "".
    // socialActionSendEvent then finds EP1 or EP2 missing and refuses the gift, which an empty
    // string would have passed.
    if (!houseType.empty()) e.set("EP1", houseType);
    if (!item.empty()) e.set("EP2", item);
    socialActionSendEvent(e, std::move(listener));
}

void socialActionGetValentinesGiftList(const std::string& user, const std::string& houseType, ResultFn listener) {
    // Asks by the key that socialActionSendValentine writes; a plain user name in RU would not
    // match those gifts.
    socialActionQueryEvents(tbl({{"RU", "VG#" + houseType + "#" + user}, {"EID", nr::kEventIdValentinesGift}, {"EP1", houseType}}),
                            std::move(listener));
}

void socialActionGetValentinesCount(const std::string& user, const std::string& houseType, ResultFn listener) {
    // Must use the same three fields as the list request above, or the count and the list would
    // speak of different gifts.
    socialActionCountEvents(tbl({{"RU", "VG#" + houseType + "#" + user}, {"EID", nr::kEventIdValentinesGift}, {"EP1", houseType}}),
                            std::move(listener));
}

void socialActionSendSpell(const std::string& target, const Value& p1, const Value& p2, const Value& p3, const Value& p4,
                           ResultFn listener) {
    // Here RU is the bare name of the target, without the prefix valentines use. A nil p1, p2 or
    // p3 makes socialActionSendEvent refuse the spell with the missing-parameter code; p4 may be
    // nil.
    socialActionSendEvent(tbl({{"RU", target}, {"SU", ownUserName()}, {"EID", nr::kEventIdSendSpell}, {"EP1", p1}, {"EP2", p2}, {"EP3", p3}, {"EP4", p4}}),
                          std::move(listener));
}

void socialActionGetSpellList(const std::string& user, ResultFn listener) {
    // The bare user name matches the RU that socialActionSendSpell writes.
    socialActionQueryEvents(tbl({{"RU", user}, {"EID", nr::kEventIdSendSpell}}), std::move(listener));
}

// Changes args on the way: the list of owners is created if needed and gets the player's name.
// That is why the conditions that would stop the request are tested before anything is touched.
void socialActionCreateMultiplayerEgg(const data::models::modelEgg& egg, const Value& args, ResultFn listener) {
    if (!listener) return;
    // When the request can't go out now, it is handed over with nil arguments so the listener
    // hears the reason through the usual road, and the caller's owner list stays as it was.
    if (versionTooNew() || !library() || socialActionIsPending()) {
        shared(nr::kNestaraRequestCreateMultiplayerEgg, "nestaraCreateMultiplayerEgg", Value(), std::move(listener));
        return;
    }
    const Value me = ownUserName();
    // A missing invitee or invitation number is only logged; the request is still sent.
    if (args["INVITEE"].isNil() || args["INVID"].isNil()) Log::warn("Nestara: a shared egg's invitation without INVITEE or INVID");
    Value owners = args["ownerList"];
    if (!owners.isTable()) owners = platform::arr({});
    // Puts the new list back into args, so the caller holds the same list that is sent and a retry
    // finds the player already in it.
    if (args.isTable() && !args["ownerList"].isTable()) args.set("ownerList", owners);
    // Once: a retry with the same list must not name the player twice.
    bool named = false;
    for (size_t i = 1; i <= owners.length(); ++i) named = named || owners[static_cast<int>(i)] == me;
    if (!named) owners.table()->append(me);
    const Value& d = egg.data;
    auto user = data::models::sessionUser();
    // The egg's number is the player's egg total plus one: with 4 eggs it is 5, and without a
    // session user 1. It counts per player, so an egg is identified by number and creator
    // together.
    const double ceid = (user ? user->data["totaleggs"].toNumber(0) : 0) + 1;
    // The accept list starts with the player alone, so the invited owner appears in eggUserList
    // but not yet among those who accepted. A missing isReferral is sent as false.
    shared(nr::kNestaraRequestCreateMultiplayerEgg, "nestaraCreateMultiplayerEgg",
           tbl({{"UN", me},
                {"CEID", ceid},
                {"eggUserList", owners},
                {"eggUserAcceptList", platform::arr({me})},
                {"currentuser", d["currentOwner"]},
                {"INVID", args["INVID"]},
                {"INVITEE", args["INVITEE"]},
                {"lasttransfertime", nowSeconds()},
                {"MultiEggData", data::socialData::createMultiplayerSnapshot(egg)},
                {"MultiEggFeed", d["MultiEggFeed"]},
                {"isReferral", args["isReferral"] == Value(true)}}),
           std::move(listener));
}

void socialActionAcceptMultiplayerInvite(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestAcceptMultiplayerInvite, "nestaraAcceptMultiplayerInvite", args, std::move(listener));
}
void socialActionUpdateMultiplayerEgg(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestUpdateMultiplayerEgg, "nestaraUpdateMultiplayerEgg", args, std::move(listener));
}
void socialActionTransferMultiplayerControl(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestTransferMutliplayerEggControl, "nestaraTransferMultiplayerControl", args, std::move(listener));
}
void socialActionDeleteMultiplayerEgg(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestDeleteMultiplayerEgg, "nestaraDeleteMultiplayerEgg", args, std::move(listener));
}
void socialActionGetMultiplayerEggList(const Value& args, ResultFn listener) {
    // Returns without calling the listener. A caller that must carry on afterwards has to test the
    // name itself, as updateAllMultiplayerEggs does before it asks.
    if (!args["isReferral"].truthy() && ownUserName().empty()) return;
    // The two trailing flags mean that the version is checked and that a missing library is passed
    // over in silence.
    shared(nr::kNestaraRequestGetMultiplayerEggList, "nestaraGetMultiplayerList", args, std::move(listener), true, true);
}
void socialActionGetMultiplayerInvites(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestMultiplayerInvites, "nestaraGetMultiplayerInvites", args, std::move(listener), true, true);
}
void socialActionCheckNumMultiplayerInvites(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequstCheckNumInvites, "nestaraCheckNumMultiplayerInvites", args, std::move(listener), true, true);
}
void socialActionCheckMultiplayerInvitePermissions(const Value& args, ResultFn listener) {
    shared(nr::kNestaraCheckMultiplayerPermissions, "nestaraCheckMultiplayerPermissions", args, std::move(listener), true, true);
}
void socialActionRequestMultiplayerLock(const Value& args, ResultFn listener) {
    // The false turns the version check off, as for the other lock requests below.
    // takeMultiplayerEggLock and updateAllMultiplayerLocks test the version themselves before they
    // send.
    shared(nr::kNestaraRequestGetMultiplayerLock, "nestaraRequestMultiplayerLock", args, std::move(listener), false);
}
void socialActionCheckMultiplayerLock(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestCheckMultiplayerLock, "nestaraCheckMultiplayerLock", args, std::move(listener), false);
}
void socialActionReleaseMultiplayerLock(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestReleaseMultiplayerLock, "nestaraReleaseMultiplayerLock", args, std::move(listener), false);
}
void socialActionUpdateLockTimeStamp(const Value& args, ResultFn listener) {
    shared(nr::kNestaraRequestUpdateLockTimeStamp, "nestaraUpdateLockTimeStamp", args, std::move(listener), false);
}

void socialActionRequestParentEmail(const std::string& email, const std::string& userName) {
    // Goes straight to the library without a Request, so a request in progress doesn't hold it up.
    // Without a library nothing happens and the caller isn't told.
    if (auto lib = library()) lib->emailParentValidation(tbl({{"email", email}, {"username", userName}}));
}

}  // namespace online
