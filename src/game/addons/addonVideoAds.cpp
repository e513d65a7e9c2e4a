/*
 * Runs one rewarded-video request at a time through matLibrary and pays out the reward. An
 * accepted request parks its listener in `pending_` and starts a timer that hands progress records
 * to `callback`. Polling goes on only while those records reach handleAdServiceResult, which
 * either arms the next timer or ends the request and calls the parked listener. Payout is a
 * separate step: rewardVideoCallback checks a result and credits the session user.
 */
#include "game/addons/addonVideoAds.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/adService.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/data/models/modelSession.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace addons {

using platform::tbl;
using platform::Value;
namespace ad = data::adService;

namespace {

Value record(const char* request, int code) {
    return tbl({{"name", ad::kAdServiceEvent}, {"request", request}, {"resultcode", code}});
}

// A listener carried through a Value (the refused request's own).
Value carry(addonVideoAds::ListenerFn fn) {
    // Wraps even an empty listener, so the Value is a function either way and
    // handleAdServiceResult can tell a refusal from a progress record.
    return platform::fn([fn](const platform::Args& a) -> Value {
        if (fn) fn(a.empty() ? Value() : a[0]);
        return {};
    });
}

}  // namespace

addonVideoAds::~addonVideoAds() { platform::engine().timers.cancel(timer_); }

void addonVideoAds::adServiceInitialize(const Value& options, ListenerFn listener) {
    request(ad::kAdServiceRequestInitialize, tbl({{"UID", options["UID"]}, {"SID", options["SID"]}}), std::move(listener));
}

void addonVideoAds::adServiceShowVideo(const Value&, ListenerFn listener) {
    request(ad::kAdServiceRequestShowVideo, tbl(), std::move(listener));
}

// Nil when there is no context or matLibrary; the poll reads nil as "not finished yet".
Value addonVideoAds::adServiceGetResult() const {
    auto app = game::context();
    return app && app->matLibrary ? app->matLibrary->adsGetResult() : Value();
}

void addonVideoAds::request(const char* name, const Value& rec, ListenerFn listener) {
    auto app = game::context();
    // 0 means accepted. The checks run in order, so a request made while another is pending gets
    // the flood code even if its UID is also bad.
    int refusal = 0;
    if (!app || !app->matLibrary || !callback) refusal = ad::kResultInitFailed;
    else if (pending_) refusal = ad::kResultFloodProtection;
    else if (std::string(name) == ad::kAdServiceRequestInitialize && (!rec["UID"].isString() || rec["UID"].str().empty()))
        refusal = ad::kResultInvalidParameter;
    std::weak_ptr<addonVideoAds> weak = std::static_pointer_cast<addonVideoAds>(shared_from_this());
    const std::string request = name;
    if (refusal != 0) {
        if (!callback) return;  // nobody to tell
        Value own = carry(std::move(listener));
        // The refusal is reported later, not from inside the caller's own call. This timer is not
        // kept in `timer_`, so it leaves the running request's polling alone; the weak pointer
        // covers an object destroyed in the meantime.
        platform::engine().timers.performWithDelay(100, [weak, request, refusal, own](const Value&) {
            if (auto s = weak.lock(); s && s->callback) s->callback(record(request.c_str(), refusal), own);
        });
        return;
    }
    // A non-empty `pending_` is also the busy flag, so a request without a listener stores a
    // function that does nothing.
    pending_ = listener ? std::move(listener) : ListenerFn([](const Value&) {});
    if (request == ad::kAdServiceRequestInitialize) app->matLibrary->adsInitialize(rec);
    else app->matLibrary->adsShowVideo(rec);
    platform::engine().timers.cancel(timer_);
    timer_ = platform::engine().timers.performWithDelay(100, [weak, request](const Value&) {
        if (auto s = weak.lock(); s && s->callback) s->callback(record(request.c_str(), ad::kResultCheckProgress), Value());
    });
}

void addonVideoAds::poll(const Value& rec) {
    // The first progress record has no retrycount, so it counts as 0 and this poll is number 1.
    // With the default limit of 30, polls 1 to 30 ask again and poll 31 reports the timeout,
    // roughly 31 seconds after the request.
    const double retry = rec["retrycount"].toNumber(0) + 1;
    const std::string request = rec["request"].toString();
    std::weak_ptr<addonVideoAds> weak = std::static_pointer_cast<addonVideoAds>(shared_from_this());
    timer_ = platform::engine().timers.performWithDelay(1000, [weak, request, retry](const Value&) {
        auto s = weak.lock();
        if (!s || !s->callback) return;
        const bool late = retry > data::models::tuning("AD_SERVICE_TIMEOUT", 30);
        Value r = record(request.c_str(), late ? ad::kResultTimeout : ad::kResultCheckProgress);
        r.set("retrycount", retry);
        s->callback(r, Value());
    });
}

void addonVideoAds::handleAdServiceResult(const Value& result, const Value& listener) {
    if (listener.isFunction()) {  // a refused request: its own listener, the pending one stays
        listener.call({result});
        return;
    }
    Value final = result;
    // A progress record only prompts a look at the result matLibrary holds; any other code, such
    // as the timeout, is already final.
    if (result["resultcode"].toNumber() == ad::kResultCheckProgress) {
        Value held = adServiceGetResult();
        if (held.isNil() || held["resultcode"].toNumber() == ad::kResultInProgress) {
            poll(result);
            return;
        }
        final = held;
    }
    const std::string request = final["request"].toString();
    // A final result without a numeric code counts as a plugin error.
    const double code = final["resultcode"].isNumber() ? final["resultcode"].toNumber() : ad::kResultPluginError;
    if (request == ad::kAdServiceRequestInitialize) videoAdsAvailable = code == ad::kResultSuccess;
    if (request == ad::kAdServiceRequestShowVideo && code >= 0) {
        if (auto u = data::models::sessionUser()) {
            const double n = u->data["rewardVideosViewed"].toNumber(0) + 1;
            u->data.set("rewardVideosViewed", n);
            if (auto app = game::context()) app->AT("rewardvideoviewed", tbl({{"count", n}}));
        }
    }
    // `pending_` is cleared before the call, so the listener may start the next request at once
    // without being refused as a flood.
    auto fn = std::move(pending_);
    pending_ = nullptr;
    if (fn) fn(final);
}

// Returns true only if something was credited. A missing name or amount returns quietly; an amount
// that is not a number, such as the string "5", becomes -1 and is refused, as are 2.5, amounts
// above kMaxRewardAmount and results with a negative or missing code.
bool addonVideoAds::rewardVideoCallback(const Value& result) {
    const Value data = result["resultdata"];
    const Value name = data["showVideoRewardName"], amount = data["showVideoRewardAmount"];
    if (name.isNil() || amount.isNil()) return false;
    const double n = amount.isNumber() ? amount.toNumber() : -1;
    const bool whole = std::isfinite(n) && n == std::floor(n) && n >= 0 && n <= kMaxRewardAmount;
    if (!name.isString() || !whole || result["resultcode"].toNumber(-1) < 0) {
        Log::warn("rewarded video: reward refused ({} {})", name.describe(), amount.describe());
        return false;
    }
    auto u = data::models::sessionUser();
    if (!u) return false;
    bool granted = false;
    const std::string kind = name.str();
    if (kind == "coins") {
        if (n > 0) u->adjustCoins(tbl({{"coins", n}}));
        granted = n > 0;
    } else if (kind == "charms") {
        if (n > 0) u->adjustCharms(tbl({{"charms", n}}));
        granted = n > 0;
    } else if (n > 0) {
        // The user model checks the id against the item tables; an unknown one grants nothing.
        const double before = u->getItem(kind, true)[3].toNumber(0);
        // The item's count before and after decides whether the grant took effect.
        u->giveItems(platform::arr({tbl({{"item", kind}, {"quantity", n}})}));
        granted = u->getItem(kind, true)[3].toNumber(0) > before;
        if (!granted) Log::warn("rewarded video: no item {}", kind);
    }
    if (granted)
        if (auto app = game::context(); app && app->manager) app->manager->saveAll();
    // Sent even when nothing was granted, for example for an amount of 0 or an unknown item, but
    // not after the early returns above.
    platform::runtime().dispatchEvent(tbl({{"name", "evtRewardedVideoViewed"}}));
    return granted;
}

}  // namespace addons
