#include "game/hatch/paidHatch.h"

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDialog.h"
#include "game/comps/actor/critter.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/context.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/shell.h"
#include "game/hatch/dialogHatch.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace hatch::paidHatch {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kMark = comps::ButtonInstaHatch::kPaidMark;

platform::ListenerId& listener() {
    static platform::ListenerId id = 0;
    return id;
}

// Whether the run's first scene past the title was opened: a counted natural hatch is finished
// there only, before any hatch of this run could be under way.
bool& pastFirstScene() {
    static bool past = false;
    return past;
}

// The scenes before the player's own: the start, the title and their like.
bool beforeThePlayer(const std::string& view) {
    for (const char* v : {"vBoot", "vSplash", "vTitle", "imgSplash", "vTutorialIntro", "languageChooser"})
        if (view == v) return true;
    return false;
}

bool hatchOpen() {
    return std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog()) != nullptr;
}

}  // namespace

std::string decide(const data::models::modelEgg& egg) {
    if (!egg.data.isTable()) return "";
    const std::string status = egg.getStatus();
    if (!egg.data[kMark].truthy()) {
        // A natural hatch the player saw counted (its titles, its unlocks, its reward shown) and a
        // kill cut short: it plays to its end, paying what it showed. A shared egg's hatch waits
        // for its lock from the online world, so its care scene still offers it.
        if (!egg.data[comps::dialogHatch::kCountedMark].truthy() || status == "dead" || status == "buried" ||
            status == "hatched" || egg.data["isMultiplayer"].truthy())
            return "";
        auto c = data::critters::getCritterFromEgg(&egg, false);
        if (!c) return "";
        c->destroy();
        return "hatch";
    }
    // A shared egg's hatch needs its lock from the online world, a dead or hatched one has none.
    if (status == "dead" || status == "buried" || status == "hatched" || egg.data["isMultiplayer"].truthy()) return "refund";
    auto c = data::critters::getCritterFromEgg(&egg, false);
    if (!c) return "refund";
    c->destroy();
    return "hatch";
}

bool refund(data::models::modelEgg& egg) {
    const Value mark = egg.data.isTable() ? egg.data[kMark] : Value();
    if (!mark.truthy()) return false;
    auto user = data::models::sessionUser();
    const double amount = mark.isTable() ? mark["amount"].toNumber(0) : 0;
    if (user && amount > 0) {
        if (mark["charms"].truthy()) user->adjustCharms(tbl({{"charms", amount}}));
        else user->adjustCoins(tbl({{"coins", amount}}));
    }
    // The purchase made the egg ready to hatch; given back, it is the egg it was.
    if (egg.data["originalcreated"].isNumber()) {
        egg.data.set("created", egg.data["originalcreated"]);
        egg.data.set("originalcreated", Value());
    }
    egg.data.set(kMark, Value());
    egg.persistChange();
    Log::info("paidHatch: the hatch of {} cannot be played; its {} {} are given back", egg._id, amount,
              mark["charms"].truthy() ? "charms" : "coins");
    return amount > 0;
}

bool resume(bool atStart) {
    auto user = data::models::sessionUser();
    if (!user || data::models::isVisiting() || !data::models::tutorialDone() || hatchOpen()) return false;
    for (const auto& egg : user->getEggs()) {
        if (!egg) continue;
        const std::string what = decide(*egg);
        if (what == "refund") refund(*egg);
        if (what != "hatch") continue;
        const bool paid = egg->data[kMark].truthy();
        // Later in the run a counted egg is the hatch under way (on its way to the backyard).
        if (!paid && !atStart) continue;
        Log::info("paidHatch: the {} hatch of {} was cut short; it plays now", paid ? "paid" : "counted", egg->_id);
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(egg)}, {"fromHouse", false}, {"instahatch", paid}}));
        if (hatchOpen()) return true;
        // The dialog could not be built (its error logged): the price goes back.
        if (paid) refund(*egg);
    }
    return false;
}

void install() {
    auto& rt = platform::runtime();
    if (listener()) rt.removeEventListener(listener());
    pastFirstScene() = false;
    listener() = rt.addEventListener("evtViewOpened", [](const Value& e) -> Value {
        auto view = e["view"].as<qvl1000::qvViewBase>();
        if (!view || beforeThePlayer(view->name)) return {};
        const bool atStart = !pastFirstScene();
        pastFirstScene() = true;
        resume(atStart);
        return {};
    });
}

}  // namespace hatch::paidHatch
