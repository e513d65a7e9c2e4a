/*
 * Drives the sign-up from the form to the scene that follows it. startRegistration notes the next
 * scene and event in the app session and opens the dialog; its callback either ends in cancelled
 * or sends the register request behind the train. The answer leads to succeeded, or through the
 * result dialog back to startRegistration. The session keys for the next scene, its arguments, the
 * event and profileReg are the state these steps share, which is how a reopened form still knows
 * where to go and what was typed.
 */
#include "game/online/registration.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/online/sharedEggs.h"
#include "game/online/waits.h"
#include "game/addons/push.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online {

using platform::tbl;
using platform::Value;

namespace {

// The online world's train, which the application shows (it stands with the HUD's loaders).
void showTrain(std::function<void()> shown) {
    // Without an application context there is no train, so the continuation runs at once;
    // otherwise the sign-up or scene change waiting on it would never happen.
    if (auto a = game::context()) a->showTrain(std::move(shown));
    else if (shown) shown();
}
void hideTrain() {
    if (auto a = game::context()) a->hideTrain();
}
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Blank input must return here, because substr throws when its start is npos. For other input,
    // "  ann \n" gives "ann".
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

void checkPendingActions(const std::string& scene, const Value& args) {
    if (socialActionIsPending()) {
        // Scene and arguments are captured by value, since the timer fires after this call has
        // returned.
        platform::engine().timers.performWithDelay(750, [scene, args](const Value&) { checkPendingActions(scene, args); });
        return;
    }
    showTrain([scene, args] {
        if (auto a = game::context()) a->gotoView(scene, args);
    });
}

// Leaves nextView and event empty, which keeps whatever the session already holds for them.
void startRegistration(RegistrationFn done) {
    RegistrationOptions o;
    o.done = std::move(done);
    startRegistration(std::move(o));
}

namespace {

// The copy is shallow: top-level keys can change without touching the session's table, but nested
// tables stay shared. Anything but a table gives an empty one.
Value copyOf(const Value& v) { return v.isTable() ? Value(v.table()->shallowCopy()) : tbl(); }

void cancelled(const RegistrationFn& done) {
    Value s = data::models::appSession();
    const std::string next = s["nextViewAfterRegistration"].toString("");
    Value args = s["nextViewAfterRegArgs"];
    // Both a scene and an argument table are needed to move on; with the scene alone, cancelling
    // stays where it is.
    if (!next.empty() && args.isTable()) {
        std::string view = next;
        Value nextArgs = copyOf(args);
        if (view == "views.vAdoptionPen") {
            view = "views.vNursery";
            nextArgs = tbl();
        } else if (view == "views.vNursery" && args["acceptReferralEgg"].truthy()) {
            if (auto u = data::models::sessionUser()) {
                // The code and its keys are dropped together, so no key of this invitation is left
                // to be paired with a later code. The user is only marked dirty here, not saved.
                u->data.set("referralEggInvitedCode", "");
                for (const char* k : {"referralCodeHandled", "referralKey_UN", "referralKey_CEID", "referralMessageID"}) u->data.set(k, Value());
                u->dirty = true;
            }
        }
        // view and nextArgs no longer depend on the session, so the keys can be cleared before the
        // jump, and the scene being opened does not find them still set.
        s.set("nextViewAfterRegistration", Value());
        s.set("nextViewAfterRegArgs", Value());
        if (auto a = game::context()) a->gotoView(view, nextArgs);
    }
    // Covers the path without a scene change, where the block above did not run.
    s.set("nextViewAfterRegistration", Value());
    s.set("nextViewAfterRegArgs", Value());
    s.set("postRegistrationEvent", Value());
    // Runs last, so a done that starts a new registration does not have its session keys wiped by
    // the lines above.
    if (done) done(tbl({{"resultcode", kResultCancelled}}));
}

void succeeded(const Value& reg) {
    Value s = data::models::appSession();
    auto user = data::models::sessionUser();
    if (user) {
        // The online record is created only if missing, so other keys already in it, such as
        // friends, survive the sign-up.
        if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
        Value n = user->data["nestara"];
        for (const char* k : {"userName", "email", "avatarIcon", "birthMonth", "birthDay"}) n.set(k, reg[k]);
        user->setShareRequired(false);
        user->dirty = true;
        user->save(true);
    }
    auto app = game::context();
    if (app) {
        app->AT("nestarareg", tbl({{"username", reg["userName"]},
                                   {"emailAddress", reg["email"]},
                                   {"birthday", reg["birthMonth"].toString("") + "/" + reg["birthDay"].toString("")},
                                   {"marketingEmail", reg["marketingOk"].truthy() ? 1 : 0}}));
        if (app->push) app->push->SendTag("NRUN", reg["userName"]);
    }
    // The answers were kept only to refill a reopened form, which a success no longer needs.
    s.set("profileReg", Value());
    platform::runtime().dispatchEvent(tbl({{"name", "evtNestaraRegistration"}, {"profileInfo", tbl()}}));
    const std::string next = s["nextViewAfterRegistration"].toString("");
    if (next.empty()) return;
    Value args = tbl();
    // The event goes in first and the stored arguments are copied over it, so an eventToDispatch
    // among those arguments wins.
    if (s["postRegistrationEvent"].isString()) args.set("eventToDispatch", s["postRegistrationEvent"]);
    if (s["nextViewAfterRegArgs"].isTable())
        s["nextViewAfterRegArgs"].table()->forEach([&](const Value& k, const Value& v) { args.set(k, v); });
    s.set("nextViewAfterRegistration", Value());
    s.set("nextViewAfterRegArgs", Value());
    s.set("postRegistrationEvent", Value());
    // The keys are already cleared, so the timer works from its own copies. The delay also means
    // that the caller's done runs before the scene opens.
    platform::engine().timers.performWithDelay(200, [next, args](const Value&) { checkPendingActions(next, args); });
}

}  // namespace

void startRegistration(RegistrationOptions options) {
    Value s = data::models::appSession();
    // An empty nextView leaves the session untouched. The retry after a refusal relies on this: it
    // passes only done and the back callback, and the first call's scene stays in force.
    if (!options.nextView.empty()) {
        s.set("nextViewAfterRegistration", options.nextView);
        // Without arguments a cancel only closes the form (the hub stays where it is).
        s.set("nextViewAfterRegArgs", options.nextViewArgs.isTable() ? options.nextViewArgs : Value());
    }
    if (!options.event.empty()) s.set("postRegistrationEvent", options.event);
    RegistrationFn done = options.done;
    Value back = options.backBtnCallBack;
    auto fn = platform::fn([done, back](const platform::Args& a) -> Value {
        // The button's key is the second argument and the form the third; both are checked for
        // presence before use.
        const std::string key = a.size() > 1 ? a[1].toString("") : "";
        auto d = a.size() > 2 ? a[2].as<RegistrationForm>() : nullptr;
        if (auto app = game::context()) app->regDialog.reset();
        // Any key other than "ok", or an object that is not a RegistrationForm, counts as a
        // cancel.
        if (key != "ok" || !d) {
            cancelled(done);
            return {};
        }
        Value reg = d->answers();
        // Stored before sending, so the answers are still there if the server refuses and the form
        // opens again.
        data::models::appSession().set("profileReg", reg);
        // The registration password is a setting of the client, never part of the game's files.
        const std::string trimmedName = trim(reg["userName"].toString("")), trimmedMail = trim(reg["email"].toString(""));
        const Value args = tbl({{"E", trimmedMail},
                                {"UN", trimmedName},
                                {"AI", reg["avatarIcon"]},
                                {"HT", 1},
                                {"ME", reg["marketingOk"].truthy() ? 1 : 0},
                                {"P", util::onlineSettings().password},
                                {"BDM", reg["birthMonth"]},
                                {"BDD", reg["birthDay"]}});
        // The sign-up waits for the one request slot (the hub's refresh may hold it), within the
        // wait every road has; the back key leaves the train.
        showTrain([done, back, reg, args] {
            sendWhenFree([args](ResultFn answer) { socialActionRegister(args, std::move(answer)); },
                         [done, back, reg](const Value& r) {
                // The train goes first on both outcomes, so it does not cover the result dialog or
                // the caller's next step.
                hideTrain();
                // An answer without a code is given a failure code, so it cannot pass for a
                // success.
                const double code = r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization);
                if (code == data::nestara::kResultSuccess) {
                    succeeded(reg);
                    if (done) done(r);
                    return;
                }
                std::string field = r["resultdata"]["field"].toString("");
                // These two codes name the refused value themselves and override the answer's
                // field.
                if (code == data::nestara::kResultProfileAlreadyInUse) field = "userName";
                if (code == data::nestara::kResultEmailAlreadyInUse) field = "email";
                RegistrationOptions again;
                again.done = done;
                again.backBtnCallBack = back;
                if (field == "userName" || field == "email") {
                    // The server refused that value: the form comes back without it, filled with the rest,
                    // after the code's dialog has said why.
                    Value kept = data::models::appSession()["profileReg"];
                    // Changes the session's own table, which is what refills the form: a refused
                    // email is emptied while name, avatar and birthday stay.
                    if (kept.isTable()) kept.set(field, Value());
                }
                Log::warn("Nestara: sign-up refused ({})", code);
                openNestaraResultDialog(static_cast<int>(code), [again](const Value&) { startRegistration(again); });
            },
                         [done] {
                             // The wait ended without an answer, and this counts as a cancel: the
                             // next scene and a waiting referral are treated as if the form itself
                             // had been cancelled.
                             hideTrain();
                             cancelled(done);
                         });
        });
        return {};
    });
    Value opts = tbl({{"fn", fn}});
    if (!back.isNil()) opts.set("avatarBackCallback", back);
    auto opened = addons::addonDialog::openDialog(Value("dialogSocialRegistration"), opts);
    // regDialog is a weak reference, so it does not keep the form alive; closeRegistrationDialog
    // uses it to find the form.
    if (auto app = game::context()) app->regDialog = opened.dialog;
}

void closeRegistrationDialog() {
    auto app = game::context();
    if (!app) return;
    // Locked before the reset, so the dialog stays alive until closeDialog returns. If it has
    // already gone, only the reference is cleared.
    auto d = app->regDialog.lock();
    app->regDialog.reset();
    if (d) addons::addonDialog::closeDialog(Value(addons::addonDialog::objectOf(d)));
}

}  // namespace online
