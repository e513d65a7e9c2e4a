// Shared eggs in the nursery: the multiplayer adopt button, the banner's send-or-take button with
// its cooldown bubble, sending an egg to the partner (snapshot, transfer of control and its
// outcomes), cancelling a pending or expired invitation with its refund, and the notices other
// scenes ask for.
//
// Money: a refund is paid once, at the moment the egg leaves (a cancel or a revert), and saved at
// once; the popup that tells of it only tells.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/hud/countdownTimer.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/util/time/clock.h"
#include "game/vfx/sparkleEffect.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/sharedEggs.h"
#include "game/online/waits.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/templates.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "game/uiservices/egginfopanel.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace N = nursery;

using namespace nurseryCommon;

namespace {


// Twenty-four hours, counted from the record's created time. showCancelInvitePopup uses it both to
// choose between the expired and the pending popup and to work out the time left, so the two stay
// in step.
constexpr double kInviteSeconds = 86400;

using util::clock::wallSeconds;



using comps::hud::okPopupText;

// The test has a side effect: a true result has already shown the incompatible version popup, so
// callers just return. Keep it last in a chain of guards, or the popup appears in cases that
// should stay silent.
bool versionTooOld(const std::shared_ptr<data::models::modelUser>& u) {
    if (clientTooOld(u)) {
        okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        return true;
    }
    return false;
}

// The popup of a negative answer code of the online world.
void resultPopup(double code) {
    // Codes -5 and -10 share the version popup and -6 gets the flood popup. Any other value falls
    // through to the connection error, including the -1 that transferMultiplayerEgg puts in when
    // an answer has no code.
    if (code == -5 || code == -10) okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
    else if (code == -6) okPopup("nestaraFloodProtectionDialogTitle", "nestaraFloodProtectionDialogBody");
    else okPopup("EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY");
}

// Either model may be null and is then skipped, while the manager is saved whenever a context has
// one. The dirty mark is set before each save call. The house is not covered here, so
// removeAndRefund saves it itself.
void saveAll(const std::shared_ptr<data::models::modelUser>& u, const std::shared_ptr<data::models::modelEgg>& e = nullptr) {
    if (e) {
        e->dirty = true;
        e->save(true);
    }
    if (u) {
        u->dirty = true;
        u->save(true);
    }
    if (auto a = game::context(); a && a->manager) a->manager->saveAll();
}

// Goes through the global context rather than a scene, so callbacks that outlive the nursery that
// started them can still call it.
void reopenNursery(const Value& options = tbl()) {
    if (auto a = game::context()) a->gotoView("views.vNursery", options);
}

// The cancel popup's layout: title, two bodies, the price box, a third body, Ok and cancel.
Value cancelTemplate() {
    // The keys are a contract with showCancelInvitePopup, which fills title, body, body2, body3,
    // charmsCost and buttons by the same names. The bodies hang in a chain under the title, body3
    // sits just above the buttons, and the price box is placed between body2 and the buttons, so
    // it moves with the length of the text above it.
    static const char* kText = R"({
      "background": {"from": "background"},
      "title": {"from": "title"},
      "body": {"from": "body", "anchorX": {"objects": ["background"], "alignment": "center"},
               "anchorY": {"objects": ["title"], "alignment": "bottom-external", "offset": 12}},
      "body2": {"from": "body", "fontSize": 24, "anchorX": {"objects": ["background"], "alignment": "center"},
                "anchorY": {"objects": ["body"], "alignment": "bottom-external", "offset": 8}},
      "charmsCost": {"from": "charmsCost", "anchorX": {"objects": ["background"], "alignment": "center"},
                     "anchorY": {"objects": ["body2", "buttons"], "alignment": "between"}},
      "body3": {"from": "body", "fontSize": 22, "anchorX": {"objects": ["background"], "alignment": "center"},
                "anchorY": {"objects": ["buttons"], "alignment": "top-external", "offset": -6}},
      "buttons": {"from": "buttons", "cancel": {"from": "cancel"}, "ok": {"from": "ok"}}
    })";
    return popups::templates::resolve(platform::jsonDecode(kText));
}

}  // namespace

namespace sharedEggs {

// The owners list is read from index 1. The second name is returned only when the first is the
// player, so if neither name matches, the first one comes back. The names are compared as exact
// strings.
std::string partnerOf(const Value& rec, const std::string& me) {
    const Value owners = rec["owners"];
    const std::string first = owners[1].toString();
    return first == me ? owners[2].toString() : first;
}

// Works from the egg record alone, so the amount the popup shows and the amount paid later follow
// the same rule. A referral egg returns the default Refund. Otherwise the full price of the egg
// type is doubled when payForFriends is set: a price of 50 gives 100 with the flag and 50 without.
// It must run before that flag is cleared.
Refund refundFor(const Value& rec) {
    Refund r;
    if (rec["isReferral"].truthy()) return r;
    const auto info = widgets::egginfopanel::describe(rec["eggtype"].toString("normal"), widgets::gameContext());
    r.charms = info.costType == "charms";
    r.amount = info.fullPrice * (rec["payForFriends"].truthy() ? 2 : 1);
    return r;
}

// Fractions are dropped and negative values become zero before the split into minutes and seconds.
// For example 125.9 becomes 125, shown as 2 minutes and 5 seconds. Minutes are not carried into
// hours, so 7200 reads as 120 minutes. The translated suffixes become part of the format string
// itself.
std::string cooldownText(double seconds) {
    const long long s = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    return L("MP_SEND_GRAB_COOLDOWN") + " " +
           util::format("%d" + L("NESTARA_DR_MINUTE_SUFFIX") + " %d" + L("SECONDS_SUFFIX"), {Value(static_cast<double>(s / 60)), Value(static_cast<double>(s % 60))});
}

void explainRefreshWait() { online::explainRefreshWait(); }

}  // namespace sharedEggs

// ---- Refunds and local removal ----


namespace {

// Changes the balance in memory only; both callers follow it with saveAll. A missing user or an
// amount of zero or less pays nothing, which is how referral eggs and reverts without
// payForFriends pass through harmlessly.
void payRefund(const std::shared_ptr<data::models::modelUser>& u, const sharedEggs::Refund& r) {
    if (!u || r.amount <= 0) return;
    if (r.charms) u->adjustCharms(tbl({{"charms", r.amount}}));
    else u->adjustCoins(tbl({{"coins", r.amount}}));
}

// Removes a shared egg from the house and pays its refund, once; saved at once.
void removeAndRefund(const std::shared_ptr<data::models::modelHouse>& house, const std::shared_ptr<data::models::modelUser>& u,
                     const std::shared_ptr<data::models::modelEgg>& egg) {
    // The removal is the gate that keeps the refund single: when the house no longer has the egg,
    // removeEggById fails and nothing is paid. The egg's data can still be read after the removal
    // because the caller's shared pointer keeps the model alive.
    if (!egg || !house || !house->removeEggById(tbl({{"id", egg->_id}}))) return;
    payRefund(u, sharedEggs::refundFor(egg->data));
    if (house) {
        house->dirty = true;
        house->save(true);
    }
    saveAll(u);
}

}  // namespace

// ---- The multiplayer adopt button ----

void vNursery::onMultiPlayerAdopt(int basket) {
    auto a = app();
    // The version check comes after the visiting check, so a visitor to another house gets no
    // popup.
    if (!a || visiting || versionTooOld(user)) return;
    a->session.set("basketid", basket);
    setLastBasket(basket);
    // The basket may not exist; phantom is then passed as false.
    auto* b = basketAt(basket);
    a->gotoView("views.vMultiplayerInvite", tbl({{"target", tbl({{"basket", basket}, {"phantom", b && b->phantom}})}}));
}

// ---- Send or take ----

void vNursery::onSendTakePress(const Value& event) {
    auto a = app();
    auto e = showingegg;
    if (!a || !e || versionTooOld(user)) return;
    // While an egg refresh is outstanding the record may be about to change, so neither sending
    // nor taking starts from it. The player gets an explanation instead.
    if (a->waitForMPEggUpdate) {
        sharedEggs::explainRefreshWait();
        a->hideLoad();
        return;
    }
    const std::string me = meName(user);
    const Value rec = e->data;
    // True when the egg is in this player's hands: either it is not shared at all, or it is shared
    // and currentOwner is this player. It decides whether the same button means send or take.
    const bool kept = !rec["isMultiplayer"].truthy() || rec["currentOwner"].toString() == me;
    const std::string status = e->getStatus();
    // A dead or feral egg in the player's own hands cannot be sent, and the press is silently
    // ignored. Taking is not held back by this test.
    if (kept && (status == "dead" || status == "feral")) return;
    if (!mp_btn_animDone) return;
    const double t = wallSeconds();
    auto weak = weakSelf();
    if (kept) {
        // A missing or zero sendEggTime counts as already due. If the time is 1000 and the clock
        // says 940, the bubble is shown with 60 seconds left; at 1000 exactly the confirm popup
        // opens.
        if (t >= rec["sendEggTime"].toNumber(0)) {
            const std::string body = util::format(L("SEND_EGG_CONFIRM_BODY"), {rec["name"], Value(sharedEggs::partnerOf(rec, me))});
            std::weak_ptr<data::models::modelEgg> we = e;
            popups::openTemplate("OkCancel",
                                 tbl({{"title", tbl({{"text", L("SEND_EGG_CONFIRM")}})},
                                      {"body", tbl({{"text", body}})},
                                      {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([weak, we](const platform::Args&) -> Value {
                                                                       // The popup can outlive both the scene and the egg,
                                                                       // so it holds them weakly. A scene that is gone ends
                                                                       // the press here, and an egg that is gone reaches
                                                                       // connectedStep as null, which returns before
                                                                       // showing its overlay.
                                                                       if (auto s = weak.lock(); s && !s->destroyed())
                                                                           s->connectedStep(we.lock(), L("CIC_REDEEM_CONNECTING"),
                                                                                            [](vNursery& n, const EggPtr& e) { n.transferMultiplayerEgg(e); });
                                                                       return {};
                                                                   })}})}})}}));
        } else {
            createSendGrabBubble(event);
            setSendGrabBubbleText(rec["sendEggTime"].toNumber(0) - t);
        }
        return;
    }
    // Same rule as for sending, on its own field: applyTransferAnswer sets takeEggTime when the
    // egg leaves, so the sender has to wait before taking it back.
    if (t >= rec["takeEggTime"].toNumber(0)) {
        connectedStep(e, L("CIC_REDEEM_CONNECTING"), [](vNursery& n, const EggPtr& e) {
            // The periodic update timers are stopped before the take request goes out, so that a
            // routine update does not run alongside the change of hands.
            online::cancelMultiplayerUpdateTimers();
            online::takeMultiplayerEgg(tbl({{"UN", e->data["MultiplayerCreator"]},
                                            {"CEID", e->data["MultiplayerId"]},
                                            {"localUser", meName(n.user)}}),
                                       e);
            // Remembers the egg's basket, with basket 1 as the fallback when the record has no
            // slot.
            n.setLastBasket(e->data["slot"].toInt(1));
        });
    } else {
        createSendGrabBubble(event);
        setSendGrabBubbleText(rec["takeEggTime"].toNumber(0) - t);
    }
}

void vNursery::createSendGrabBubble(const Value& event) {
    // Only one bubble exists at a time. On a repeated press the old one is kept, and
    // setSendGrabBubbleText then just refreshes its time.
    if (MPBubble || !eggtitle || !eggtitle->ui) return;
    auto btn = event["btn"].as<platform::DisplayObject>();
    const double x = btn ? btn->x() : 0;
    // The bubble sits 100 below the banner's middle: a banner at y 40 with height 80 gives 180.
    // Without a banner image y is simply 100.
    const double y = eggtitle->bannerImg ? eggtitle->bannerImg->y() + eggtitle->bannerImg->height() / 2 + 100 : 100;
    MPBubble = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(eggtitle->ui))},
                                                {"x", x},
                                                {"y", y},
                                                {"hidden", true},
                                                {"tooltip", true},
                                                {"target", btn ? Value(std::static_pointer_cast<platform::Object>(btn)) : Value()}}));
    if (MPBubble) MPBubble->ui()->name = "MPBubble";
}

void vNursery::setSendGrabBubbleText(double seconds) {
    // createSendGrabBubble may have made nothing, for instance without a banner, so the bubble is
    // checked again here. It is created hidden and becomes visible only through the fade after its
    // text is set.
    if (!MPBubble) return;
    MPBubble->setText(sharedEggs::cooldownText(seconds));
    MPBubble->fadeIn();
}

// ---- Sending ----

void vNursery::transferMultiplayerEgg(const EggPtr& e) {
    if (!e) return;
    auto weak = weakSelf();
    std::weak_ptr<data::models::modelEgg> we = e;
    // Sending takes two requests in sequence: first the current snapshot of the egg is uploaded,
    // then, only if that succeeds, control is handed over. Reversing them would let the partner
    // receive control before the latest state had been stored.
    online::socialActionUpdateMultiplayerEgg(
        tbl({{"CEID", e->data["MultiplayerId"]},
             {"UN", e->data["MultiplayerCreator"]},
             {"MultiEggData", data::socialData::createMultiplayerSnapshot(*e)},
             {"MultiEggFeed", e->data["MultiEggFeed"]}}),
        [weak, we](const Value& r) {
            auto a = game::context();
            auto e = we.lock();
            // A missing code is read as -1, so an answer without one counts as a failure and
            // control is not transferred.
            const double code = r["resultcode"].toNumber(-1);
            if (code < 0) {
                resultPopup(code);
                if (a) a->hideLoad();
                return;
            }
            auto s = weak.lock();
            // The transfer may go on after the scene is gone; the player's name then comes from
            // the current user instead of the scene's user.
            const std::string me = s ? meName(s->user) : data::models::currentUserName();
            // The upload took time, and the egg may have vanished, stopped being shared or changed
            // hands meanwhile. Ownership is therefore tested again before control is given away.
            if (!e || !e->data["isMultiplayer"].truthy() || e->data["currentOwner"].toString() != me) {
                if (a) a->hideLoad();
                return;
            }
            // Stopped only after all the early returns above, since those paths do not start the
            // timers again. The transfer callback restarts them whatever the outcome was.
            online::cancelMultiplayerUpdateTimers();
            online::socialActionTransferMultiplayerControl(
                tbl({{"UN", e->data["MultiplayerCreator"]},
                     {"CEID", e->data["MultiplayerId"]},
                     {"localUser", me},
                     {"eggUserList", e->data["owners"]}}),
                [we, me](const Value& answer) {
                    // The record is updated before the nursery is reopened, so the new scene is
                    // built from the new ownership. The returned outcome is not used here: all
                    // three results restart the timers, reopen the view and hide the overlay.
                    sharedEggs::applyTransferAnswer(answer, we.lock(), me);
                    online::createMultiplayerUpdateTimers();
                    reopenNursery();
                    if (auto a = game::context()) a->hideLoad();
                });
        });
}

namespace sharedEggs {

// Turns the answer into one of three outcomes. Unchanged leaves the record alone, Reverted makes
// the egg the player's own again, and Sent records the new holder and starts the take delay. The
// scene is not needed, so this also works after it has closed.
TransferOutcome applyTransferAnswer(const Value& answer, const std::shared_ptr<data::models::modelEgg>& e, const std::string& me) {
    const Value d = answer["resultdata"];
    if (!e || !d.isTable()) return TransferOutcome::Unchanged;
    auto user = data::models::sessionUser();
    // Creator and id must both match the egg, so an answer about another egg cannot change this
    // one. They are compared as strings, which lets a numeric id match the same id held as text.
    if (d["UN"].toString() != e->data["MultiplayerCreator"].toString() || d["CEID"].toString() != e->data["MultiplayerId"].toString())
        return TransferOutcome::Unchanged;
    const double t = wallSeconds();
    if (d["currentuser"].toString() == me) {
        // The partnership is over: the egg stays as the player's own, and the price paid for the
        // partner comes back now, whatever becomes of the popup.
        const Refund refund = e->data["payForFriends"].truthy() ? refundFor(e->data) : Refund{};
        // The refund has been worked out above this point because refundFor reads payForFriends,
        // which is cleared below. Clearing the shared identity also means that the same answer
        // arriving again no longer matches this egg, so it cannot pay twice.
        e->removeUnownedClothes();
        e->data.set("isMultiplayer", false);
        e->data.set("currentOwner", Value());
        e->data.set("owners", Value());
        e->data.set("MultiplayerCreator", "");
        e->data.set("MultiplayerId", 0);
        e->data.set("MultiEggFeed", platform::arr({}));
        e->data.set("shinyCreature", false);
        e->data.set("payForFriends", false);
        payRefund(user, refund);
        // Balance and egg are saved together before the popup is shown, so closing the game while
        // it is open loses neither.
        saveAll(user, e);
        okPopupText("MP_REVERT_EGG_TITLE", util::format(L("MP_REVERT_EGG_BODY"), {e->data["name"]}));
        return TransferOutcome::Reverted;
    }
    // Reached only when the answer names someone other than the player. A name that does not pass
    // validation leaves the record as it was.
    if (!modelEggIdOk(d["currentuser"])) return TransferOutcome::Unchanged;
    e->data.set("currentOwner", d["currentuser"].toString());
    // The wait defaults to 3600 seconds: an egg sent at 10000 can be taken back from 13600.
    // Setting sendEggTime to zero makes onSendTakePress treat sending as due if the egg is held
    // again.
    e->data.set("takeEggTime", t + N::tuned("MP_TAKE_EGG_DELAY", 3600));
    e->data.set("sendEggTime", 0);
    e->data.set("wasTaken", 1);
    e->data.set("sentEgg", 1);
    // Copied only when it is a finite number; otherwise the previous transfer time stays.
    if (d["lasttransfertime"].isNumber() && std::isfinite(d["lasttransfertime"].toNumber()))
        e->data.set("lastMultiplayerTransfer", d["lasttransfertime"]);
    data::models::analytics("send_mp_egg", tbl());
    platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggSent"}, {"egg", Value(e)}}));
    saveAll(user, e);
    return TransferOutcome::Sent;
}

bool modelEggIdOk(const Value& v) {
    // Reuses the peer record validation instead of repeating its rules for names: the value is
    // placed in a small probe record and accepted if currentOwner is still a string afterwards. A
    // value that is not a string is refused before the validation runs.
    Value probe = tbl({{"MultiplayerId", "1"}, {"MultiplayerCreator", "x"}, {"currentOwner", v}});
    return v.isString() && data::models::modelEgg::validatePeerRecord(probe)["currentOwner"].isString();
}

}  // namespace sharedEggs

// ---- Cancelling an invitation ----

void vNursery::showCancelInvitePopup(const EggPtr& e) {
    if (!e) return;
    const Value rec = e->data;
    const std::string me = meName(user);
    const std::string partner = sharedEggs::partnerOf(rec, me);
    // This amount is only for display. removeAndRefund works it out again from the egg when the
    // money is actually paid.
    const auto refund = sharedEggs::refundFor(rec);
    const double t = wallSeconds();
    const double created = rec["created"].toNumber(0);
    Value cost = tbl({{"charmIcon", tbl({{"filename", refund.charms ? "art/global_assets/icon/icon_charm.png" : "art/global_assets/icon/icon_coin.png"}})},
                      {"charmCostText", tbl({{"text", util::textHelpers::format_num(refund.amount, 0)}})}});
    auto weak = weakSelf();
    std::weak_ptr<data::models::modelEgg> we = e;
    Value args;
    // At exactly 24 hours the invitation still counts as pending, with zero time left. Past that,
    // the egg is only removed locally and refunded; before it, the Ok button goes through
    // cancelInvitation and the online lock.
    if (t > created + kInviteSeconds) {
        args = tbl({{"title", tbl({{"text", L("mp_invite_expd_title_inv")}})},
                    {"body", tbl({{"text", util::format(L("mp_invite_expd_body_inv"), {Value(partner), rec["name"]})}})},
                    {"body2", tbl({{"text", L("mp_invite_expd_body2_req")}})},
                    {"body3", tbl({{"text", ""}})},
                    {"charmsCost", cost},
                    {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([weak, we](const platform::Args&) -> Value {
                                                     auto s = weak.lock();
                                                     // The house and user are taken from the scene, so
                                                     // nothing is removed or paid once the scene has been
                                                     // destroyed.
                                                     if (s && !s->destroyed()) removeAndRefund(s->house, s->user, we.lock());
                                                     reopenNursery();
                                                     return {};
                                                 })}})}})}});
    } else {
        // Time left, split for the text. With created at 1000 and the clock at 5000, 82400 seconds
        // remain, shown as 22 hours, 53 minutes and 20 seconds. The value is fixed when the popup
        // opens and does not count down.
        const auto left = static_cast<long long>(std::max(0.0, created + kInviteSeconds - t));
        args = tbl({{"title", tbl({{"text", L("mp_invite_cancel_title")}})},
                    {"body", tbl({{"text", util::format(L("mp_invite_cancel_body1"),
                                                            {Value(partner), rec["name"], Value(static_cast<double>(left / 3600)),
                                                             Value(static_cast<double>((left % 3600) / 60)), Value(static_cast<double>(left % 60))})}})},
                    {"body2", tbl({{"text", L("mp_invite_cancel_body3")}})},
                    {"body3", tbl({{"text", L("mp_invite_cancel_body2")}})},
                    {"charmsCost", cost},
                    {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([weak, we](const platform::Args&) -> Value {
                                                     if (auto s = weak.lock(); s && !s->destroyed()) s->cancelInvitation(we.lock());
                                                     return {};
                                                 })}})}})}});
    }
    popups::create(cancelTemplate(), args);
}

void vNursery::cancelInvitation(const EggPtr& e) {
    // Cancelling goes through three stages: the connection check, the lock on the shared egg, then
    // the delete request. The egg leaves the house only after an answer code that permits it,
    // never on the press alone.
    connectedStep(e, "Processing..", [](vNursery& n, const EggPtr& e) {
        auto weak = n.weakSelf();
        std::weak_ptr<data::models::modelEgg> we = e;
        const Value key = tbl({{"CEID", e->data["MultiplayerId"]}, {"UN", e->data["MultiplayerCreator"]}, {"localUser", meName(n.user)}});
        // The lock and delete requests share this key. The lock request adds its purpose, and the
        // delete request adds isReferral where it applies.
        Value lockReq = key;
        lockReq.set("takePurpose", "cancelInvite");
        // Waits for the one slot as every road to the world does; the back key leaves it before it is out.
        online::takeLockWhenFree(lockReq, [weak, we, key](const Value& lock) {
            auto s = weak.lock();
            auto e = we.lock();
            auto a = game::context();
            if (!s || s->destroyed() || !a || !e) return;
            const double code = lock["resultcode"].toNumber(0);
            if (lock["haveLock"].truthy()) {
                Value del = key;
                if (e->data["isReferral"].truthy()) del.set("isReferral", true);
                online::socialActionDeleteMultiplayerEgg(del, [weak, we](const Value& r) {
                    auto s = weak.lock();
                    auto a = game::context();
                    const double c = r["resultcode"].toNumber(0);
                    if (a) a->hideLoad();
                    // These codes lead to the local removal and refund; any other one shows a
                    // popup and keeps the egg, so the player can try again.
                    if (c == -606 || c == -605 || c == -602) {
                        if (s && !s->destroyed()) removeAndRefund(s->house, s->user, we.lock());
                        reopenNursery();
                        return;
                    }
                    resultPopup(c);
                });
                return;
            }
            // The lock was not granted, but these two codes end the invitation locally without a
            // delete request.
            if (code == -604 || code == -602) {
                a->hideLoad();
                removeAndRefund(s->house, s->user, e);
                reopenNursery();
                return;
            }
            // Both values are worked out before the refresh, so its callback needs neither the
            // scene nor the egg, which may have changed by then.
            const bool lockData = lock["lockData"].isTable();
            const std::string body = util::format(L("MP_FAILED_GRAB_BODY"), {e->data["name"], Value(sharedEggs::partnerOf(e->data, meName(s->user)))});
            if (a->nestara)
                a->nestara->updateAllMultiplayerEggs(true, [lockData, body](const Value&) {
                    if (auto a = game::context()) a->hideLoad();
                    if (lockData) okPopupText("MP_FAILED_GRAB_TITLE", body);
                });
            else
                a->hideLoad();
        });
    });
}

// The common entry for sending, taking and cancelling. It shows the overlay, checks the connection
// and calls go only with a live scene and egg. The overlay is still up when go starts, so hiding
// it belongs to whatever go sets in motion.
void vNursery::connectedStep(const EggPtr& e, const std::string& overlay, std::function<void(vNursery&, const EggPtr&)> go) {
    auto a = app();
    if (!a || !e) return;
    a->showLoad(overlay, false);
    auto weak = weakSelf();
    std::weak_ptr<data::models::modelEgg> we = e;
    checkConnection([weak, we, go](bool connected) {
        auto s = weak.lock();
        auto e = we.lock();
        auto a = game::context();
        if (!s || s->destroyed() || !a) return;
        if (!connected || !e) {
            a->hideLoad();
            okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
            return;
        }
        go(*s, e);
    });
}

// ---- Basket taps, notices, teardown ----

bool vNursery::sharedBasketTap(Basket& b) {
    // Returns true when the tap has been dealt with here. False leaves it to the caller, as for an
    // empty basket, a visit or an egg with no pending invitation.
    if (!b.data || visiting) return false;
    const Value rec = b.data->data;
    if (rec["isReferral"].truthy()) {
        // Referral eggs are handled before the limbo test and do not reach the cancel popup.
        // Before the deadline, by default 259200 seconds or three days after creation, the tap
        // offers sharing again; after it, the status is checked.
        if (!N::referralExpired(wallSeconds(), rec["created"].toNumber(), N::tuned("REFERRAL_EGG_DELETE_TIME", 259200)))
            showReferralSharePopup(b.data);
        else
            checkReferralEggsStatus();
        return true;
    }
    // An invitation counts as pending when the egg is in limbo, shared and not held by this
    // player.
    if (rec["inLimbo"].truthy() && rec["isMultiplayer"].truthy() && rec["currentOwner"].toString() != meName(user)) {
        showCancelInvitePopup(b.data);
        return true;
    }
    return false;
}

void vNursery::sharedNotices(const Value& options) {
    // The option holds the egg's name, which goes straight into the text. Each notice is tested on
    // its own, so several can open from one call.
    if (options["reviveMPEgg"].isString())
        okPopupText("MP_REVERT_EGG_TITLE", util::format(L("MP_REVERT_EGG_DIED"), {options["reviveMPEgg"]}));
    if (options["needConnection"].truthy()) okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
    if (options["showRefPopup"].truthy())
        if (auto a = app())
            if (auto e = a->session["egg"].as<data::models::modelEgg>()) showReferralSharePopup(e);
    if (options["showreg"].truthy()) startRegistration("evtReferralEggRegistration");
}

void vNursery::teardownSharedEggs() {
    // Every pointer is cleared after its object is dealt with, so a second call finds nothing left
    // to destroy.
    clearReferralDescent();
    referralEggActor = nullptr;  // the basket's actor: destroyed with the baskets
    // The bubble was created with the banner's ui as its parent, so it is removed before the
    // banner is destroyed.
    if (MPBubble) MPBubble->removeSelf();
    MPBubble = nullptr;
    if (eggtitle) eggtitle->destroy();
    eggtitle = nullptr;
    // The meter may already have been destroyed elsewhere, so that is checked first to avoid
    // destroying it twice.
    if (hatchmeter && !hatchmeter->destroyed()) hatchmeter->destroy();
    hatchmeter = nullptr;
    if (multiplayerInviteTimer) multiplayerInviteTimer->destroy();
    multiplayerInviteTimer = nullptr;
    // These two are only let go here, without a destroy call.
    instahatch = nullptr;
    growButton = nullptr;
}

}  // namespace game::views
