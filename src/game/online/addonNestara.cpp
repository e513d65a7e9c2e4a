/*
 * Carries results of the online world from the client or the native library to whoever waits for
 * them, and watches the connection. A result enters at handleNestaraResult(), is rebuilt by
 * checkedAnswer() within receiveNestaraResultData(), and reaches its listener through
 * executeNestaraListener(), which may start a visit first. The pending and parked listeners live
 * in the application's session, so these methods share them through its keys. The connection side
 * pairs a single HTTP probe with a repeating timer, whose ticks turn failures into popups and a
 * recovery into a refresh of the egg locks. Callbacks that may outlive the object hold it weakly.
 */
#include "game/online/addonNestara.h"
#include "game/online/invitations.h"
#include "game/online/sharedEggSync.h"
#include "game/online/startupChain.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"

namespace addons {

namespace nr = data::nestara;

void addonNestara::socialSetCallback(ResultFn fn) {
    callback = std::move(fn);
    auto app = game::context();
    if (app && app->matLibrary && callback) {
        // The library's handler holds a weak pointer, so it doesn't keep this object alive and
        // does nothing once it is gone. The object must be owned by a shared_ptr before this call.
        // Pushed records carry a nil listener, which sends them to the pending or parked one.
        std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
        app->matLibrary->nestaraSetCallback([weak](const platform::Value& record) {
            if (auto self = weak.lock(); self && self->callback) self->callback(record, platform::Value());
        });
    }
}

int addonNestara::socialActionSetClientVersion() { return online::socialActionSetClientVersion(); }

void addonNestara::socialActionSetBuildVersion(const std::string& version) {
    buildVersion = version;
    auto app = game::context();
    if (app && app->matLibrary) app->matLibrary->nestaraSetBuildVersion(platform::tbl({{"V", version}}));
}

int addonNestara::socialActionSetUsingEmbeddedCredentials(bool on) {
    usingEmbeddedCredentials = on;
    return online::socialActionSetUsingEmbeddedCredentials(on);
}

int addonNestara::socialActionSetUsingStagingServer(bool on) {
    usingStagingServer = on;
    return online::socialActionSetUsingStagingServer(on);
}

platform::Value addonNestara::socialActionSetContentVersion(const platform::Value& contentVersion) {
    auto app = game::context();
    if (app && app->matLibrary) app->matLibrary->nestaraSetContentVersion(platform::tbl({{"CONTENT", contentVersion}}));
    // Only a string is returned; any other value has still gone to the library above, but the
    // caller gets nil.
    return contentVersion.isString() ? contentVersion : platform::Value();
}

namespace {

using platform::Value;

// Texts cut and lists shortened to the limits; true in `cut` when anything was.
Value cutAnswer(const Value& v, int depth, bool& cut) {
    if (v.isString()) {
        // The limit counts bytes, not characters: 2048 pass whole, 2049 are cut.
        if (v.str().size() <= addonNestara::kMaxAnswerText) return v;
        cut = true;
        return Value(v.str().substr(0, addonNestara::kMaxAnswerText));
    }
    // Functions and objects are dropped without setting `cut`, so they cause no log line; numbers,
    // booleans and nil pass unchanged.
    if (!v.isTable()) return v.isFunction() || v.isObject() ? Value() : v;
    // The outermost table has depth 0, so eleven nested levels survive and a table at depth 11
    // becomes nil. This also ends the recursion on a table that contains itself.
    if (depth > 10) {
        cut = true;
        return Value();
    }
    Value out(platform::Table::make());
    size_t n = 0;
    v.table()->forEach([&](const Value& k, const Value& e) {
        // The count is per table, not for the whole answer. The return skips just this entry while
        // the walk goes on, so which 256 remain depends on the order of forEach.
        if (++n > addonNestara::kMaxAnswerEntries) {
            cut = true;
            return;
        }
        out.set(k, cutAnswer(e, depth + 1, cut));
    });
    return out;
}

bool visitRequest(const std::string& request) {
    return request == nr::kNestaraRequestVisit || request == nr::kNestaraRequestTopUser || request == nr::kNestaraRequestTopEgg ||
           request == nr::kNestaraRequestRandomEgg;
}

}  // namespace

platform::Value addonNestara::checkedAnswer(const platform::Value& result) {
    if (!result.isTable()) return Value();
    // A request name that is not known is replaced before it is used, so log lines and the rebuilt
    // record carry known names.
    const std::string request = result["request"].isString() && nr::isRequestName(result["request"].str())
                                    ? result["request"].str()
                                    : std::string(nr::kNestaraRequestUnknown);
    // A visit whose answer came but is refused is a house that cannot be shown, not a world out of reach.
    const int refusedCode = visitRequest(request) ? nr::kResultProfileDataError : nr::kResultUnavailableUnreachable;
    // An answer marked as refused comes in with the unreachable code; for a visit it is turned
    // into the profile data error here, and for other requests the code stays the same.
    if (result["refusedAnswer"] == Value(true) && result["resultcode"].toNumber(0) == nr::kResultUnavailableUnreachable)
        return nr::resultRecord(request, refusedCode);
    const Value code = result["resultcode"];
    // The range is tested before the cast to int below. A missing code, 200.5 or 100001 refuses
    // the whole answer.
    if (!code.isInteger() || std::fabs(code.toNumber()) > 100000) {
        Log::warn("online world: {} answered without a whole result code; refused", request);
        return nr::resultRecord(request, refusedCode);
    }
    // The record is built anew rather than edited, so a field not named below does not reach the
    // listener.
    Value out = nr::resultRecord(request, static_cast<int>(code.toNumber()));
    for (const char* extra : {"retrycount", "cancontinue", "resultavail", "haveLock", "lockData"})
        if (!result[extra].isNil()) out.set(extra, result[extra]);
    if (result["noAnswer"] == Value(true)) out.set("noAnswer", true);  // the checks' own time-out
    const Value data = result["resultdata"];
    if (data.isNil()) return out;
    if (!data.isTable()) {
        Log::warn("online world: {} answered with result data that is no table; refused", request);
        return nr::resultRecord(request, refusedCode);
    }
    bool cut = false;
    // cutAnswer() builds a new table, so removing CV below leaves the caller's record as it was.
    Value d = cutAnswer(data, 0, cut);
    if (cut) Log::warn("online world: {} answer cut to its limits", request);
    if (!d["CV"].isNil()) {
        const Value cv = d["CV"];
        // A bad version costs only itself: with CV = 1001 the rest of the result data is still
        // delivered.
        if (!cv.isInteger() || cv.toNumber() < 0 || cv.toNumber() > kMaxServerVersion) {
            Log::warn("online world: {} answered with a server version out of range; left out", request);
            d.set("CV", Value());
        }
    }
    out.set("resultdata", d);
    return out;
}

void addonNestara::handleNestaraResult(const Value& result, const Value& listener) {
    if (!result.isTable()) {
        receiveNestaraResultData(Value(), listener);
        return;
    }
    // NAN equals no result code, so a record without a number skips both special cases and goes on
    // to the checks.
    const double code = result["resultcode"].toNumber(NAN);
    if (code == nr::kResultUnavailableMaintenance) {
        if (auto user = data::models::sessionUser()) {
            Value n = user->data["nestara"];
            const double delay = data::models::tuning("nestaraRefreshDelay", 300);
            const double now = std::floor(platform::engine().clock.wallSeconds());
            if (n.isTable() && now - n["lastRefresh"].toNumber(0) < delay) {
                // Makes the last refresh look older than the delay, so it counts as due. With a
                // delay of 300, now = 10000 and lastRefresh = 9900, the value becomes 9699, an age
                // of 301. The maintenance record itself still goes on to its listener.
                n.set("lastRefresh", now - (delay + 1));
                user->dirty = true;
            }
        }
    }
    if (code == nr::kResultCheckProgress) {
        auto app = game::context();
        if (!app) return;
        Value& session = app->session;
        // Answered already (a pushed result), and nobody parked: nothing to poll for.
        if (!session["qvNestaraListener"].truthy() && !session["qvNestaraListenerQueued"].truthy()) return;
        Value last = online::socialActionGetLastResultData();
        // While the last result is missing or still in progress, another poll is set up and no
        // listener is touched, so the pending one stays in its slot for the final answer.
        if (!last.isTable() || last["resultcode"].toNumber() == nr::kResultInProgress) {
            online::socialActionSetupNextPoll(result);
            return;
        }
        // The finished result goes out with a nil listener, so it reaches the pending or parked
        // one; the listener that came with the progress record is not used.
        receiveNestaraResultData(last, Value());
        return;
    }
    receiveNestaraResultData(result, listener);
}

void addonNestara::receiveNestaraResultData(const Value& raw, const Value& listener) {
    auto app = game::context();
    if (!app) return;
    Value& session = app->session;
    const Value result = checkedAnswer(raw);
    // `serve` only tells whether somebody waits. The original `listener` is what gets passed on
    // below, because executeNestaraListener() empties the pending slot only when it is given none;
    // passing `serve` would leave the slot filled and the next result would call the same listener
    // again.
    const Value serve = listener.truthy() ? listener : session["qvNestaraListener"];
    if (result.isTable()) {
        const Value cv = result["resultdata"]["CV"];
        auto user = data::models::sessionUser();
        if (cv.isNumber() && user) {
            Value n = user->data["nestara"];
            if (!n.isTable()) {
                n = platform::tbl();
                user->data.set("nestara", n);
            }
            // The stored version only rises: with 12 stored, an answer carrying 11 changes nothing
            // and does not mark the user dirty.
            if (cv.toNumber() > n["serverVersion"].toNumber(0)) {
                n.set("serverVersion", cv);
                user->dirty = true;
            }
        }
    }
    if (serve.truthy()) {
        executeNestaraListener(result, listener);
        return;
    }
    if (session["qvNestaraListenerQueued"].truthy()) {
        // The parked listener is not called here; the result is left in the session for it. A
        // second result arriving before it is picked up replaces the first.
        session.set("qvNestaraListenerQueuedEvent", result);
        return;
    }
    Log::debug("online world: {} answered with nobody waiting; dropped", result["request"].toString("unknown"));
}

void addonNestara::executeNestaraListener(const Value& given, const Value& listener) {
    auto app = game::context();
    if (!app) return;
    Value& session = app->session;
    Value l = listener;
    if (!l.truthy()) {
        l = session["qvNestaraListener"];
        // The slot is emptied before the listener runs, so a listener that starts a new request
        // can fill it again without losing the entry.
        session.set("qvNestaraListener", Value());
    }
    Value result = given;
    if (!result.isTable()) {
        // A listener gets a table even when the answer was none, so it can read a result code
        // without testing for nil.
        result = nr::resultRecord(nr::kNestaraRequestUnknown, nr::kResultInvalidInitialization);
    } else if (visitRequest(result["request"].toString()) && result["resultcode"].toNumber() == nr::kResultSuccess) {
        // Only a visit's success may start a visit, and only with a house that passes the checks.
        const Value data = result["resultdata"];
        if (data["sharedData"].isTable() && data::socialData::checkVisitResult(data).isTable() && app->manager) {
            // Visit mode is entered before the listener is called, so the listener already runs
            // within the visit. Without a manager the other branch is taken and the listener hears
            // of an error, not a success.
            app->manager->enterVisitMode(data);
        } else {
            Log::warn("online world: {} came back without a house to visit", result["request"].toString());
            result.set("resultcode", nr::kResultProfileDataError);
        }
    }
    if (l.isFunction()) l.call({result});
}

}  // namespace addons

#include "framework/qvl1000/qvGlobals.h"
#include "game/context.h"
#include "game/addons/addonserverconfig.h"
#include "game/data/models/modelOwner.h"
#include "platform/core/engine.h"
#include "platform/net/http.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"
#include "game/services/namedPopups.h"
#include "game/addons/stubMatLibrary.h"

namespace addons {

using platform::tbl;
using platform::Value;

void addonNestara::checkInternetConnection(const std::string& host, ConnectedFn callback, double timeoutSeconds) {
    // Addresses are tried in order: the given host, probeUrl, the settings' address, then REMOTE's
    // base address. The stub library answers before REMOTE is asked.
    std::string url = host.empty() ? probeUrl : host;
    // Every road to the online world asks the world itself when the settings name one, so none of
    // them reads "offline" beside a working world; a development run on the stub library has the
    // world in the library itself.
    if (url.empty()) url = util::onlineSettings().address;
    if (url.empty()) {
        auto app = game::context();
        if (app && app->matLibrary && app->matLibrary->isStub()) {
            // This answer comes before the network test below, so a stub run counts as connected
            // even on a device without a network.
            connected = true;
            if (callback) callback(true);
            return;
        }
    }
    if (!url.empty() && url.find("://") == std::string::npos) url = "http://" + url;
    if (url.empty())
        if (auto remote = qvl1000::global("REMOTE").as<addonserverconfig>()) url = remote->baseUrl();
    if (url.empty() || !platform::net::networkStatus().reachable) {
        connected = false;
        // Here, as with the stub, the callback runs before this method returns; with a real
        // request it runs later. Callers must cope with both.
        if (callback) callback(false);
        return;
    }
    platform::net::HttpRequest req;
    req.url = url;
    req.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 15;
    req.maxResponseBytes = 64 << 10;
    req.paced = static_cast<bool>(callback);  // nobody waits on the start probe
    std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
    platform::net::http().request(std::move(req), [weak, callback](platform::net::HttpEvent& e) {
            // Earlier phases of the request are passed over, so the callback runs once, at the
            // end.
            if (e.phase != platform::net::HttpPhase::Ended) return;
        // Any HTTP status proves that something answered, so a 404 or 500 still counts as
        // connected.
        const bool ok = !e.isError && e.status > 0;
        // The state is updated before the callback, which connectionTick() relies on to find the
        // counter already reset. The callback runs even when this object is gone.
        if (auto self = weak.lock()) {
            self->connected = ok;
            if (ok) self->timeoutCounter = 0;
        }
        if (callback) callback(ok);
    });
}

void addonNestara::createInternetConnectionCheckTimer() {
    // A running timer is cancelled first, so calling this twice does not leave two timers probing
    // side by side.
    cancelInternetConnectionCheck();
    const double ms = data::models::tuning("INTERNET_CONNECTION_CHECK_TIMER", 60000);
    std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
    checkTimer_ = platform::engine().timers.performWithDelay(
        ms,
        [weak](const Value&) {
            if (auto self = weak.lock()) self->connectionTick();
        },
        0);
}

void addonNestara::connectionTick() {
    auto app = game::context();
    if (!app) return;
    auto egg = app->session["egg"].as<data::models::modelEgg>();
    // Tested before the probe is sent, so a tick outside the care scene of a shared egg makes no
    // request and leaves the counter alone.
    if (!egg || !egg->data.isTable() || !egg->data["isMultiplayer"].truthy() || app->getCurrentViewName().value_or("") != "vGame") return;
    std::weak_ptr<addonNestara> weak = std::static_pointer_cast<addonNestara>(shared_from_this());
    checkInternetConnection([weak](bool ok) {
        auto self = weak.lock();
        auto app = game::context();
        if (!self || !app) return;
        if (!ok) {
            const bool inRoom = !app->session["room"].isNil();
            // On the first failure the counter is 0: a plain popup opens and it becomes 1. On the
            // second it is 1, so a popup opens only with a room open, now with the button that
            // leaves. Outside a room, later failures stay silent until a good probe resets the
            // counter.
            if (self->timeoutCounter < 1 || inRoom) {
                const bool leave = self->timeoutCounter >= 1;
                ++self->timeoutCounter;
                Value buttons = tbl();
                if (leave)
                    buttons.set("ok", tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value {
                                              if (auto a = game::context()) a->gotoView("views.vNursery");
                                              return {};
                                          })}}));
                Value args = tbl({{"title", tbl({{"text", L("MULTIPLAYER_NO_INTERNET")}})},
                                  {"body", tbl({{"text", L("MULTIPLAYER_NO_INTERNET_BODY")}})}});
                if (leave) args.set("buttons", buttons);
                util::namedPopups::openTemplate("Ok", args);
            }
        } else if (self->internetConnection == Value(false)) {
            online::updateAllMultiplayerLocks(nullptr);
        }
        // Stored last, because the comparison above needs the result of the previous tick.
        self->internetConnection = ok;
    });
}

void addonNestara::cancelInternetConnectionCheck() {
    if (checkTimer_) platform::engine().timers.cancel(checkTimer_);
    // Clearing the pointer makes a repeated cancel do nothing.
    checkTimer_ = nullptr;
}

void addonNestara::updateAllMultiplayerLocks(AnswerFn callback) {
    // The pass reports its end without a value, so the wrapper supplies the empty table that
    // AnswerFn expects; an empty callback is allowed. The two methods below work the same way.
    online::updateAllMultiplayerLocks([callback] {
        if (callback) callback(tbl());
    });
}
void addonNestara::updateGetMultiplayerInvites(AnswerFn callback) {
    online::updateGetMultiplayerInvites([callback] {
        if (callback) callback(tbl());
    });
}
void addonNestara::updateAllMultiplayerEggs(bool force, AnswerFn callback) {
    online::updateAllMultiplayerEggs(
        [callback] {
            if (callback) callback(tbl());
        },
        force);
}
void addonNestara::createMultiplayerUpdateTimers() { online::createMultiplayerUpdateTimers(); }
void addonNestara::cancelMultiplayerUpdateTimers() { online::cancelMultiplayerUpdateTimers(); }

void addonNestara::sendSharedData(bool skipReferralSync) {
    // The work is done by the shared start-up chain; when there is none, the call does nothing and
    // reports nothing.
    if (auto c = online::startupChain()) c->start(skipReferralSync);
}

bool addonNestara::sharingInFlight() const { return chain && chain->sharing(); }

}  // namespace addons
