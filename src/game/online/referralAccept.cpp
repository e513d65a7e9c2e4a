#include "game/online/referralAccept.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"
#include "game/online/socialActions.h"

namespace online::referralAccept {

using platform::Value;

namespace {
bool holds(const Value& list, int n) {
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)].toInt(0) == n) return true;
    return false;
}
}  // namespace

int chooseBasket(const Value& baskets, const Value& rented, const std::vector<int>& taken) {
    for (size_t i = 1; i <= baskets.length(); ++i) {
        const int b = baskets[static_cast<int>(i)].toInt(0);
        if (b > 0 && std::find(taken.begin(), taken.end(), b) == taken.end()) return b;
    }
    for (int b = 1; b <= 6; ++b)
        if (!holds(baskets, b) && !holds(rented, b)) return b;
    return 0;
}

Outcome outcomeOf(int code) {
    if (code == NR::kResultSuccess) return Outcome::Accepted;
    if (code == kResultContentUpdateRequired) return Outcome::ContentUpdate;
    if (code == kResultReferralEggGone) return Outcome::Gone;
    return Outcome::Failed;
}

void accept(const std::shared_ptr<data::models::modelUser>& user, std::function<void(const Value&)> done) {
    Value request = platform::tbl({{"localUser", user ? user->data["nestara"]["userName"] : Value("")},
                                   {"isReferral", "true"},
                                   {"accept", "true"},
                                   {"code", user ? user->data["referralEggInvitedCode"] : Value("")}});
    socialActionAcceptMultiplayerInvite(request, [done](const Value& result) {
        if (done) done(result);
    });
}

void adopt(const std::shared_ptr<data::models::modelHouse>&, int basket, const Value&, std::function<void(bool)> done) {
    Log::warn("referralAccept: the accepted egg for basket {} waits for the shared-egg service; the invitation stays", basket);
    if (done) done(false);
}

}  // namespace online::referralAccept
