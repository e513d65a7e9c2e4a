/*
 * Keeps what the game tells the online world, probes the internet connection and answers the
 * account-bound calls without an account. The probe is the one operation that uses the network: it
 * runs on request or from a repeating timer and leaves its result in `connected`. The multiplayer
 * and sharing calls answer synchronously through one helper, so their callbacks run before the
 * call returns. Results for a waiting listener travel through the application's session table,
 * where they are either delivered once or stored for later.
 */
#include "game/addons/addonNestara.h"

#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"

#include "framework/Lumarind/lmLog.h"

namespace addons {

void addonNestara::socialActionSetClientVersion(const std::string& version) {
    clientVersion = version;
    Log::debug("online world: client version {} (no online world yet)", version);
}

void addonNestara::socialActionSetBuildVersion(const std::string& version) {
    buildVersion = version;
    Log::debug("online world: build version {}", version);
}

void addonNestara::socialActionSetUsingEmbeddedCredentials(bool on) {
    usingEmbeddedCredentials = on;
    Log::debug("online world: developer sign-in {}", on ? "on" : "off");
}

void addonNestara::socialActionSetUsingStagingServer(bool on) {
    usingStagingServer = on;
    Log::debug("online world: staging server {}", on ? "on" : "off");
}

platform::Value addonNestara::socialActionSetContentVersion(const platform::Value& contentVersion) {
    Log::debug("online world: content version {}", contentVersion.toString("none"));
    // Anything but a string comes back as nil, so a caller can test the result for an installed
    // version.
    return contentVersion.isString() ? contentVersion : platform::Value();
}

void addonNestara::handleNestaraResult(const platform::Value& result, const platform::Value&) {
    Log::warn("online world: result not handled yet: {}", result.describe());
}

}  // namespace addons

#include "framework/qvl1000/qvGlobals.h"
#include "game/Application.h"
#include "game/addons/addonserverconfig.h"
#include "game/data/models/modelOwner.h"
#include "platform/core/engine.h"
#include "platform/net/http.h"

namespace addons {

using platform::tbl;
using platform::Value;

void addonNestara::checkInternetConnection(const std::string& host, ConnectedFn callback, double timeoutSeconds) {
    std::string url = host.empty() ? probeUrl : host;
    if (!url.empty() && url.find("://") == std::string::npos) url = "http://" + url;
    if (url.empty())
        if (auto remote = qvl1000::global("REMOTE").as<addonserverconfig>()) url = remote->baseUrl();
    // This path calls back before the method returns, whereas a real probe calls back from the
    // request's last event. Callers must cope with both.
    if (url.empty() || !platform::net::networkStatus().reachable) {
        connected = false;
        if (callback) callback(false);
        return;
    }
    platform::net::HttpRequest req;
    req.url = url;
    req.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 15;
    req.maxResponseBytes = 64 << 10;
    // The request holds only a weak reference, so a slow probe does not keep the addon alive. The
    // callback still runs if the addon has gone; just `connected` is left alone. shared_from_this
    // also means that the addon must be owned by a shared_ptr.
    std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
    platform::net::http().request(std::move(req), [weak, callback](platform::net::HttpEvent& e) {
            if (e.phase != platform::net::HttpPhase::Ended) return;
        // A 404 or 500 still proves that a server was reached, so both count as connected; an
        // error or a status of 0 does not.
        const bool ok = !e.isError && e.status > 0;
        if (auto self = weak.lock()) self->connected = ok;
        if (callback) callback(ok);
    });
}

void addonNestara::createInternetConnectionCheckTimer() {
    // Cancelling first keeps at most one timer, however often this is called.
    cancelInternetConnectionCheck();
    const double seconds = data::models::tuning("INTERNET_CHECK_SECONDS", 60);
    std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
    // The delay is in milliseconds, so the default of 60 seconds becomes 60000. The first probe
    // comes after one full interval, not at once.
    checkTimer_ = platform::engine().timers.performWithDelay(
        seconds * 1000,
        [weak](const Value&) {
            // A single nullptr selects the overload that takes only a callback, here an empty one.
            // The outcome is then seen only in `connected`.
            if (auto self = weak.lock()) self->checkInternetConnection(nullptr);
        },
        0);
}

void addonNestara::cancelInternetConnectionCheck() {
    if (checkTimer_) platform::engine().timers.cancel(checkTimer_);
    checkTimer_ = nullptr;
}

namespace {
void noAccount(const addonNestara::AnswerFn& callback) {
    if (callback) callback(tbl({{"errorCode", addonNestara::kNoAccount}}));
}
}  // namespace

void addonNestara::updateAllMultiplayerLocks(AnswerFn callback) { noAccount(callback); }
void addonNestara::updateGetMultiplayerInvites(AnswerFn callback) { noAccount(callback); }
void addonNestara::updateAllMultiplayerEggs(bool, AnswerFn callback) { noAccount(callback); }

void addonNestara::sendSharedData(AnswerFn callback) {
    noAccount(callback);
    // The check chain after sharing ends the start-up refresh in every case.
    if (auto app = game::APP()) {
        // The function is moved out and the field cleared before the call, so it runs at most
        // once, and a new one set while it runs is not wiped afterwards.
        auto done = std::move(app->finishedInitializingUpdate);
        app->finishedInitializingUpdate = nullptr;
        if (done) done();
    }
}

void addonNestara::sendSharedData(bool skipReferralSync, AnswerFn callback) {
    // Both early returns leave the callback uncalled, so a caller must not wait for it while
    // visiting or while another send is under way.
    if (data::models::isVisiting() || sharing_) return;
    sharing_ = true;
    (void)skipReferralSync;  // no referral code to sync without an account
    auto weak = std::weak_ptr<addonNestara>(std::static_pointer_cast<addonNestara>(shared_from_this()));
    // The one-argument overload is chosen here, and it also ends the start-up refresh. The lambda
    // runs first, so sharing_ is already false again when finishedInitializingUpdate is called.
    sendSharedData([weak, callback](const Value& answer) {
        auto self = weak.lock();
        if (self) self->sharing_ = false;
        // Only an explicit errorCode of 0 counts as success; a missing code reads as -1. With
        // kNoAccount as the answer the share-required flag stays set, so the need to share is not
        // lost.
        if (answer["errorCode"].toNumber(-1) == 0)
            if (auto user = data::models::sessionUser()) user->setShareRequired(false);
        if (callback) callback(answer);
    });
}

void addonNestara::executeNestaraListener(const Value& event) {
    auto app = game::APP();
    if (!app) return;
    Value& session = app->session;
    // One event is kept while the listener is parked: a second one arriving before the resume
    // replaces the first.
    if (session["qvNestaraListenerQueued"].truthy()) {
        session.set("qvNestaraListenerQueuedEvent", event);
        return;
    }
    Value listener = session["qvNestaraListener"];
    // Cleared before the call, so each listener gets one event and may register a successor from
    // inside its own call.
    session.set("qvNestaraListener", Value());
    if (listener.isFunction()) listener.call({event});
}

}  // namespace addons
