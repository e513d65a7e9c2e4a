// The decisions about the player's eggs that belong to no one scene: neglected eggs run away and
// runaway eggs die (every frame), sicknesses end and start (on resume), the shown egg tallies its
// report card, the notices beyond the eggs' own, the companion watch's summary, the clothing fix of
// old records and the haunting window. The checks of the player's own eggs do nothing during a
// visit: the manager's eggs are then the visited player's.

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/HauntingEvents.h"
#include "game/data/HouseData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/sicknessData.h"
#include "game/data/stats/statengine.h"
#include "game/data/serviceLinks.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/util/l10n.h"
#include "game/util/random.h"

namespace data {

using models::modelBase;
using models::modelEgg;
using models::modelHouse;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Tuning of `B` in hours or as a chance; downloaded data may hold anything, so only a finite
// number in range counts.
double tuning(const char* key, double shipped, double lo, double hi) {
    // A value that is out of range is replaced by the shipped one, not clamped: a
    // FERAL_EGG_DEATH_CHANCE of 1.5 yields 0.1, not 1.
    Value v = qvl1000::global("B")[key];
    double d = v.isNumber() ? v.toNumber() : shipped;
    return std::isfinite(d) && d >= lo && d <= hi ? d : shipped;
}
constexpr double kFeralCheckRateHours = 4;
constexpr double kFeralDeathCheckRateHours = 24;
constexpr double kFeralEggDeathChance = 0.1;

// Zero and an absent field both mean that no time is scheduled.
bool isSet(const Value& v) { return v.isNumber() && v.toNumber() != 0; }

constexpr const char* kMeters[] = {"food", "mood", "energy", "clean"};

}  // namespace

// The replaceable callback wins over the application. With neither, the name is empty and so
// matches none of the view names compared here.
std::string eggmanager::viewName() const {
    if (currentViewName) return currentViewName();
    if (auto app = qvl1000::global("APP").as<qvl1100::qvApplicationBase>())
        return app->getCurrentViewName().value_or("");
    return "";
}

void eggmanager::update(const Value&) {
    if (isVisiting()) return;
    // Hours become seconds here: the shipped 4 hours are 14400 s. The lower bound of 1/3600 hour
    // keeps both intervals at one second or more, so the division by the period further down never
    // meets zero.
    const double rate = tuning("FERAL_CHECK_RATE", kFeralCheckRateHours, 1.0 / 3600, 1e6) * 3600;
    const double period = tuning("FERAL_DEATH_CHECK_RATE", kFeralDeathCheckRateHours, 1.0 / 3600, 1e6) * 3600;
    const double chance = tuning("FERAL_EGG_DEATH_CHANCE", kFeralEggDeathChance, 0, 1);
    const std::string view = viewName();
    // A copy: dying or turning may change the map.
    auto current = eggs;
    // The copied pointers also keep each egg alive until the loop ends, even when a rule removes
    // it from the manager's map.
    for (auto& [id, egg] : current) {
        if (!egg || !egg->data.isTable() || egg->deleted) continue;
        Value rec = egg->data;
        const std::string status = egg->getStatus();
        const double now = modelBase::now();
        const std::string name = rec["name"].toString();

        if (rec["seenFeral"].truthy()) {
            const double e = now - rec["deathupdate"].toNumber(0);
            if (e >= period) {
                // Makes up for the periods missed while the game was closed with one roll. With
                // the shipped values and 60 hours passed, n is 2, r is 43200 s and the chance of
                // dying is 1 - 0.9 * 0.9 = 0.19.
                const double n = std::floor(e / period);
                const double r = std::fmod(e, period);
                const double dying = 1 - std::pow(1 - chance, n);
                if (dying >= util::random()) {
                    Log::debug("{} has died while feral!", name);
                    if (eggRules.die) eggRules.die(*egg);
                } else {
                    // Keeps the unfinished part of a period: in the 60-hour case the last 12 hours
                    // still count, so the next roll comes 12 hours from now rather than 24.
                    rec.set("deathupdate", now - r);
                    egg->dirty = true;
                }
            }
        }

        // Stands after the death roll on purpose: a feral egg has to reach that roll but must not
        // be considered for turning feral again.
        if (status == "feral" || status == "dead" || rec["isReferral"].truthy() || rec["inLimbo"].truthy()) continue;
        bool turn = false;
        // A scheduled time replaces the random check: while it lies in the future, no roll is made
        // for this egg.
        if (isSet(rec["feralNotif"])) {
            if (now >= rec["feralNotif"].toNumber()) {
                Log::debug("{} is going feral due to notification timestamp!", name);
                turn = true;
                // Absent, as by default: the catch-up ends at the earlier of now and this time.
                rec.set("feralNotif", Value());
                egg->dirty = true;
            }
        } else if (now - rec["feralupdate"].toNumber(0) >= rate) {
            // Without a feralChance rule the chance counts as 0. This roll is made once however
            // many intervals have passed, unlike the death roll above.
            const double feral = eggRules.feralChance ? eggRules.feralChance(*egg) : 0;
            if (util::random() < feral)
                turn = true;
            else {
                rec.set("feralupdate", now);
                egg->dirty = true;  // the check's time is kept: a kill does not draw it again
            }
        }
        // A sleeping egg does not turn in this pass, whichever branch asked for it.
        if (turn && status != "sleeping") {
            // In the care room the egg only becomes pre-feral, so it does not run away while that
            // room is the current view.
            if (view == "vGame") {
                Log::debug("Egg has gone pre-feral in a care room!");
                if (eggRules.goPreFeral) eggRules.goPreFeral(*egg);
            } else {
                Log::debug("Egg has gone feral!");
                if (eggRules.goFeral) eggRules.goFeral(*egg);
            }
        }
    }
    // Comes after the egg loop, so requests are checked once this frame's deaths and turns have
    // been applied.
    auto user = sessionUser();
    // The tutorial flag is a session flag of the user, as the stats engine and the report card read it.
    if (requestEngine && user && user->data.isTable() && user->data.path("sess.tutAll") == Value("done") &&
        (view == "vGame" || view == "vNursery"))
        requestEngine->checkRequests();
}

// The visit guard is here because checkEggSickness has none of its own; another caller has to make
// sure that no visit is running.
void eggmanager::system(const Value& event) {
    if (event["type"] == Value("applicationResume") && !isVisiting()) checkEggSickness();
}

void eggmanager::tallyGrades(const Value& event) {
    if (isVisiting()) return;
    // `view` names the opened view, or is the view itself (then the current view decides below).
    // Heard for two events: a resume carries neither field.
    Value openedView = platform::seams::probe(event, "view");
    // A view given by name must be "vGame". A view given as an object passes here whatever it is,
    // and the viewName() test below decides. An event without a view does not count as opened.
    const bool opened = event["name"] == Value("evtViewOpened") &&
                        (openedView.isString() ? openedView.str() == "vGame" : !openedView.isNil()) &&
                        !platform::seams::probe(event, "fromAdoption").truthy() && !openedView["fromAdoption"].truthy();
    const bool resumed = event["name"] == Value("system") && event["type"] == Value("applicationResume");
    if (!(opened || resumed) || viewName() != "vGame") return;
    // The timer holds only a weak pointer, so a pending tally does not keep the manager alive. The
    // visit test is repeated inside because a visit may have begun during the delay.
    std::weak_ptr<eggmanager> weak = std::static_pointer_cast<eggmanager>(shared_from_this());
    // Lets the care scene finish opening first.
    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto m = weak.lock();
        if (!m || m->isVisiting()) return;
        auto egg = m->currentViewEgg ? m->currentViewEgg() : nullptr;
        if (egg && m->eggRules.tallyGrades) m->eggRules.tallyGrades(*egg);
    });
}

// Works in two steps: the loop ends sicknesses that have run their time and collects the eggs due
// to fall ill, then all collected eggs receive one and the same sickness. That is why infection
// waits until every egg has been looked at.
void eggmanager::checkEggSickness() {
    const double now = modelBase::now();
    std::string running;
    std::vector<std::shared_ptr<modelEgg>> falling;
    auto current = eggs;
    for (auto& [id, egg] : current) {
        if (!egg || !egg->data.isTable()) continue;
        Value rec = egg->data;
        const std::string sickness = rec["sickness"].toString("none");
        if (sickness != "none" && !sickness.empty()) {
            Value entry = sicknessData::getData(sickness);
            // A sickness without a duration counts as 0 seconds, so it ends at the first check
            // after its start time.
            const double duration = entry["duration"].toNumber(0);
            if (now - rec["sicknessTime"].toNumber(0) >= duration) {
                Log::debug("### REMOVE EGG SICKNESS ###");
                if (eggRules.removeSickness) eggRules.removeSickness(*egg);
            } else {
                // A sickness still running on one egg is what the others catch. When several are
                // running, the one seen last in the loop is used.
                running = sickness;
            }
            // An egg that was ill at the start of the check is done here, so one just cured cannot
            // fall ill again in the same pass.
            continue;
        }
        const std::string status = egg->getStatus();
        if (isSet(rec["sicknessNotif"]) && rec["sicknessNotif"].toNumber() <= now && status != "feral" &&
            status != "sick" && status != "dead" && status != "buried")
            falling.push_back(egg);
    }
    if (falling.empty()) return;
    // Draws only when no egg is still ill, and once for the whole group rather than once per egg.
    if (running.empty()) running = sicknessData::drawSickness();
    if (running.empty()) return;
    std::string lower = running;
    // Only the analytics field is in lower case; the egg receives the name unchanged. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& egg : falling) {
        if (eggRules.setSickness) eggRules.setSickness(*egg, running);
        AT("sickegg", tbl({{"sickness", lower}}));
    }
}

void eggmanager::scheduleNotifications() {
    auto* notes = platform::notifications();
    // The egg pushes (with a category) belong to the push service, which keeps them per egg.
    if (notes)
        for (const auto& n : notes->pending())
            if (!n.options.custom["category"].isString()) notes->cancel(n.id);
    // During a visit the notices must still be planned from the player's own houses and eggs.
    // Every path from here has to reach putShownBack at the end, so do not add an early return in
    // between.
    const Value shown = putHomeInPlaceForVisit();
    HauntingEvents::scheduleNotifications();
    auto user = sessionUser();
    Value nestara = user && user->data.isTable() ? user->data["nestara"] : Value();
    Value month = nestara["birthMonth"], day = nestara["birthDay"];
    if (notes && month.isNumber() && day.isNumber() && month.toNumber() >= 1 && month.toNumber() <= 12 &&
        day.toNumber() >= 1 && day.toNumber() <= 31) {
        const double now = platform::engine().clock.wallSeconds();
        // Gives 08:00 local time on the birthday in this year plus the offset, and reports whether
        // the date could be converted.
        auto fireTime = [&](int yearOffset, double& out) {
            platform::DateRecord d = platform::localDate(now);
            d.year += yearOffset;
            d.month = static_cast<int>(month.toNumber());
            d.day = static_cast<int>(day.toNumber());
            d.hour = 8;
            d.min = 0;
            d.sec = 0;
            return platform::localToSeconds(d, -1, out);
        };
        double fire = 0;
        // On the birthday itself at 09:00, this year's 08:00 has passed, so next year's date is
        // taken. At 07:00 the notice still fires the same day.
        if (fireTime(0, fire) && fire < now) fireTime(1, fire);
        if (fire >= now) {
            platform::native::NotificationOptions o;
            o.alert = util::l10n::initialized() ? L("BIRTHDAY_EVENT_NOTIF") : "BIRTHDAY_EVENT_NOTIF";
            o.badge = 1;
            // The empty table carries no category, so the next call cancels this notice in its
            // first loop and plans it anew instead of adding a second one.
            o.custom = tbl();
            notes->schedule(fire - now, o);
        }
    }
    putShownBack(shown);
}

Value eggmanager::watchRecord(const modelEgg& egg, double now) const {
    Value rec = egg.data;
    const std::string status = egg.getStatus();
    Value out = tbl();
    // These eggs get no meter times. A pre-feral egg is not among them, so it is sent with its
    // meters although it is flagged feral below.
    const bool away = status == "feral" || status == "hatched" || status == "dead" || status == "buried";
    if (auto engine = stats::eggtimer(); engine && !away) {
        Value toRed = tbl(), fromFull = tbl();
        engine->simToRed(egg, toRed, false);
        engine->simToRed(egg, fromFull, true);
        for (const char* meter : kMeters) {
            // The meter's own key holds a point in time, while its MaxTimeDelta holds a length.
            // With now at 1000 and 600 s left for food, "food" becomes 1600, but a full-meter span
            // of 7200 is sent as 7200. A meter without a number is left out.
            if (toRed[meter].isNumber()) out.set(meter, now + toRed[meter].toNumber());
            if (fromFull[meter].isNumber()) out.set(std::string(meter) + "MaxTimeDelta", fromFull[meter]);
        }
    }
    out.set("basket", rec["slot"]);
    out.set("name", rec["name"]);
    out.set("sleeping", status == "sleeping");
    out.set("feral", status == "feral" || status == "preFeral");
    out.set("feralTime", rec["feralNotif"]);
    out.set("sick", rec["sickness"].toString("none") != "none");
    out.set("sicknessTime", rec["sicknessNotif"]);
    out.set("multiplayer", rec["isMultiplayer"].truthy());
    return out;
}

Value eggmanager::watchEggs() const {
    // One time is taken for all eggs, so the meter times in the map share the same base.
    const double now = modelBase::now();
    Value map = tbl();
    for (auto& [id, egg] : eggs)
        if (egg && egg->data.isTable()) map.set(egg->_id, watchRecord(*egg, now));
    return map;
}

void eggmanager::syncEggsWithWatch() {
    auto watch = data::watchLink();
    if (!watch || !watch->isSupported()) return;
    watch->sync("eggs", watchEggs(), 0);
}

void eggmanager::fixEggModels() {
    // Iterates over a copy, so a fix that changes the manager's map cannot disturb the loop.
    auto current = eggs;
    for (auto& [id, egg] : current)
        if (egg) egg->fixModel();
}

bool eggmanager::checkForHauntingWindow() {
    std::shared_ptr<modelHouse> haunted;
    for (auto& [id, h] : houses)
        if (h && h->data.isTable() && h->data["housetype"] == Value("haunted")) {
            haunted = h;
            break;
        }
    if (!haunted) return false;
    auto [def, state] = modelHouse::getHouseData(*haunted);
    // The price comes from the entry for the house's present state. A missing price counts as 0
    // and opens the window; a price of 500, or one that is no number, keeps it closed.
    Value price = def[state]["price"];
    if (price.isNil()) price = 0;
    const bool open = price.isNumber() && price.toNumber() == 0;
    // The timer is set up only while the window is open, so calling this does more than answer the
    // question.
    if (open) HauntingEvents::setupHauntingTimer(haunted);
    return open;
}

}  // namespace data
