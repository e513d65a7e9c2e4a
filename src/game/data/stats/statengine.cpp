/*
 * Runs the needs of the watched eggs over time. On a frame, update calls stepEgg for the held
 * eggs: decayStat and sleepEnergy put new values into an egg's pending map, updateStep commits
 * them in a fixed order and lets transfer pass points on to other stats, and growthTick pays
 * growth from the committed values. Care points enter the same pending map through adjustPoints
 * and setPoints, so they wait for the next commit; hp skips it. calcUpdate makes up for time away
 * when an egg is added or the application resumes. Forced hatching fills the stages through
 * tweens.
 */
#include "game/data/stats/statengine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "game/util/textHelpers.h"

namespace data::stats {

using data::models::modelEgg;
using data::models::owner;
using data::models::tuning;
using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kZones[] = {"clean1", "clean2", "clean3", "clean4"};
// The order decides when transferred points land: those given to a stat further along are
// committed in the same frame, those given to an earlier one wait in pending for the next.
constexpr const char* kCommitOrder[] = {"food", "mood", "clean1", "clean2", "clean3", "clean4", "energy", "jealousy"};

std::shared_ptr<statengine>& engineSlot() {
    static std::shared_ptr<statengine> e;
    return e;
}

using util::num;

using util::textHelpers::upper;

bool visiting() {
    auto o = owner();
    return o && o->isVisiting();
}

// Eggs the engine leaves alone: dead and feral ones, those in limbo or of a referral, and shared
// eggs that the other player holds.
bool skipped(const Value& rec) {
    Value st = rec["status"];
    if (st == Value("dead") || st == Value("feral")) return true;
    if (rec["inLimbo"].truthy() || rec["isReferral"].truthy()) return true;
    if (rec["isMultiplayer"].truthy() && rec["currentOwner"].toString() != data::models::currentUserName()) return true;
    return false;
}

}  // namespace

std::shared_ptr<statengine> eggtimer() { return engineSlot(); }
void setEggtimer(std::shared_ptr<statengine> engine) { engineSlot() = std::move(engine); }

void statengine::init(const Value& options) {
    qvClassBase::init(options);
    savefreq = tuning("eggSaveFreq", 30000);
    savetime = platform::engine().clock.platformMs() + savefreq;
    std::weak_ptr<statengine> weak = std::static_pointer_cast<statengine>(shared_from_this());
    // Registered here and not in start, so a resume is caught up even while the engine is stopped.
    // The listener holds the engine weakly; a shared pointer in it would keep the engine alive
    // until teardown.
    systemListener_ = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->onSystem(e);
        return {};
    });
}

void statengine::start() {
    if (running) return;
    running = true;
    std::weak_ptr<statengine> weak = std::static_pointer_cast<statengine>(shared_from_this());
    frameListener_ = platform::engine().frames.addListener([weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->update(e);
        return {};
    });
    auto& events = platform::runtime();
    // stop removes the frame listener alone, so the two event listeners outlive it and must not be
    // added again on the next start.
    if (!growListener_)
        growListener_ = events.addEventListener("forcegrow", [weak](const Value& e) -> Value {
            if (auto self = weak.lock()) self->forcegrow(e);
            return {};
        });
    if (!hatchListener_)
        hatchListener_ = events.addEventListener("forcehatch", [weak](const Value& e) -> Value {
            if (auto self = weak.lock()) self->forcehatch(e);
            return {};
        });
}

void statengine::stop() {
    if (!running) return;
    running = false;
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
}

void statengine::teardown() {
    removeAll();
    stop();
    for (platform::ListenerId id : {systemListener_, growListener_, hatchListener_})
        if (id) platform::runtime().removeEventListener(id);
    systemListener_ = growListener_ = hatchListener_ = 0;
    tweens_.clear();
    // The slot is emptied only if it still holds this engine, so one set in the meantime stays. It
    // comes last because the slot may own the final reference.
    if (engineSlot().get() == this) engineSlot().reset();
}

// ---- Holding eggs ----

std::shared_ptr<WatchedEgg> statengine::get(const modelEgg& egg) const {
    for (const auto& we : eggs)
        if (we->model.get() == &egg) return we;
    return nullptr;
}

bool statengine::has(const modelEgg& egg) const { return get(egg) != nullptr; }

bool statengine::add(const std::shared_ptr<modelEgg>& egg) {
    // True means there is nothing to complain about: no egg, one already held and one that is dead
    // or hatched also answer true. False is kept for an egg without a record or body.
    if (!egg || has(*egg)) return true;
    std::string st = egg->getStatus();
    if (st == "dead" || st == "hatched") return true;
    if (!egg->data.isTable() || !egg->hasBody()) {
        Log::warn("stat engine: egg {} has no body; not watched", egg->_id);
        return false;
    }
    auto we = std::make_shared<WatchedEgg>();
    we->model = egg;
    // The egg's own record, not a snapshot: what the engine writes here is what the model saves.
    we->stats = egg->data;
    we->bodydata = egg->bodydata;
    eggs.push_back(we);
    calcUpdate(*we);
    // Comes after the catch-up, so a zone without a step gets it from its caught-up value. The
    // four zones share the one "clean" body, hence the family name is passed along.
    if (!egg->isLocked())
        for (const char* z : kZones)
            if (num(we->stats[(std::string(z) + "step").c_str()]) == 0) updateStep(*we, z, "clean");
    return true;
}

bool statengine::remove(const std::shared_ptr<modelEgg>& egg, bool noSave) {
    if (!egg) return true;
    auto it = std::find_if(eggs.begin(), eggs.end(), [&](const auto& we) { return we->model == egg; });
    if (it == eggs.end()) return true;
    auto we = *it;
    // The pending catch-up must precede the save, or the file would hold the older needs.
    if (egg->forceUpdate) {
        calcUpdate(*we);
        egg->forceUpdate = false;
    }
    if (!noSave) egg->save();
    // The save may have changed the list (a listener); look again.
    it = std::find(eggs.begin(), eggs.end(), we);
    if (it != eggs.end()) eggs.erase(it);
    return true;
}

bool statengine::removeByIdx(size_t position, bool noSave) {
    if (position < 1 || position > eggs.size()) return true;
    return remove(eggs[position - 1]->model, noSave);
}

void statengine::removeAll() {
    // A copy is walked because a save may change the list. Unlike remove, no forced catch-up
    // happens here.
    auto held = eggs;
    for (const auto& we : held) we->model->save();
    eggs.clear();
}

// ---- Values ----

double statengine::current(const WatchedEgg& we, const std::string& stat) const {
    // A pending value wins over the stored one, so several changes before a commit add up: with
    // 100 stored, +20 and then +5 leave 125 pending.
    auto it = we.pending.find(stat);
    return it != we.pending.end() ? it->second : num(we.stats[stat.c_str()]);
}

Value statengine::getStat(const modelEgg& egg, const std::string& stat) const {
    auto we = get(egg);
    if (!we) return {};
    auto it = we->pending.find(stat);
    return it != we->pending.end() ? Value(it->second) : we->stats[stat.c_str()];
}

std::pair<std::string, double> statengine::getNextClean(const WatchedEgg& we) const {
    if (data::models::tuningValue("randomDirtyZones") == Value(true)) {
        int z = static_cast<int>(util::random(4.0));
        std::string zone = "clean" + std::to_string(std::clamp(z, 1, 4));
        return {zone, num(we.stats[zone.c_str()])};
    }
    // The zone with the highest value is taken, and on a tie the lower number: 40, 70, 70, 10
    // gives clean2. When no zone is above zero the answer is clean1 with 0.
    std::pair<std::string, double> best{"clean1", 0};
    double top = 0;
    for (const char* z : kZones) {
        double v = current(we, z);
        if (v > top) {
            top = v;
            best = {z, v};
        }
    }
    return best;
}

void statengine::applyPoints(WatchedEgg& we, const std::string& stat, double delta, bool floorAtZero) {
    if (delta == 0 || stat.empty() || !std::isfinite(delta)) return;
    std::string target = stat;
    double value;
    // "clean" is a family and not a stored stat, so it has to be turned into one zone before
    // anything is written.
    if (stat == "clean") std::tie(target, value) = getNextClean(we);
    else value = current(we, stat);
    value += delta;
    if (floorAtZero && value < 0) value = 0;
    // hp has no steps and does not pass through updateStep, so it is written at once; committed
    // makes stepEgg bring it to the saved game.
    if (target == "hp") {
        we.stats.set("hp", value);
        we.model->dirty = true;
        we.committed = true;
    } else {
        we.pending[target] = value;
    }
}

void statengine::adjustPoints(const modelEgg& egg, const std::string& stat, double delta, bool floorAtZero) {
    if (auto we = get(egg)) applyPoints(*we, stat, delta, floorAtZero);
}

void statengine::setPoints(const modelEgg& egg, const std::string& stat, double value) {
    auto we = get(egg);
    if (!we || stat.empty() || !std::isfinite(value)) return;
    if (stat == "clean") {
        // Setting "clean" reaches all four zones, where adjustPoints with the same name changes
        // one.
        for (const char* z : kZones) we->pending[z] = value;
    } else if (stat == "hp") {
        we->stats.set("hp", value);
        we->model->dirty = true;
    } else {
        we->pending[stat] = value;
    }
}

void statengine::simToRed(const modelEgg& egg, const Value& out, bool fromMax) const {
    // The times go into the caller's table, each capped at kSimCap. For an egg that is dead,
    // buried, hatched or feral the table is left untouched.
    if (!out.isTable()) return;
    std::string st = egg.getStatus();
    if (st == "dead" || st == "buried" || st == "hatched" || st == "feral") return;
    for (const char* s : {"food", "mood", "energy", "clean"})
        out.set(s, std::min(egg.timeToRed(s, fromMax), kSimCap));
}

// ---- Steps and commits ----

int statengine::getStep(const WatchedEgg& we, const std::string& stat, std::optional<double> value,
                        const std::string& bodyName) const {
    // Steps count from 1 for the highest value to L for the lowest. Take vals 100, 75, 50, 25, 0
    // with base 50 at index 3 and max 100: 80 is step 2, 60 and 30 are step 3, and 20 is step 4. A
    // body without steps gives 0.
    std::string fam = bodyName.empty() ? stattables::familyOf(stat) : bodyName;
    Value body = we.bodydata[fam.c_str()];
    Value steps = body["steps"];
    int L = static_cast<int>(steps.length());
    if (L == 0) return 0;
    double v = value ? *value : num(we.stats[stat.c_str()]);
    double maxv = num(body["max"]), base = num(body["base"]);
    int baseidx = static_cast<int>(num(body["baseidx"]));
    // The ends are decided before the walk, because pending values may lie outside the range: 130
    // is step 1 and -15 the last step.
    if (v >= maxv) return 1;
    if (v <= 0) return L;
    int k = 0;
    for (int i = 1; i <= L; ++i) {
        double sv = num(steps[i]["val"]);
        // Above the base a step begins at its val and reaches upward, below the base it begins at
        // its val and reaches downward. So 75 belongs to step 2 and 25 to step 4 in the example
        // above.
        bool above = v < base ? sv >= v : sv > v;
        if (!above) break;
        ++k;
    }
    // k counts the steps passed by the walk. Values strictly between the two neighbours of the
    // base belong to the base step, whichever side of the base they are on.
    if (v >= num(steps[baseidx - 1]["val"])) return k + 1;
    if (v <= num(steps[baseidx + 1]["val"])) return k;
    return baseidx;
}

void statengine::updateStep(WatchedEgg& we, const std::string& stat, const std::string& bodyName) {
    std::string fam = bodyName.empty() ? stattables::familyOf(stat) : bodyName;
    Value body = we.bodydata[fam.c_str()];
    int L = static_cast<int>(body["steps"].length());
    if (L == 0) return;
    const std::string stepKey = stat + "step";
    double old = num(we.stats[stat.c_str()]);
    int c = static_cast<int>(num(we.stats[stepKey.c_str()]));
    // A step that was never set is worked out from the stored value, even with nothing pending;
    // add relies on it for the zones.
    if (c <= 0) {
        c = getStep(we, stat, old, fam);
        we.stats.set(stepKey, c);
        we.model->dirty = true;
    }
    auto it = we.pending.find(stat);
    if (it == we.pending.end()) return;
    double pend = it->second;
    int n = getStep(we, stat, pend, fam);
    // A stored step past the end, as when a body has fewer steps than before, is put back in
    // range. The pending value stays and is committed on the next pass.
    if (c > L) {
        Log::error("stat engine: {} of egg {} stood in step {} of {}", stat, we.model->_id, c, L);
        we.stats.set(stepKey, std::clamp(c, 1, L));
        return;
    }
    // transfer gets the value before it is clamped, since points beyond the ends count too: with
    // max 100 and 130 pending it sees 30 over, and afterwards 100 is stored.
    transfer(we, body, old, pend, c, n);
    // The transfer may have reached this very stat (a step naming its own stat); take it again.
    it = we.pending.find(stat);
    if (it == we.pending.end()) return;
    pend = it->second;
    if (n != c) we.stats.set(stepKey, std::clamp(n, 1, L));
    double stored = std::clamp(pend, 0.0, num(body["max"]));
    we.pending.erase(it);
    we.stats.set(stat, stored);
    if (stat == "jealousy") {
        double spoiled = num(body["steps"][3]["val"]);
        // Crossing the threshold from below adds the feed entry; staying above it adds none until
        // the value has dropped under it again.
        if (old < spoiled && stored >= spoiled && body["steps"].length() >= 3)
            we.model->addToActivityFeed(tuning("MP_ACTIVITY_SPOILED", 13));
    }
    // Listeners are told after the value is stored, so they read the new one. A commit that ends
    // on the old value sends no event.
    if (stored != old) {
        we.committed = true;
        platform::runtime().dispatchEvent(tbl({{"name", "evtAchAttributeChange"}, {"egg", Value(we.model)}, {"attr", stat}}));
    }
    we.model->dirty = true;
}

void statengine::transfer(WatchedEgg& we, const Value& body, double old, double pend, int c, int n) {
    const int baseidx = static_cast<int>(num(body["baseidx"]));
    // Points flow only for movement away from the base: rising above it or falling below it.
    // Coming back, as from 90 to 60 with base 50, gives nothing, and neither does ending in the
    // base step.
    if (n == baseidx) return;
    const double base = num(body["base"]), maxv = num(body["max"]);
    const bool rising = pend > old && pend > base;
    const bool falling = !(pend > old) && pend < base;
    if (!rising && !falling) return;
    Value steps = body["steps"];
    const int L = static_cast<int>(steps.length());
    auto val = [&](int k) { return num(steps[std::clamp(k, 1, L)]["val"]); };
    auto field = [&](int k, const char* f) { return num(steps[std::clamp(k, 1, L)][f]); };
    // How far a value has gone into step k, away from the base. With the vals 100, 75, 50, 25, 0,
    // rising to 80 is 5 into step 2 and falling to 20 is 5 into step 4; outside the range it is
    // the distance past max or zero.
    auto depth = [&](double v, int k) {
        if (rising) return v > maxv ? v - maxv : v - val(k);
        return v < 0 ? -v : val(k) - v;
    };
    // The full width of a step on the way out, 25 in that example. The outermost steps have no
    // neighbour beyond them and count as 0.
    auto span = [&](int k) {
        if (rising) return k > 1 ? val(k - 1) - val(k) : 0.0;
        return k < L ? val(k) - val(k + 1) : 0.0;
    };
    // per counts whole units and ratio keeps the fraction; a size of 0 or less gives nothing
    // instead of a division by zero.
    auto per = [](double d, double size) { return size > 0 ? std::floor(d / size) : 0.0; };
    auto ratio = [](double d, double size) { return size > 0 ? d / size : 0.0; };
    auto give = [&](int k, double units, double hunits) {
        Value att = steps[std::clamp(k, 1, L)]["att"];
        double amount = units * field(k, "ate");
        // The points go to the other stat's pending value without a floor, so it may go negative
        // until its own commit clamps it.
        if (att.isString() && !att.str().empty() && att.str() != "none" && amount != 0)
            applyPoints(we, att.str(), amount, false);
        double hp = hunits * field(k, "hpe");
        if (field(k, "hps") != 0 && hp != 0) applyPoints(we, "hp", hp, false);
    };
    if (n != c) {
        const bool beyond = rising ? (c > 1 && c < baseidx) : c > baseidx;
        // Leaving a step outward pays what it still owed. Falling from 12 out of step 4 (val 25,
        // width 25) with ats 10, the depth was 13 and one unit already counted, so 2.5 - 1 = 1.5
        // units are left.
        if (beyond) {
            double d = depth(old, c);
            give(c, ratio(span(c), field(c, "ats")) - per(d, field(c, "ats")),
                 ratio(span(c), field(c, "hps")) - per(d, field(c, "hps")));
        }
        // The steps strictly between the old and the new one were crossed whole and pay their full
        // width. Those on the near side of the base, and the base step itself, are skipped.
        int lo = std::min(c, n) + 1, hi = std::max(c, n) - 1;
        for (int k = lo; k <= hi; ++k) {
            if (rising ? k >= baseidx : k <= baseidx) continue;
            give(k, ratio(span(k), field(k, "ats")), ratio(span(k), field(k, "hps")));
        }
        double d = depth(pend, n);
        give(n, per(d, field(n, "ats")), per(d, field(n, "hps")));
    } else {
        // Within one step the whole units reached before are subtracted, so small moves do not pay
        // twice. Rising from 78 to 97 in step 2 with ats 10 goes from depth 3 to 22 and pays 2
        // units; going on to 99 pays none.
        double dn = depth(pend, c), dold = depth(old, c);
        give(c, per(dn, field(c, "ats")) - per(dold, field(c, "ats")),
             per(dn, field(c, "hps")) - per(dold, field(c, "hps")));
    }
}

void statengine::decayStat(WatchedEgg& we, const std::string& stat) {
    std::string target = stat == "clean" ? getNextClean(we).first : stat;
    std::string fam = stattables::familyOf(target);
    Value body = we.bodydata[fam.c_str()];
    if (!body.isTable()) return;
    const std::string K = upper(fam);
    double v = current(we, target);
    double m = 1;
    bool energyOrJealousy = fam == "energy" || fam == "jealousy";
    // Sleep scales the decay of the other families; energy and jealousy keep their rate.
    if (we.stats["status"] == Value("sleeping") && !energyOrJealousy)
        m *= tuning(("EGG_DECAY_SLEEPING_" + K + "_MODIFIER").c_str(), 1);
    if (fam != "jealousy") {
        // Green means the base step or a higher one, judged on the pending value if there is one.
        bool green = getStep(we, target, v, fam) <= static_cast<int>(num(body["baseidx"]));
        m *= tuning(((green ? "EGG_DECAY_GREEN_" : "EGG_DECAY_RED_") + K + "_MODIFIER").c_str(), 1);
    }
    double next = v + num(body["decay"]) * m;
    double rate = num(body["decayrate"]);
    const std::string updateKey = fam + "update";
    // The due time moves on from its last value and not from now, so missed ticks are made up one
    // per frame: due at 100 with rate 15 and now 140, three frames bring it to 145. The four zones
    // share cleanupdate, so a tick changes one zone. Without a positive rate it moves by 500 and
    // cannot stay due on the spot.
    we.stats.set(updateKey, num(we.stats[updateKey.c_str()]) + (rate > 0 ? rate : 500));
    if (next != num(we.stats[target.c_str()])) we.pending[target] = next;
}

void statengine::sleepEnergy(WatchedEgg& we) {
    double v = current(we, "energy");
    double gain = num(we.bodydata["sleepEnergyGain"], tuning("sleepEnergyGain", 240));
    double tick = tuning("sleepEnergyTick", 15);
    we.stats.set("sleepupdate", num(we.stats["sleepupdate"]) + (tick > 0 ? tick : 500));
    // May exceed the maximum; updateStep passes the excess to transfer and then clamps the stored
    // value.
    double next = v + gain;
    if (next != num(we.stats["energy"])) we.pending["energy"] = next;
}

void statengine::growthTick(WatchedEgg& we, double nowSeconds) {
    // Moved on before the tutorial check, so ticks that fall due during the tutorial are used up
    // and not paid later. The step is at least one second.
    we.stats.set("sweettick", num(we.stats["sweettick"]) + std::max(1.0, num(we.bodydata["sweettick"], tuning("sweetSpotTimer", 60))));
    auto o = owner();
    auto user = o ? o->sessionUser() : nullptr;
    if (!user || user->data.path("sess.tutAll") != Value("done")) return;
    bool asleep = we.stats["status"] == Value("sleeping");
    Value energyBody = we.bodydata["energy"];
    bool fullEnergy = num(we.stats["energy"]) == num(energyBody["max"]);
    double total = 0;
    for (const char* s : {"energy", "mood", "food"}) {
        Value body = we.bodydata[s];
        const std::string K = upper(s);
        auto mod = [&](const char* field, const std::string& key, double fallback) {
            return num(body[field], tuning(key.c_str(), fallback));
        };
        double reward = mod("rewardValue", "EGG_GROWTH_BASE_" + K + "_REWARD", 0);
        double m = 1;
        if (asleep) {
            m *= mod("sleepRewardMod", "EGG_GROWTH_REWARD_SLEEPING_" + K + "_MODIFIER", 1);
            if (fullEnergy)
                m *= mod("sleepFullEnergyRewardMod", "EGG_GROWTH_REWARD_FULL_ENERGY_SLEEPING_" + K + "_MODIFIER", 1);
        }
        double v = num(we.stats[s]);
        int idx = static_cast<int>(num(body["baseidx"]));
        double red = num(body["steps"][idx + 1]["val"]);
        // Three cases: empty, below the val of the step after the base step, and the rest. A base
        // reward of 10 with a red modifier of 0.5 adds 5; a value exactly on that val still earns
        // the green modifier.
        if (v == 0) m *= mod("emptyRewardMod", "EGG_GROWTH_REWARD_EMPTY_MODIFIER_" + K, 1);
        else if (v < red) m *= mod("redRewardMod", "EGG_GROWTH_REWARD_RED_MODIFIER_" + K, 1);
        else m *= tuning(("EGG_GROWTH_REWARD_GREEN_MODIFIER_" + K).c_str(), 1);
        total += reward * m;
    }
    (void)nowSeconds;
    if (total <= 0) return;
    Value event = tbl({{"name", "eggStatus"}, {"egg", Value(we.model)}, {"reward", total}});
    platform::runtime().dispatchEvent(event);
    // A listener can set claimed on the event to take the reward itself. The events run
    // synchronously, so the mark is there when it is read, and an egg outside the owner's houses
    // gains nothing.
    if (!event["claimed"].truthy() && o->getHouseByEgg(*we.model)) we.model->addToGrowth(total);
}

// ---- Catch-up and frames ----

void statengine::calcUpdate(WatchedEgg& we) {
    if (visiting() || skipped(we.stats)) return;
    auto& egg = *we.model;
    double t = modelEgg::now();
    double end = t;
    Value feral = we.stats["feralNotif"];
    // Decay is counted up to the feral time at most, even if the time away was longer.
    if (feral.isNumber() && feral.toNumber() < end) end = feral.toNumber();
    for (const char* s : {"mood", "energy", "food", "jealousy"}) egg.calculateStat({s, std::nullopt, end, true});
    // Read once before the loop, so the four zones are calculated from the same start.
    double cleanStart = num(we.stats["cleanupdate"]);
    for (const char* z : kZones) egg.calculateStat({z, cleanStart, end, true});
    // Set to now, so time away earns no growth ticks.
    we.stats.set("sweettick", t);
    // The meters show the caught-up needs from this frame (a resume after time away): the saved
    // game has them from the same frame, or a kill brings back the needs from before the time away.
    egg.persistChange();
}

void statengine::stepEgg(WatchedEgg& we, double, double nowSeconds) {
    if (skipped(we.stats)) return;
    auto& egg = *we.model;
    // A locked egg stands still until its updated time; then it is unlocked and takes part in the
    // same frame.
    if (egg.isLocked()) {
        if (nowSeconds < num(we.stats["updated"])) return;
        egg.unlock();
    }
    auto due = [&](const char* key) { return num(we.stats[key]) <= nowSeconds; };
    if (we.stats["status"] == Value("sleeping")) {
        // Asleep, energy is gained on its own clock in place of its decay, and jealousy does not
        // move. An awake egg in the tutorial decays in nothing, yet its pending care points are
        // still committed below.
        if (due("sleepupdate")) sleepEnergy(we);
        if (due("foodupdate")) decayStat(we, "food");
        if (due("moodupdate")) decayStat(we, "mood");
        if (due("cleanupdate")) decayStat(we, "clean");
    } else if (we.stats.path("session.tutorial") != Value(true)) {
        if (due("foodupdate")) decayStat(we, "food");
        if (due("moodupdate")) decayStat(we, "mood");
        if (due("cleanupdate")) decayStat(we, "clean");
        if (due("energyupdate")) decayStat(we, "energy");
        if (due("jealousyupdate")) decayStat(we, "jealousy");
    }
    for (const char* s : kCommitOrder) updateStep(we, s, stattables::familyOf(s));
    // The meters show the needs from this commit on, a care step's jump or a decay's tick: the saved
    // game has them from the same frame, not from the needs' next 30-second save (killed after
    // "Squeaky clean!", the egg came back dirty). A kill then equals a clean exit.
    if (we.committed) {
        // Cleared before the write, so a change flagged while persistChange runs is kept for the
        // next frame.
        we.committed = false;
        egg.persistChange();
    }
    // Runs after the commits, because it reads the stored values and not the pending ones.
    if (num(we.stats["sweettick"]) < nowSeconds) growthTick(we, nowSeconds);
}

void statengine::update(const Value& frameEvent) {
    if (!running) return;
    // Ahead of the checks below, so a growth animation goes on while visiting or while no view is
    // shown.
    stepTweens(num(frameEvent["time"], platform::engine().clock.platformMs()));
    if (visiting()) return;
    // With an application running, nothing moves until it shows a view; its frame length counts.
    auto app = qvl1000::global("APP").as<qvl1100::qvApplicationBase>();
    if (app && !app->currentView) return;
    double t = num(frameEvent["time"], platform::engine().clock.platformMs());
    double now = modelEgg::now();
    double fdiff = app ? app->fdiff
                       : (lastFrameMs_ < 0 ? platform::engine().frames.frameMs() / 1000 : (t - lastFrameMs_) / 1000);
    lastFrameMs_ = t;
    // Commits and growth send events whose listeners may add or release eggs, so a copy is walked
    // and released eggs are passed over.
    auto held = eggs;
    for (const auto& we : held) {
        if (std::find(eggs.begin(), eggs.end(), we) == eggs.end()) continue;  // let go meanwhile
        stepEgg(*we, t, now);
        we->stats.set("activeTime", num(we->stats["activeTime"]) + fdiff);
    }
    if (t > savetime) {
        // One egg is saved per interval, in turn: at the default 30000 ms, four eggs are each
        // saved every two minutes. An index left over from a longer list saves nothing and starts
        // again at 1.
        if (saveidx >= 1 && saveidx <= eggs.size()) eggs[saveidx - 1]->model->save();
        saveidx = eggs.empty() || saveidx >= eggs.size() ? 1 : saveidx + 1;
        savetime = t + savefreq;
    }
}

void statengine::onSystem(const Value& event) {
    if (event["type"] != Value("applicationResume")) return;
    util::shell::timeTravel(true);
    auto held = eggs;
    for (const auto& we : held) calcUpdate(*we);
}

// ---- Forced growth and hatch ----

std::shared_ptr<WatchedEgg> statengine::findById(const std::string& id) const {
    // An event without an id ends here instead of matching an egg whose id is empty.
    if (id.empty()) return nullptr;
    for (const auto& we : eggs)
        if (we->model && we->model->_id == id) return we;
    return nullptr;
}

void statengine::tweenGrowth(const std::shared_ptr<WatchedEgg>& we, double to, std::function<void()> done) {
    GrowthTween t;
    t.egg = we;
    t.from = num(we->stats["growthLevel"]);
    t.to = to;
    t.done = std::move(done);
    tweens_.push_back(std::move(t));
}

void statengine::stepTweens(double frameMs) {
    if (tweens_.empty()) return;
    std::vector<std::function<void()>> finished;
    for (auto it = tweens_.begin(); it != tweens_.end();) {
        auto we = it->egg.lock();
        // The tween holds its egg weakly; when the egg is gone the tween is dropped and its done
        // does not run.
        if (!we) {
            it = tweens_.erase(it);
            continue;
        }
        // The clock starts with the first frame that sees the tween, not when it was queued.
        // Halfway from 20 to 100 the level is 60.
        if (it->startMs < 0) it->startMs = frameMs;
        double f = std::clamp((frameMs - it->startMs) / it->durationMs, 0.0, 1.0);
        we->stats.set("growthLevel", it->from + (it->to - it->from) * f);
        if (we->model) we->model->dirty = true;  // the meter's fill is the egg's growth: saved with its frame
        if (f >= 1) {
            finished.push_back(std::move(it->done));
            it = tweens_.erase(it);
        } else {
            ++it;
        }
    }
    // Called after the loop because a done may queue the next tween through loopGrow, and growing
    // tweens_ inside the loop would invalidate the iterator.
    for (auto& done : finished)
        if (done) done();
}

void statengine::loopGrow(int stage, const std::shared_ptr<WatchedEgg>& we, bool instahatch) {
    if (!we || !we->model) return;
    Value stages = we->bodydata["stages"];
    const int count = static_cast<int>(stages.length());
    if (count == 0) return;
    // The closures are kept in tweens_, which the engine owns; a shared pointer to the engine in
    // them would form a cycle.
    std::weak_ptr<statengine> weakSelf = std::static_pointer_cast<statengine>(shared_from_this());
    std::weak_ptr<WatchedEgg> weakEgg = we;
    // With three stages and a start at 1, two tweens fill and advance stages 1 and 2, each
    // starting the next from its done, and the third fills the last stage and opens the hatch
    // dialog.
    if (stage < count) {
        double growth = num(stages[std::max(stage, 1)]["growth"]);
        tweenGrowth(we, growth, [weakSelf, weakEgg, stage, growth, instahatch] {
            auto self = weakSelf.lock();
            auto egg = weakEgg.lock();
            if (!self || !egg) return;
            // Takes off the stage's growth that the tween has just filled, so the next stage
            // starts with what is left and not below zero.
            egg->stats.set("growthLevel", std::max(0.0, num(egg->stats["growthLevel"]) - growth));
            int next = static_cast<int>(num(egg->stats["growthStage"], 1)) + 1;
            egg->stats.set("growthStage", next);
            egg->model->persistChange();  // a growth reaches the saved game with its frame
            if (num(egg->stats["growthLevel"]) >= num(egg->bodydata["stages"][next]["growth"]))
                platform::runtime().dispatchEvent(tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", egg->model->_id}}));
            self->loopGrow(stage + 1, egg, instahatch);
        });
        return;
    }
    tweenGrowth(we, num(stages[count]["growth"]), [weakEgg, instahatch] {
        auto egg = weakEgg.lock();
        if (!egg) return;
        egg->model->dirty = true;
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(egg->model)}, {"fromHouse", false}, {"instahatch", instahatch}}));
    });
}

void statengine::forcehatch(const Value& event) {
    auto we = findById(event["id"].toString(""));
    if (!we) return;
    double now = modelEgg::now();
    // Kept before created is overwritten. With a hatchtime of 3600, created becomes now - 3600,
    // which makes the egg exactly old enough.
    we->stats.set("originalcreated", we->stats["created"]);
    we->stats.set("created", now - num(we->bodydata["hatchtime"]));
    we->model->dirty = true;
    bool instahatch = event["instahatch"].truthy();
    if (!event["skipGrow"].truthy()) {
        util::shell::hideLoad();
        loopGrow(static_cast<int>(num(we->stats["growthStage"], 1)), we, instahatch);
    } else {
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(we->model)}, {"fromHouse", false}, {"instahatch", instahatch}}));
    }
}

void statengine::forcegrow(const Value& event) {
    auto we = findById(event["id"].toString(""));
    if (!we) return;
    Value st = we->stats;
    double now = modelEgg::now();
    int stage = static_cast<int>(num(st["growthStage"], 1));
    double active = num(st["activeTime"]);
    // The report is taken before the fields are updated below. With now 1000, the last growth at
    // 400 and 200 active seconds since, 400 were spent out of the game; an egg that never grew
    // counts from its creation.
    double inGame = active - num(st["lastGrowthActiveTime"]);
    double since = num(st["lastGrowthTime"]) > 0 ? num(st["lastGrowthTime"]) : num(st["created"]);
    double ready = st["readyToGrowTime"].truthy() ? now - num(st["readyToGrowTime"]) : 0;
    auto o = owner();
    auto user = o ? o->sessionUser() : nullptr;
    double numEggs = user ? static_cast<double>(user->data["eggs"].length()) : 0;
    if (o)
        o->AT("growegg", tbl({{"stage", stage},
                              {"timeInGame", inGame},
                              {"timeOutOfGame", now - since - inGame},
                              {"timeReadyToGrow", ready},
                              {"numEggsInHouse", numEggs}}));
    Value stages = we->bodydata["stages"];
    // Growth beyond the stage's need is carried over: a level of 130 with a need of 100 leaves 30
    // for the next stage.
    double level = std::max(0.0, num(st["growthLevel"]) - num(stages[stage]["growth"]));
    st.set("growthLevel", level);
    st.set("growthStage", stage + 1);
    // The carried level may already fill the new stage, which is then announced at once. isTable
    // keeps a stage past the last from counting as filled.
    if (level >= num(stages[stage + 1]["growth"]) && stages[stage + 1].isTable())
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", we->model->_id}}));
    st.set("lastGrowthTime", now);
    st.set("lastGrowthActiveTime", active);
    st.set("readyToGrowTime", Value());
    if (st["isMultiplayer"].truthy()) we->model->addToActivityFeed(tuning("MP_ACTIVITY_GREW", 8));
    // The completed stage's coins come with the growth, in the same write: the dialog that shows
    // them may never reach its continue (killed on it, the new stage was kept and the coins lost).
    // During the tutorial none are paid.
    if (user && user->data.path("sess.tutAll") == Value("done"))
        if (auto house = o->sessionHouse()) {
            // stage is still the number from before the growth, so the reward is that of the
            // completed stage.
            const double reward = num(stages[stage]["reward"]);
            if (reward != 0) house->adjustCoins(tbl({{"coins", reward}}));
        }
    // The growth reaches the saved game with its frame, before the dialog that shows it.
    we->model->persistChange();
    util::shell::openDialog("dialogGrow", tbl({{"egg", Value(we->model)}, {"fromHouse", false}}));
}

}  // namespace data::stats
