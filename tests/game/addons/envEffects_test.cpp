// The weather of a date: the same date gives the same weather without disturbing the game's
// random sequence, the hemisphere turns the seasons round, and every season draws only its own
// weathers, in proportion to their weights.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/addons/addonEnvEffects.h"
#include "game/data/weatherdata.h"
#include "game/util/random.h"

namespace env = addons::addonEnvEffects;

namespace {

// Builds a date from its parts; what is not set here keeps the record's own default. The hour is
// 10 unless a test gives one, as the first test does to set 8 against 23 on the same day.
platform::DateRecord day(int y, int m, int d, int hour = 10) {
    platform::DateRecord r;
    r.year = y;
    r.month = m;
    r.day = d;
    r.hour = hour;
    return r;
}

TEST(EnvEffects, ADateKeepsItsWeatherAndTheGameSequenceGoesOn) {
    util::installRandom();
    // The same seed is set twice: a1 is the first draw straight after it, b1 the first draw after
    // it with a weather query in between. They match only if the query leaves the sequence where
    // it found it.
    util::randomseed(777);
    const double a1 = util::random();
    util::randomseed(777);
    const auto first = env::getWeatherOfDate(day(2026, 7, 14, 8), "northern");
    const double b1 = util::random();
    // Asked again after the game has drawn a number, so the match also shows that the weather does
    // not hang on how far the game's sequence has moved.
    const auto again = env::getWeatherOfDate(day(2026, 7, 14, 23), "northern");
    EXPECT_EQ(first, again) << "the hour does not change the day's weather";
    EXPECT_EQ(a1, b1) << "asking for the weather leaves the game's draws as they were";
}

TEST(EnvEffects, TheHemisphereTurnsTheSeasonsRound) {
    struct Case {
        const char* country;
        int month;
        const char* season;
    };
    for (const Case& c : {Case{"AU", 7, "winter"}, Case{"US", 7, "summer"}, Case{"", 7, "summer"}, Case{"NZ", 1, "summer"},
                          Case{"DE", 1, "winter"}, Case{"BR", 10, "spring"}, Case{"FR", 10, "autumn"}, Case{"ZA", 4, "autumn"},
                          Case{"JP", 4, "spring"}, Case{"XX", 12, "winter"}}) {
        // The empty code never reaches hemisphereOf and takes the northern half directly. "XX"
        // does reach it and has to come out northern too, since its December is expected to be
        // winter.
        const std::string hemi = c.country[0] ? env::hemisphereOf(c.country) : "northern";
        EXPECT_EQ(env::seasonOf(hemi, c.month), c.season) << c.country << " " << c.month;
        const auto [weather, season] = env::getWeatherOfDate(day(2026, c.month, 3), hemi);
        EXPECT_EQ(season, c.season);
        std::set<std::string> allowed;
        for (const auto& [name, w] : env::weatherWeights(season)) allowed.insert(name);
        EXPECT_TRUE(allowed.count(weather)) << weather << " in " << season;
    }
}

TEST(EnvEffects, DaysOfASeasonDrawItsWeathersByTheirWeights) {
    util::installRandom();
    std::map<std::string, int> seen;
    int days = 0;
    // Three months of 28 days give 84 days through getWeatherData; the five years below add 420
    // through getWeatherOfDate, so days ends at 504. Stopping at 28 keeps the loop the same for
    // every month.
    for (int m : {6, 7, 8})
        for (int d = 1; d <= 28; ++d, ++days) ++seen[env::getWeatherData(day(2025, m, d), "northern").weather];
    for (int y = 2020; y <= 2024; ++y)
        for (int m : {6, 7, 8})
            for (int d = 1; d <= 28; ++d, ++days) ++seen[env::getWeatherOfDate(day(y, m, d), "northern").first];
    // The size has to be checked before the lookups below: operator[] on a map inserts a missing
    // name with a count of 0, which would bring the size up to three by itself.
    EXPECT_EQ(seen.size(), 3u) << "sunny, windy and thunderstorm all come up";
    EXPECT_GT(seen["sunny"], seen["thunderstorm"]);
    EXPECT_GT(seen["windy"], seen["thunderstorm"]);
    EXPECT_EQ(seen["sunny"] + seen["windy"] + seen["thunderstorm"], days);
    const auto data = env::getWeatherData(day(2025, 12, 24), "northern");
    // The record is a copy of the weather's definition, never the shared table itself.
    const platform::Value def = data::weatherdata::EnvironmentalEffectsDefinitions()[data.weather];
    ASSERT_TRUE(def.isTable()) << data.weather;
    EXPECT_NE(data.record.table(), def.table());
    EXPECT_FALSE(data.record["nhoodbkg"].toString("").empty());
    EXPECT_EQ(data.season, "winter");
}

}  // namespace
