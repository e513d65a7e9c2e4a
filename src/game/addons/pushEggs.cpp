// The push service's egg pushes (util::push, util/push.h), as local notifications of this device.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/context.h"
#include "game/addons/addonWatch.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/addons/push.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/native/notifications.h"

namespace util {

using platform::tbl;
using platform::Value;
using data::models::modelEgg;

namespace {

// A text of the push text table: a key, or a list {key, args...}.
std::string pushText(const Value& t) {
    // A bare string is a key without arguments.
    if (t.isString()) return L(t.str());
    // Anything that is neither a string nor a list starting with one gives an empty text, so a
    // malformed entry does not stop the push.
    if (!t.isTable() || !t[1].isString()) return "";
    platform::Args args;
    // Lists count from 1 and slot 1 is the key, so the arguments start at 2. {"NOTIF_EGG_FERAL",
    // "Bo"} formats that text with the one argument "Bo", while {"NOTIF_TITLE_FERAL"} runs this
    // loop zero times.
    for (size_t i = 2; i <= t.length(); ++i) args.push_back(t[static_cast<int>(i)]);
    return util::format(L(t[1].str()), args);
}

// The player's choice is a stored item named like the category. Without an application or its
// manager, and when no choice was stored, the category counts as on; an item that reads as 0
// switches it off.
bool categoryOn(const std::string& category) {
    auto app = game::context();
    if (!app || !app->manager) return true;
    return app->manager->getLSItem(category, 1).toNumber(1) != 0;
}

// One row for each meter a care push can be about. stat must match the name that timeToRed and the
// statOverride option use; title and quickFixCost are keys, looked up when the push is built.
struct Meter {
    const char* stat;
    const char* title;
    const char* quickFixCost;  // the watch's price of quick care for this meter
    const char* icon;
};
// The order decides ties: ScheduleEggNotifications takes a later row only when its time is
// strictly shorter, and the first row stands when no meter has a time below kNever.
constexpr Meter kMeters[] = {
    {"food", "NOTIF_TITLE_FOOD", "APPLE_WATCH_QUICK_FIX_FOOD_COST", "icon_notif_hunger_red_small"},
    {"mood", "NOTIF_TITLE_MOOD", "APPLE_WATCH_QUICK_FIX_MOOD_COST", "icon_notif_mood_red_small"},
    {"energy", "NOTIF_TITLE_ENERGY", "APPLE_WATCH_QUICK_FIX_ENERGY_COST", "icon_notif_energy_red_small"},
    {"clean", "NOTIF_TITLE_CLEAN", "APPLE_WATCH_QUICK_FIX_CLEAN_COST", "icon_notif_clean_red_small"},
};

// What the care push carries for the companion watch: its synchronised table (stamped now), the
// egg, the quick fix's price and the meter's icon.
Value careWatchData(const modelEgg& egg, const Meter& meter) {
    Value d = tbl();
    auto app = game::context();
    if (app && app->watch && app->watch->synchronizedData.isTable()) {
        // The stamp goes into a deep copy, because setting it on synchronizedData itself would
        // change the table the watch add-on keeps.
        Value watch(app->watch->synchronizedData.table()->deepCopy());
        watch.set("timestamp", platform::engine().clock.wallSeconds());
        d.set("watch", watch);
    }
    d.set("eggId", egg.data["_id"]);
    d.set("eggName", egg.getName());
    d.set("quickFixCost", data::models::tuning(meter.quickFixCost, 0));
    d.set("icon", meter.icon);
    return d;
}

// The lowest clean zone's time to the step after the base step, scaled by the modifier.
double cleanRedTime(const modelEgg& egg) {
    const Value fam = egg.bodydata.isTable() ? egg.bodydata["clean"] : Value();
    // A body without a clean table falls back on the egg's own red time, and the modifier is then
    // not applied.
    if (!fam.isTable()) return egg.timeToRed("clean");
    const int base = static_cast<int>(fam["baseidx"].toNumber(0));
    // With baseidx 1, a val of 1000 in step 2 and a modifier of 0.5 the target is 500. A missing
    // baseidx counts as 0 and so picks step 1.
    const double target = fam["steps"][base + 1]["val"].toNumber(0) * data::models::tuning("CLEAN_NOTIFICATION_RED_MODIFIER", 1);
    return egg.timeToValue("clean", target);
}

double tune(const char* key, double fallback) { return data::models::tuning(key, fallback); }

}  // namespace

// Feral, sickness, grow and hatch after the care push: the moments the egg manager acts on
// (feralNotif, sicknessNotif) are set whatever the player's push choices; the pushes follow those
// choices. A sleeping egg gets only its grow or hatch push.
int push::scheduleFateOf(const std::shared_ptr<modelEgg>& egg, double careDelay) {
    const double now = platform::engine().clock.wallSeconds();
    // The draws follow the time, as the phones' builds do: the last six digits, reversed.
    {
        // For 1700123456 the tail is 123456 and the seed 654321; one second later the seed is
        // 754321. Reversing puts the fastest changing digit in front, so schedulings close in time
        // start from seeds far apart. The seed must be set before the draws below.
        const std::string digits = std::to_string(static_cast<int64_t>(now));
        std::string tail = digits.substr(digits.size() > 6 ? digits.size() - 6 : 0);
        std::reverse(tail.begin(), tail.end());
        util::randomseed(std::stod(tail));
    }
    const std::string name = egg->getName();
    const std::string status = egg->getStatus();
    // A sleeping egg neither runs away nor falls sick in its sleep: no new moments for either, but
    // it still grows and hatches.
    const bool asleep = egg->isSleeping();
    int posted = 0;
    // The horizon is the moment the egg runs away; a sickness or growth at or after it is left
    // out. It stays at kTooFar when no such moment is drawn here.
    double horizon = kTooFar;
    if (!asleep && status != "preFeral" && status != "feral") {
        const double rate = tune("FERAL_CHECK_RATE", 4) * 3600;
        // CancelEggNotifications stamps feralupdate with the current time, so within
        // UpdateEggNotifications last - now is about 0. An egg without the field counts from now.
        const double last = egg->data["feralupdate"].isNumber() ? egg->data["feralupdate"].toNumber() : now;
        // The first check lies one rate after the care push. With the fallback rate of 4 hours, a
        // careDelay of 3600 and feralupdate equal to now, at starts at 3600 + 0 + 14400 = 18000
        // seconds.
        double at = careDelay + (last - now) + rate;
        // With the fallbacks, 72 hours hold 18 checks of 4 hours. The test on rate also keeps the
        // division away from 0.
        const int checks = rate > 0 ? static_cast<int>(std::floor(tune("FERAL_CERTAIN_TIME", 72) * 3600 / rate)) : 0;
        const double chance = egg->getFeralChance();
        // Each failed draw moves the moment one rate on: after two failures the 18000 above has
        // become 46800. When all the checks fail the loop simply ends, so the last moment reached
        // is used and an egg in this branch always gets one.
        for (int i = 0; i < checks; ++i) {
            if (util::random() <= chance) break;
            at += rate;
        }
        // An old feralupdate can put the moment in the past. It is lifted to 1 second ahead, since
        // PostEggNotification refuses a delay of 0 or less.
        at = std::max(at, 1.0);
        horizon = at;
        egg->data.set("feralNotif", now + at);
        if (PostEggNotification(tbl({{"egg", Value(egg)},
                                     {"text", platform::arr({"NOTIF_EGG_FERAL", name})},
                                     {"title", platform::arr({"NOTIF_TITLE_FERAL"})},
                                     {"category", "notifEggFeral"},
                                     {"delay", at}})))
            ++posted;
    }
    if (!asleep && !egg->data["vaccinated"].truthy() && egg->data["sickness"].toString("none") == "none") {
        double chance = tune("SICKNESS_BASE_CHANCE", 5);
        // Each sick egg of the player adds this egg's sickContagionChance. The egg itself cannot
        // count, being healthy in this branch. A base of 5 and two sick eggs at 3 each make 11.
        if (auto user = data::models::sessionUser())
            for (const auto& other : user->getEggs())
                if (other && other->data["sickness"].toString("none") != "none")
                    chance += egg->bodydata["sickContagionChance"].toNumber(0);
        const double step = tune("SICKNESS_TIME_BETWEEN_CHECKS", 14400);
        // With the fallbacks the checks fall at 3600, 18000, 32400 and so on, 259200 / 14400 = 18
        // of them at most.
        double at = tune("SICKNESS_FIRST_CHECK_DELAY", 3600);
        const int checks = step > 0 ? static_cast<int>(std::floor(tune("SICKNESS_CERTAIN_TIME", 259200) / step)) : 0;
        const double dirtyAt = cleanRedTime(*egg);
        std::optional<double> found;
        for (int i = 0; i < checks; ++i) {
            // The dirt modifier counts only for checks after the egg has turned dirty, so the
            // chance can rise within the loop. With dirtyAt at 20000, the checks at 3600 and 18000
            // use the plain chance and the one at 32400 the raised one.
            const double c = chance + (dirtyAt < at ? egg->bodydata["sicknessDirtyMod"].toNumber(0) : 0);
            if (std::floor(util::random(1, 100)) < c) {
                found = at;
                break;
            }
            at += step;
        }
        // A sickness that would come after the egg has run away gets neither a moment nor a push.
        if (found && *found < horizon) {
            egg->data.set("sicknessNotif", now + *found);
            if (PostEggNotification(tbl({{"egg", Value(egg)},
                                         {"text", platform::arr({"NOTIF_EGG_SICK", name})},
                                         {"title", platform::arr({"NOTIF_TITLE_SICK"})},
                                         {"category", "notifEggSick"},
                                         {"delay", *found}})))
                ++posted;
        }
    }
    const double grow = egg->timeToNextGrowthStage();
    if (grow > 0 && grow < horizon) {
        const Value stages = egg->bodydata.isTable() ? egg->bodydata["stages"] : Value();
        // From the last stage the next growth is the hatching: with 4 stages, a growthStage of 4
        // picks the hatch texts and 3 the grow texts. Without a stages table the grow texts are
        // used.
        const bool last = stages.isTable() && egg->data["growthStage"].toNumber(1) >= static_cast<double>(stages.length());
        if (PostEggNotification(tbl({{"egg", Value(egg)},
                                     {"text", platform::arr({last ? "NOTIF_EGG_HATCH" : "NOTIF_EGG_GROW", name})},
                                     {"title", platform::arr({last ? "NOTIF_TITLE_HATCH" : "NOTIF_TITLE_GROW"})},
                                     {"category", "notifEggGrowHatch"},
                                     {"delay", grow}})))
            ++posted;
    }
    // Set whether or not a push was posted, because the moments above may have changed.
    egg->dirty = true;
    return posted;
}

push::~push() {
    // The handlers hold only a weak pointer and would do nothing from now on, but without this
    // they would stay registered with the runtime.
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
}

int64_t push::PostEggNotification(const Value& options) {
    auto egg = options["egg"].as<modelEgg>();
    const double delay = options["delay"].toNumber(0);
    const std::string category = options["category"].toString("");
    // Every refusal returns 0, the same as a failed schedule(), so callers count a push only on a
    // nonzero id.
    if (!egg || !egg->data.isTable()) return 0;
    // Written as a negation so that a delay that is not a number is refused too. The care push of
    // a meter already red arrives here with 0.
    if (!(delay > 0)) {
        Log::debug("push: an egg push would be scheduled for right now; skipped");
        return 0;
    }
    if (delay >= kTooFar) {
        Log::debug("push: an egg push lies too far into the future; skipped");
        return 0;
    }
    // The service sends a category's pushes only while the player keeps it on.
    if (!category.empty() && !categoryOn(category)) return 0;
    auto* notes = platform::notifications();
    if (!notes) {
        Log::info("push: no local notifications here; the egg push is not scheduled");
        return 0;
    }
    platform::native::NotificationOptions o;
    o.alert = pushText(options["text"]);
    o.badge = 1;
    o.custom = tbl({{"category", category}, {"egg", egg->data["_id"]}, {"title", pushText(options["title"])}});
    if (options["data"].isTable()) o.custom.set("data", options["data"]);
    // Buttons are an iPhone notification's own; other systems show the push without them.
    if (options["buttons"].isTable()) {
        auto c = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
        if (c && c->IOS) o.custom.set("buttons", options["buttons"]);
    }
    const double postedAt = platform::engine().clock.wallSeconds();
    const int64_t id = notes->schedule(delay, o);
    if (id == 0) return 0;
    // A scheduling newer than this post (the egg's last one lies after it) outdates the push.
    if (egg->data["lastpushtime"].isNumber() && egg->data["lastpushtime"].toNumber() > postedAt) {
        notes->cancel(id);
        Log::debug("push: an egg push of an outdated scheduling is cancelled at once");
        return 0;
    }
    if (!egg->data["notifications"].isTable()) egg->data.set("notifications", platform::arr({}));
    // CancelEggNotifications can withdraw only the pushes listed here, so an id that is not kept
    // could no longer be cancelled through the egg. It is stored as a double, which is exact up to
    // 2^53.
    egg->data["notifications"].table()->append(Value(static_cast<double>(id)));
    egg->dirty = true;
    Log::debug("push: egg {} \"{}\" in {} s", egg->data["_id"].toString(""), o.alert, delay);
    return id;
}

int push::ScheduleEggNotifications(const std::shared_ptr<modelEgg>& egg, const Value& options) {
    // The notifications table must already be there: an egg without one is neither scheduled nor
    // cancelled.
    if (!egg || !egg->data.isTable() || !egg->data["notifications"].isTable()) return 0;
    const std::string status = egg->getStatus();
    if (status == "dead" || status == "buried" || status == "hatched" || status == "feral") return 0;
    auto user = data::models::sessionUser();
    if (!user || user->sess("tutAll") != Value("done")) return 0;
    const std::string name = egg->getName();
    int posted = 0;
    // Care: the meter that turns red first (the earlier one on a tie).
    const Meter* meter = &kMeters[0];
    double delay = modelEgg::kNever;
    for (const auto& m : kMeters) {
        // clean goes through cleanRedTime for its modifier. With food at 5400, mood and energy at
        // 3600 and clean at 9000, mood is chosen, since energy is not strictly shorter.
        const double t = std::string(m.stat) == "clean" ? cleanRedTime(*egg) : egg->timeToRed(m.stat);
        if (t < delay) {
            delay = t;
            meter = &m;
        }
    }
    // delayOverride counts only together with statOverride. An unknown meter name keeps the
    // computed meter but still takes the given delay.
    if (options["statOverride"].isString()) {
        const std::string wanted = options["statOverride"].str();
        for (const auto& m : kMeters)
            if (wanted == m.stat) meter = &m;
        if (options["delayOverride"].isNumber()) delay = options["delayOverride"].toNumber();
    }
    // A negative time becomes 0. PostEggNotification then refuses the care push, yet
    // scheduleFateOf still uses the 0 as the start of its feral checks.
    delay = std::max(0.0, delay);
    if (PostEggNotification(tbl({{"egg", Value(egg)},
                                 {"text", platform::arr({"NOTIF_EGG_CARE", name})},
                                 {"title", platform::arr({meter->title})},
                                 {"category", "notifEggCare"},
                                 {"delay", delay},
                                 {"buttons", platform::arr({tbl({{"id", "notifEggCare"}, {"text", "Buy"}})})},
                                 {"data", careWatchData(*egg, *meter)}})))
        ++posted;
    if (egg->isSleeping()) {
        const double wake = egg->timeToEnergyMax();
        // A waking 30 seconds away or less is not announced.
        if (wake > 30 &&
            PostEggNotification(tbl({{"egg", Value(egg)},
                                     {"text", platform::arr({"NOTIF_EGG_WAKE", name})},
                                     {"title", platform::arr({"NOTIF_TITLE_WAKE"})},
                                     {"category", "notifEggCare"},
                                     {"delay", wake}})))
            ++posted;
    }
    // The delay is passed on with its overrides, so a later care push also moves the feral moment
    // back.
    posted += scheduleFateOf(egg, delay);
    egg->data.set("lastpushtime", platform::engine().clock.wallSeconds());
    return posted;
}

void push::CancelEggNotifications(const std::shared_ptr<modelEgg>& egg) {
    if (!egg || !egg->data.isTable() || !egg->data["notifications"].isTable()) return;
    Value ids = egg->data["notifications"];
    // Counting down to 1 lets the unsigned index end at 0 without wrapping. Without a notification
    // service the ids are dropped all the same.
    if (auto* notes = platform::notifications())
        for (size_t i = ids.length(); i >= 1; --i) notes->cancel(static_cast<int64_t>(ids[static_cast<int>(i)].toNumber(0)));
    egg->data.set("notifications", platform::arr({}));
    egg->data.set("feralNotif", Value());
    // Clearing the moment and restarting feralupdate sets the feral clock back: the next
    // scheduling counts its checks from now.
    egg->data.set("feralupdate", platform::engine().clock.wallSeconds());
    egg->dirty = true;
}

void push::UpdateEggNotifications(const std::shared_ptr<modelEgg>& egg) {
    // The order matters: cancelling resets feralupdate, which scheduling reads, and empties the id
    // list, which scheduling fills. The other way round the new pushes would be cancelled at once.
    CancelEggNotifications(egg);
    ScheduleEggNotifications(egg);
}

void push::listen() {
    // The object must already be owned by a shared pointer. The handlers get a weak one so that
    // the runtime's listener list does not keep the service alive.
    std::weak_ptr<push> weak = std::static_pointer_cast<push>(shared_from_this());
    // Update obeys the cooldown, UpdateNow passes it but restarts it, and Cancel neither reads nor
    // changes it.
    enum class Act { Update, UpdateNow, Cancel };
    auto on = [&](const char* name, Act act) {
        listeners_.push_back(platform::runtime().addEventListener(name, [weak, act](const Value& e) -> Value {
            auto p = weak.lock();
            auto egg = e["egg"].as<modelEgg>();
            if (!p || !egg) return {};
            auto app = game::context();
            // During the tutorial these events are ignored, the cancelling ones included.
            if (app && app->session["intutorial"].truthy()) return {};
            if (act == Act::Cancel) {
                p->CancelEggNotifications(egg);
                return {};
            }
            // One cooldown for all eggs: a burst of care updates the first egg only.
            const double now = platform::engine().clock.wallSeconds();
            // The first event passes because lastUpdate_ is still empty.
            if (act == Act::Update && p->lastUpdate_ && now - *p->lastUpdate_ < kCooldown) return {};
            p->lastUpdate_ = now;
            p->UpdateEggNotifications(egg);
            return {};
        }));
    };
    for (const char* n : {"evtEggTickleFinished", "evtEggReadingSuccess", "evtEggFeedingSuccess", "evtMinigameLeft", "evtEggAsleep",
                          "evtEggAwakened", "evtEggSick", "evtEggCured", "evtEggPrefFulfilled", "evtEggVaccinated",
                          "evtEggFinishedGrowing", "evtCleaningFinished", "evtEggPrefDismissed", "evtEggAdopted", "evtEggUnferal",
                          "evtTutorialFinished", "evtMedicineUsed"})
        on(n, Act::Update);
    for (const char* n : {"evtEggRenamed", "evtMultiplayerEggTaken", "evtMultiplayerEggAccepted"}) on(n, Act::UpdateNow);
    for (const char* n : {"evtEggFeral", "evtEggHatched", "evtEggDied", "evtMultiplayerEggSent", "evtDeclineResurrect"})
        on(n, Act::Cancel);
}

}  // namespace util
