#include "game/addons/addonEnvEffects.h"

#include <array>
#include <cmath>
#include <string_view>

#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/system.h"

namespace addons::addonEnvEffects {

namespace {

constexpr std::array<std::string_view, 67> kSouthern = {
    "AO", "AR", "AS", "AU", "BW", "BI", "BO", "BR", "BV", "CC", "CD", "CG", "CK", "CL", "CO", "CX", "EC",
    "FJ", "FK", "GA", "GQ", "GS", "HM", "KE", "KI", "KM", "LS", "MG", "MW", "MR", "MV", "MZ", "NA", "NC",
    "NF", "NR", "NU", "NZ", "ID", "IO", "PE", "PF", "PG", "PN", "PY", "RE", "RW", "SB", "SC", "SH", "SO",
    "ST", "SZ", "TF", "TK", "TO", "TV", "TZ", "UG", "UY", "VU", "WF", "WS", "YT", "ZA", "ZM", "ZW"};

std::string& pausedBy() {
    static std::string v;
    return v;
}

}  // namespace

std::string seasonOfMonth(int month) { return seasonOf("northern", month); }

std::string seasonOf(const std::string& hemisphere, int month) {
    const int m = ((month - 1) % 12 + 12) % 12 + 1;
    static const char* const north[] = {"winter", "spring", "summer", "autumn"};
    static const char* const south[] = {"summer", "autumn", "winter", "spring"};
    const int quarter = (m % 12) / 3;  // December, January, February: 0
    return hemisphere == "southern" ? south[quarter] : north[quarter];
}

std::vector<std::pair<std::string, int>> weatherWeights(const std::string& season) {
    if (season == "winter") return {{"sunny", 40}, {"windy", 40}, {"blizzard", 20}};
    if (season == "spring") return {{"sunny", 40}, {"rainy", 40}, {"spring", 20}};
    if (season == "summer") return {{"sunny", 40}, {"windy", 40}, {"thunderstorm", 20}};
    return {{"rainy", 40}, {"windy", 40}, {"spooky", 20}};
}

platform::DateRecord getDate(bool utc, double offsetSeconds) {
    const double t = platform::engine().clock.wallSeconds() + offsetSeconds;
    return utc ? platform::utcDate(t) : platform::localDate(t);
}

std::string getCountry() {
    std::string c = platform::localeCountry();
    return c.empty() ? "US" : c;
}

std::string hemisphereOf(const std::string& country) {
    const std::string c = country.empty() ? getCountry() : country;
    for (auto s : kSouthern)
        if (s == c) return "southern";
    return "northern";
}

std::pair<std::string, std::string> getWeatherOfDate(const platform::DateRecord& date, const std::string& hemisphere) {
    const std::string hemi = hemisphere.empty() ? hemisphereOf() : hemisphere;
    const std::string season = seasonOf(hemi, date.month);
    // Seeded by the day's midnight, read as local time without summer time.
    platform::DateRecord midnight = date;
    midnight.hour = midnight.min = midnight.sec = 0;
    double seed = 0;
    if (!platform::localToSeconds(midnight, 0, seed)) seed = 0;
    const double saved = util::scurr();
    util::randomseed(seed);
    for (int i = 0; i < 3; ++i) util::random();
    const auto weights = weatherWeights(season);
    int total = 0;
    for (const auto& [name, w] : weights) total += w;
    const int r = static_cast<int>(std::floor(util::random() * total));
    util::randomseed(saved);
    int sum = 0;
    for (const auto& [name, w] : weights) {
        sum += w;
        if (sum > r) return {name, season};
    }
    return {weights.front().first, season};
}

WeatherData getWeatherData(const platform::DateRecord& date, const std::string& hemisphere) {
    auto [weather, season] = getWeatherOfDate(date, hemisphere);
    WeatherData d;
    d.weather = weather;
    d.season = season;
    d.record = platform::tbl({{"name", weather}, {"season", season}});
    return d;
}

std::pair<std::string, std::string> getWeather(double seconds) {
    const double t = seconds >= 0 ? seconds : platform::engine().clock.wallSeconds();
    return getWeatherOfDate(platform::localDate(t));
}

void pauseWeather(const std::string& view) { pausedBy() = view; }
void resumeWeather() { pausedBy().clear(); }
const std::string& weatherPausedBy() { return pausedBy(); }

}  // namespace addons::addonEnvEffects
