/*
 * Fills the table of callables through which the shelf handlers reach the game, the platform and
 * the network, and handles the rewarded-video press on top of it. The table is one function-local
 * static, built on first use and overwritten in place by a reset, so a reference from services()
 * stays valid while its entries change. Defaults that need the running game look it up when they
 * are called, not when the table is built, so the table may exist before the game does.
 * videoPressed goes through the same table, so replaced entries steer it too.
 */
#include "game/comps/hud/shelfServices.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonVideoAds.h"
#include "game/config.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/online/redeemCode.h"
#include "game/online/startupChain.h"
#include "game/addons/push.h"
#include "game/uiservices/sharePictures.h"
#include "game/util/l10n.h"
#include "game/widgets/popups/base.h"
#include "platform/core/engine.h"
#include "platform/native/device.h"
#include "platform/net/http.h"

namespace data::shelfmenu {

using platform::tbl;
using platform::Value;

std::shared_ptr<data::eggmanager> manager() {
    auto app = game::context();
    return app ? app->manager : nullptr;
}

// With no manager the fallback itself is the answer, so callers need no null check of their own.
Value ls(const std::string& key, const Value& fallback) {
    auto m = manager();
    return m ? m->getLSItem(key, fallback) : fallback;
}

namespace {

std::shared_ptr<qvl1000::qvAppConsts> consts() { return qvl1000::global("CONST").as<qvl1000::qvAppConsts>(); }

Services makeDefaults() {
    Services s;
    s.isIOS = [] {
        auto c = consts();
        return c && c->IOS;
    };
    // The platform alone is not enough: on Android with kGooglePlayEdition false the answer is
    // false.
    s.isGooglePlay = [] {
        auto c = consts();
        return c && c->ANDROID && game::config::kGooglePlayEdition;
    };
    // Connection and stored setting must both hold: a stored "cloudsave" of false answers false
    // even while the service is connected.
    s.cloudOn = [] {
        auto app = game::context();
        return app && app->cloudsave && app->cloudsave->isConnected() && ls("cloudsave", Value()).truthy();
    };
    // done runs on both paths: at once with false when there is no cloud service, otherwise with
    // the service's result. The loading screen is hidden before done, so one that done puts up is
    // not taken down again.
    s.cloudToggle = [](bool on, std::function<void(bool)> done) {
        auto app = game::context();
        if (!app || !app->cloudsave) {
            if (app) app->hideLoad();
            done(false);
            return;
        }
        // Held weakly, so a pending answer does not keep the game alive; done still runs if the
        // game is gone by then.
        std::weak_ptr<game::Context> wa = app;
        app->cloudsave->toggleSettings(on, [wa, done](bool result) {
            if (auto a = wa.lock()) a->hideLoad();
            done(result);
        }, false);
    };
    s.sendTag = [](const std::string& key, const Value& v) {
        auto app = game::context();
        if (app && app->push) app->push->SendTag(key, v);
    };
    s.analytics = [](const std::string& key, const Value& d) {
        if (auto app = game::context()) app->AT(key, d);
    };
    s.openURL = [](const std::string& url) {
        if (url.empty()) return false;
        return platform::native::device().openURL(url);
    };
    s.rateUsURL = [] { return online::getRateUsURL(); };
    // A popup that fails to open is only logged; the caller gets no sign of it.
    s.popup = [](const std::string& templ, const Value& args) {
        if (!popups::openTemplate(templ, args)) Log::error("shelf: the {} popup could not open", templ);
    };
    s.after = [](double ms, std::function<void()> fn) {
        platform::engine().timers.performWithDelay(ms, [fn](const Value&) { fn(); });
    };
    // view and options are copied into the callback, which may outlive this call; if the game is
    // gone by then, no scene is opened.
    s.loadThenGoto = [](const std::string& view, const Value& options) {
        auto app = game::context();
        if (!app) return;
        std::weak_ptr<game::Context> wa = app;
        app->showLoad([wa, view, options] {
            if (auto a = wa.lock()) a->gotoView(view, options);
        });
    };
    s.online = [] { return platform::net::networkStatus().reachable; };
    // The library's ad service answers whether videos can be shown (never on the desktop library).
    s.videoAvailable = [] {
        auto app = game::context();
        return app && app->videoAds && app->videoAds->videoAdsAvailable;
    };
    s.showVideo = [] {
        auto app = game::context();
        if (!app || !app->videoAds) return;
        app->videoAds->adServiceShowVideo(tbl(), [](const Value& r) { addons::addonVideoAds::rewardVideoCallback(r); });
    };
    s.redeemCode = [] { online::redeem::openRedeemCodeDialog(); };
    s.showAchievements = [] { Log::debug("shelf: no platform achievements service"); };
    s.shareFriendCode = [] {
        auto app = game::context();
        auto v = app ? app->getCurrentView() : nullptr;
        util::sharePictures::shareReferralCodeNative(tbl({{"context", "shareFriendCode"}, {"view", v ? v->name : ""}}));
    };
    s.currentViewName = []() -> std::string {
        auto app = game::context();
        auto v = app ? app->getCurrentView() : nullptr;
        return v ? v->name : "";
    };
    s.save = [] {
        if (auto m = manager()) m->saveAll(true);
    };
    return s;
}

Services& store() {
    static Services s = makeDefaults();
    return s;
}

}  // namespace

Services& services() { return store(); }
void resetServices() { store() = makeDefaults(); }

void videoPressed() {
    auto& s = services();
    auto simple = [&s](const char* t, const char* b) {
        s.popup("Ok", tbl({{"title", tbl({{"text", L(t)}})}, {"body", tbl({{"text", L(b)}})}}));
    };
    // Without an ad service (the desktop's library has none) no video ever comes, online or not:
    // the player learns how charms are earned here instead.
    if (!s.videoAvailable()) return simple("CHARMS_EARN_DESKTOP_TITLE", "CHARMS_EARN_DESKTOP_BODY");
    if (!s.online()) return simple("ADS_NO_CONNECTION_TITLE", "ADS_NO_CONNECTION_BODY");
    // The OK press asks services() again instead of keeping today's showVideo, so an entry
    // replaced while the popup is open is the one that runs.
    Value ok = tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value {
                         services().showVideo();
                         return {};
                     })}});
    s.popup("OkCancel", tbl({{"title", tbl({{"text", L("ADS_WATCH_BUTTON")}})},
                             {"body", tbl({{"text", L("ADS_WATCH_INFO")}})},
                             {"icon", tbl({{"filename", kVideoIcon}})},
                             {"buttons", tbl({{"ok", ok}, {"cancel", platform::Table::make()}})}}));
}

}  // namespace data::shelfmenu
