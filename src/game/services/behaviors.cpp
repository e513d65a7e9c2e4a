/*
 * Chooses an idle behaviour for an actor and plays it as a timed sequence of moods and poses.
 * chooseBehavior rolls within the tier of the meter that has priority, and showBehavior turns the
 * chosen record into entries of two queues, one for the face and one for the pose. The queues move
 * only when stepQueues is called with the same game time that showBehavior read. idleBehavior
 * marks an actor as busy until the end timer or activityReset clears it. The behaviour table is
 * parsed on first use and cached until reset() or a new mood list.
 */
#include "game/services/behaviors.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "game/util/random.h"
#include "game/util/statusPriority.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"

using platform::Value;

namespace util::behaviors {

namespace {

double gameTime() {
    auto app = qvl1100::APP();
    return app ? app->gtime : 0;
}

// The moods an action may name; readAction rejects others. A function-local static, so it exists
// whenever it is first asked for.
std::vector<std::string>& moodSlot() {
    static std::vector<std::string> names = {
        "default",       "happy",         "expHyper",     "expExcited",  "expExcited2", "expHappiest",
        "expHappier",    "expHappy",      "expNeutral",   "expNeutral2", "expSad",      "expSadder",
        "expSaddest",    "expBursting",   "expStuffed",   "expStarving", "expCranky",   "expMad",
        "expMad2",       "expInsane",     "expInsane2",   "expBuzzed",   "expTired",    "expYawn",
        "expExhausted",  "expRequestFood", "expRequestRisky"};
    return names;
}

// Empty means not parsed yet, which is different from a parsed table without entries.
std::optional<Data>& dataSlot() {
    static std::optional<Data> d;
    return d;
}

// An empty list is valid. On failure, out keeps the ranges read before the bad one, so the caller
// must discard the action. {200, 400} passes, {400, 200} does not.
bool readRanges(const Value& list, std::vector<Range>& out) {
    if (!list.isTable()) return false;
    size_t n = list.length();
    for (size_t i = 1; i <= n; ++i) {
        Value r = list[static_cast<int>(i)];
        Value lo = r[1], hi = r[2];
        if (!lo.isNumber() || !hi.isNumber() || hi.toNumber() < lo.toNumber()) return false;
        out.push_back({lo.toNumber(), hi.toNumber()});
    }
    return true;
}

// Why an action record can't be played, or "".
std::string readAction(const Value& rec, Action& a) {
    const auto& moods = moodNames();
    Value ex = rec["expression"];
    if (!ex.isTable()) return "no expression list";
    for (size_t i = 1; i <= ex.length(); ++i) {
        std::string m = ex[static_cast<int>(i)].str();
        if (std::find(moods.begin(), moods.end(), m) == moods.end()) return "unknown mood \"" + m + "\"";
        a.expression.push_back(m);
    }
    if (!readRanges(rec["expressionHold"], a.expressionHold) || !readRanges(rec["position"], a.position) ||
        !readRanges(rec["positionHold"], a.positionHold))
        return "a range that is not {low, high}";
    // showBehavior copies as many holds as there are expressions, so fewer would read past the end
    // of the drawn list. Surplus holds are allowed.
    if (a.expressionHold.size() < a.expression.size()) return "fewer expression holds than expressions";
    if (a.positionHold.size() < a.position.size()) return "fewer position holds than positions";
    return "";
}

// Equal bounds come back unchanged, so a fixed fractional value keeps its fraction. Otherwise the
// bounds are first drawn in to whole numbers: {0.5, 3.5} draws between 1 and 3.
double draw(const Range& r) {
    return r.low == r.high ? r.low : util::random(std::ceil(r.low), std::floor(r.high));
}

}  // namespace

void FaceQueue::push(const Value& value, double waitMs, double now) {
    // An entry's wait counts from the moment the entry before it was due, so the clock has to be
    // started only when the queue was empty.
    if (entries_.empty()) since_ = now;
    entries_.push_back({value, waitMs});
}

// With the clock started at 1000 and waits of 300 and 500, the entries are due at 1300 and 1800; a
// single late step at 2000 applies both in order.
void FaceQueue::step(double now) {
    while (!entries_.empty() && now >= since_ + entries_.front().wait) {
        Entry e = entries_.front();
        // Removed before it is applied, so a callback may clear or refill the queue without
        // disturbing this loop.
        entries_.erase(entries_.begin());
        // Advances by the planned wait and not to now, so late frames don't add up to a drift.
        since_ += e.wait;
        if (apply) apply(e.value);
    }
}

// Call before the first step: a queue without apply drops its due entries silently. The callbacks
// hold a raw this, so the actor must stay at its address while its queues are stepped.
void IdleActor::bindQueues() {
    engine.apply = [this](const Value& v) { setMood(v.str()); };
    pengine.apply = [this](const Value& v) { setPose(v.toNumber()); };
}

void IdleActor::stepQueues(double now) {
    engine.step(now);
    pengine.step(now);
}

// The queues are emptied before the neutral face and pose are set, or a waiting entry could
// replace them. With idleBehavior false, the pending end timer finds nothing to finish.
void IdleActor::activityReset() {
    idleBehavior = false;
    engine.clear();
    pengine.clear();
    setMood("default");
    setPose(0);
}

// Returns the listener's id. The listener holds the actor weakly and does nothing once the actor
// is gone.
uint64_t watchActivityReset(const std::shared_ptr<IdleActor>& actor) {
    std::weak_ptr<IdleActor> weak = actor;
    return platform::runtime().addEventListener("evtActivityReset", [weak](const Value&) {
        if (auto a = weak.lock()) a->activityReset();
        return Value();
    });
}

const std::vector<std::string>& moodNames() { return moodSlot(); }
void setMoodNames(std::vector<std::string> names) {
    moodSlot() = std::move(names);
    // The cached table was checked against the old names, so it is dropped and parsed again on
    // next use. References obtained from data() before this are no longer valid.
    dataSlot().reset();
}

// Behaviours come before the meters, because the tier entries are checked against the behaviours
// that were kept. One bad action drops its whole behaviour, while a bad tier entry drops only
// itself.
Data parse(const Value& record) {
    Data d;
    Value bs = record["behaviors"];
    if (bs.isTable())
        bs.table()->forEach([&](const Value& k, const Value& b) {
            std::vector<Action> acts;
            Value list = b["actions"];
            std::string why = list.isTable() && list.length() > 0 ? "" : "no actions";
            for (size_t i = 1; why.empty() && i <= list.length(); ++i) {
                Action a;
                why = readAction(list[static_cast<int>(i)], a);
                acts.push_back(std::move(a));
            }
            if (!why.empty()) {
                Log::error("behaviors: behaviour \"{}\" dropped: {}", k.toString(), why);
                return;
            }
            d.behaviors[k.toString()] = std::move(acts);
        });
    for (const char* meter : {"food", "mood", "energy"}) {
        Value tiers = record[meter];
        if (!tiers.isTable()) continue;
        tiers.table()->forEach([&](const Value& tier, const Value& rec) {
            // Created before the entries are checked, so a tier whose entries are all dropped
            // exists as an empty list, from which nothing is chosen.
            auto& out = d.tiers[meter][tier.toString()];
            Value names = rec["behavior"], chances = rec["chance"];
            for (size_t i = 1; i <= names.length(); ++i) {
                std::string name = names[static_cast<int>(i)].str();
                Value c = chances[static_cast<int>(i)];
                bool personal = name.rfind("bePersonality", 0) == 0;  // resolved when played
                if ((!personal && !d.behaviors.count(name)) || !c.isNumber()) {
                    Log::error("behaviors: {} {}: entry \"{}\" dropped: {}", meter, tier.toString(), name,
                               c.isNumber() ? "unknown behaviour" : "no chance");
                    continue;
                }
                out.push_back({name, c.toNumber()});
            }
        });
    }
    return d;
}

const Data& data() {
    auto& slot = dataSlot();
    if (!slot) {
        std::string err;
        Value module = platform::modules().require(kModule, &err);
        if (!module["data"].isTable()) Log::error("behaviors: no data in \"{}\": {}", kModule, err);
        // A failed load is cached too, as an empty table: the error is logged once, and there is
        // no new attempt until the cache is reset.
        slot = parse(module["data"]);
    }
    return *slot;
}

void reset() { dataSlot().reset(); }

// Returns the time the blinks take, which showBehavior uses as the first wait. For 2 blinks the
// eyes close at 0 and 300 ms, open at 100 and 400, and the result is 600.
double preBlink(int least, int greatest, const std::shared_ptr<IdleActor>& actor) {
    int n = greatest > least ? static_cast<int>(util::random(least, greatest)) : least;
    std::weak_ptr<IdleActor> weak = actor;
    auto& timers = platform::engine().timers;
    for (int k = 1; k <= n; ++k) {
        double at = (k - 1) * 300.0;
        // Keeps the bare pointer until the timer fires, so it must be given string literals.
        auto eyes = [weak](const char* state) {
            return [weak, state](const Value&) {
                if (auto a = weak.lock()) a->setEyes(state);
            };
        };
        timers.performWithDelay(at, eyes("blink_cute"));
        timers.performWithDelay(at + 100, eyes("neutral"));
    }
    return n * 300.0;
}

// An active request takes precedence over the meters. Otherwise an empty name means that nothing
// is played. A given roll replaces the random one, which makes the choice repeatable.
std::string chooseBehavior(const IdleHost& host, std::optional<int> roll) {
    if (host.hasActiveRequest()) return host.riskyPopupOpen() ? "beRequestRisky" : "beRequestFood";
    if (!host.actor) return "";
    Value body = data::stats::stattables::getBody(host.actor->eggtype());
    Value stats = host.actor->stats();
    std::string meter = prioritizedMeter(stats, body);
    std::string tier = meterTier(body[meter.c_str()]["tiers"], stats[meter.c_str()].toNumber());
    const Data& d = data();
    auto m = d.tiers.find(meter);
    if (tier.empty() || m == d.tiers.end()) return "";
    auto t = m->second.find(tier);
    if (t == m->second.end()) return "";
    int r = roll ? *roll : static_cast<int>(util::random(1, 100));
    double sum = 0;
    std::string name;
    for (const Chance& c : t->second) {
        sum += c.chance;
        // The chances are summed in list order until they reach the roll: with 50, 30 and 20 a
        // roll of 65 passes 50 and stops at 80, the second entry. Chances that sum to less than
        // the roll leave the name empty.
        if (sum >= r) {
            name = c.behavior;
            break;
        }
    }
    static const std::string kPersonal = "bePersonality";
    if (name.rfind(kPersonal, 0) == 0) {
        auto p = host.strongestPersonality();
        if (!p || p->empty()) return "";
        std::string who = *p;
        who[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(who[0])));
        // Puts the personality in place of the general word and keeps the suffix: "shy" with
        // "bePersonality2" becomes "beShy2".
        name = "be" + who + name.substr(kPersonal.size());
    }
    return name;
}

double idleInterval(bool activeRequest, bool riskyPopupOpen) {
    using data::models::tuning;
    // This value is already in milliseconds, while the request values below are in seconds: a base
    // of 6 with a drawn extra of 3 gives 9000.
    if (!activeRequest) return tuning("IDLE_BEHAVIOR_TIME", 8000);
    const char* base = riskyPopupOpen ? "RISKY_REQUEST_BEHAVIOR_TIME" : "PREF_BEHAVIOR_TIME";
    const char* spread = riskyPopupOpen ? "RISKY_REQUEST_BEHAVIOR_VARIANCE" : "PREF_BEHAVIOR_VARIANCE";
    double extra = util::random(0, std::max(0.0, std::floor(tuning(spread, 0))));
    return (tuning(base, 6) + extra) * 1000;
}

void showBehavior(const std::shared_ptr<IdleHost>& host) {
    if (!host || !host->actor) return;
    std::shared_ptr<IdleActor> actor = host->actor;
    if (actor->idleBehavior) return;
    std::string name = chooseBehavior(*host);
    if (name.empty()) return;
    auto it = data().behaviors.find(name);
    if (it == data().behaviors.end()) {
        Log::error("behaviors: no behaviour \"{}\"", name);
        return;
    }
    // Set only after the lookup succeeded; an actor marked busy for an unknown behaviour would
    // have no timer to free it.
    actor->idleBehavior = true;
    actor->engine.clear();
    actor->pengine.clear();
    double b = preBlink(static_cast<int>(data::models::tuning("BLINK_NUM_MIN", 1)),
                        static_cast<int>(data::models::tuning("BLINK_NUM_MAX", 3)), actor);
    // Draws run action by action: expression holds, then positions, then position holds. Holds
    // beyond an action's own count are drawn and not used.
    std::vector<std::string> moods;
    std::vector<double> moodHolds, tilts, tiltHolds;
    for (const Action& a : it->second) {
        moods.insert(moods.end(), a.expression.begin(), a.expression.end());
        std::vector<double> he, p, hp;
        for (const Range& r : a.expressionHold) he.push_back(draw(r));
        for (const Range& r : a.position) p.push_back(draw(r));
        for (const Range& r : a.positionHold) hp.push_back(draw(r));
        // Cuts the holds to the number of expressions, so that moods and moodHolds stay the same
        // length across actions and share one index in the loop below.
        moodHolds.insert(moodHolds.end(), he.begin(), he.begin() + static_cast<std::ptrdiff_t>(a.expression.size()));
        tilts.insert(tilts.end(), p.begin(), p.end());
        tiltHolds.insert(tiltHolds.end(), hp.begin(), hp.begin() + static_cast<std::ptrdiff_t>(a.position.size()));
    }
    const double now = gameTime();
    // a wait of 0 on an empty queue shows the entry at once
    auto put = [now](FaceQueue& q, const Value& v, double wait, const std::function<void(const Value&)>& set) {
        if (wait == 0 && q.empty()) set(v);
        else q.push(v, wait, now);
    };
    // These two capture the local actor by reference, so they must not outlive this call; put uses
    // them at once and does not store them.
    std::function<void(const Value&)> setMood = [&actor](const Value& v) { actor->setMood(v.str()); };
    std::function<void(const Value&)> setPose = [&actor](const Value& v) { actor->setPose(v.toNumber()); };
    // Each entry waits for the hold of the one before it, and the first waits for the blinks. With
    // blinks of 600 and holds of 1000 and 500, the moods are due at 600 and 1600 and the default
    // face at 2100.
    double wait = b, moodTotal = 0, poseTotal = 0;
    for (size_t k = 0; k < moods.size(); ++k) {
        put(actor->engine, Value(moods[k]), wait, setMood);
        wait = moodHolds[k];
        moodTotal += moodHolds[k];
    }
    put(actor->engine, Value("default"), wait, setMood);
    // The poses start over from the same blink time, so they run beside the moods and not after
    // them.
    wait = b;
    for (size_t k = 0; k < tilts.size(); ++k) {
        put(actor->pengine, Value(tilts[k]), wait, setPose);
        wait = tiltHolds[k];
        poseTotal += tiltHolds[k];
    }
    put(actor->pengine, Value(0), wait, setPose);
    // The longer of the two tracks decides. With b at 600, totals of 1500 and 900 and a cool-down
    // of 3000 the timer fires after 1200 + 1500 + 3000 = 5700 ms.
    double end = 2 * b + std::max(moodTotal, poseTotal) + data::models::tuning("IDLE_BEHAVIOR_COOL_DOWN", 3000);
    std::weak_ptr<IdleHost> weakHost = host;
    std::weak_ptr<IdleActor> weakActor = actor;
    platform::engine().timers.performWithDelay(end, [weakHost, weakActor](const Value&) {
        auto h = weakHost.lock();
        auto a = weakActor.lock();
        // Does nothing when the host has changed its actor or a reset has already ended the
        // behaviour. Otherwise the host's idle time starts counting from now.
        if (!h || !a || h->actor != a || !a->idleBehavior) return;
        a->idleBehavior = false;
        h->inactiveTimer = gameTime();
    });
}

}  // namespace util::behaviors
