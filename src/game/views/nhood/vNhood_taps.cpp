// What the neighbourhood's buildings do when tapped, the referral egg's acceptance that a tap on
// the house may start, and the developer bar.
#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonProgression.h"
#include "game/art/palette.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/referralAccept.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/front/vTitle.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// The house is put on the user inside the callback given to gotoHouse, not here. Without a house
// the type falls back to "standard" and the user's house is left alone.
void enterNursery(const std::shared_ptr<data::models::modelHouse>& house, const Value& args = {}) {
    const std::string type = house ? house->data["housetype"].toString() : std::string("standard");
    auto user = data::models::sessionUser();
    util::navHelpers::gotoHouse(
        type, [house, user] { if (user && house) user->setHouse(house); }, "views.vNursery", nullptr, type, args);
}

}  // namespace

// Has two ways on: a pending referral egg is tried first behind a loading overlay, otherwise the
// nursery opens directly. A tap does nothing while benabled is off or disablehouse is on.
void vNhood::onHouseTouch() {
    if (!benabled || disablehouse) return;
    if (user && house) user->setHouse(house);
    if (tut) tut->finished(kNhoodTutorialWelcome);
    auto app = game::context();
    auto u = app && app->manager ? app->manager->currentuser : nullptr;
    // Pending needs both an invite code and an online user name. With the code stored but no name
    // the tap goes straight to the nursery and the code stays for later.
    const bool pending = u && !u->data["referralEggInvitedCode"].toString().empty() &&
                         !u->data["nestara"]["userName"].toString().empty();
    if (pending && !data::models::isVisiting()) {
        if (app) app->showLoad(L("CIC_REDEEM_CONNECTING"), false, nullptr);
        if (app && app->nestara) app->nestara->cancelMultiplayerUpdateTimers();
        auto weak = weakSelf();
        // The handle is kept in refEggTimer so that tryToAcceptReferralEgg can cancel it. The wait
        // gives the overlay half a second before the acceptance starts.
        refEggTimer = platform::engine().timers.performWithDelay(
            500,
            [weak](const Value&) {
                // The timer holds only a weak pointer, so it does not keep the view alive.
                // destroyed_ is tested as well because a destroyed view can still be held by
                // someone else.
                auto self = weak.lock();
                if (self && !self->destroyed_) self->tryToAcceptReferralEgg();
            },
            0);
        // The nursery is not opened here: each ending of the referral attempt opens it through
        // enterNurseryIgnoringReferral.
        return;
    }
    // The lambda takes its own copy of the pointer, so it needs neither this view nor its house
    // member when the load calls back.
    auto h = house;
    if (app)
        app->showLoad([h] { enterNursery(h); });
    else
        enterNursery(h);
}

// With feral multiplayer eggs the connection is checked first and the result travels to the
// backyard as hasConnection. Without them the backyard opens with no arguments.
void vNhood::onBackyardTouch() {
    if (user && house) user->setHouse(house);
    auto app = game::context();
    if (app && app->manager && app->manager->hasFeralMultiplayerEggs()) {
        // An update still running blocks the visit: the player gets a message and stays in the
        // neighbourhood.
        if (app->session["MPUpdateInProgress"].truthy()) {
            popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("MP_EGG_UPDATING")}})},
                                            {"body", tbl({{"text", L("MP_EGG_UPDATING_BODY")}})}}));
            return;
        }
        app->showLoad(L("CIC_REDEEM_CONNECTING"), false, [] {
            // The context is fetched again in each callback, because it may be gone by the time
            // the load or the connection check answers.
            auto app = game::context();
            if (!app || !app->nestara) return;
            app->nestara->checkInternetConnection([](bool connected) {
                auto app = game::context();
                if (!app) return;
                // The connecting overlay comes down before the ordinary load is shown. A failed
                // check still leads to the backyard, with hasConnection false.
                app->hideLoad();
                app->showLoad(true, [connected] {
                    if (auto a = game::context()) a->gotoView("views.vBackyard", tbl({{"hasConnection", connected}}));
                });
            });
        });
        return;
    }
    if (app) app->showLoad(true, [] {
            if (auto a = game::context()) a->gotoView("views.vBackyard");
        });
}

void vNhood::onDockTouch() {
    auto app = game::context();
    if (!app || !benabled || disablegates) return;
    Value hdata = platform::arr();
    // Arrays here count from 1, so each house is written at length + 1: three houses fill indexes
    // 1, 2 and 3.
    for (const auto& h : houseList) hdata.set(static_cast<int64_t>(hdata.length() + 1), Value(h));
    const std::string type = user ? user->getHouseType() : std::string("standard");
    app->showLoad([hdata, type] {
        if (auto a = game::context()) a->gotoView("views.vDock", tbl({{"hdata", hdata}, {"housetype", type}}));
    });
}

void vNhood::onMailboxTouch() {
    auto app = game::context();
    // The mailbox does not answer while another player's house is being visited.
    if (!app || data::models::isVisiting()) return;
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vMailbox");
    });
}

void vNhood::onStoreTouch() {
    auto app = game::context();
    if (user && house) user->setHouse(house);
    if (!app) return;
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vMrZaruStore");
    });
}

// A visitor is taken out of visit mode and to the online view. The player at home passes through
// the clouds to the central view, and can still turn back on the way.
void vNhood::onNestaraTouch() {
    auto app = game::context();
    if (!app || !benabled || disablegates) return;
    if (data::models::isVisiting()) {
        app->showLoad([] {
            auto a = game::context();
            if (!a) return;
            // Visit mode ends inside the load callback and ahead of gotoView, so the online view
            // is asked for only once the visit is over.
            if (a->manager) a->manager->leaveVisitMode();
            a->gotoView("views.vNestaraOnline");
        });
        return;
    }
    comps::cloudLoad::show([] {
        auto a = game::context();
        if (!a) return;
        // The back key while the clouds came in calls the trip off: the neighbourhood stays.
        if (comps::cloudLoad::takeBackKey()) {
            // No view change follows on this path, so the clouds have to be taken away here or
            // they would stay over the neighbourhood.
            comps::cloudLoad::hide();
            return;
        }
        a->AT("accessednestara");
        a->gotoView("views.vNestaraCentral");
    });
}

// ---------------------------------------------------------------------------------------------
// Referral egg

void vNhood::enterNurseryIgnoringReferral() {
    auto h = house;
    // The referral endings come through here. ignoreRefAccept tells the nursery that this entry
    // follows a referral attempt, unlike the plain call in onHouseTouch.
    enterNursery(h, tbl({{"ignoreRefAccept", true}}));
}

// Takes the overlay down, shows the message and then enters the nursery. onOk may be null; when
// given it runs before the nursery is entered, so its change to the user's data is in place by
// then.
void vNhood::referralDone(const std::string& titleKey, const std::string& bodyKey, std::function<void()> onOk) {
    auto app = game::context();
    if (app) app->hideLoad();
    auto weak = weakSelf();
    // The message has one answer: its OK, the back key and a tap outside all lead on, once.
    auto done = std::make_shared<bool>(false);
    // One function serves both the OK button and onClose, so pressing OK may call it twice. The
    // shared flag lets the first call through and turns the second into nothing.
    auto onward = platform::fn([weak, onOk, done](const platform::Args&) -> Value {
        auto self = weak.lock();
        if (*done || !self || self->destroyed_) return {};
        *done = true;
        if (onOk) onOk();
        self->enterNurseryIgnoringReferral();
        return {};
    });
    // When no popup opens there is no OK to press, so the player is sent on at once rather than
    // left waiting.
    if (!popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L(titleKey)}})},
                                         {"body", tbl({{"text", L(bodyKey)}})},
                                         {"buttons", tbl({{"ok", tbl({{"onRelease", onward}})}})},
                                         {"onClose", onward}})))
        enterNurseryIgnoringReferral();
}

// Picks a free basket, asks for the egg and acts on the answer, which arrives later.
// refCheckClosed is shut from the first line until stopTimer, so a further timer tick during the
// request returns at once and cannot send a second one.
void vNhood::tryToAcceptReferralEgg() {
    if (refCheckClosed) return;
    refCheckClosed = true;
    auto app = game::context();
    auto u = app && app->manager ? app->manager->currentuser : nullptr;
    // This lambda holds a bare this, so the asynchronous answer below may call it only after its
    // weak pointer has been locked. Reopening refCheckClosed lets a later tap on the house try
    // again.
    auto stopTimer = [this] {
        if (refEggTimer) platform::engine().timers.cancel(refEggTimer);
        refEggTimer = nullptr;
        refCheckClosed = false;
    };
    // Gathers the slots already holding an egg, so that chooseBasket can pass over them. An egg
    // without a slot is listed as 0.
    std::vector<int> taken;
    if (app && app->manager)
        for (const auto& [id, egg] : app->manager->eggs)
            if (egg) taken.push_back(egg->data["slot"].toInt(0));
    // The choice is kept in a member because adopt needs it only after the server has answered. A
    // result of 0 means no basket is free, and the attempt ends before any request is made.
    refBasket = online::referralAccept::chooseBasket(u ? u->data["baskets"] : Value(), u ? u->data["rentedBaskets"] : Value(), taken);
    if (refBasket == 0) {
        stopTimer();
        referralDone("ADOPTION_FULL_NURSERY_ERROR_TITLE", "ADOPTION_FULL_NURSERY_ERROR_BODY", nullptr);
        return;
    }
    auto weak = weakSelf();
    online::referralAccept::accept(u, [weak, stopTimer](const Value& result) {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        stopTimer();
        // An answer without a numeric resultcode, such as an empty one, is treated as code -1 and
        // sorted by outcomeOf like any other code.
        const int code = result["resultcode"].isNumber() ? result["resultcode"].toInt(-1) : -1;
        const auto outcome = online::referralAccept::outcomeOf(code);
        auto app = game::context();
        switch (outcome) {
            case online::referralAccept::Outcome::Accepted:
                // Adoption answers through a second callback, so the view is locked and tested
                // again there. An ending with a message goes through referralDone; one without
                // goes straight to the nursery.
                online::referralAccept::adopt(self->house, self->refBasket, result,
                                              [weak](const online::referralAccept::Done& d) {
                                                  auto s = weak.lock();
                                                  if (!s || s->destroyed_) return;
                                                  if (auto m = online::referralAccept::messageOf(d.ending))
                                                      s->referralDone(m->title, m->body, nullptr);
                                                  else
                                                      s->enterNurseryIgnoringReferral();
                                              });
                return;
            case online::referralAccept::Outcome::ContentUpdate: {
                // Newer content first, where the game has a downloader; either way the player
                // ends in the nursery, never under the loading overlay.
                if (app) app->hideLoad();
                // Both branches below finish with this step, whether or not a download screen was
                // shown.
                auto enter = [weak] {
                    if (auto s = weak.lock(); s && !s->destroyed_) s->enterNurseryIgnoringReferral();
                };
                auto& screen = vTitle::downloadScreenHook();
                if (app && app->assets && screen) {
                    screen([enter] {
                        if (auto a = game::context(); a && a->manager) {
                            // The check time and version are written when the download screen
                            // reports back, not when it opens, and before the nursery is entered.
                            a->manager->setLSItem("lastUpdateCheck", platform::engine().clock.wallSeconds());
                            a->manager->setLSItem("lastVersion", game::Context::kVersion);
                        }
                        enter();
                    });
                } else {
                    enter();
                }
                return;
            }
            case online::referralAccept::Outcome::Gone:
                // Clearing the code on OK makes pending false at the next tap on the house, so an
                // egg that is gone is not asked for again.
                self->referralDone("REFERRAL_EGG_NOT_EXIST", "REFERRAL_EGG_NOT_EXIST_BODY", [] {
                    if (auto u = data::models::sessionUser()) u->data.set("referralEggInvitedCode", "");
                });
                return;
            case online::referralAccept::Outcome::Failed:
                // The invite code is left as it is here, so the next tap on the house tries the
                // acceptance again.
                self->referralDone("EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY", nullptr);
                return;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Developer bar

void vNhood::InitializeEnvironmentalEffectDebugButton() {
    auto& as = AS();
    debugBar = display::newGroup(group());
    // Each row belongs to the key with the same index in kKeys, and index 0 is "actual" in each of
    // them. Both tables are static, so the button callbacks can read them after this function has
    // returned.
    static const std::vector<std::vector<std::string>> kChoices = {
        {"actual", "north", "south"}, {"actual", "day", "night"}, {"actual", "winter", "spring", "summer", "autumn"},
        {"actual", "sunny", "rain", "snow"}};
    static const char* kKeys[] = {"hemisphere", "timeofday", "season", "weather"};
    // Holds the chosen index for each key. It is shared, so APPLY sees what the four cycling
    // buttons have set.
    auto choice = std::make_shared<std::vector<size_t>>(4, 0);
    const double y = as.screen.bottom - 24;
    // Adds the background first and the text second. The loops that tag the last two children rely
    // on exactly these two being added, in one go.
    auto label = [this](double x, double y, const std::string& text, std::function<void()> fn) {
        auto bg = display::newRoundedRect(debugBar, x, y, 150, 36, 8);
        bg->setFillColor(art::kInk.r, art::kInk.g, art::kInk.b, 0.8);
        auto t = display::newText(debugBar, text, x, y, "native.systemFont", 16);
        // The text lies over the background, so it is taken out of hit testing and the touch
        // reaches the listener below.
        t->setHitTestable(false);
        bg->addEventListener("touch", [fn, t](const Value& e) -> Value {
            // Acts on release only. Returning true for each phase keeps the touch from going on to
            // the buildings behind the bar.
            if (e["phase"].toString() == "ended") fn();
            return true;
        });
        return t;
    };
    for (int i = 0; i < 4; ++i) {
        // The callback has to exist before the text it will change, so it gets an empty holder
        // that is filled once label returns. Buttons 150 wide stand 160 apart: offsets 90, 250,
        // 410 and 570, with APPLY at 730.
        auto holder = std::make_shared<platform::TextObjectPtr>();
        *holder = label(as.screen.left + 90 + i * 160, y, std::string(kKeys[i]) + ": actual", [i, choice, holder] {
            auto& c = (*choice)[static_cast<size_t>(i)];
            // Wraps within the row's own length: hemisphere goes 0, 1, 2, 0, while season runs to
            // 4 before starting over.
            c = (c + 1) % kChoices[static_cast<size_t>(i)].size();
            if (*holder) (*holder)->setText(std::string(kKeys[i]) + ": " + kChoices[static_cast<size_t>(i)][c]);
        });
    }
    label(as.screen.left + 90 + 4 * 160, y, "APPLY", [choice] {
        Value opts = tbl();
        for (int i = 0; i < 4; ++i) opts.set(kKeys[i], kChoices[static_cast<size_t>(i)][(*choice)[static_cast<size_t>(i)]]);
        // The choice goes into the session before the effects are asked to apply it, so it is kept
        // even when they are absent or refuse it.
        data::models::appSession().set("debug_weather_options", opts);
        auto app = game::context();
        if (app && app->enveffects && !app->enveffects->debugSetEnvironment(opts)) Log::warn("vNhood: environment not taken");
    });
    // Common and rare sky events by turns, shown at once.
    auto common = std::make_shared<bool>(true);
    label(as.screen.left + 90 + 3 * 160, y - 48, "Spawn Env. Event", [common] {
        auto app = game::context();
        if (!app || !app->enveffects) return;
        if (!app->enveffects->debugSpawn(*common)) Log::info("vNhood: no {} sky event allowed now", *common ? "common" : "rare");
        *common = !*common;
    });
    // SHOW/HIDE slides the bar below the bottom edge and back over 300 ms; the button itself
    // stays in reach above the bar.
    auto bar = std::weak_ptr<platform::Group>(debugBar);
    auto toggle = std::make_shared<platform::TextObjectPtr>();
    auto shown = std::make_shared<bool>(true);
    *toggle = label(as.screen.right - 90, y - 48, "HIDE", [bar, toggle, shown] {
        auto g = bar.lock();
        if (!g) return;
        *shown = !*shown;
        if (*toggle) (*toggle)->setText(*shown ? "HIDE" : "SHOW");
        platform::TransitionOptions t;
        t.time = 300;
        for (int i = 1; i <= g->numChildren(); ++i) {
            auto c = g->child(i);
            if (!c || c->userData()["debugToggle"].truthy()) continue;
            // The resting height is noted on the first press and reused after that. Without it a
            // press in mid-slide would take the passing height as home: a child resting at 700 and
            // caught at 760 would settle there.
            const double rest = c->userData()["restY"].isNumber() ? c->userData()["restY"].toNumber() : c->y();
            c->userData().set("restY", rest);
            // 120 clears both rows: the upper one is centred 72 above the bottom edge, so it ends
            // 48 below it, with its top edge 30 out of sight.
            platform::engine().transitions.to(c, {{"y", *shown ? rest : rest + 120}}, t);
        }
    });
    // The toggle's picture and label are the last two children.
    for (int i = debugBar->numChildren() - 1; i <= debugBar->numChildren(); ++i)
        if (auto c = debugBar->child(i)) c->userData().set("debugToggle", true);
    // Enters the nursery without the checks in onHouseTouch, so neither benabled nor a pending
    // referral holds it up.
    auto weak = weakSelf();
    label(as.screen.left + 90, y - 48, "Bypass", [weak] {
        auto self = weak.lock();
        if (self && !self->destroyed_) enterNursery(self->house);
    });
    // The bypass stands apart from the bar: it does not slide.
    for (int i = debugBar->numChildren() - 1; i <= debugBar->numChildren(); ++i)
        if (auto c = debugBar->child(i)) c->userData().set("debugToggle", true);
}

void vNhood::DestroyEnvironmentalEffectDebugButton() {
    // Removing the group takes its buttons with it. Calling this with no bar up changes nothing.
    if (debugBar) debugBar->removeSelf();
    debugBar = nullptr;
}

}  // namespace game::views
