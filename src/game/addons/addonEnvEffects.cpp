/*
 * Works out the season and weather of a date and drives the visual layer and the timed special
 * events that go with them. The free functions derive the weather from the date, the hemisphere
 * and the weight data, so no forecast is stored and the same day gives the same answer. The
 * service object turns that answer into a record for its layer and runs the timers that draw
 * events. In development builds, arguments kept in the session can override date, hemisphere and
 * weather, and most lookups pass through them. Time and weather are paused separately, and a new
 * service starts with both paused.
 */
#include "game/addons/addonEnvEffects.h"

#include <set>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/weatherdata.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/system.h"

namespace addons::addonEnvEffects {

using platform::tbl;
using platform::Value;
namespace wd = data::weatherdata;

namespace {

// The southern country codes as a set, built on first use.
const std::set<std::string>& southernSet() {
    static const std::set<std::string> set = [] {
        std::set<std::string> out;
        const Value list = wd::EnvironmentalEffectsWeights()["southern"]["countries"];
        for (size_t i = 1; i <= list.length(); ++i) out.insert(list[static_cast<int>(i)].toString(""));
        return out;
    }();
    return set;
}

// Holds the name of the view that paused the weather through the free functions, empty after a
// resume. The service's own pauses, such as the one on suspend, do not touch it.
std::string& pausedBy() {
    static std::string v;
    return v;
}

std::shared_ptr<addonEnvironmentalEffects> service() {
    auto app = game::context();
    return app ? app->enveffects : nullptr;
}

}  // namespace

// Gives nil outside development builds, so the overrides have no effect there even if the session
// holds some.
Value debugArgs() {
    if (!game::developmentBuild()) return {};
    Value a = data::models::appSession()["debug_weather_args"];
    return a.isTable() ? a : Value();
}

std::string seasonOfMonth(int month) { return seasonOf("northern", month); }

std::string seasonOf(const std::string& hemisphere, int month) {
    // Wraps any month number into 1 to 12, so that 0 becomes 12 and 13 becomes 1.
    const int m = ((month - 1) % 12 + 12) % 12 + 1;
    // Any name other than "southern" is read as the northern hemisphere.
    const Value hemi = wd::EnvironmentalEffectsWeights()[hemisphere == "southern" ? "southern" : "northern"];
    return hemi["seasons"][wd::Index2Month(m)].toString("");
}

std::vector<std::pair<std::string, int>> weatherWeights(const std::string& season) {
    std::vector<std::pair<std::string, int>> out;
    // The same in both hemispheres; walked in the data's fixed order.
    const Value weights = wd::EnvironmentalEffectsWeights()["northern"]["weather"][season];
    // getWeatherOfDate adds the weights up in this order, so a different order would give many
    // dates another weather even with the same weights.
    const Value order = wd::weatherWalkOrder()[season];
    for (size_t i = 1; i <= order.length(); ++i) {
        const std::string name = order[static_cast<int>(i)].toString("");
        out.emplace_back(name, static_cast<int>(weights[name].toNumber(0)));
    }
    return out;
}

// Together these three leave hours 19 to 5 as night.
bool isDaytime(const platform::DateRecord& date) { return date.hour >= 7 && date.hour <= 17; }
bool isDawn(const platform::DateRecord& date) { return date.hour == 6; }
bool isDusk(const platform::DateRecord& date) { return date.hour == 18; }

platform::DateRecord getDate(bool utc, double offsetSeconds) {
    double now = platform::engine().clock.wallSeconds();
    platform::DateRecord forced;
    int dst = -1;
    // A forced date replaces the clock only if it converts to a time; otherwise the real time
    // stays. The offset is added in both cases.
    if (Value a = debugArgs(); a.isTable() && platform::dateFromValue(a["date"], forced, dst)) {
        double s = 0;
        if (platform::localToSeconds(forced, dst, s)) now = s;
    }
    const double t = now + offsetSeconds;
    return utc ? platform::utcDate(t) : platform::localDate(t);
}

std::string getCountry() {
    std::string c = platform::localeCountry();
    return c.empty() ? "US" : c;
}

std::string hemisphereOf(const std::string& country) {
    // The override applies only when the caller names no country; an explicit country is looked up
    // as given.
    if (country.empty())
        if (Value a = debugArgs(); a["hemisphere"].isString()) return a["hemisphere"].str();
    const std::string c = country.empty() ? getCountry() : country;
    return southernSet().count(c) ? "southern" : "northern";
}

std::pair<std::string, std::string> getWeatherOfDate(const platform::DateRecord& date, const std::string& hemisphere) {
    const std::string hemi = hemisphere.empty() ? hemisphereOf() : hemisphere;
    const std::string season = seasonOf(hemi, date.month);
    // A forced weather skips the draw, but the season still comes from the date.
    if (Value a = debugArgs(); a["weather"].isString()) return {a["weather"].str(), season};
    // Seeded by the day's midnight, read as local time without summer time.
    platform::DateRecord midnight = date;
    // With the time of day cleared, every hour of a date leads to the same seed and so to the same
    // weather.
    midnight.hour = midnight.min = midnight.sec = 0;
    double seed = 0;
    if (!platform::localToSeconds(midnight, 0, seed)) seed = 0;
    // The generator is shared with other code, so its state is saved here and put back after the
    // draw. Without that, each weather query would restart everyone's random sequence.
    const double saved = util::scurr();
    util::randomseed(seed);
    // These discarded draws are part of the result: changing their number would change the weather
    // that dates are given.
    for (int i = 0; i < 3; ++i) util::random();
    const auto weights = weatherWeights(season);
    int total = 0;
    for (const auto& [name, w] : weights) total += w;
    // Picks a point on the summed weights. With weights 50, 30 and 20 and a draw of 0.65, r is 65;
    // the running sums are 50 and then 80, so the second weather is taken.
    const int r = static_cast<int>(std::floor(util::random() * total));
    util::randomseed(saved);
    int sum = 0;
    for (const auto& [name, w] : weights) {
        sum += w;
        if (sum > r) return {name, season};
    }
    // Reached when no running sum passes r, as when the weights are all 0; the first weather is
    // then used.
    return {weights.front().first, season};
}

WeatherData getWeatherData(const platform::DateRecord& date, const std::string& hemisphere) {
    auto [weather, season] = getWeatherOfDate(date, hemisphere);
    WeatherData d;
    d.weather = weather;
    d.season = season;
    auto nonEmpty = [](const Value& v) { return v.isTable() && !v.table()->empty(); };
    const Value base = wd::EnvironmentalEffectsDefinitions()[weather];
    // The merges below write into the record, so it must be a deep copy or they would alter the
    // shared definitions.
    d.record = base.isTable() ? Value(base.table()->deepCopy()) : Value(platform::Table::make());
    // Later merges win: the season's values go over the base, and those for the time of day go
    // over both.
    if (Value over = wd::SeasonalEffectsDefinitions()[season][weather]; over.isTable()) wd::weatherMerge(d.record, over);
    bool merged = false;
    if (isDawn(date) && nonEmpty(d.record["sunrise"])) {
        wd::weatherMerge(d.record, d.record["sunrise"]);
        merged = true;
    }
    if (isDusk(date) && nonEmpty(d.record["sunset"])) {
        wd::weatherMerge(d.record, d.record["sunset"]);
        merged = true;
    }
    // Hours 6 and 18 are not daytime either, so a weather without a sunrise or sunset part falls
    // back to its night look then. The flag keeps night values from covering a sunrise or sunset
    // that was merged.
    if (!merged && !isDaytime(date) && nonEmpty(d.record["night"])) wd::weatherMerge(d.record, d.record["night"]);
    return d;
}

std::string getMonth(const platform::DateRecord& date) {
    char buf[8];
    // The month is wrapped as in seasonOf, so March gives "m03" and the text fits the buffer.
    std::snprintf(buf, sizeof buf, "m%02d", ((date.month - 1) % 12 + 12) % 12 + 1);
    return buf;
}

std::pair<std::string, std::string> getWeather(double seconds) {
    // A negative time stands for now and goes through getDate, which respects a forced date. An
    // explicit time is used as it is.
    if (seconds >= 0) return getWeatherOfDate(platform::localDate(seconds));
    return getWeatherOfDate(getDate());
}

void pauseWeather(const std::string& view) {
    // The name is recorded even when no service exists yet.
    pausedBy() = view;
    if (auto s = service()) s->pauseWeather(view);
}

void pauseAndClearWeather(const std::string& view) {
    pausedBy() = view;
    if (auto s = service()) s->pauseAndClearWeather(view);
}

void resumeWeather() {
    pausedBy().clear();
    if (auto s = service()) s->resumeWeather();
}

// Returns a reference to the live string, so a caller that keeps it will see later pauses and
// resumes.
const std::string& weatherPausedBy() { return pausedBy(); }

}  // namespace addons::addonEnvEffects

namespace addons {

using platform::tbl;
using platform::Value;
namespace env = addonEnvEffects;
namespace events = data::environmentalEvents;

namespace {

events::Moment momentOf(const platform::DateRecord& date) {
    auto [weather, season] = env::getWeatherOfDate(date);
    return {date, weather, season};
}

}  // namespace

// One slot for the whole program. It must be filled before create() runs, or the service gets no
// layer and the weather methods do nothing.
addonEnvironmentalEffects::LayerMaker& addonEnvironmentalEffects::layerMaker() {
    static LayerMaker maker;
    return maker;
}

std::shared_ptr<addonEnvironmentalEffects> addonEnvironmentalEffects::create() {
    auto s = std::shared_ptr<addonEnvironmentalEffects>(new addonEnvironmentalEffects());
    if (auto& make = layerMaker()) make(*s);
    if (data::models::tuningValue("enableRandomEnvironmentalEffects").truthy()) {
        const double minutes = std::max(1.0, data::models::tuning("timeBetweenChecks", 10));
        // The callback holds only a weak pointer, so the timer does not keep the service alive.
        std::weak_ptr<addonEnvironmentalEffects> weak = s;
        s->eventTimerHandle = platform::engine().timers.performWithDelay(
            minutes * 60 * 1000,
            [weak](const Value&) {
                if (auto self = weak.lock()) self->checkForEvent();
            },
            0);
    }
    // Comes after the event timer is made so that this timer is paused as well; checks begin once
    // resumeTime is called.
    s->pauseTime();
    s->pauseWeather();
    return s;
}

addonEnvironmentalEffects::~addonEnvironmentalEffects() {
    for (auto* h : {&eventTimerHandle, &commonSpawnTimerHandle, &rareSpawnTimerHandle})
        if (*h) platform::engine().timers.cancel(*h);
    deleteVFX();
}

std::string addonEnvironmentalEffects::getSeason(int month) const { return env::seasonOf(env::hemisphereOf(), month); }

std::string addonEnvironmentalEffects::getSeason() const { return getSeason(env::getDate().month); }

void addonEnvironmentalEffects::pauseWeather(const std::string& view) {
    if (layer) layer->pause(view);
}

void addonEnvironmentalEffects::resumeWeather(const std::string& view) {
    if (!layer) return;
    layer->resume(view);
    // The date or weather may have changed during the pause, so the layer is compared with the
    // present record again.
    updateVFX();
}

void addonEnvironmentalEffects::pauseAndClearWeather(const std::string& view) {
    if (!layer) return;
    layer->pause(view);
    layer->clear();
}

void addonEnvironmentalEffects::stopWeather() {
    if (!layer) return;
    layer->pause();
    layer->clearRandomEvents();
    layer->clear();
}

void addonEnvironmentalEffects::updateVFX() {
    if (!layer) return;
    const auto date = env::getDate();
    const auto d = env::getWeatherData(date);
    // Unchanged data leaves the running effect alone instead of restarting it. The date is passed
    // as a pointer to a local, so the layer must copy it if it needs it after the call.
    if (!layer->isSameData(d.record)) layer->set(d.record, d.weather, d.season, &date);
}

void addonEnvironmentalEffects::deleteVFX() {
    if (layer) layer->destroy();
    layer = nullptr;
    vfx = nullptr;
}

void addonEnvironmentalEffects::pauseTime() {
    // The flag covers timers made during the pause as well: startWaiting reads it and pauses them
    // at once.
    timePaused_ = true;
    for (auto* h : {&eventTimerHandle, &commonSpawnTimerHandle, &rareSpawnTimerHandle})
        if (*h) platform::engine().timers.pause(*h);
}

void addonEnvironmentalEffects::resumeTime() {
    timePaused_ = false;
    for (auto* h : {&eventTimerHandle, &commonSpawnTimerHandle, &rareSpawnTimerHandle})
        if (*h) platform::engine().timers.resume(*h);
}

void addonEnvironmentalEffects::onSuspend() {
    // Must be read before pauseWeather, which stops the layer. onResume uses it to leave alone
    // weather that was already paused before the suspend.
    resumeWeatherAfterSuspend_ = layer && layer->running();
    pauseTime();
    pauseWeather();
}

void addonEnvironmentalEffects::onResume() {
    resumeTime();
    if (resumeWeatherAfterSuspend_) resumeWeather();
    resumeWeatherAfterSuspend_ = false;
}

events::Drawn addonEnvironmentalEffects::spawnEvent(const std::string& type, double windowMinutes) const {
    return events::spawnEvent(type, windowMinutes, momentOf(env::getDate()));
}

void addonEnvironmentalEffects::triggerEvent(const Value& event) {
    // Without a layer the event is dropped, not kept for later.
    if (layer && event.isTable()) layer->showEvent(event);
}

void addonEnvironmentalEffects::setEventTapped(const Value& event) {
    ++tappedEventCount;
    if (auto app = game::context()) app->AT("environmenttapped", tbl({{"specialevent", event["name"].toString("")}}));
}

std::vector<Value> addonEnvironmentalEffects::getStaticEvents(const platform::DateRecord& date) const {
    std::vector<Value> out;
    double at = 0;
    if (!platform::localToSeconds(date, -1, at)) return out;
    auto secondsOf = [](const Value& t, double& s) {
        platform::DateRecord d;
        d.year = static_cast<int>(t["year"].toNumber(1970));
        d.month = static_cast<int>(t["month"].toNumber(1));
        d.day = static_cast<int>(t["day"].toNumber(1));
        // A missing hour means noon, so an event given only by the days 1 May and 3 May runs from
        // 12:00 on the first to 12:00 on the last.
        d.hour = t["hour"].isNumber() ? static_cast<int>(t["hour"].toNumber()) : 12;
        d.min = static_cast<int>(t["min"].toNumber(0));
        d.sec = static_cast<int>(t["sec"].toNumber(0));
        return platform::localToSeconds(d, -1, s);
    };
    const Value& table = events::EventLookup();
    const auto moment = momentOf(date);
    for (size_t i = 1; i <= table.length(); ++i) {
        const Value e = table[static_cast<int>(i)];
        if (e["type"].toString("") != "static" || events::isEventFiltered(e, moment)) continue;
        double from = 0, to = 0;
        // Both ends are inclusive, and an event with a start or end that cannot be converted is
        // left out.
        if (secondsOf(e["starttime"], from) && secondsOf(e["endtime"], to) && at >= from && at <= to) out.push_back(e);
    }
    return out;
}

// Holds a drawn event back for its delay and then shows it. The slot must be one of this object's
// timer members: it marks the kind as busy for checkForEvent, and the callback writes to it
// through a pointer.
void addonEnvironmentalEffects::startWaiting(platform::TimerHandle& slot, const events::Drawn& drawn) {
    if (drawn.event.isNil()) return;
    auto self = std::static_pointer_cast<addonEnvironmentalEffects>(shared_from_this());
    std::weak_ptr<addonEnvironmentalEffects> weak = self;
    platform::TimerHandle* which = &slot;
    const Value event = drawn.event;
    slot = platform::engine().timers.performWithDelay(drawn.delayMs, [weak, which, event](const Value&) {
        // The lock comes before the slot is written, because the slot lies inside the object and
        // is gone with it.
        auto s = weak.lock();
        if (!s) return;
        *which = nullptr;
        // The slot is already free here, so the next check can schedule another event of this
        // kind.
        s->triggerEvent(event);
    });
    if (timePaused_) platform::engine().timers.pause(slot);
}

void addonEnvironmentalEffects::checkForEvent() {
    const double every = data::models::tuning("timeBetweenChecks", 10);
    const double commonSkip = data::models::tuning("commonEventCheckSkip", 2);
    const double rareSkip = data::models::tuning("rareEventCheckSkip", 5);
    ++commonSkipCnt;
    ++rareSkipCnt;
    // Worked out before the common branch, whose early return leaves rareSkipCnt as it is, so a
    // rare event held up by a common one is still due at the next check.
    const bool rareDue = rareSkipCnt > rareSkip && !rareSpawnTimerHandle;
    // With a skip of 2, counts 1 and 2 pass and the third check may draw. At 10 minutes per check
    // that is every 30 minutes, which is also the window given to spawnEvent: 10 * (2 + 1).
    if (commonSkipCnt > commonSkip && !commonSpawnTimerHandle) {
        // Reset before the roll, so a failed chance also waits out the full number of skips.
        commonSkipCnt = 0;
        if (data::models::tuning("commonEventChance", 30) / 100 > util::random()) {
            startWaiting(commonSpawnTimerHandle, spawnEvent("common", every * (commonSkip + 1)));
            return;
        }
    }
    if (rareDue) {
        // With the default skip of 5, the sixth check is the first to roll, and the window is 10 *
        // (5 + 1) = 60 minutes.
        rareSkipCnt = 0;
        if (data::models::tuning("rareEventChance", 10) / 100 > util::random())
            startWaiting(rareSpawnTimerHandle, spawnEvent("rare", every * (rareSkip + 1)));
    }
}

bool addonEnvironmentalEffects::debugSetEnvironment(const Value& choice) {
    if (!game::developmentBuild() || !choice.isTable()) return false;
    // "actual", or a missing choice, becomes an empty string, meaning that this part is not
    // forced.
    auto chosen = [&choice](const char* key) {
        const std::string v = choice[key].isString() ? choice[key].str() : "actual";
        return v == "actual" ? std::string() : v;
    };
    const std::string hemi = chosen("hemisphere"), tod = chosen("timeofday"), season = chosen("season");
    std::string weather = chosen("weather");
    Value session = data::models::appSession();
    // Old overrides are removed first, so hemisphereOf() and the refresh below see the real values
    // and not the previous choice.
    session.set("debug_weather_args", Value());
    if (hemi.empty() && tod.empty() && season.empty() && weather.empty()) {
        updateVFX();
        session.set("houseMonth", env::getMonth(env::getDate()));
        return true;
    }
    Value args = tbl({});
    const std::string hemisphere = hemi == "south" || hemi == "southern" ? "southern"
                                   : hemi == "north" || hemi == "northern" ? "northern"
                                                                           : env::hemisphereOf();
    // Hemisphere and date are stored even if only one choice was made, so the date stands still at
    // the chosen or present hour until the overrides are cleared.
    args.set("hemisphere", hemisphere);
    platform::DateRecord date = platform::localDate(platform::engine().clock.wallSeconds());
    if (!tod.empty()) {
        date = platform::DateRecord{};
        date.year = 2015;
        // Each hour falls inside the range its name stands for in isDaytime, isDawn and isDusk, or
        // at night; an unknown name is treated as day.
        date.hour = tod == "day" ? 14 : tod == "night" ? 1 : tod == "sunset" ? 18 : tod == "sunrise" ? 6 : 14;
    }
    if (!season.empty()) {
        // Takes the first month of the year that belongs to the season in the chosen hemisphere.
        for (int m = 1; m <= 12; ++m)
            if (env::seasonOf(hemisphere, m) == season) {
                date.month = m;
                break;
            }
    }
    date.min = date.sec = 0;
    args.set("date", tbl({{"year", date.year}, {"month", date.month}, {"day", date.day}, {"hour", date.hour}, {"min", 0}, {"sec", 0}}));
    // The bar's short names stand for the weathers of those looks.
    if (weather == "rain") weather = "rainy";
    if (weather == "snow") weather = "blizzard";
    bool known = weather.empty();
    for (const char* w : env::kWeathers) known = known || weather == w;
    if (!known) {
        Log::warn("enveffects: unknown weather {} not forced", weather);
        // Only the unknown weather is dropped; the other choices still apply and the call returns
        // true.
        weather.clear();
    }
    if (!weather.empty()) args.set("weather", weather);
    session.set("debug_weather_args", args);
    updateVFX();
    session.set("houseMonth", env::getMonth(date));
    return true;
}

bool addonEnvironmentalEffects::debugSpawn(bool spawnCommon) {
    if (!game::developmentBuild()) return false;
    // The drawn delay is ignored and the event is shown at once, without using the timer slots or
    // skip counters.
    const auto drawn = spawnEvent(spawnCommon ? "common" : "rare", 0);
    if (drawn.event.isNil()) return false;
    triggerEvent(drawn.event);
    return true;
}

}  // namespace addons
