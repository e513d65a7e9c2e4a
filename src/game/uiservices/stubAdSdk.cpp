/*
 * Stands in for an ad SDK by asking the player through an OK/Cancel popup and reporting the choice
 * as an ad event. Results travel two ways: an interstitial's answer is stored until it is polled,
 * while video phases reach the listener through a delayed timer. Each operation first passes the
 * same activity check, and callbacks that can outlive the object test a weak token before touching
 * it.
 */
#include "game/uiservices/stubAdSdk.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/system.h"

namespace util {

using platform::tbl;
using platform::Value;

// Its timer is left to fire into nothing (the SDK may go while the engine's timers are torn down).
stubAdSdk::~stubAdSdk() = default;

bool stubAdSdk::active(const char* operation) const {
    auto app = game::context();
    // Being in the simulator is not enough: an instance other than the one installed in the
    // application object also stays inactive.
    if (app && app->adSdk.get() == this && platform::isSimulator()) return true;
    Log::debug("stubAdSdk {}() called on the device", operation);
    return false;
}

void stubAdSdk::later(double ms, const std::string& phase) {
    // The weak token is tested first, so a timer firing after destruction never reads listener_
    // through a dangling this.
    timer_ = platform::engine().timers.performWithDelay(ms, [this, phase, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (!alive.expired() && listener_) listener_(tbl({{"phase", phase}}));
    });
}

void stubAdSdk::init(Listener listener) {
    // An inactive call stores nothing, so a listener must be given again once the object is
    // active.
    if (!active("init")) return;
    listener_ = std::move(listener);
}

namespace {

// The substitute's own question, with what each button does.
void ask(std::function<void()> ok, std::function<void()> cancel) {
    auto button = [](std::function<void()> f) {
        return tbl({{"onRelease", platform::fn([f](const platform::Args&) -> Value {
                         f();
                         return {};
                     })}});
    };
    popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("ADS_WATCH_BUTTON")}})},
                                          {"body", tbl({{"text", L("ADS_WATCH_INFO")}})},
                                          {"buttons", tbl({{"ok", button(std::move(ok))}, {"cancel", button(std::move(cancel))}})}}));
}

}  // namespace

void stubAdSdk::show() {
    if (!active("show")) return;
    waiting_ = true;
    std::weak_ptr<int> alive = alive_;
    auto answered = [this, alive](const char* phase) {
        if (alive.expired()) return;
        waiting_ = false;
        phase_ = phase;
    };
    ask([answered] { answered("clicked"); }, [answered] { answered("closed"); });
}

void stubAdSdk::preloadVideo() {
    if (!active("preloadVideo")) return;
    later(2000, "loaded");
}

void stubAdSdk::showVideo() {
    if (!active("showVideo")) return;
    std::weak_ptr<int> alive = alive_;
    ask([this, alive] { if (!alive.expired()) later(500, "videoWatched"); },
        [this, alive] { if (!alive.expired()) later(500, "videoAborted"); });
}

Value stubAdSdk::getLastAdEventResult() {
    if (!active("getLastAdEventResult")) return {};
    // Polling while the popup is open gives {waiting 1}; after OK it gives {waiting 0, phase
    // "clicked"}, and the next poll {waiting 0} alone.
    Value r = tbl({{"waiting", waiting_ ? 1 : 0}});
    if (!phase_.empty()) r.set("phase", phase_);
    phase_.clear();
    return r;
}

}  // namespace util
