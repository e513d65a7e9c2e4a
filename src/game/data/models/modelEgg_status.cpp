// The egg's status machine and the flags beside it: waking and sleeping, sickness and its cure,
// feral and back, death, locking, and the model's side of requests and tantrums.
#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelEgg_rules.h"
#include "game/data/models/modelOwner.h"
#include "game/data/sicknessData.h"
#include "game/data/stats/statengine.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace data::models {

using namespace eggrules;
using platform::tbl;
using platform::Value;

namespace {
constexpr double kStatusEventMs = 1;
constexpr double kDefaultSleepEnergyTick = 15;

void dispatch(const Value& event) { platform::runtime().dispatchEvent(event); }

// A saved status or lock must survive a crash: the egg's own save only runs its hook, so the
// session file is written too, once at the end of the frame however many changes it saw.
void persist() {
    if (auto mgr = std::dynamic_pointer_cast<data::eggmanager>(owner())) mgr->requestSessionWrite();
}
}  // namespace

// The two halves are independent: the record changes and is saved only when the status differs,
// while a non-silent call announces the status even when it is unchanged. The given time matters
// only for an egg leaving sleep.
void modelEgg::setStatus(const std::string& status, bool silent, std::optional<double> time) {
    if (!data.isTable()) return;
    if (status != getStatus()) {
        if (isSleeping()) {
            double wake = time ? *time : now();
            Log::debug("Egg {} wakes at {}", getName(), wake);
            if (wake < num(data["sleepstart"])) Log::warn("modelEgg: the egg fell asleep in the future");
            // Waking puts the energy stamp one decayrate past the wake time: waking at 1000 with a
            // decayrate of 60 stores 1060.
            data.set("energyupdate", wake + num(bodydata["energy"]["decayrate"]));
            // Waking below full energy counts as forced: 40 of 100 gives true, 100 of 100 gives
            // false.
            bool forced = num(data["energy"]) < num(bodydata["energy"]["max"]);
            // The status still reads "sleeping" while the listeners run.
            dispatch(tbl({{"name", "evtEggAwakened"}, {"egg", Value(self())}, {"forced", forced}}));
        }
        data.set("status", status);
        dirty = true;
        save(true);
        persist();
    }
    if (!silent) {
        // The timer holds a weak pointer so that a waiting event does not keep the egg alive, and
        // a copy of the status, so two quick changes are reported as two statuses and not as the
        // last one twice.
        std::weak_ptr<modelEgg> weak = self();
        platform::engine().timers.performWithDelay(kStatusEventMs, [weak, status](const Value&) {
            if (auto egg = weak.lock())
                dispatch(tbl({{"name", "eggStatus"}, {"egg", Value(egg)}, {"status", status}}));
        });
    }
}

void modelEgg::idle(std::optional<double> time) { setStatus("idle", false, time); }

void modelEgg::hatchable() { setStatus("hatchable"); }

void modelEgg::sleep() {
    if (!data.isTable() || isSleeping()) return;
    double t = now();
    // Both stamps are written before setStatus so that its save contains them. With the default
    // tick, falling asleep at 500 stores a sleepupdate of 515.
    data.set("sleepstart", t);
    data.set("sleepupdate", t + tuning("sleepEnergyTick", kDefaultSleepEnergyTick));
    setStatus("sleeping");
    dispatch(tbl({{"name", "evtEggAsleep"}, {"egg", Value(self())}}));
}

void modelEgg::setSickness(const std::string& id) {
    if (!data.isTable()) return;
    // The id goes in before setStatus so that the save there includes it. For an egg that is
    // already sick setStatus saves nothing, and only the dirty flag marks the new sickness.
    data.set("sickness", id);
    data.set("sicknessTime", now());
    setStatus("sick");
    data.set("sicknessNotif", Value());
    dirty = true;
    dispatch(tbl({{"name", "evtEggSick"}, {"egg", Value(self())}}));
}

void modelEgg::removeSickness(const std::string& medicineId) {
    if (!data.isTable()) return;
    data.set("sickness", "none");
    data.set("sicknessTime", 0);
    // The egg ends up idle whatever it was before, so a caller that wants another status, as
    // goFeral does, must set it afterwards.
    setStatus("idle");
    Value def;
    if (!medicineId.empty())
        if (auto item = comps::dbmanager::instance()->getById(medicineId, "medicine")) def = item->def;
    dispatch(tbl({{"name", "evtEggCured"}, {"egg", Value(self())}, {"item", def}}));
}

Value modelEgg::getSicknessCure() const {
    Value id = data["sickness"];
    if (!id.isString() || id.str() == "none" || id.str().empty()) return {};
    return sicknessData::getData(id.str())["cure"];
}

double modelEgg::getFeralChance() const {
    if (isSweet()) return 0;
    return finite(bodydata["feralModifier"]) ? bodydata["feralModifier"].toNumber() : 0.1;
}

void modelEgg::goPreFeral() {
    std::string st = getStatus();
    if (!data.isTable() || st == "feral" || st == "sleeping") return;
    setStatus("preFeral");
}

void modelEgg::goFeral() {
    std::string st = getStatus();
    if (!data.isTable() || st == "feral" || st == "sleeping") return;
    // The cure comes first because it leaves the status at idle; run after the change to feral, it
    // would undo it.
    removeSickness();
    setStatus("feral");
    incrementCount("feral");
    if (data["isMultiplayer"] == Value(true)) addToActivityFeed(10);
    dispatch(tbl({{"name", "evtEggFeral"}, {"egg", Value(self())}}));
    if (auto o = owner()) o->AT("feralegg", tbl({{"eggtype", getEggtype()}}));
}

void modelEgg::setSeenFeral() {
    // Only the first sighting stamps deathupdate, so seeing the egg again cannot move it later.
    // goUnferal and die clear the flag, which lets a later feral spell stamp it anew.
    if (!data.isTable() || data["seenFeral"] == Value(true)) return;
    data.set("seenFeral", true);
    data.set("deathupdate", now());
    dirty = true;
}

void modelEgg::goUnferal() {
    if (!data.isTable()) return;
    setStatus("idle");
    data.set("seenFeral", false);
    if (data["isMultiplayer"] == Value(true)) addToActivityFeed(11);
    if (!session.isTable()) session = tbl();
    session.set("extraCute", true);
    // These stamps all get the same t, which also replaces the energyupdate that setStatus writes
    // when the egg was asleep.
    double t = now();
    for (const char* k : {"updated", "foodupdate", "energyupdate", "moodupdate", "cleanupdate", "sleepupdate",
                          "jealousyupdate", "feralupdate", "sweettick"})
        data.set(k, t);
    dirty = true;
    dispatch(tbl({{"name", "evtEggUnferal"}, {"egg", Value(self())}}));
}

void modelEgg::die() {
    if (!data.isTable()) return;
    setStatus("dead");
    data.set("seenFeral", false);
    data.set("timeOfDeath", now());
    resetEggRequest();
    dirty = true;
    std::weak_ptr<modelEgg> weak = self();
    // By the time the timer fires the egg may be gone or unloaded, hence the weak pointer and the
    // fresh check of loaded and data.
    dieTimer = platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        if (auto egg = weak.lock()) {
            egg->dieTimer.reset();
            if (egg->loaded && egg->data.isTable()) egg->unwatch();
        }
    });
}

// An hp of -3 means dead even while the status still reads idle; without a finite hp the status
// alone decides.
bool modelEgg::isDead() const {
    // Health has no floor when items take it away, so anything at or below 0 counts.
    return (finite(data["hp"]) && data["hp"].toNumber() <= 0) || getStatus() == "dead";
}

void modelEgg::lock() {
    if (!loaded || !data.isTable() || data["locked"] == Value(true)) return;
    data.set("locked", true);
    dirty = true;
    // This shares its event name with setStatus but carries locked in place of status, so
    // listeners must check which field is present.
    dispatch(tbl({{"name", "eggStatus"}, {"egg", Value(self())}, {"locked", true}}));
    save();
    persist();
}

void modelEgg::unlock() {
    // Unlocking removes the field instead of storing false, so nil is the test for an egg that is
    // already unlocked.
    if (!loaded || !data.isTable() || data["locked"].isNil()) return;
    data.set("locked", Value());
    dirty = true;
    dispatch(tbl({{"name", "eggStatus"}, {"egg", Value(self())}, {"locked", false}}));
    save();
    persist();
}

bool modelEgg::canMakeRequests() const {
    if (!data.isTable()) return false;
    if (isThrowingTantrum() || isInTimeout()) return false;
    std::string st = getStatus();
    // Sick and preFeral eggs are not in this list and may still ask.
    if (st == "hatched" || st == "dead" || st == "buried" || st == "feral" || st == "sleeping") return false;
    if (data["isReferral"].truthy() || data["inLimbo"].truthy()) return false;
    Value r = data["request"];
    if (r["name"].truthy() || r["kind"].truthy()) return false;
    return true;
}

void modelEgg::makeJealousRequest(double /*amount*/, const Value& sibling, const Value& name, const Value& kind) {
    if (!canMakeRequests()) return;
    // Jealousy must exceed the level: 50 against 50 makes no request. An item already recorded is
    // kept, not replaced.
    if (!(num(data["jealousy"]) > num(data["jealousRequestLevel"]))) return;
    if (data["jealousRequestItem"].isTable()) return;
    // The record is saved as JSON: a sibling model is kept by its id.
    Value sib = sibling;
    if (auto egg = sibling.as<modelEgg>()) sib = Value(egg->_id);
    data.set("jealousRequestItem", tbl({{"sibling", sib}, {"name", name}, {"kind", kind}}));
    dirty = true;
}

bool modelEgg::isThrowingTantrum() const { return data["tantrum"]["name"].truthy(); }

Value modelEgg::getActiveTantrum() const { return isThrowingTantrum() ? data["tantrum"] : Value(); }

bool modelEgg::isInTimeout() const {
    // The expiry is not compared with the clock: the timeout holds until the field is removed or
    // set to 0.
    Value e = data["timeout"]["expiry"];
    return !e.isNil() && !(e.isNumber() && e.toNumber() == 0);
}

}  // namespace data::models
