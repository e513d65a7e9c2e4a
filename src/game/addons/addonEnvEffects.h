#pragma once
// The environmental effects: the one service (`APP.enveffects`, class addonEnvironmentalEffects)
// that decides the hemisphere, season, the day's weather and the time of day, owns the game's
// weather layer (`vfx`, comps::weatherVFX) and draws the random sky events; with the module
// functions below, which the egg requests, the nursery, the newspaper and the shelf call.
//
// The weather of a date is drawn from its season's weights with the game's generator seeded by
// the date's midnight (the generator's state is put back afterwards), so one date always gives
// the same weather and a forecast can be computed ahead; the hemisphere comes from the device's
// country. In development builds the neighbourhood's developer bar can force the environment
// (`debugSetEnvironment`): the session's `debug_weather_args` {date, hemisphere, weather} then
// answers for now, the device's hemisphere and the day's weather.

#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/environmentalEvents.h"
#include "platform/core/clock.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace comps {
class weatherVFX;
}

namespace addons {

// The weather layer as the add-on drives it. comps/weather/weatherVFX draws it and registers its
// maker as the application starts (the add-on stands below the kit that draws it); with no maker
// there is no layer and the weather stays off.
struct WeatherLayer {
    virtual ~WeatherLayer() = default;
    virtual void pause(const std::string& view = "") = 0;
    virtual void resume(const std::string& view = "") = 0;
    virtual bool running() const = 0;
    virtual void set(const platform::Value& record, const std::string& weather, const std::string& season,
                     const platform::DateRecord* date = nullptr) = 0;
    virtual bool isSameData(const platform::Value& record) const = 0;
    virtual void showEvent(const platform::Value& event) = 0;
    virtual void clearRandomEvents() = 0;
    virtual void clear() = 0;
    virtual void destroy() = 0;
};

}  // namespace addons

namespace addons::addonEnvEffects {

// Weathers and seasons by name.
constexpr const char* kWeathers[] = {"sunny", "windy", "blizzard", "rainy", "spring", "thunderstorm", "spooky"};

// {weather, season} of the local date of a wall-clock time (now by default).
std::pair<std::string, std::string> getWeather(double seconds = -1);
// Pause and resume the weather layer for a view (the nursery pauses it, its destruction resumes
// it); the view that paused it is kept.
void pauseWeather(const std::string& view);
// A scene without weather (dock, rainbow lake, store) pauses the layer and clears what it shows:
// emitters, ambient sounds and effects end there, and the next resume sets the record again.
void pauseAndClearWeather(const std::string& view);
void resumeWeather();
// The view that paused the weather; empty while it runs.
const std::string& weatherPausedBy();
// The season of a month (1 to 12) in the northern hemisphere.
std::string seasonOfMonth(int month);

// ---- Calendar and weather of a date ----
// The date of now plus the offset, in UTC or local time (the forced date in development builds).
platform::DateRecord getDate(bool utc = false, double offsetSeconds = 0);
// The device's country code ("US" when the platform gives none).
std::string getCountry();
// "southern" for the 67 southern country codes, else "northern"; without a country, the
// device's (or the forced hemisphere in development builds).
std::string hemisphereOf(const std::string& country = "");
// "winter", "spring", "summer" or "autumn" of a month (1-12) in a hemisphere.
std::string seasonOf(const std::string& hemisphere, int month);
// The weights of a season's weathers, in their fixed order.
std::vector<std::pair<std::string, int>> weatherWeights(const std::string& season);
// {weather, season} of a date's calendar day (hemisphere: the device's when empty); a forced
// weather answers in development builds.
std::pair<std::string, std::string> getWeatherOfDate(const platform::DateRecord& date, const std::string& hemisphere = "");
// Day is 07:00 to 17:59, dawn the hour 6, dusk the hour 18.
bool isDaytime(const platform::DateRecord& date);
bool isDawn(const platform::DateRecord& date);
bool isDusk(const platform::DateRecord& date);
// The merged record of a moment: the weather's record (a copy), its season's override, then the
// sunrise part at 06:xx, the sunset part at 18:xx, else the night part outside 07-17.
struct WeatherData {
    platform::Value record;
    std::string weather, season;
};
WeatherData getWeatherData(const platform::DateRecord& date, const std::string& hemisphere = "");
// The month key of a date: "m01" to "m12".
std::string getMonth(const platform::DateRecord& date);
// The forced environment of development builds (the session's debug_weather_args), nil when none.
platform::Value debugArgs();

}  // namespace addons::addonEnvEffects

namespace addons {

class addonEnvironmentalEffects : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonEnvironmentalEffects";
    const char* typeName() const override { return "addonEnvironmentalEffects"; }

    // Makes the weather layer and, when the tuning table's enableRandomEnvironmentalEffects is
    // on, the repeating check timer (every timeBetweenChecks minutes); it starts with the timer
    // and the layer paused.
    static std::shared_ptr<addonEnvironmentalEffects> create();
    ~addonEnvironmentalEffects() override;

    // The weather layer: `vfx` the scenes' typed handle, `layer` the add-on's own; one object,
    // made by the maker the layer registers (it sets both).
    std::shared_ptr<comps::weatherVFX> vfx;
    std::shared_ptr<WeatherLayer> layer;
    using LayerMaker = std::function<void(addonEnvironmentalEffects&)>;
    static LayerMaker& layerMaker();

    // "winter", "spring", "summer" or "autumn" of a month (1-12) in the player's hemisphere.
    std::string getSeason(int month) const;
    // Of today (getDate).
    std::string getSeason() const;

    // The layer: resume re-applies the weather of now when it differs from the one shown.
    void pauseWeather(const std::string& view = "");
    void resumeWeather(const std::string& view = "");
    void stopWeather();
    // Pauses for the view and clears the record on show (the sky event stays).
    void pauseAndClearWeather(const std::string& view);
    void updateVFX();
    void deleteVFX();

    // The sky events' check timer and the drawn events waiting for their moment.
    void pauseTime();
    void resumeTime();
    bool timePaused() const { return timePaused_; }
    void onSuspend();
    void onResume();

    // Draws an event of a type ("common", "rare") for now.
    data::environmentalEvents::Drawn spawnEvent(const std::string& type, double windowMinutes) const;
    // Shows an event in the layer at once.
    void triggerEvent(const platform::Value& event);
    // Counts a tap on an event's decor and reports it ("environmenttapped" {specialevent}).
    void setEventTapped(const platform::Value& event);
    int tappedEventCount = 0;
    // The static events whose span holds the date and whose filters let them through.
    std::vector<platform::Value> getStaticEvents(const platform::DateRecord& date) const;
    // One tick of the check timer.
    void checkForEvent();
    int commonSkipCnt = 0, rareSkipCnt = 0;
    platform::TimerHandle eventTimerHandle, commonSpawnTimerHandle, rareSpawnTimerHandle;

    // Development builds only (false elsewhere): forces {hemisphere, season, weather, timeofday}
    // ("actual" keeps the real one; every choice "actual" lifts the force), sets houseMonth to the
    // forced date's month and shows the weather; true when taken.
    bool debugSetEnvironment(const platform::Value& choice);
    // Development builds only: draws a common (else a rare) event now and shows it at once; false
    // when no event of the type is allowed now.
    bool debugSpawn(bool spawnCommon);

private:
    addonEnvironmentalEffects() = default;
    void startWaiting(platform::TimerHandle& slot, const data::environmentalEvents::Drawn& drawn);
    bool timePaused_ = false;
    bool resumeWeatherAfterSuspend_ = false;
};

}  // namespace addons
