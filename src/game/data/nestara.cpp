/*
 * Holds the lookup tables behind the online constants and builds the record that carries a result.
 * Codes and request names are checked by scanning two fixed arrays, so a new constant is
 * recognised only once it has its row there. The dialog texts come from a data table instead: it
 * is read on the first dialogKeysFor call, filtered through isResultCode, and kept as a map from
 * code to keys.
 */
#include "game/data/nestara.h"

#include <cmath>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace data::nestara {

using platform::Value;

// Turns the constant's own spelling into the name string, so name and value in a row cannot drift
// apart.
#define HW_CODE(n) {#n, n}
const NamedCode kResultCodes[] = {
    HW_CODE(kResultSuccess), HW_CODE(kResultCheckProgress), HW_CODE(kResultInProgress),
    HW_CODE(kResultUnavailableMaintenance), HW_CODE(kResultUnavailableUnreachable), HW_CODE(kResultInvalidParameter),
    HW_CODE(kResultInvalidInitialization), HW_CODE(kResultIncompatibleVersion), HW_CODE(kResultFloodProtection),
    HW_CODE(kResultFindIncomplete), HW_CODE(kResultAuthUnreachable), HW_CODE(kResultAuthUnauthorized),
    HW_CODE(kResultContentUpdateRequired), HW_CODE(kResultMissingParameter), HW_CODE(kResultTimestampFailure),
    HW_CODE(kResultMismatchedDeviceTime), HW_CODE(kResultEmailAlreadyInUse), HW_CODE(kResultProfileAlreadyInUse),
    HW_CODE(kResultUserAccountsTableWriteError), HW_CODE(kResultUsersTableWriteError),
    HW_CODE(kResultUsersAndHeartsTableWriteError), HW_CODE(kResultEmailNotFound), HW_CODE(kResultProfileNotFound),
    HW_CODE(kResultProfileDataError), HW_CODE(kResultDataMissing), HW_CODE(kResultCICInvalid),
    HW_CODE(kResultCICInactive), HW_CODE(kResultCICRedeemed), HW_CODE(kResultCICUnreachable),
    HW_CODE(kResultCICAlreadyOwned), HW_CODE(kResultMultiplayerEggExists), HW_CODE(kResultMultiplayerEggNotExists),
    HW_CODE(kResultUserAlreadyAccepted), HW_CODE(kResultInvalidMultiplayerReq), HW_CODE(kResultUsersStillInList),
    HW_CODE(kResultMultiplayerEggDeleted), HW_CODE(kResultMultiplayerEggLocked),
    HW_CODE(kResultEventBlockedFriendsOnly), HW_CODE(kResultEventBlockedNoneAllowed),
    HW_CODE(kResultReferralUserNotFound), HW_CODE(kResultReferralOwnerNotFound), HW_CODE(kResultReferralAlreadyUsed),
    HW_CODE(kResultReferralCodeUseFailed), HW_CODE(kResultReferralOwnCodeError),
};
#undef HW_CODE
// Counted here because the header declares the array without a size, so other sources cannot apply
// sizeof to it.
const size_t kResultCodeCount = sizeof(kResultCodes) / sizeof(kResultCodes[0]);

const char* resultCodeName(int code) {
    for (const NamedCode& c : kResultCodes)
        if (c.value == code) return c.name;
    return "";
}

// The whole-number test comes before the cast, which would otherwise truncate -3.5 to -3 and
// accept it. NaN and infinities fail the first test; -805 is whole but has no row, so its name is
// empty and the answer is false.
bool isResultCode(double code) {
    if (!std::isfinite(code) || code != std::floor(code)) return false;
    return *resultCodeName(static_cast<int>(code)) != '\0';
}

// The request name cannot be derived by stripping the prefix from the operation:
// "nestaraUpdateGuestList" answers under "updateguests" and "nestaraGetPandemicInfo" under
// "getpandemicinfo". Each pair therefore has to be spelled out.
const Operation kOperations[] = {
    {"nestaraGetContentVersion", kNestaraRequestGetContentVersion},
    {"nestaraRegister", kNestaraRequestRegister},
    {"nestaraConfigure", kNestaraRequestConfigure},
    {"nestaraCheckPermissions", kNestaraRequestNestaraPermissionStatus},
    {"nestaraShare", kNestaraRequestShare},
    {"nestaraVisit", kNestaraRequestVisit},
    {"nestaraFindUser", kNestaraRequestFindUser},
    {"nestaraGetTopLists", kNestaraRequestTopLists},
    {"nestaraGetTopUser", kNestaraRequestTopUser},
    {"nestaraGetTopEgg", kNestaraRequestTopEgg},
    {"nestaraGetRandomEgg", kNestaraRequestRandomEgg},
    {"nestaraHeartEgg", kNestaraRequestHeartEgg},
    {"nestaraTrickOrTreat", kNestaraRequestTrickOrTreat},
    {"nestaraInvite", kNestaraRequestInvite},
    {"nestaraUpdateGuestList", kNestaraRequestUpdateGuestList},
    {"nestaraSendEvent", kNestaraRequestSendEvent},
    {"nestaraQueryEvents", kNestaraRequestQueryEvents},
    {"nestaraRemoveEvents", kNestaraRequestRemoveEvents},
    {"nestaraCountEvents", kNestaraRequestCountEvents},
    {"nestaraRedeemCode", kNestaraRequestRedeemCode},
    {"nestaraChangePublicSettings", kNestaraRequestChangePublicSettings},
    {"nestaraPushFeed", kNestaraRequestPushFeed},
    {"nestaraGetFeed", kNestaraRequestGetFeed},
    {"nestaraGetPhils", kNestaraRequestGetPhils},
    {"nestaraGetNews", kNestaraRequestGetNews},
    {"nestaraGetPandemicInfo", kNestaraRequestPandemicInfo},
    {"nestaraCreateMultiplayerEgg", kNestaraRequestCreateMultiplayerEgg},
    {"nestaraUpdateMultiplayerEgg", kNestaraRequestUpdateMultiplayerEgg},
    {"nestaraAcceptMultiplayerInvite", kNestaraRequestAcceptMultiplayerInvite},
    {"nestaraDeleteMultiplayerEgg", kNestaraRequestDeleteMultiplayerEgg},
    {"nestaraTransferMultiplayerControl", kNestaraRequestTransferMutliplayerEggControl},
    {"nestaraGetMultiplayerList", kNestaraRequestGetMultiplayerEggList},
    {"nestaraGetMultiplayerInvites", kNestaraRequestMultiplayerInvites},
    {"nestaraCheckNumMultiplayerInvites", kNestaraRequstCheckNumInvites},
    {"nestaraCheckMultiplayerPermissions", kNestaraCheckMultiplayerPermissions},
    {"nestaraRequestMultiplayerLock", kNestaraRequestGetMultiplayerLock},
    {"nestaraCheckMultiplayerLock", kNestaraRequestCheckMultiplayerLock},
    {"nestaraReleaseMultiplayerLock", kNestaraRequestReleaseMultiplayerLock},
    {"nestaraUpdateLockTimeStamp", kNestaraRequestUpdateLockTimeStamp},
    {"nestaraSyncReferralCode", kNestaraRequestSyncReferralCode},
    {"nestaraUseReferralCode", kNestaraRequestUseReferralCode},
    {"nestaraCheckGiveaway", kNestaraRequestCheckGiveaway},
};
const size_t kOperationCount = sizeof(kOperations) / sizeof(kOperations[0]);

// The match is exact and case-sensitive, and takes the operation, not the request: "visit" gives
// an empty string.
const char* requestOfOperation(const std::string& operation) {
    for (const Operation& o : kOperations)
        if (operation == o.operation) return o.request;
    return "";
}

bool isRequestName(const std::string& name) {
    // These two names belong to no row of kOperations, so the scan below would miss them.
    if (name == kNestaraRequestUnknown || name == kNestaraRequestGetMultiplayerEgg) return true;
    for (const Operation& o : kOperations)
        if (name == o.request) return true;
    return false;
}

Value resultRecord(const std::string& request, int code, const Value& resultdata) {
    Value r = platform::tbl({{"name", kNestaraEvent}, {"request", request}, {"resultcode", code}});
    // The key is left out altogether for a nil value, so a record without data has three fields.
    if (!resultdata.isNil()) r.set("resultdata", resultdata);
    return r;
}

namespace {

// Built once, by the initializer of a function-local static. There is no reset: an empty map from
// a failed load stays for the rest of the run, and every dialog lookup then returns false.
const std::map<int, DialogKeys>& dialogTable() {
    static const std::map<int, DialogKeys> table = [] {
        std::map<int, DialogKeys> t;
        util::DataTableResult r = util::loadDataTable("data.nestara.resultDialogs");
        Value rows = r.data.isTable() ? r.data["dialogs"] : Value();
        const size_t n = rows.isTable() ? rows.length() : 0;
        // Rows are indexed from 1 to n inclusive, so the index in the warning is the row's
        // position in the data.
        for (size_t i = 1; i <= n; ++i) {
            Value row = rows[static_cast<int>(i)];
            // The fallback is NaN because 0 is kResultSuccess: a row without a code would
            // otherwise pass as the success dialog. NaN fails isResultCode and the row is dropped.
            const double code = row["code"].toNumber(NAN);
            if (!isResultCode(code) || !row["title"].isString() || !row["body"].isString()) {
                Log::warn("nestara: result dialog row {} left out: no known code with a title and a body", i);
                continue;
            }
            // A later row with the same code replaces the earlier one: of two rows for -5, the
            // second one's keys remain.
            t[static_cast<int>(code)] = DialogKeys{row["title"].str(), row["body"].str()};
        }
        // Also reached when the table loaded but every row was left out.
        if (t.empty()) Log::error("nestara: no result dialogs ({})", r.error);
        return t;
    }();
    return table;
}

}  // namespace

// On false, out keeps whatever the caller had in it, so the result must be checked before the keys
// are used.
bool dialogKeysFor(int code, DialogKeys& out) {
    const auto& t = dialogTable();
    auto it = t.find(code);
    if (it == t.end()) return false;
    out = it->second;
    return true;
}

}  // namespace data::nestara
