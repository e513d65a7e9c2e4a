#pragma once
// The online world's constants that cross module borders: the client's protocol version, the
// name of every result record, the result codes, the request names, visit modes, tickle-gift
// states, event ids and privacy filters. Everything online compares against these, never against
// bare numbers. Results travel only as the record made by resultRecord.

#include <string>

#include "platform/value/value.h"

namespace data::nestara {

constexpr int kNestaraClientVersion = 5;
constexpr const char* kNestaraEvent = "nestaraEvent";
constexpr const char* kNestaraMPEggCreatedTime = "eggCreatedTime";

// 0, 1 and 2 are a request's states; every other value is a failure. Three failures are
// positive (607, 701, 702) and there is no -805.
constexpr int kResultSuccess = 0;
constexpr int kResultCheckProgress = 1;
constexpr int kResultInProgress = 2;
constexpr int kResultUnavailableMaintenance = -1;
constexpr int kResultUnavailableUnreachable = -2;
constexpr int kResultInvalidParameter = -3;
constexpr int kResultInvalidInitialization = -4;
constexpr int kResultIncompatibleVersion = -5;
constexpr int kResultFloodProtection = -6;
constexpr int kResultFindIncomplete = -7;
constexpr int kResultAuthUnreachable = -8;
constexpr int kResultAuthUnauthorized = -9;
constexpr int kResultContentUpdateRequired = -10;
constexpr int kResultMissingParameter = -11;
constexpr int kResultTimestampFailure = -12;
constexpr int kResultMismatchedDeviceTime = -13;
constexpr int kResultEmailAlreadyInUse = -101;
constexpr int kResultProfileAlreadyInUse = -102;
constexpr int kResultUserAccountsTableWriteError = -103;
constexpr int kResultUsersTableWriteError = -104;
constexpr int kResultUsersAndHeartsTableWriteError = -105;
constexpr int kResultEmailNotFound = -201;
constexpr int kResultProfileNotFound = -202;
constexpr int kResultProfileDataError = -203;
constexpr int kResultDataMissing = -301;
constexpr int kResultCICInvalid = -501;
constexpr int kResultCICInactive = -502;
constexpr int kResultCICRedeemed = -503;
constexpr int kResultCICUnreachable = -504;
constexpr int kResultCICAlreadyOwned = -505;
constexpr int kResultMultiplayerEggExists = -601;
constexpr int kResultMultiplayerEggNotExists = -602;
constexpr int kResultUserAlreadyAccepted = -603;
constexpr int kResultInvalidMultiplayerReq = -604;
constexpr int kResultUsersStillInList = -605;
constexpr int kResultMultiplayerEggDeleted = -606;
constexpr int kResultMultiplayerEggLocked = 607;
constexpr int kResultEventBlockedFriendsOnly = 701;
constexpr int kResultEventBlockedNoneAllowed = 702;
constexpr int kResultReferralUserNotFound = -801;
constexpr int kResultReferralOwnerNotFound = -802;
constexpr int kResultReferralAlreadyUsed = -803;
constexpr int kResultReferralCodeUseFailed = -804;
constexpr int kResultReferralOwnCodeError = -806;

// Every result code above with its constant's name, in table order.
struct NamedCode {
    const char* name;
    int value;
};
extern const NamedCode kResultCodes[];
extern const size_t kResultCodeCount;
// The constant's name of a code ("" when it is none).
const char* resultCodeName(int code);
// Whether the value is one of the codes above.
bool isResultCode(double code);

constexpr const char* kNestaraRequestUnknown = "unknown";
constexpr const char* kNestaraRequestRegister = "register";
constexpr const char* kNestaraRequestConfigure = "configure";
constexpr const char* kNestaraRequestShare = "share";
constexpr const char* kNestaraRequestVisit = "visit";
constexpr const char* kNestaraRequestFindUser = "finduser";
constexpr const char* kNestaraRequestTopLists = "toplists";
constexpr const char* kNestaraRequestTopUser = "topuser";
constexpr const char* kNestaraRequestTopEgg = "topegg";
constexpr const char* kNestaraRequestRandomEgg = "randomegg";
constexpr const char* kNestaraRequestHeartEgg = "heartegg";
constexpr const char* kNestaraRequestInvite = "invite";
constexpr const char* kNestaraRequestUpdateGuestList = "updateguests";
constexpr const char* kNestaraRequestTrickOrTreat = "trickortreat";
constexpr const char* kNestaraRequestSendEvent = "sendevent";
constexpr const char* kNestaraRequestQueryEvents = "queryevents";
constexpr const char* kNestaraRequestRemoveEvents = "removeevents";
constexpr const char* kNestaraRequestCountEvents = "countevents";
constexpr const char* kNestaraRequestRedeemCode = "redeemcode";
constexpr const char* kNestaraRequestCreateMultiplayerEgg = "createmultiplayeregg";
constexpr const char* kNestaraRequestGetMultiplayerEgg = "getmultiplayeregg";
constexpr const char* kNestaraRequestUpdateMultiplayerEgg = "updatemultiplayeregg";
constexpr const char* kNestaraRequestTransferMutliplayerEggControl = "transfereggcontrol";
constexpr const char* kNestaraRequestAcceptMultiplayerInvite = "acceptmultiplayerinvite";
constexpr const char* kNestaraRequestGetMultiplayerEggList = "getmultiplayeregglist";
constexpr const char* kNestaraRequestDeleteMultiplayerEgg = "deletemultiplayeregg";
constexpr const char* kNestaraRequestPandemicInfo = "getpandemicinfo";
constexpr const char* kNestaraRequestGetMultiplayerLock = "requestmultiplayerlock";
constexpr const char* kNestaraRequestCheckMultiplayerLock = "checkmultiplayerlock";
constexpr const char* kNestaraRequestReleaseMultiplayerLock = "releasemultiplayerlock";
constexpr const char* kNestaraRequestUpdateLockTimeStamp = "updatelocktimestamp";
constexpr const char* kNestaraRequestNestaraPermissionStatus = "getnestarapermissions";
constexpr const char* kNestaraCheckMultiplayerPermissions = "getmultiplayerpermissions";
constexpr const char* kNestaraRequestPushFeed = "pushfeed";
constexpr const char* kNestaraRequestGetFeed = "getfeed";
constexpr const char* kNestaraRequestGetPhils = "getphils";
constexpr const char* kNestaraRequestGetNews = "getnews";
constexpr const char* kNestaraRequstCheckNumInvites = "checknuminvites";
constexpr const char* kNestaraRequestGetContentVersion = "getcontentversion";
constexpr const char* kNestaraRequestChangePublicSettings = "changepublicsettings";
constexpr const char* kNestaraRequestCheckGiveaway = "checkgiveaway";
constexpr const char* kNestaraRequestSyncReferralCode = "syncreferralcode";
constexpr const char* kNestaraRequestUseReferralCode = "usereferralcode";
constexpr const char* kNestaraRequestMultiplayerInvites = "getmultiplayerinvites";

// The request operations of the native library with the request name each answers under
// ("nestaraVisit" -> "visit").
struct Operation {
    const char* operation;
    const char* request;
};
extern const Operation kOperations[];
extern const size_t kOperationCount;
// The request name of a library operation ("" when it is none).
const char* requestOfOperation(const std::string& operation);
// Whether a text is one of the request names above.
bool isRequestName(const std::string& name);

constexpr int kNestaraVisitModeFriend = 1;
constexpr int kNestaraVisitModeTopUser = 2;
constexpr int kNestaraVisitModeTopEgg = 3;
constexpr int kNestaraVisitModeRandomUser = 4;
constexpr int kNestaraVisitModeReferral = 5;
constexpr int kNestaraVisitModeTrickOrTreat = 6;
constexpr int kNestaraVisitModeRandomEgg = 7;
constexpr int kNestaraVisitModeSearch = 8;

// A visited house's tickle gift, kept per house type by the visit.
constexpr int kTickleGiftStateNotGifted = 0;
constexpr int kTickleGiftStateAnimating = 1;
constexpr int kTickleGiftStateGifted = 2;
constexpr int kTickleGiftStateOpened = 3;

constexpr const char* kEventIdAddFriend = "AF";
constexpr const char* kEventIdHeartEgg = "HE";
constexpr const char* kEventIdValentinesGift = "VG";
constexpr const char* kEventIdSendSpell = "SP";

constexpr int kSpellEventFilterAllowAll = 0;
constexpr int kSpellEventFilterAllowFriends = 1;
constexpr int kSpellEventFilterAllowNone = 2;
constexpr int kMPInviteEventFilterAllowAll = 0;
constexpr int kMPInviteEventFilterAllowFriends = 1;
constexpr int kMPInviteEventFilterAllowNone = 2;

// {name "nestaraEvent", request, resultcode[, resultdata]}.
platform::Value resultRecord(const std::string& request, int code, const platform::Value& resultdata = platform::Value());

// The dialog of a result code, from data/nestara/resultDialogs.json: {code, title, body} keys.
struct DialogKeys {
    std::string title, body;
};
// The keys of a code's dialog; false when the code has none.
bool dialogKeysFor(int code, DialogKeys& out);

}  // namespace data::nestara
