// The life of a request: activation, expiry, dismissal, fulfilment, the per-egg timers, pausing,
// food likes and the developer operations.
#include "game/addons/addonEggPrefs.h"

#include <cmath>
#include <ctime>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEggPrefs_shared.h"
#include "game/data/items/dbmanager.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/foodcategories.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "game/data/stats/statengine.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace addons {

using data::models::modelEgg;
using platform::arr;
using platform::Table;
using platform::tbl;
using platform::Value;
using namespace eggprefs;

// ---- Tuning ----

Value eggprefTuning(const std::string& key) {
    // The table is built once, on the first call, and later calls just look a key up in it. These
    // are the fallback numbers; eggprefValue and eggprefNumber ask the live tuning first.
    static const Value shipped = [] {
        Value t(Table::make());
        const std::pair<const char*, double> numbers[] = {
            {"EGGPREF_BASE_REQUEST_TIME", 600},
            {"EGGPREF_COIN_CAP_BOOKS", 0.5},
            {"EGGPREF_COIN_CAP_CLEANING", 0.3},
            {"EGGPREF_COIN_CAP_CLOTHES", 0.5},
            {"EGGPREF_COIN_CAP_FOOD", 0.3},
            {"EGGPREF_COIN_CAP_MINIMUM", 50},
            {"EGGPREF_DEFAULT_ITEM_WEIGHT", 10},
            {"EGGPREF_DELAY_MAX_COUNT", 5},
            {"EGGPREF_DELAY_MIN_COUNT", 0},
            {"EGGPREF_DELAY_PERCENT", 0.25},
            {"EGGPREF_DISLIKED_CATEGORY_WEIGHT", -8},
            {"EGGPREF_DOVOVAZADEV_ITEM_WEIGHT", 20},
            {"EGGPREF_DOZODADERIDAV_ITEM_WEIGHT", 20},
            {"EGGPREF_EGGBALANCE_ITEM_WEIGHT", 20},
            {"EGGPREF_EGG_COUNT_TIMING_SCALE", 0.1},
            {"EGGPREF_FIRST_EGG_TIME_SCALE", 1.5},
            {"EGGPREF_GREEN_BOOK_WEIGHT", 25},
            {"EGGPREF_GREEN_CLOTHING_WEIGHT", 25},
            {"EGGPREF_GREEN_LOW_METER_WEIGHT", 25},
            {"EGGPREF_GREEN_MINIGAME_WEIGHT", 25},
            {"EGGPREF_GROWTH_MINIGAME_DOVOVAZADEV", 2400},
            {"EGGPREF_GROWTH_MINIGAME_DOZODADERIDAV", 2400},
            {"EGGPREF_GROWTH_MINIGAME_EGGBALANCE", 2400},
            {"EGGPREF_GROWTH_MINIGAME_RIREVIDE", 2400},
            {"EGGPREF_GROWTH_MINIGAME_RORARIZARIZ", 2400},
            {"EGGPREF_GROWTH_MINIGAME_SLEEPING", 1200},
            {"EGGPREF_GROWTH_MINIGAME_VUVIREZU", 2400},
            {"EGGPREF_GROWTH_MULTIPLIER_BOOKS", 20},
            {"EGGPREF_GROWTH_MULTIPLIER_CLEANING", 20},
            {"EGGPREF_GROWTH_MULTIPLIER_CLOTHES", 10},
            {"EGGPREF_GROWTH_MULTIPLIER_CLOTHES_CHARMS", 200},
            {"EGGPREF_GROWTH_MULTIPLIER_FOOD", 30},
            {"EGGPREF_GROWTH_RISKY_REQUEST_HIGH", 21600},
            {"EGGPREF_GROWTH_RISKY_REQUEST_LOW", 1800},
            {"EGGPREF_GROWTH_RISKY_REQUEST_MEDIUM", 7200},
            {"EGGPREF_GROWTH_TICKLING", 1500},
            {"EGGPREF_ITEM_BASE_JEALOUSY_VALUE", 60},
            {"EGGPREF_ITEM_REQUEST_JEALOUSY_VALUE", 120},
            {"EGGPREF_JEALOUSY_BOOKS_ADJ", 1.5},
            {"EGGPREF_JEALOUSY_CLEANING_ADJ", 1},
            {"EGGPREF_JEALOUSY_CLOTHES_ADJ", 2},
            {"EGGPREF_JEALOUSY_FOOD_ADJ", 1},
            {"EGGPREF_JEALOUSY_INDIFFERENT_CATEGORY_ADJ", 0.25},
            {"EGGPREF_JEALOUSY_LIKE_CATEGORY_ADJ", 0.5},
            {"EGGPREF_JEALOUS_DISMISS_REDUCTION", -100},
            {"EGGPREF_JEALOUS_GROWTH_GAIN", 1800},
            {"EGGPREF_JEALOUS_MOOD_GAIN", 0.15},
            {"EGGPREF_JEALOUS_MOOD_LOSS", 0.1},
            {"EGGPREF_JEALOUS_REQUEST_DURATION", 900},
            {"EGGPREF_LIKED_CATEGORY_WEIGHT", 15},
            {"EGGPREF_METER_DANGER_SCALE", 0.5},
            {"EGGPREF_METER_GOOD_SCALE", 2},
            {"EGGPREF_METER_LOW_SCALE", 1},
            {"EGGPREF_MG_WEIGHT_MAX_COUNT", 5},
            {"EGGPREF_MG_WEIGHT_MIN_COUNT", 0},
            {"EGGPREF_MG_WEIGHT_PERCENT", -0.15},
            {"EGGPREF_OWNED_WEIGHT_ADJ", 10},
            {"EGGPREF_PERSONALITY_CLOTHING_MATCH_WEIGHT", 15},
            {"EGGPREF_REGULAR_GROWTH_GAIN", 1200},
            {"EGGPREF_REGULAR_MOOD_GAIN", 0.1},
            {"EGGPREF_REGULAR_MOOD_LOSS", 0.05},
            {"EGGPREF_REQUEST_DURATION", 1800},
            {"EGGPREF_RIREVIDE_ITEM_WEIGHT", 20},
            {"EGGPREF_RISKY_DISMISS_MOOD_LOSS", 0.05},
            {"EGGPREF_RISKY_ENERGY_LOSS", 0.1},
            {"EGGPREF_RISKY_HIGH_WEIGHT", 10},
            {"EGGPREF_RISKY_LOW_WEIGHT", 60},
            {"EGGPREF_RISKY_MEDIUM_WEIGHT", 30},
            {"EGGPREF_RISKY_MOOD_LOSS", 0.1},
            {"EGGPREF_RORARIZARIZ_ITEM_WEIGHT", 20},
            {"EGGPREF_SECOND_EGG_TIME_SCALE", 2},
            {"EGGPREF_SICK_REQUEST_SCALE", 0.5},
            {"EGGPREF_TANTRUM_BRAWL_WEIGHT", 30},
            {"EGGPREF_TANTRUM_DURATION", 3600},
            {"EGGPREF_TANTRUM_FERAL_WEIGHT", 10},
            {"EGGPREF_TANTRUM_MOOD_REDUCTION", 0.1},
            {"EGGPREF_TANTRUM_STEAL_CLOTHES_WEIGHT", 30},
            {"EGGPREF_TANTRUM_STEAL_CLUTTER_WEIGHT", 30},
            {"EGGPREF_TIMEOUT_DURATION", 1800},
            {"EGGPREF_UNOWNED_WEIGHT_ADJ", 5},
            {"EGGPREF_VUVIREZU_ITEM_WEIGHT", 20},
            {"EGGPREF_YELLOW_BOOK_WEIGHT", 15},
            {"EGGPREF_YELLOW_CLOTHING_WEIGHT", 10},
            {"EGGPREF_YELLOW_LOW_METER_WEIGHT", 40},
            {"EGGPREF_YELLOW_MINIGAME_WEIGHT", 15},
            {"EGGPREF_YELLOW_OTHER_METER_WEIGHT", 20},
            {"GESTURE_MIN_GROWTH_STAGE", 2},
        };
        for (const auto& [k, v] : numbers) t.set(k, v);
        for (const char* k : {"EGGPREF_REQUEST_KIND_FORCE", "EGGPREF_REQUEST_KIND_OVERRIDE",
                              "EGGPREF_REQUEST_NAME_OVERRIDE", "EGGPREF_REQUEST_TRIGGER_OVERRIDE"})
            t.set(k, "");
        for (const char* k : {"GESTURE_MICROGAME_AVAILABLE", "MINIGAME_ENABLED_DOVOVAZADEV", "MINIGAME_ENABLED_DOZODADERIDAV",
                              "MINIGAME_ENABLED_EGG_BALANCE", "MINIGAME_ENABLED_EGG_JAM", "MINIGAME_ENABLED_RORARIZARIZ",
                              "MINIGAME_ENABLED_SPACE_EGG"})
            t.set(k, true);
        const char* activities[] = {"CREATED", "DIED",     "REQUEST_FULFILLED", "GAME",        "FED",
                                    "CLEAN",   "READ",     "GREW",              "DRESSED",     "FERAL",
                                    "UNFERAL", "RESURRECT", "SPOILED",          "TANTRUM",     "TIME_OUT",
                                    "RENAME",  "PERSONALITY", "REQUEST_SUCCESS", "HATCHED",    "HIGH_RISK"};
        // The position in the list is the number, counted from 1: CREATED is 1, FED is 5 and
        // HIGH_RISK is 20. Inserting a name in the middle renumbers those after it, and a longer
        // list also needs the loop's bound raised.
        for (int i = 0; i < 20; ++i) t.set(std::string("MP_ACTIVITY_") + activities[i], i + 1);
        return t;
    }();
    return shipped.get(Value(key));
}

// A live value of any type wins over the shipped one, even a string where a number is usual.
// Callers that calculate with the result go through eggprefNumber, which checks the type.
Value eggprefValue(const std::string& key) {
    Value v = data::models::tuningValue(key.c_str());
    return v.isNil() ? eggprefTuning(key) : v;
}

// Stricter than eggprefValue: a live value that is not a number, or is infinite or NaN, is passed
// over for the shipped one. A key that has no number in either place gives 0, so a mistyped key
// silently turns a duration or a gain into nothing.
double eggprefNumber(const std::string& key) {
    Value v = data::models::tuningValue(key.c_str());
    if (v.isNumber() && std::isfinite(v.toNumber())) return v.toNumber();
    Value s = eggprefTuning(key);
    return s.isNumber() ? s.toNumber() : 0;
}

namespace eggprefs {

// Turns nil and other non-strings into an empty string, so callers can compare kinds, names and
// triggers without testing for a missing field first.
std::string text(const Value& v) { return v.isString() ? v.str() : ""; }

// Accepts a set in two shapes: names as keys with a truthy value, as generateRandomPreferences
// builds them, or a plain list of names. The keyed form is tried first because it needs no scan.
bool setHas(const Value& set, const std::string& name) {
    if (!set.isTable() || name.empty()) return false;
    if (set.get(Value(name)).truthy()) return true;
    // Lists in these tables count from 1, so the loop runs up to and including the length.
    for (size_t i = 1; i <= set.length(); ++i)
        if (set[static_cast<int>(i)] == Value(name)) return true;
    return false;
}

// Reads the same two shapes as setHas. A name stored as a key with a false value is left out, and
// a name held in both shapes comes out twice.
std::vector<std::string> setNames(const Value& set) {
    std::vector<std::string> out;
    if (!set.isTable()) return out;
    set.table()->forEach([&](const Value& k, const Value& v) {
        if (k.isString() && v.truthy()) out.push_back(k.str());
        else if (k.isNumber() && v.isString()) out.push_back(v.str());
    });
    return out;
}

std::vector<std::string> foodCategories() { return data::foodcategories::list(); }

// A body record without a maximum gives 0, so gains and losses worked out as a share of it become
// 0 too.
double statMax(const EggPtr& egg, const char* family) { return egg->bodydata[family]["max"].toNumber(0); }

// A fulfilment's change of a need. The stats engine moves only the eggs it watches: a request
// finished at a start, before its egg is watched, changes the egg's record itself.
void payNeed(const EggPtr& egg, const char* stat, double delta) {
    // The second step is skipped for an egg the engine watches, because the engine already carries
    // the change there and the egg would otherwise be paid twice.
    egg->adjust(stat, delta, true);
    auto engine = data::stats::eggtimer();
    if (!engine || !engine->has(*egg)) egg->adjustUnwatched(stat, delta);
}

std::string dateText(double seconds) {
    // Zero stands for no expiry in the egg's records, so it prints as a dash instead of as a date
    // in 1970.
    if (!std::isfinite(seconds) || seconds <= 0) return "-";
    return platform::formatTime("%Y-%m-%d %H:%M:%S", seconds);
}

}  // namespace eggprefs

// ---- Installing ----

std::shared_ptr<addonEggPrefs> addonEggPrefs::apply(const std::shared_ptr<data::models::modelOwner>& manager) {
    auto service = create();
    service->manager_ = manager;
    if (manager) {
        // The earlier service goes before its pointer is overwritten. Two services on one manager
        // would both answer the fulfil event and keep separate timers for the same eggs.
        if (manager->eggPrefs && manager->eggPrefs != service) manager->eggPrefs->destroy();
        manager->eggPrefs = service;
        manager->requestEngine = service;
    }
    // The callback holds the service weakly, so a pending timer neither keeps a replaced service
    // alive nor reaches into one that is gone. The handle is dropped first, since this timer has
    // run and teardown has nothing left to cancel.
    std::weak_ptr<addonEggPrefs> weak = service;
    service->installTimer_ = platform::engine().timers.performWithDelay(kInstallTimersMs, [weak](const Value&) {
        if (auto self = weak.lock()) {
            self->installTimer_.reset();
            self->createPreferencesTimers();
        }
    });
    return service;
}

// shared_from_this works only on an object already owned by a shared pointer, so the service has
// to be made through create and not on the stack or from a constructor.
void addonEggPrefs::init(const Value& options) {
    qvClassBase::init(options);
    buildTables();
    std::weak_ptr<addonEggPrefs> weak = std::static_pointer_cast<addonEggPrefs>(shared_from_this());
    // Other code finishes a request by sending this event with the egg's id. The event table is
    // handed on as it is, which lets fulfillPreference write the growth gain back into it.
    fulfilListener_ = platform::runtime().addEventListener(kFulfilRequestEvent, [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->fulfillPreference(e);
        return {};
    });
}

// Can run twice without harm: the timer map is emptied, the install handle is reset and the
// listener id goes back to 0, so a second pass finds nothing to release.
void addonEggPrefs::teardown() {
    cancelPreferencesTimers();
    if (installTimer_) platform::engine().timers.cancel(installTimer_);
    installTimer_.reset();
    if (fulfilListener_) platform::runtime().removeEventListener(fulfilListener_);
    fulfilListener_ = 0;
}

std::shared_ptr<data::models::modelUser> addonEggPrefs::user() const {
    auto m = manager();
    return m ? m->sessionUser() : nullptr;
}

// Creates the dismissal counters on first use and returns the user's own table, not a copy, so
// writing to the result changes the user's record. It does not mark the user dirty; callers do
// that after a change. Without a user it returns nil, so callers test isTable first.
Value addonEggPrefs::userRequests() const {
    auto u = user();
    if (!u || !u->data.isTable()) return {};
    if (!u->data["requests"].isTable()) u->data.set("requests", tbl({{"dismissStack", 0}, {"minigameStacks", tbl()}}));
    Value r = u->data["requests"];
    if (!r["minigameStacks"].isTable()) r.set("minigameStacks", tbl());
    return r;
}

// A missing user counts as tutorial not done, which spares the egg the mood loss in
// expirePreference.
bool addonEggPrefs::tutorialDone() const {
    auto u = user();
    return u && u->data.path("sess.tutAll") == Value("done");
}

// ---- Timers ----

void addonEggPrefs::cancelTimer(const std::string& eggId) {
    // An egg without a timer is an ordinary case, for example when its own timer has just fired,
    // and is passed over.
    auto it = timers.find(eggId);
    if (it == timers.end()) return;
    platform::engine().timers.cancel(it->second);
    timers.erase(it);
}

// An egg has one slot in the timers map, shared by its request, tantrum and time-out. Starting a
// timer therefore ends whichever one was running for that egg.
void addonEggPrefs::startTimer(const EggPtr& egg, double seconds, void (*fn)(addonEggPrefs&, const EggPtr&)) {
    cancelTimer(egg->_id);
    std::weak_ptr<addonEggPrefs> weakSelf = std::static_pointer_cast<addonEggPrefs>(shared_from_this());
    std::weak_ptr<modelEgg> weakEgg = egg;
    const std::string id = egg->_id;
    // A negative or non-finite delay becomes 0, so the timer falls due at once instead of being
    // lost. For example 1800 seconds gives 1800000 ms, and -5 gives 0.
    double ms = std::isfinite(seconds) ? std::max(0.0, seconds) * 1000 : 0;
    auto handle = platform::engine().timers.performWithDelay(ms, [weakSelf, weakEgg, id, fn](const Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The entry is erased before fn runs. If fn starts a new timer for this egg, erasing
        // afterwards would drop the new handle, and nothing could cancel or pause it any more. The
        // id is captured by value because the egg may be gone by now.
        self->timers.erase(id);
        if (auto e = weakEgg.lock()) fn(*self, e);
    });
    // A timer started while the engine is paused runs: pausing holds back new requests only.
    timers[id] = handle;
}

// Rebuilds the timers from the expiry times stored in the eggs, which are absolute seconds.
// Running it again is harmless for pending records: the old timers are cancelled first and the
// remaining time is worked out afresh from now.
void addonEggPrefs::createPreferencesTimers() {
    cancelPreferencesTimers();
    auto m = manager();
    if (!m) return;
    const double now = modelEgg::now();
    auto eggs = m->eggs;  // endings may change the map
    for (auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable()) continue;
        Value rec = egg->data;
        // A request the player met whose show was cut (killed before the wardrobe's OK or the
        // bubble's squeeze) is finished now: its reward was earned, and the egg must not ask again.
        if (rec.path("request.fulfilled").truthy() && rec.path("request.name").truthy() && rec.path("request.kind").truthy())
            fulfillPreference(tbl({{"eggid", egg->_id}}));
        // Read after the fulfilment above, since finishing a request changes the record these
        // times come from.
        const double reqExpiry = rec.path("request.expiry").toNumber(0);
        const double tanExpiry = rec.path("tantrum.expiry").toNumber(0);
        const double outExpiry = rec.path("timeout.expiry").toNumber(0);
        // The egg's one slot goes to its request, else its tantrum, else its time-out. A record
        // that fell due while the game was away ends at once and frees the slot for the next, so
        // a resume ends everything overdue instead of leaving it to the next resume.
        bool held = false;
        if (std::isfinite(reqExpiry) && reqExpiry != 0) {
            // A request still to come takes a timer for the rest of its time: an expiry 300
            // seconds ahead gives a 300 second timer. An overdue one ends here unless the care
            // scene holds it back, and then held stays true, so the tantrum and time-out are left
            // alone.
            held = true;
            if (reqExpiry > now) {
                startTimer(egg, reqExpiry - now, [](addonEggPrefs& self, const EggPtr& e) {
                    // A rebuilt timer asks the care scene too, as the first one does.
                    if (util::shell::delayRequestExpiry(e)) return;
                    self.expirePreference(e, modelEgg::now(), false);
                });
            } else if (!util::shell::delayRequestExpiry(egg)) {
                expirePreference(egg, now, false);
                held = false;
            }
        }
        // Reached with the slot free when there is no request or an overdue one has just ended.
        // The times were read before that ending, so they are the ones the record held when this
        // pass reached the egg.
        if (!held && std::isfinite(tanExpiry) && tanExpiry != 0) {
            held = true;
            if (tanExpiry > now) {
                startTimer(egg, tanExpiry - now, [](addonEggPrefs& self, const EggPtr& e) { self.expireTantrum(e, false); });
            } else {
                expireTantrum(egg, false);
                held = false;
            }
        }
        if (!held && std::isfinite(outExpiry) && outExpiry != 0) {
            // Last in line for the slot, so held needs no update afterwards.
            if (outExpiry > now) startTimer(egg, outExpiry - now, [](addonEggPrefs& self, const EggPtr& e) { self.expireTimeout(e); });
            else expireTimeout(egg);
        }
    }
}

void addonEggPrefs::cancelPreferencesTimers() {
    // Cancels directly instead of through cancelTimer, which erases from the map and would
    // invalidate the iterator of this loop.
    for (auto& [id, t] : timers) platform::engine().timers.cancel(t);
    timers.clear();
}

void addonEggPrefs::pauseRequests() {
    // The flag and the handles change together. The expiry stored in the egg is not touched, so a
    // later rebuild of the timers still counts from the stored time.
    paused = true;
    for (auto& [id, t] : timers) platform::engine().timers.pause(t);
}

void addonEggPrefs::resumeRequests() {
    paused = false;
    for (auto& [id, t] : timers) platform::engine().timers.resume(t);
}

// Changes nothing. activatePreference calls it before cancelling, while the old request is still
// in the record, so the log shows what is about to be replaced.
void addonEggPrefs::debugTimerDiagnostics(const EggPtr& egg, const std::string& what) const {
    if (!egg || !egg->data.isTable()) return;
    Value rec = egg->data;
    Log::debug("EGGPREFS: timer running for egg {} while activating {}", egg->_id, what);
    Log::debug("EGGPREFS:   request {} {} expires {}", rec.path("request.kind"), rec.path("request.name"),
               dateText(rec.path("request.expiry").toNumber(0)));
    Log::debug("EGGPREFS:   tantrum {} victim {} expires {}", rec.path("tantrum.name"), rec.path("tantrum.victim"),
               dateText(rec.path("tantrum.expiry").toNumber(0)));
    Log::debug("EGGPREFS:   time-out expires {}", dateText(rec.path("timeout.expiry").toNumber(0)));
}

// Needs the request's name and kind, so the callers that end a request send this before
// resetEggRequest. Without a user, the coins, charms and egg count go out as 0 and the event is
// still sent.
void addonEggPrefs::sendAnalytics(const EggPtr& egg, const Value& request, const char* result) const {
    auto m = manager();
    if (!m) return;
    auto u = user();
    m->AT("eggrequest", tbl({{"result", result},
                             {"item", request["name"]},
                             {"kind", request["kind"]},
                             {"coins", u ? u->data["coins"] : Value(0)},
                             {"charms", u ? u->data["charms"] : Value(0)},
                             {"numEggs", u ? static_cast<double>(u->data["eggs"].length()) : 0.0},
                             {"eggType", egg->getEggtype()}}));
}

// ---- Activation ----

void addonEggPrefs::activatePreference(const EggPtr& egg, const Value& choice, std::optional<double> time) {
    if (!egg || !egg->data.isTable() || !choice.isTable()) return;
    const double t = time ? *time : modelEgg::now();
    // A running timer means the slot is taken, which is worth a log entry. It is then cancelled so
    // that the old expiry cannot end the new request.
    if (timers.count(egg->_id)) debugTimerDiagnostics(egg, "preference");
    cancelTimer(egg->_id);
    lastRequestTime = t;
    const std::string kindOver = text(eggprefValue("EGGPREF_REQUEST_KIND_OVERRIDE"));
    const std::string nameOver = text(eggprefValue("EGGPREF_REQUEST_NAME_OVERRIDE"));
    const std::string trigOver = text(eggprefValue("EGGPREF_REQUEST_TRIGGER_OVERRIDE"));
    if (!kindOver.empty() || !nameOver.empty() || !trigOver.empty())
        Log::warn("*** WARNING: One or more overrides are being used for egg preference requests! ***");
    // An existing record is kept and overwritten field by field, because count runs on across
    // requests. A new record starts at 0 and becomes 1 below.
    if (!egg->data["request"].isTable()) egg->data.set("request", tbl({{"count", 0}}));
    Value r = egg->data["request"];
    // The duration below follows this trigger, taken from the choice; an override changes the
    // stored trigger, not the length.
    const std::string trigger = text(choice["trigger"]);
    r.set("lastTime", t);
    r.set("name", nameOver.empty() ? choice["item"] : Value(nameOver));
    r.set("kind", kindOver.empty() ? choice["category"] : Value(kindOver));
    // Written even when the choice names no trigger, as with forceRiskyRequestNow, so that the
    // trigger of an earlier request does not linger and change how this one is paid or dismissed.
    r.set("trigger", trigOver.empty() ? choice["trigger"] : Value(trigOver));
    // With the shipped numbers a jealous request lasts 900 seconds (15 minutes) and an ordinary
    // one 1800 (30 minutes). A tutorial request gets 86400, a full day, so a slow player does not
    // lose it.
    double duration = trigger == "jealousy"   ? eggprefNumber("EGGPREF_JEALOUS_REQUEST_DURATION")
                      : trigger == "tutorial" ? 86400
                                              : eggprefNumber("EGGPREF_REQUEST_DURATION");
    // Stored as an absolute time so that createPreferencesTimers can work out the rest of the wait
    // after a restart.
    r.set("expiry", t + duration);
    r.set("count", r["count"].toNumber(0) + 1);
    egg->dirty = true;
    // Sent once the record is complete, so listeners see the final name, kind and expiry,
    // overrides included.
    platform::runtime().dispatchEvent(
        tbl({{"name", kActivatedEvent}, {"egg", Value(egg)}, {"eggid", egg->_id}, {"request", r}}));
    Log::debug("EGGPREFS: {} egg {} asks for {} until {}", dateText(t), egg->_id, r["name"], dateText(t + duration));
    sendAnalytics(egg, r, "activated");
    startTimer(egg, duration, [](addonEggPrefs& self, const EggPtr& e) {
        // The care scene may hold the expiry back while the player serves the request; it ends
        // the request itself then.
        if (util::shell::delayRequestExpiry(e)) return;
        self.expirePreference(e, modelEgg::now(), false);
    });
}

// ---- Expiry and dismissal ----

void addonEggPrefs::expirePreference(const EggPtr& egg, double, bool dismissed) {
    // Ends a request both when its time runs out and when the player declines it. Only a dismissal
    // costs mood and raises the counters; a plain expiry goes straight to the log, the analytics
    // and the reset.
    if (!egg || !egg->data.isTable()) return;
    cancelTimer(egg->_id);
    Value request = egg->data["request"];
    // An empty table stands in for a missing request, so the reads below give nil or empty text
    // and need no further checks.
    if (!request.isTable()) request = Value(Table::make());
    // Sent before the reset at the end, while the request still holds what the egg asked for.
    platform::runtime().dispatchEvent(tbl({{"name", kExpiredEvent},
                                           {"egg", Value(egg)},
                                           {"eggid", egg->_id},
                                           {"dismissed", dismissed},
                                           {"request", request}}));
    const std::string kind = text(request["kind"]), trigger = text(request["trigger"]);
    if (dismissed) {
        // The kind is tested before the trigger, so a dare asked out of jealousy costs the dare's
        // share. With a mood maximum of 1000 and the shipped numbers that is 50, against 100 for
        // other jealous requests and 50 for ordinary ones.
        const char* lossKey = kind == "riskyrequest"  ? "EGGPREF_RISKY_DISMISS_MOOD_LOSS"
                              : trigger == "jealousy" ? "EGGPREF_JEALOUS_MOOD_LOSS"
                                                      : "EGGPREF_REGULAR_MOOD_LOSS";
        double loss = eggprefNumber(lossKey) * statMax(egg, "mood");
        // During the tutorial the egg loses no mood and no dismissal event goes out, but the
        // counters, analytics and reset below still run.
        if (tutorialDone()) {
            egg->adjust("mood", -loss, true);
            platform::runtime().dispatchEvent(tbl({{"name", kDismissedEvent}, {"egg", Value(egg)}}));
        }
        if (trigger == "jealousy") {
            // A jealous egg at or above its tantrum level goes on to a tantrum, and one below it
            // calms down a little. With a level of 500, a jealousy of 500 already counts as
            // reached.
            if (egg->data["jealousy"].toNumber(0) >= egg->data["jealousTantrumLevel"].toNumber(0)) {
                std::weak_ptr<addonEggPrefs> weakSelf = std::static_pointer_cast<addonEggPrefs>(shared_from_this());
                std::weak_ptr<modelEgg> weakEgg = egg;
                // Put off for 10 ms so that the rest of this method, with its reset of the
                // request, is finished before a tantrum is chosen for the same egg. The view
                // changes only if selectTantrum reports success.
                platform::engine().timers.performWithDelay(10, [weakSelf, weakEgg](const Value&) {
                    auto self = weakSelf.lock();
                    auto e = weakEgg.lock();
                    if (self && e && self->selectTantrum(e)) util::shell::gotoView("views.vNursery");
                });
            } else {
                // The tuning value is already negative (-100 as shipped), so it is added without a
                // minus sign.
                egg->adjust("jealousy", eggprefNumber("EGGPREF_JEALOUS_DISMISS_REDUCTION"), true);
            }
        }
        if (Value stacks = userRequests(); stacks.isTable()) {
            // Counts dismissals up to a ceiling: with a maximum of 5, a stack of 4 becomes 5 and a
            // stack of 5 stays there. fulfillPreference counts the same stack down again.
            stacks.set("dismissStack",
                       std::min(stacks["dismissStack"].toNumber(0) + 1, eggprefNumber("EGGPREF_DELAY_MAX_COUNT")));
            if (kind == "minigame") {
                // Minigames are also counted by name, so turning down one game leaves the counts
                // of the others alone.
                Value mg = stacks["minigameStacks"];
                const std::string game = text(request["name"]);
                mg.set(game, std::min(mg[game.c_str()].toNumber(0) + 1, eggprefNumber("EGGPREF_MG_WEIGHT_MAX_COUNT")));
            }
            if (auto u = user()) u->dirty = true;
        }
        Log::debug("EGGPREFS: egg {} dismissed its request for {}", egg->_id, request["name"]);
    } else {
        Log::debug("EGGPREFS: egg {} request for {} expired ({})", egg->_id, request["name"],
                   dateText(request["expiry"].toNumber(0)));
    }
    // The reset comes last, because the analytics above it still read the request.
    sendAnalytics(egg, request, dismissed ? "declined" : "expired");
    trackRequest(egg);
    egg->resetEggRequest();
}

// ---- Fulfilment ----

void addonEggPrefs::fulfillPreference(const Value& event) {
    auto m = manager();
    if (!m || !event.isTable()) return;
    // An event without an id, or with one that matches no egg, ends here and changes nothing.
    auto egg = m->getEggById(event["eggid"].toString(""));
    if (!egg || !egg->data.isTable()) return;
    Value request = egg->data["request"];
    // Without both a name and a kind there is nothing to pay. The check stands before cancelTimer,
    // so a stray event does not stop a tantrum or time-out timer that holds the egg's slot.
    if (!request.isTable() || !request["name"].truthy() || !request["kind"].truthy()) return;
    cancelTimer(egg->_id);
    platform::runtime().dispatchEvent(
        tbl({{"name", kFulfilledEvent}, {"egg", Value(egg)}, {"eggid", egg->_id}, {"request", request}}));
    const std::string kind = text(request["kind"]), name = text(request["name"]), trigger = text(request["trigger"]);
    Log::debug("EGGPREFS: egg {} got its {} ({}) on {}", egg->_id, name, kind, dateText(modelEgg::now()));
    if (trigger != "jealousy") updateEggJealousy(egg);

    // Growth to be paid at the end. It stays 0 for a failed or unknown dare, which still runs
    // through the analytics and the reset so that the request ends.
    double g = 0;
    const double moodMax = statMax(egg, "mood"), energyMax = statMax(egg, "energy");
    const std::string state = text(request["result"]["state"]);
    if (kind == "riskyrequest") {
        const std::string level = data::RiskyRequestData::levelOf(name);
        if (!level.empty()) {
            if (state == "success") {
                // Coins are the one reward kind paid here. Without a house the loss is logged and
                // the growth below is still given.
                Value reward = data::RiskyRequestData::rewardFor(name, egg->getEggtype());
                if (reward["kind"] == Value("coins")) {
                    // The coins go through the house of the player's house type (its multiplier).
                    if (auto house = m->sessionHouse())
                        house->adjustCoins(tbl({{"coins", reward["coins"].toNumber(0)}}));
                    else
                        Log::warn("EGGPREFS: no current house to pay the dare {} of egg {}", name, egg->_id);
                }
                // The level's name completes the tuning key, so a new level needs an entry of its
                // own or it pays 0. As shipped, a low dare gives 1800, a medium one 7200 and a
                // high one 21600.
                g = eggprefNumber("EGGPREF_GROWTH_RISKY_REQUEST_" + upperText(level));
            } else if (!request["result"]["eggDied"].truthy() && level == "low") {
                // A failed low dare costs a share of mood and energy: at a maximum of 1000 and a
                // rate of 0.1 the egg loses 100 of each. For the other levels, or when the dare
                // killed the egg, nothing is taken here.
                payNeed(egg, "mood", -eggprefNumber("EGGPREF_RISKY_MOOD_LOSS") * moodMax);
                payNeed(egg, "energy", -eggprefNumber("EGGPREF_RISKY_ENERGY_LOSS") * energyMax);
            }
        } else {
            Log::warn("EGGPREFS: egg {} fulfilled an unknown dare {}", egg->_id, name);
        }
    } else {
        if (trigger == "jealousy") {
            // A jealous request pays one flat amount whatever the item was, so its price is not
            // looked up.
            g = eggprefNumber("EGGPREF_JEALOUS_GROWTH_GAIN");
        } else {
            auto cost = [&](const char* table) {
                // The tutorial's requests name items of its own table.
                auto item = comps::dbmanager::instance()->loadDatabaseForId(name, trigger == "tutorial" ? "tutorial" : table);
                // The definition is taken out before its database is unloaded, so the price can
                // still be read after the lambda returns.
                Value def = item.def;
                if (!item.loaded.empty()) comps::dbmanager::instance()->unload(item.loaded);
                return def;
            };
            // Some tables price an item under cost and others under coins; cost wins when it is a
            // number. An item with neither is worth 0 and gives no growth.
            auto price = [](const Value& def) { return def["cost"].isNumber() ? def["cost"].toNumber(0) : def["coins"].toNumber(0); };
            // Growth is the price times the multiplier of the kind: a book costing 40 gives 40 *
            // 20 = 800 with the shipped numbers.
            if (kind == "books") g = price(cost("books")) * eggprefNumber("EGGPREF_GROWTH_MULTIPLIER_BOOKS");
            else if (kind == "food") g = price(cost("food")) * eggprefNumber("EGGPREF_GROWTH_MULTIPLIER_FOOD");
            else if (kind == "hygene") g = price(cost("hygene")) * eggprefNumber("EGGPREF_GROWTH_MULTIPLIER_CLEANING");
            else if (kind == "clothes") {
                Value def = cost("clothes");
                // Clothes sold for charms use their own, higher rate, as charm prices are small
                // numbers: 3 charms give 3 * 200 = 600, while a piece for 30 coins gives 30 * 10 =
                // 300.
                g = def["charms"].toNumber(0) > 0
                        ? def["charms"].toNumber(0) * eggprefNumber("EGGPREF_GROWTH_MULTIPLIER_CLOTHES_CHARMS")
                        : price(def) * eggprefNumber("EGGPREF_GROWTH_MULTIPLIER_CLOTHES");
            } else if (kind == "microgame" && name == "tickle") {
                g = eggprefNumber("EGGPREF_GROWTH_TICKLING");
            } else if (kind == "minigame" && minigameGrowthKey(name)) {
                g = eggprefNumber(minigameGrowthKey(name));
            } else {
                // Catches what has no rate of its own, such as a microgame other than tickle or a
                // minigame without a growth key.
                g = eggprefNumber("EGGPREF_REGULAR_GROWTH_GAIN");
            }
        }
        if (Value stacks = userRequests(); stacks.isTable()) {
            // The counterpart of the dismissal count: a fulfilled request takes one step back,
            // down to the minimum. Dares do not come through here, so they leave the stacks as
            // they are.
            stacks.set("dismissStack",
                       std::max(stacks["dismissStack"].toNumber(0) - 1, eggprefNumber("EGGPREF_DELAY_MIN_COUNT")));
            if (kind == "minigame") {
                Value mg = stacks["minigameStacks"];
                mg.set(name, std::max(mg[name.c_str()].toNumber(0) - 1, eggprefNumber("EGGPREF_MG_WEIGHT_MIN_COUNT")));
            }
            if (auto u = user()) u->dirty = true;
        }
        const char* gainKey = trigger == "jealousy" ? "EGGPREF_JEALOUS_MOOD_GAIN" : "EGGPREF_REGULAR_MOOD_GAIN";
        // Goes through payNeed because this method can run from createPreferencesTimers before the
        // stats engine watches the egg. At a maximum of 1000 a regular request gives 100 mood and
        // a jealous one 150.
        payNeed(egg, "mood", eggprefNumber(gainKey) * moodMax);
    }
    // Prices and rates come from data, so a negative or non-finite product is turned into 0 and a
    // fulfilled request can't shrink the egg.
    if (!std::isfinite(g) || g < 0) g = 0;
    egg->addToGrowth(g);
    // Writes into the sender's own event table, so whoever dispatched the event can read the gain
    // once the call returns. That is why this happens after the value has been cleaned up.
    event.set("growthGain", g);
    if (kind == "minigame" || (kind == "riskyrequest" && state == "success")) {
        // Leaves a note in the user's session for the other eggs to react to. A newer note
        // replaces an older one, since there is a single siblingEvent field.
        if (auto u = user()) {
            if (!u->data["sess"].isTable()) u->data.set("sess", tbl());
            u->data["sess"].set("siblingEvent", tbl({{"reaction", "celebrate"}, {"eggid", egg->_id}}));
        }
    }
    sendAnalytics(egg, request, "fulfilled");
    trackRequest(egg);
    // Built from the strings copied above, so it stays valid after the reset that follows.
    lastRequest = tbl({{"kind", kind}, {"name", name}, {"eggid", egg->_id}, {"timestamp", modelEgg::now()}});
    egg->resetEggRequest();
}

// ---- Food likes ----

Value addonEggPrefs::generateRandomPreferences() {
    // Deals the categories out without repeats: each drawn one leaves the list, so it lands in
    // exactly one group. With 8 categories the result is 1 liked, 1 disliked and 6 indifferent.
    // The list must hold at least two, as take needs something to draw from.
    std::vector<std::string> left = foodCategories();
    auto take = [&left]() {
        auto at = static_cast<size_t>(util::random(static_cast<double>(left.size())));
        // Clamps the draw to 1..size and then shifts it to a zero-based index. For 6 categories a
        // draw of 0 or 1 gives index 0, and 6 or more gives 5.
        at = std::min(std::max<size_t>(at, 1), left.size()) - 1;
        std::string c = left[at];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        return c;
    };
    // Names are stored as keys with the value true, the form that setHas finds without a scan.
    Value like(Table::make()), dislike(Table::make()), indifferent(Table::make());
    like.set(take(), true);
    dislike.set(take(), true);
    while (!left.empty()) indifferent.set(take(), true);
    return tbl({{"like", like}, {"indifferent", indifferent}, {"dislike", dislike}});
}

// ---- Developer operations ----

namespace {

EggPtr sessionEgg() {
    Value e = data::models::appSession()["egg"];
    // Gives null when the session holds no egg, which the operations below test before doing
    // anything.
    return e.as<modelEgg>();
}

}  // namespace

void addonEggPrefs::forceRequestNow() {
    auto egg = sessionEgg();
    if (!egg) {
        Log::error("ERROR: No session egg available for risky request");
        return;
    }
    // The meters are sorted before the old request is dismissed, so the new choice rests on the
    // needs as they stood before the dismissal's mood loss.
    auto meters = prefSortStats(egg);
    // Ends the old request as a real dismissal, with its mood loss, its counters and, for a
    // jealous one, a possible tantrum.
    if (egg->getActiveRequest().isTable()) expirePreference(egg, modelEgg::now(), true);
    Value choice = getEggRequest(egg, meters.list, "yellowMeters");
    if (choice.isTable()) activatePreference(egg, choice);
}

void addonEggPrefs::forceRiskyRequestNow() {
    auto egg = sessionEgg();
    if (!egg) {
        Log::error("ERROR: No session egg available for risky request");
        return;
    }
    // Unlike forceRequestNow, this refuses to replace an active request, so forcing a dare never
    // charges the egg for a dismissal.
    if (egg->getActiveRequest().isTable()) {
        Log::error("ERROR: Egg already has an active request; fulfill or dismiss it before forcing a new request");
        return;
    }
    // An empty name means no dare was found, and the egg is then left without a request.
    std::string dare = data::RiskyRequestData::getRandomRequest("high", "high");
    if (!dare.empty()) activatePreference(egg, tbl({{"category", "riskyrequest"}, {"item", dare}}));
}

void addonEggPrefs::forceJealousRequestNow() {
    auto egg = sessionEgg();
    if (!egg) {
        Log::error("ERROR: No session egg available for risky request");
        return;
    }
    if (egg->getActiveRequest().isTable()) {
        Log::error("ERROR: Egg already has an active request; fulfill or dismiss it before forcing a new request");
        return;
    }
    // Puts the egg 100 above its tantrum level, for example 600 for a level of 500, so that
    // dismissing the request leads to a tantrum and not to the calming step. This happens before
    // the dare is drawn, so the jealousy stays raised even if none is found.
    egg->set("jealousy", egg->data["jealousTantrumLevel"].toNumber(0) + 100, true);
    std::string dare = data::RiskyRequestData::getRandomRequest("high", "high");
    if (!dare.empty())
        activatePreference(egg, tbl({{"category", "riskyrequest"}, {"item", dare}, {"trigger", "jealousy"}}));
}

}  // namespace addons
