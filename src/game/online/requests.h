#pragma once
// The online world's requests: each checks its fields, hands one record to one operation of the
// native library and answers its listener once with a result record (through the client core's
// one slot, its progress checks and the application's result dispatch). Checks in order; the
// first that fails gives the code: "present" means set (not nil); "version" means the server
// version kept in the user's online record is above the client's (kResultIncompatibleVersion).

#include <string>

#include "game/online/client.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace online {

using platform::Value;

// The profile and house.
void socialActionRegister(const Value& args, ResultFn listener);        // E, UN, AI, P; then BDM, BDD, ME
void socialActionConfigure(const Value& args, ResultFn listener);       // UN; then one of P, E, AI
void socialActionShare(const Value& args, ResultFn listener);           // UN; sends the house snapshot
void socialActionRedeemCode(const Value& args, ResultFn listener);      // CIC
void socialActionSyncReferralCode(const Value& args, ResultFn listener);  // RC; exactly one of UN, UID
void socialActionUseReferralCode(const Value& args, ResultFn listener);   // RC, RCC; RC == RCC: -806
void socialActionChangePublicSettings(const Value& args, ResultFn listener);  // UN, SEF, MIF
void socialActionCheckGiveaway(ResultFn listener);
void socialActionGetContentVersion(ResultFn listener);
void socialActionCheckNestaraPermission(const Value& args, ResultFn listener);

// Other players.
void socialActionVisit(const Value& args, ResultFn listener);     // UN
void socialActionFindUser(const Value& args, ResultFn listener);  // one of UN, E, continueScan
void socialActionGetTopLists(ResultFn listener);
void socialActionGetTopUser(const Value& args, ResultFn listener);    // UN
void socialActionGetTopEgg(const Value& args, ResultFn listener);     // UN, EID
void socialActionGetRandomEgg(const Value& args, ResultFn listener);  // RID
// UN, B; "evtEggHearted" {username, numHearts 1} as soon as it is sent.
void socialActionHeartEgg(const Value& args, ResultFn listener);
void socialActionTrickOrTreat(const Value& args, ResultFn listener);  // UN
void socialActionInvite(const Value& args, ResultFn listener);        // UN not empty, INVITED a table, EXPIRY, D
void socialActionUpdateGuestList(const Value& args, ResultFn listener);  // UN not empty, INVITED a table
void socialActionGetFeed(const Value& args, ResultFn listener);       // UN, UL with an entry
void socialActionPushFeed(const Value& args, ResultFn listener);      // UN, AL with an entry
void socialActionGetPhils(const Value& args, ResultFn listener);
void socialActionGetNews(const Value& args, ResultFn listener);
void socialActionGetPandemicInfo(const Value& args, ResultFn listener);

// Events between players {RU, SU, EID, TS, EP1..EP4}.
// EID, RU, SU (else -3); "VG" needs EP1, EP2 (else -3); "SP" needs EP1..EP3 (else -11). TS is
// set to now.
void socialActionSendEvent(const Value& event, ResultFn listener);
void socialActionQueryEvents(const Value& query, ResultFn listener);  // RU
void socialActionCountEvents(const Value& query, ResultFn listener);  // RU
// Not empty; a first record "VG" checks every record for RU, TS, SU, EID, EP1, EP2, any other
// first record for RU, SU, TS, EID.
void socialActionRemoveEvents(const Value& events, ResultFn listener);
void socialActionSendValentine(const std::string& receiver, const std::string& houseType, const std::string& item,
                               ResultFn listener = nullptr);
void socialActionGetValentinesGiftList(const std::string& user, const std::string& houseType, ResultFn listener);
void socialActionGetValentinesCount(const std::string& user, const std::string& houseType, ResultFn listener);
void socialActionSendSpell(const std::string& target, const Value& p1, const Value& p2, const Value& p3, const Value& p4,
                           ResultFn listener);
void socialActionGetSpellList(const std::string& user, ResultFn listener);

// Shared eggs and their locks (all need a listener; all but the locks check the version).
// args {ownerList, INVID, INVITEE, isReferral}; the player's name is appended to ownerList once
// the checks passed.
void socialActionCreateMultiplayerEgg(const data::models::modelEgg& egg, const Value& args, ResultFn listener);
void socialActionAcceptMultiplayerInvite(const Value& args, ResultFn listener);
void socialActionUpdateMultiplayerEgg(const Value& args, ResultFn listener);
void socialActionTransferMultiplayerControl(const Value& args, ResultFn listener);
void socialActionDeleteMultiplayerEgg(const Value& args, ResultFn listener);
// Without isReferral and without an online name: nobody answered.
void socialActionGetMultiplayerEggList(const Value& args, ResultFn listener);
void socialActionGetMultiplayerInvites(const Value& args, ResultFn listener);
void socialActionCheckNumMultiplayerInvites(const Value& args, ResultFn listener);
void socialActionCheckMultiplayerInvitePermissions(const Value& args, ResultFn listener);
void socialActionRequestMultiplayerLock(const Value& args, ResultFn listener);
void socialActionCheckMultiplayerLock(const Value& args, ResultFn listener);
void socialActionReleaseMultiplayerLock(const Value& args, ResultFn listener);
void socialActionUpdateLockTimeStamp(const Value& args, ResultFn listener);

// The parent's validation mail {email, username}: no slot, no checks, no answer.
void socialActionRequestParentEmail(const std::string& email, const std::string& userName);

}  // namespace online
