/*
 * Routes requests to the application through replaceable hooks. Each public call fetches its hook
 * from a function-local static and runs it if one is set; the defaults either act on the global
 * "APP" object or just log or do nothing. currentViewName() has no hook and asks the application
 * directly, so replacing gotoViewHook doesn't change what it reports.
 */
#include "game/data/shell.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/models/modelBase.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"

namespace util::shell {

using platform::Value;

namespace {

std::shared_ptr<qvl1100::qvApplicationBase> app() {
    return qvl1000::global("APP").as<qvl1100::qvApplicationBase>();
}

void defaultTimeTravel(bool flag) {
    auto o = data::models::owner();
    auto user = o ? o->sessionUser() : nullptr;
    if (!user || !user->data.isTable()) return;
    double updated = user->data["updated"].toNumber(0);
    // A missing `updated` counts as 0 and so never lies in the future; the negated form also
    // returns on NaN.
    if (!(updated > data::models::modelBase::now())) return;
    if (flag) {
        Log::warn("APP: the clock stands before the last save; back to the title");
        // Marked before the scene change, so code run by gotoView already sees the flag.
        timeTravelling() = true;
        if (currentViewName() != "vTitle") gotoView("vTitle");
    } else {
        Log::info("APP: popup \"eggLockedTitle\" is not built yet; the eggs stay locked until the clock catches up");
    }
}

}  // namespace

TimeTravelHook& timeTravelHook() {
    static TimeTravelHook h = defaultTimeTravel;
    return h;
}

OpenDialogHook& openDialogHook() {
    static OpenDialogHook h = [](const std::string& name, const Value&) {
        Log::info("APP: dialog \"{}\" is not built yet", name);
    };
    return h;
}

VoidHook& hideLoadHook() {
    static VoidHook h = [] {};
    return h;
}

bool askView(const std::shared_ptr<data::models::modelEgg>& egg) {
    auto a = app();
    if (!a || !a->currentView) return false;
    // The cast gives null for a view that doesn't implement the interface, and the answer is then
    // false.
    auto* delayer = dynamic_cast<RequestExpiryDelayer*>(a->currentView.get());
    return delayer && delayer->delayRequestExpiry(egg);
}

void appGotoView(const std::string& name, const Value& options) {
    if (auto a = app()) a->gotoView(name, options);
    else Log::info("APP: no application to go to view \"{}\"", name);
}

DelayHook& delayRequestExpiryHook() {
    static DelayHook h = askView;
    return h;
}

GotoViewHook& gotoViewHook() {
    static GotoViewHook h = appGotoView;
    return h;
}

bool& timeTravelling() {
    static bool b = false;
    return b;
}

void timeTravel(bool flag) {
    // An empty std::function throws when called, so this test lets a hook be switched off by
    // assigning nullptr. The reference avoids copying the hook.
    if (auto& h = timeTravelHook()) h(flag);
}

void openDialog(const std::string& name, const Value& options) {
    if (auto& h = openDialogHook()) h(name, options);
}

void hideLoad() {
    if (auto& h = hideLoadHook()) h();
}

void gotoView(const std::string& name, const Value& options) {
    if (auto& h = gotoViewHook()) h(name, options);
}

std::string currentViewName() {
    auto a = app();
    return a && a->currentView ? a->currentView->name : "";
}

bool delayRequestExpiry(const std::shared_ptr<data::models::modelEgg>& egg) {
    auto& h = delayRequestExpiryHook();
    // With the hook switched off, the answer is false: nobody holds the request back.
    return h && h(egg);
}

// Repeats the defaults that the hook functions above start with; a default changed there has to be
// changed here too, or a reset would bring back the old one.
void resetHooks() {
    timeTravelHook() = defaultTimeTravel;
    openDialogHook() = [](const std::string& name, const Value&) { Log::info("APP: dialog \"{}\" is not built yet", name); };
    hideLoadHook() = [] {};
    delayRequestExpiryHook() = askView;
    gotoViewHook() = appGotoView;
    timeTravelling() = false;
}

}  // namespace util::shell
