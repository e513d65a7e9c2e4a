/*
 * Leads a tap from the button to a paid hatch. onTap sends a player's own egg to openPurchase, and
 * a shared egg through sharedEggFlow, which opens the same popup once the lock is held. The
 * popup's completion calls confirm, the one place here that takes the price. Callbacks hold the
 * button or the egg weakly, so neither is kept alive by a popup or a pending answer.
 */
#include "game/comps/hud/ButtonInstaHatch.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"
#include "game/data/shell.h"
#include "game/data/store/storePrices.h"
#include "game/services/namedPopups.h"
#include "game/util/l10n.h"
#include "platform/core/runtime.h"

namespace comps {

using platform::tbl;
using platform::Value;

std::shared_ptr<ButtonInstaHatch> ButtonInstaHatch::create(const Value& options) {
    // The constructor is private, so make_shared can't be used. The caller must keep the result:
    // the release handler holds it weakly, and taps do nothing once it is gone.
    std::shared_ptr<ButtonInstaHatch> b(new ButtonInstaHatch());
    b->egg = std::dynamic_pointer_cast<data::models::modelEgg>(options["egg"].object());
    b->onRelease_ = options["onRelease"];
    b->onPaid_ = options["onPaid"];
    std::weak_ptr<ButtonInstaHatch> weak = b;
    auto& as = AS();
    b->button = widgets::Button::create(tbl({
        {"defaultFile", kImage},
        {"parent", options["parent"]},
        {"x", options["x"].toNumber(as.w50)},
        {"y", options["y"].toNumber(as.h50)},
        {"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
             if (auto s = weak.lock()) s->onTap(a.empty() ? Value() : a[0]);
             return true;
         })},
    }));
    if (!b->button) return nullptr;
    b->button->name = "ButtonInstaHatch";
    b->button->setAlpha(options["alpha"].toNumber(1));
    return b;
}

void ButtonInstaHatch::onTap(const Value& event) {
    // The owner hears of the release even when the egg is gone and nothing follows.
    if (onRelease_.isFunction()) onRelease_.call({event});
    auto e = egg.lock();
    if (!e || !e->data.isTable()) return;
    if (!e->data["isMultiplayer"].truthy()) {
        auto user = data::models::sessionUser();
        // Having no session user counts as the tutorial too, since only a stored "done" ends it.
        const bool tutorial = !(user && user->sess("tutAll").toString("") == "done");
        // Paid already (the hatch was cut short): no price is asked again, the hatch plays.
        if (e->data[kPaidMark].truthy() && !tutorial) {
            confirm(e, onPaid_);
            return;
        }
        openPurchase(tutorial);
        // Sent after openPurchase, so listeners run once the popup has been asked for.
        if (tutorial) platform::runtime().dispatchEvent(tbl({{"name", "evtTappedIntaHatch"}}));
        return;
    }
    sharedEggFlow(e);
}

void ButtonInstaHatch::openPurchase(bool tutorialRules) {
    // Only the egg and onPaid go into the completion, not the button, so a purchase can still be
    // confirmed after the button is gone.
    std::weak_ptr<data::models::modelEgg> weakEgg = egg;
    const Value onPaid = onPaid_;
    Value args = tbl({
        {"iap", tbl({{"id", kProduct}, {"noReward", true}, {"delayPurchase", true}})},
        {"closeOnOutsideTap", !tutorialRules},
        {"onComplete", platform::fn([weakEgg, onPaid](const platform::Args&) -> Value {
             if (auto e = weakEgg.lock()) confirm(e, onPaid);
             return {};
         })},
        {"buttons", tbl({{"cancel", tbl({{"startDisabled", tutorialRules}})}})},
    });
    auto p = util::namedPopups::open("storepurchase", args).as<popups::Popup>();
    popup = p;
    // The tutorial closes the ways out of the popup: outside taps are turned off above, and here
    // the cancel button is greyed and disabled.
    if (p && tutorialRules)
        if (auto c = std::dynamic_pointer_cast<platform::widgets::Button>(p->button("cancel"))) {
            if (c->defaultView()) c->defaultView()->setFillColor(0.25, 0.25, 0.25, 0.75);
            c->setEnabled(false);
        }
}

// Sells the hatch, or replays one already paid, and returns true for both. False means that
// something was missing, the balance was too low or the egg was not taken, and nothing was
// charged.
bool ButtonInstaHatch::confirm(const std::shared_ptr<data::models::modelEgg>& e, const Value& onPaid) {
    auto user = data::models::sessionUser();
    auto price = data::storePrices::priceOf(data::storePrices::product(kProduct));
    if (!user || !e || !e->data.isTable() || !price) return false;
    if (e->data[kPaidMark].truthy()) {
        // Paid before and cut short: the hatch it bought plays now, for nothing more.
        Log::info("ButtonInstaHatch: this egg's insta-hatch is paid already; its hatch plays");
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(e)}, {"fromHouse", false}, {"instahatch", true}}));
        return true;
    }
    const double held = price->charms ? user->getCharms() : user->getCoins();
    // Checked before the event, because forcehatch changes the egg. With a price of 20 and 15
    // held, it leaves here with the egg untouched.
    if (held < price->amount) {
        Log::info("ButtonInstaHatch: {} needed, {} held; no hatch", price->amount, held);
        return false;
    }
    // The event's result is not used, so a change in created is the sign that the egg was taken.
    // This needs the listeners to finish inside dispatchEvent; a later change would be read as a
    // refusal.
    const Value createdBefore = e->data["created"];
    platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", e->_id}, {"instahatch", true}, {"skipGrow", true}}));
    if (e->data["created"] == createdBefore) {
        // The stats engine did not take the egg (not watched): nothing is sold.
        Log::error("ButtonInstaHatch: the egg {} was not made ready to hatch; nothing is taken", e->_id);
        return false;
    }
    // Paid at once and saved with the egg's mark, so no pause or exit before the sequence's end
    // gives a free hatch; the hatch dialog charges nothing for a marked egg.
    if (price->charms) user->adjustCharms(tbl({{"charms", -price->amount}}));
    else user->adjustCoins(tbl({{"coins", -price->amount}}));
    e->data.set(kPaidMark, tbl({{"amount", price->amount}, {"charms", price->charms}}));
    e->dirty = true;
    if (onPaid.isFunction()) onPaid.call({Value(e)});
    e->save(true);
    hud::saveUserNow();
    return true;
}

// One check is shared by all buttons and can be assigned through the reference. It starts empty,
// and while it is empty sharedEggFlow asks the online addon.
ButtonInstaHatch::ConnectionCheck& ButtonInstaHatch::connectionCheck() {
    static ConnectionCheck check;
    return check;
}

void ButtonInstaHatch::sharedEggFlow(const std::shared_ptr<data::models::modelEgg>& e) {
    auto app = game::context();
    if (!app) return;
    // The overlay goes up before the check because the answer may come at once, as it does without
    // an addon. A failed connection or the lock's answer takes it down.
    app->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    std::weak_ptr<ButtonInstaHatch> weak = shared_from_this();
    Value request = tbl({{"CEID", e->data["MultiplayerId"]},
                         {"UN", e->data["MultiplayerCreator"]},
                         {"localUser", hud::ownUserName()}});
    auto afterConnection = [weak, request](bool connected) {
        auto a = game::context();
        if (!connected) {
            if (a) a->hideLoad();
            hud::okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
            return;
        }
        // Waits for the one slot as every road to the world does; the back key leaves it before it is out.
        online::takeLockWhenFree(request, [weak](const Value& r) {
            if (auto a2 = game::context()) a2->hideLoad();
            // Negative codes mean failure, and a reply without a code is read as
            // kResultInvalidInitialization.
            const double code = r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization);
            if (code < 0) {
                if (code == data::nestara::kResultIncompatibleVersion)
                    hud::okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
                else
                    hud::okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
                return;
            }
            // A shared egg doesn't get the tutorial's rules, so its popup can be cancelled.
            if (auto s = weak.lock()) s->openPurchase(false);
        }, nullptr, true);  // quiet: the button says what went wrong itself
    };
    if (auto& check = connectionCheck()) check(afterConnection);
    else if (app->nestara) app->nestara->checkInternetConnection(afterConnection);
    else afterConnection(false);
}

}  // namespace comps
