// The weather on the started game: the shipped weather data, the weather of a date and its merged
// record, the filters by the hour, and the one weather layer as the neighbourhood, the backyard and
// the sky events use it (backgrounds, emitters, ambient sounds on the environment channels,
// ambient effects, decors, taps).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/effects/audioSFX.h"
#include "game/comps/weather/lightning.h"
#include "game/comps/weather/shootingstar.h"
#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/weatherEmitter.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/data/tuning/balancing.h"
#include "game/data/environmentalEvents.h"
#include "game/data/weatherdata.h"
#include "game/dialogs/app_fixture.h"
#include "game/fx/partclasses.h"
#include "game/tutorial/tutorialactions.h"
#include "game/util/random.h"
#include "game/views/care/vGame.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"
#include "platform/display/touch.h"
#include "platform/value/json.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace env = addons::addonEnvEffects;
namespace events = data::environmentalEvents;
namespace wd = data::weatherdata;

// mktime normalises out-of-range fields, so callers can count days past the end of a month: 1
// March plus 40, passed as day 41, comes out as 10 April. The -1 for daylight saving lets the
// library decide, which keeps the asked wall-clock hour on both sides of a clock change.
double localSeconds(int y, int mo, int d, int h, int mi = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm));
}

// The first day from 1 March 2026 whose northern weather is the one asked for, at that hour.
double dayWith(const std::string& weather, int hour, int minute = 0) {
    // 800 days span more than two years, so a weather that belongs to one season still gets at
    // least two seasons of draws.
    for (int i = 0; i < 800; ++i) {
        const double t = localSeconds(2026, 3, 1 + i, hour, minute);
        // The hemisphere is passed by hand, so the search does not depend on a country setting.
        // Only the weather's name is compared, not the season, so a sunny day may come from any
        // season that has one.
        if (env::getWeatherOfDate(platform::localDate(t), "northern").first == weather) return t;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with the
    // time 0.
    ADD_FAILURE() << "no day of " << weather;
    return 0;
}

// Lists count from 1 here. Going through a set drops order and duplicates, so a test that cares
// about duplicates has to compare the list's length as well.
std::set<std::string> names(const Value& list) {
    std::set<std::string> out;
    for (size_t i = 1; i <= list.length(); ++i) out.insert(list[static_cast<int>(i)].toString(""));
    return out;
}

// Runs the started game with its audio service playing into a silent backend that records its
// calls, so a test can tell which sounds were started and on which channel. The tests open a view
// at a chosen moment through openAt and then look into the weather layer that vfx() returns.
struct Weather : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    double savedEnv = 0;
    platform::audio::SilentBackend* recorder = nullptr;
    std::unique_ptr<platform::audio::Audio> audio;
    // The base SetUp has to come first, because everything after it works on the app and the user
    // that it provides.
    void SetUp() override {
        testdialogs::AppFixture::SetUp();
        savedEnv = app->env;
        app->env = qvl1100::qvApplicationBase::ENV_DEV;
        // A returning player: no first-run tutorial holds the controls.
        for (const char* f : {"tutNursery", "tutGame", "tutAll", "tutHood", "tutBackyard"}) user()->sess(f, "done");
        // The game's audio service over the recording backend.
        auto b = std::make_unique<platform::audio::SilentBackend>(32);
        // The bare pointer has to be taken before the move on the next line, which empties b. The
        // Audio object owns the backend from then on, so recorder is valid only until TearDown
        // resets audio.
        recorder = b.get();
        audio = std::make_unique<platform::audio::Audio>(std::move(b), 0);
        auto svc = std::make_shared<addons::addonAudio>(audio.get(), [](const std::string&) { return Value(); }, ".ogg");
        svc->totalChannels = 32;
        app->audio = svc;
        // The app and the static accessor share one service object, so sounds started through
        // either of them end up in the same recorder.
        addons::addonAudio::service() = svc;
        auto* a = audio.get();
        // The poller drives the sound from the engine's own time, so run() moves sounds along too.
        // It holds a bare pointer, so the engine must not poll it once TearDown has reset audio.
        platform::engine().addPoller("weather-audio", [a](double ms) { a->update(ms); });
    }
    // The order matters: the session and env are put back while the app still stands, then the
    // base takes the game down, then the static service is let go. The Audio object goes last,
    // because the service was built on a bare pointer to it.
    void TearDown() override {
        app->session.set("debug_weather_args", Value());
        app->env = savedEnv;
        testdialogs::AppFixture::TearDown();
        addons::addonAudio::service() = nullptr;
        audio.reset();
    }
    // Null while the app has no environment effects. The layer comes back as a shared pointer, so
    // a test can keep it over a change of view and ask the same object again.
    std::shared_ptr<comps::weatherVFX> vfx() { return app->enveffects ? app->enveffects->vfx : nullptr; }
    // The clock is set before the view is opened, so the view finds the wanted day and hour when
    // it looks up the weather. The 1500 ms after it let the change of view finish.
    void openAt(const char* view, double seconds) {
        platform::engine().clock.setWallSeconds(seconds);
        app->gotoView(view);
        run(1500);
    }
    platform::audio::SilentBackend* backend() { return recorder; }
    // Keeps the order of the layer's bgs, which the tests rely on when they index the result. A
    // piece that exists but is hidden is left out, so the size tells how many pieces the player
    // sees. The layer must exist.
    std::vector<platform::SpriteObjectPtr> shownSkies() {
        std::vector<platform::SpriteObjectPtr> out;
        for (auto& s : vfx()->bgs)
            if (s->isVisible()) out.push_back(s);
        return out;
    }
};

// ---- The shipped data ----

TEST(WeatherData, HemispheresSeasonsWeightsAndTheEventTablesShipAsGiven) {
    const Value w = wd::EnvironmentalEffectsWeights();
    const std::set<std::string> south = {"AO", "AR", "AS", "AU", "BW", "BI", "BO", "BR", "BV", "CC", "CD", "CG", "CK", "CL",
                                         "CO", "CX", "EC", "FJ", "FK", "GA", "GQ", "GS", "HM", "KE", "KI", "KM", "LS", "MG",
                                         "MW", "MR", "MV", "MZ", "NA", "NC", "NF", "NR", "NU", "NZ", "ID", "IO", "PE", "PF",
                                         "PG", "PN", "PY", "RE", "RW", "SB", "SC", "SH", "SO", "ST", "SZ", "TF", "TK", "TO",
                                         "TV", "TZ", "UG", "UY", "VU", "WF", "WS", "YT", "ZA", "ZM", "ZW"};
    // The length is checked next to the set because a set would hide a country listed twice. The
    // expected set has 67 entries as well, so both checks together rule out a duplicate.
    EXPECT_EQ(w["southern"]["countries"].length(), 67u);
    EXPECT_EQ(names(w["southern"]["countries"]), south);
    // The northern list is empty on purpose: north is the fallback for a country that the southern
    // list does not name, as the hemisphere test further down shows with US and an empty country.
    EXPECT_EQ(w["northern"]["countries"].length(), 0u);
    const char* north[] = {"winter", "winter", "spring", "spring", "spring", "summer", "summer", "summer", "autumn", "autumn", "autumn", "winter"};
    const char* southSeason[] = {"summer", "summer", "autumn", "autumn", "autumn", "winter", "winter", "winter", "spring", "spring", "spring", "summer"};
    // Months count from 1 and the C arrays from 0, hence m - 1. For July, m is 7 and index 6 gives
    // summer in the north and winter in the south.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(w["northern"]["seasons"][wd::Index2Month(m)].toString(), north[m - 1]) << m;
        EXPECT_EQ(w["southern"]["seasons"][wd::Index2Month(m)].toString(), southSeason[m - 1]) << m;
        EXPECT_EQ(wd::Month2Index(wd::Index2Month(m)), m);
    }
    // Each season's weights add up to 100, so a weight reads directly as a percentage. The test of
    // the draw over ten years leans on this.
    const std::map<std::string, std::map<std::string, int>> weights = {
        {"winter", {{"sunny", 40}, {"windy", 40}, {"blizzard", 20}}},
        {"spring", {{"sunny", 40}, {"rainy", 40}, {"spring", 20}}},
        {"summer", {{"sunny", 40}, {"windy", 40}, {"thunderstorm", 20}}},
        {"autumn", {{"rainy", 40}, {"windy", 40}, {"spooky", 20}}}};
    for (const char* hemi : {"northern", "southern"}) {
        EXPECT_EQ(w[hemi]["name"].toString(), hemi);
        for (const auto& [season, map] : weights) {
            std::map<std::string, int> got;
            // The callback returns true to go on to the next key. Comparing the whole collected
            // map also catches a weather that was added to a season, not just a changed weight.
            w[hemi]["weather"][season].table()->forEach([&got](const Value& k, const Value& v) {
                got[k.toString()] = static_cast<int>(v.toNumber());
                return true;
            });
            EXPECT_EQ(got, map) << hemi << " " << season;
            EXPECT_EQ(names(wd::weatherWalkOrder()[season]).size(), map.size()) << "the walk names every weather once";
        }
    }
    // The sky-event table in its order.
    struct Row {
        // One expected row of the table. An empty excludedAt means that the row's filter is not
        // looked at.
        const char* name;
        const char* type;
        double weight;
        const char* decor;
        bool background, tappable;
        const char* excludedAt;
    };
    // The five rare rows weigh 20 each and make 100, the three common ones 33 each and make 99.
    // The static and the fake row belong to neither group, so their weights do not count in those
    // sums.
    const Row rows[] = {{"lightning", "common", 33, "lightning", true, false, ""},
                        {"rainbow", "common", 33, "rainbow", true, true, "night"},
                        {"doublerainbow", "rare", 20, "rainbow", true, true, "night"},
                        {"doorinsky", "rare", 20, "doorinsky", false, false, "night"},
                        {"flyingsaucer", "rare", 20, "flyingsaucer", false, true, "night"},
                        {"shootingstar", "common", 33, "shootingstar", true, false, "day"},
                        {"meteorshower", "rare", 20, "shootingstar", true, false, "day"},
                        {"auroraborealis", "rare", 20, "auroraborealis", true, false, "day"},
                        {"birthday", "static", 0, "windowwinterpeeg", false, false, ""},
                        {"the_flying_chair", "fake", 30, "windowwinterpeeg", false, true, "day"}};
    const Value& table = events::EventLookup();
    // An ASSERT, because the loop below reads ten rows and would only pile up misleading failures
    // on a shorter table.
    ASSERT_EQ(table.length(), 10u);
    for (int i = 0; i < 10; ++i) {
        // The table counts from 1 and rows from 0, so rows[0], the lightning, is compared with
        // table[1].
        const Value e = table[i + 1];
        const Row& r = rows[i];
        EXPECT_EQ(e["name"].toString(), r.name);
        EXPECT_EQ(e["type"].toString(), r.type) << r.name;
        EXPECT_EQ(e["weight"].toNumber(0), r.weight) << r.name;
        EXPECT_EQ(e["decor"].toString(), r.decor) << r.name;
        EXPECT_EQ(e["background"].truthy(), r.background) << r.name;
        EXPECT_EQ(e["tappable"].truthy(), r.tappable) << r.name;
        if (*r.excludedAt) {
            EXPECT_EQ(names(e["filter"]["timeofday"]).count(r.excludedAt), 1u) << r.name;
        }
        // The tenth row is left out here because its name deliberately does not resolve to its
        // index; it is checked on its own after the loop.
        if (i < 9) {
            EXPECT_EQ(events::NameToIndex(r.name), i + 1);
        }
    }
    // Rows 3 and 7 borrow the decor of a plainer event, the rainbow and the shooting star. Only
    // these options set them apart from it, so losing one would show the common event in place of
    // the rare one.
    EXPECT_TRUE(table[3]["decor_options"]["double"].truthy());
    EXPECT_TRUE(table[7]["decor_options"]["storm"].truthy());
    EXPECT_EQ(names(table[10]["sfx"]), (std::set<std::string>{"rain", "storm", "wind2"}));
    // Indexes start at 1, so 0 can stand for no event. The chair gets the same answer as an
    // unknown name although it sits in row 10, so it cannot be reached by its name.
    EXPECT_EQ(events::NameToIndex("the_flying_chair"), 0);
    EXPECT_EQ(events::NameToIndex("nothing"), 0);
    // The ambient effects.
    const Value& fx = events::EnvironmentalEventsLookup();
    // Each effect maps to its source and to the one time of day at which it is filtered out; an
    // empty second string expects no such filter at all.
    const std::map<std::string, std::pair<std::string, std::string>> ambient = {
        {"rainbow", {"eventrainbow", "night"}}, {"clouds", {"eventclouds", ""}}, {"shootingstar", {"eventshootingstar", "day"}},
        {"sunbeam", {"sunbeam", "night"}}, {"whiteflash", {"whiteflash", ""}}};
    for (const auto& [name, want] : ambient) {
        EXPECT_EQ(fx[name]["source"].toString(), want.first) << name;
        EXPECT_EQ(names(fx[name]["options"]["filter"]["timeofday"]), want.second.empty() ? std::set<std::string>{} : std::set<std::string>{want.second}) << name;
        EXPECT_NE(std::find(comps::skyDecorModules().begin(), comps::skyDecorModules().end(), want.first), comps::skyDecorModules().end());
    }
    // "light_snow": its design's values but for the pace and the spawn line, which keep its pool on
    // the screen (see the test of the pools below).
    const Value snow = wd::EnvironmentalParticlesLookup()["light_snow"]["emitter"];
    const std::map<std::string, double> numbers = {
        {"maxparticles", 33}, {"gravityAngle", 270}, {"gravitySpeed", 1.5}, {"emitrate", 9}, {"lifetime", 15}, {"lifetimeVariance", 5},
        {"size", 14}, {"sizeVariance", 10}, {"dampen", 0.99}, {"dampenVariance", 0}, {"velAngle", 245}, {"velAngleVariance", 5},
        {"velSpeed", 170}, {"velSpeedVariance", 50}, {"rotation", 0}, {"rotationVariance", 180}, {"rotationVel", 1},
        {"rotationVelVariance", 100}, {"alphaLifeEnd", 0}, {"alphaLifeEndVariance", 0}, {"sizeLifeEnd", 25}, {"sizeLifeEndVariance", 10}};
    // The fallback of -1 makes a missing key fail even where the expected value is 0, as for
    // rotation or alphaLifeEnd.
    for (const auto& [k, v] : numbers) EXPECT_EQ(snow[k].toNumber(-1), v) << k;
    EXPECT_EQ(snow["source"].toString(), "partsnowflakes");
    EXPECT_EQ(snow["screenkillbounds"]["left"].toString(), "default");
    EXPECT_EQ(snow["screenkillbounds"]["bottom"].toString(), "default");
    // Smaller y is higher on the screen, so the spawn line at y -30 lies above the top edge. A
    // kill bound at the top would cover the very place where the flakes start, so none may be set.
    EXPECT_TRUE(snow["screenkillbounds"]["top"].isNil());
    EXPECT_EQ(snow["shape"]["type"].toString(), "line");
    EXPECT_EQ(snow["shape"]["x1"].toNumber(), 0);
    EXPECT_EQ(snow["shape"]["y1"].toNumber(), -30);
    EXPECT_EQ(snow["shape"]["x2"].toNumber(), 1100);
    EXPECT_EQ(snow["shape"]["y2"].toNumber(), -30);
}

// Gathers the base records, their time-of-day parts and the seasonal records in one list, then
// looks up each name they use. A misspelt name in the data thus fails here, with the name in the
// message, and not on some rare day in the game.
TEST(WeatherData, EveryNameARecordUsesResolvesAndEverySoundHasARecipe) {
    const Value defs = wd::EnvironmentalEffectsDefinitions();
    for (const char* w : env::kWeathers) EXPECT_TRUE(defs[w].isTable()) << w;
    std::vector<Value> records;
    defs.table()->forEach([&records](const Value&, const Value& r) {
        // The parts can bring names of their own that the base record does not have, so they are
        // checked as records in their own right. A part that is missing is skipped.
        records.push_back(r);
        for (const char* part : {"sunrise", "sunset", "night"})
            if (r[part].isTable()) records.push_back(r[part]);
        return true;
    });
    // The seasonal definitions are one level deeper: each outer entry is a table of records, hence
    // the nested walk.
    wd::SeasonalEffectsDefinitions().table()->forEach([&records](const Value&, const Value& s) {
        s.table()->forEach([&records](const Value&, const Value& r) {
            records.push_back(r);
            return true;
        });
        return true;
    });
    // A list that a record does not have counts as empty, so the checks below pass over it without
    // a special case.
    auto each = [](const Value& list, const std::function<void(const std::string&)>& f) {
        for (size_t i = 1; i <= list.length(); ++i) f(list[static_cast<int>(i)].toString());
    };
    for (const Value& r : records) {
        for (const char* k : {"nhoodParticlesBG", "nhoodParticlesFG"})
            each(r[k], [](const std::string& n) { EXPECT_TRUE(wd::EnvironmentalParticlesLookup()[n].isTable()) << n; });
        for (const char* k : {"ambientsfx", "houseambientsfx"})
            each(r[k], [](const std::string& n) { EXPECT_TRUE(wd::EnvironmentalSFXLookup()[n].isTable()) << n; });
        for (const char* k : {"ambientvfx", "houseambientvfx"})
            each(r[k], [](const std::string& n) { EXPECT_TRUE(events::EnvironmentalEventsLookup()[n].isTable()) << n; });
        for (const char* k : {"nhoodbkg", "housebkg"})
            if (r[k].isString()) {
                // The path is looked up in the source tree's assets folder, so the test needs no
                // packed or copied assets.
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HW_SOURCE_DIR) / "assets" / r[k].str())) << r[k].str();
            }
    }
    wd::EnvironmentalSFXLookup().table()->forEach([](const Value& name, const Value& s) {
        // A sound may name one source, a list of variants, or both. All are gathered, and a sound
        // with none fails, since it could never be heard.
        std::vector<std::string> sources;
        if (s["source"].isString()) sources.push_back(s["source"].str());
        for (size_t i = 1; i <= s["sources"].length(); ++i) sources.push_back(s["sources"][static_cast<int>(i)]["source"].toString());
        EXPECT_FALSE(sources.empty()) << name.toString();
        for (const auto& src : sources)
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HW_SOURCE_DIR) / "sound/recipes" / (src + ".json"))) << src;
        return true;
    });
    wd::EnvironmentalParticlesLookup().table()->forEach([](const Value& name, const Value& p) {
        EXPECT_TRUE(fx::weatherLook(p["emitter"]["source"].toString())) << name.toString();
        // With a maximum of 0, or with the key missing, an emitter could show nothing, so the data
        // must give a positive pool.
        EXPECT_GT(p["emitter"]["maxparticles"].toNumber(0), 0) << name.toString();
        return true;
    });
}

// Pins the rules by which a season or a time-of-day part is laid over a base record, with the JSON
// text of the result as the expected value.
TEST(WeatherData, MergingReplacesListsAndMergesKeyedTables) {
    struct Case {
        const char* what;
        Value dest, src;
        const char* json;
    };
    // The empty table is the odd case: it is handled like a list, so it clears what was there and
    // does not leave the old keys standing, and JSON writes it as []. A part can use this to
    // switch something off.
    const std::vector<Case> cases = {
        {"a list replaces", tbl({{"a", arr({"x", "y"})}}), tbl({{"a", arr({"z"})}}), R"({"a":["z"]})"},
        {"a keyed table merges", tbl({{"r", tbl({{"k", 1}, {"m", 2}})}}), tbl({{"r", tbl({{"k", 5}})}}), R"({"r":{"k":5,"m":2}})"},
        {"an empty table replaces", tbl({{"r", tbl({{"k", 1}})}}), tbl({{"r", tbl({})}}), R"({"r":[]})"},
        {"a value over a table", tbl({{"r", tbl({{"k", 1}})}}), tbl({{"r", 3}}), R"({"r":3})"},
        {"a new key", tbl({{"a", 1}}), tbl({{"b", "t"}}), R"({"a":1,"b":"t"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::jsonEncode(wd::weatherMerge(c.dest, c.src)), c.json) << c.what;
}

// ---- The weather of a date ----

TEST_F(Weather, TheDrawIsSeededByTheDayAndLeavesTheGameSequenceAlone) {
    // Draws six numbers from the seed 1234, then does it again with a weather lookup before each
    // draw. If the lookup used up or reseeded the shared sequence for good, the two lists would
    // differ.
    const auto date = platform::localDate(localSeconds(2026, 7, 14, 9));
    util::randomseed(1234);
    std::vector<double> plain;
    for (int i = 0; i < 6; ++i) plain.push_back(util::random());
    util::randomseed(1234);
    std::vector<double> mixed;
    std::string first;
    for (int i = 0; i < 6; ++i) {
        const auto w = env::getWeatherOfDate(date, "northern").first;
        if (first.empty()) first = w;
        EXPECT_EQ(w, first) << "the same date gives the same weather";
        mixed.push_back(util::random());
    }
    // The doubles are compared exactly, which is right here: the same generator state has to give
    // the same bits, not just near values.
    EXPECT_EQ(mixed, plain);
    // Over ten years each season's weathers come near their weights.
    std::map<std::string, std::map<std::string, int>> counts;
    // The days are counted by season, because a weight is a share of its own season's days and not
    // of the year.
    std::map<std::string, int> days;
    // 3653 days are ten whole years, 2020 to 2029, with the leap days of 2020, 2024 and 2028. That
    // leaves roughly 913 days for each season.
    for (int i = 0; i < 3653; ++i) {
        const auto d = platform::localDate(localSeconds(2020, 1, 1 + i, 12));
        const auto [w, s] = env::getWeatherOfDate(d, "northern");
        ++counts[s][w];
        ++days[s];
    }
    for (const auto& [season, map] : counts) {
        const Value weights = wd::EnvironmentalEffectsWeights()["northern"]["weather"][season];
        for (const auto& [w, n] : map) {
            // A weight of 40 passes from 36 to 44 percent. Over some 913 days chance alone moves
            // such a share by about 1.6 points, so 4 leaves room. The draw is seeded by the date,
            // so the outcome does not change from run to run.
            const double share = 100.0 * n / days[season];
            EXPECT_NEAR(share, weights[w].toNumber(), 4) << season << " " << w;
        }
        // The loop above sees only weathers that were drawn at least once; this count catches one
        // that never came up.
        EXPECT_EQ(map.size(), 3u) << season;
    }
}

// Uses one July day for each country, since July is winter in the south and summer in the north
// and so tells the hemispheres apart. The empty country stands for an unknown one and falls to the
// north.
TEST_F(Weather, TheCountryPicksTheHemisphereAndTheSeason) {
    struct Case {
        const char* country;
        const char* hemisphere;
        const char* july;
        std::set<std::string> weathers;
    };
    for (const Case& c : {Case{"AU", "southern", "winter", {"sunny", "windy", "blizzard"}},
                          Case{"US", "northern", "summer", {"sunny", "windy", "thunderstorm"}},
                          Case{"", "northern", "summer", {"sunny", "windy", "thunderstorm"}}}) {
        const std::string hemi = env::hemisphereOf(c.country);
        EXPECT_EQ(hemi, c.hemisphere) << c.country;
        const auto [w, s] = env::getWeatherOfDate(platform::localDate(localSeconds(2026, 7, 10, 12)), hemi);
        EXPECT_EQ(s, c.july) << c.country;
        // The draw may pick any of the season's weathers, so only membership is checked, not one
        // fixed name.
        EXPECT_EQ(c.weathers.count(w), 1u) << c.country << " " << w;
    }
}

// Checks how the record is put together from the base, the season and the time of day, using the
// sky picture as the sign of which part won.
TEST_F(Weather, TheRecordTakesItsSeasonAndTimeOfDayParts) {
    struct Case {
        const char* weather;
        int hour, minute;
        const char* sky;
    };
    // Sunny has all three parts; a blizzard only a night part, which its dawn and dusk take.
    for (const Case& c : {Case{"sunny", 6, 30, "sky_clear_dawn"}, Case{"sunny", 10, 0, "sky_clear_day"},
                          Case{"sunny", 18, 59, "sky_clear_dusk"}, Case{"sunny", 23, 0, "sky_clear_night"},
                          Case{"sunny", 7, 0, "sky_clear_day"}, Case{"blizzard", 6, 30, "sky_snow_night"},
                          Case{"blizzard", 10, 0, "sky_snow_day"}, Case{"blizzard", 18, 59, "sky_snow_night"}}) {
        // The cases sit close to the borders: 6:30 is still dawn while 7:00 is already day, and
        // 18:59 is dusk.
        const double t = dayWith(c.weather, c.hour, c.minute);
        const auto d = env::getWeatherData(platform::localDate(t), "northern");
        EXPECT_EQ(d.weather, c.weather);
        EXPECT_EQ(d.record["nhoodbkg"].toString(), std::string("art/neighborhood/weather/") + c.sky + ".png")
            << c.weather << " " << c.hour << ":" << c.minute;
        EXPECT_TRUE(d.record["night"].isTable()) << "the parts stay in the record";
    }
    // A seasonal override: winter's sunny days snow lightly (a list replaces the base one).
    double t = 0;
    // Starts on 1 December to land in winter, and stops at the first sunny day because t is then
    // no longer 0. If none is found, t stays 0 and the ASSERT below ends the test.
    for (int i = 0; i < 120 && !t; ++i) {
        const double s = localSeconds(2026, 12, 1 + i, 10);
        if (env::getWeatherOfDate(platform::localDate(s), "northern").first == "sunny") t = s;
    }
    ASSERT_GT(t, 0);
    const auto d = env::getWeatherData(platform::localDate(t), "northern");
    EXPECT_EQ(d.season, "winter");
    EXPECT_EQ(names(d.record["nhoodParticlesBG"]), std::set<std::string>{"light_snow"});
    // Merging has to work on a copy. Had the winter part been written into the shared definitions,
    // sunny days in every other season would snow from then on.
    EXPECT_TRUE(wd::EnvironmentalEffectsDefinitions()["sunny"]["nhoodParticlesBG"].length() == 0) << "the definitions stay as they were";
}

// Runs the whole event table through the filter at four times of day and compares what is left,
// separately for common and rare events.
TEST_F(Weather, FiltersKeepEventsToTheirHours) {
    struct Case {
        int hour, minute;
        std::set<std::string> common, rare;
        bool sunbeam;
    };
    for (const Case& c : {Case{6, 30, {"lightning", "shootingstar"}, {"meteorshower", "auroraborealis"}, false},
                          Case{10, 0, {"lightning", "rainbow"}, {"doublerainbow", "doorinsky", "flyingsaucer"}, true},
                          Case{18, 59, {"lightning", "shootingstar"}, {"meteorshower", "auroraborealis"}, false},
                          Case{23, 0, {"lightning", "shootingstar"}, {"meteorshower", "auroraborealis"}, false}}) {
        const auto date = platform::localDate(localSeconds(2026, 5, 4, c.hour, c.minute));
        // The moment is built by hand with a fixed weather and season, so only the hour differs
        // between the cases and the day's real draw plays no part.
        const events::Moment m{date, "sunny", "spring"};
        std::set<std::string> common, rare;
        for (size_t i = 1; i <= events::EventLookup().length(); ++i) {
            const Value e = events::EventLookup()[static_cast<int>(i)];
            if (events::isEventFiltered(e, m)) continue;
            // Rows of the types static and fake go into neither set, so the birthday and the chair
            // do not show up in the expected values.
            if (e["type"].toString() == "common") common.insert(e["name"].toString());
            if (e["type"].toString() == "rare") rare.insert(e["name"].toString());
        }
        EXPECT_EQ(common, c.common) << c.hour;
        EXPECT_EQ(rare, c.rare) << c.hour;
        // An ambient effect keeps its filter inside its options, while an event has it at the top
        // level, so the options table is what gets passed. The sunbeam excludes only night, yet it
        // is filtered at 6:30 and 18:59 too: dawn and dusk count as night.
        EXPECT_EQ(!events::isEventFiltered(events::EnvironmentalEventsLookup()["sunbeam"]["options"], m), c.sunbeam) << c.hour;
    }
}

// ---- The layer ----

// Rain and snow keep their pools on the screen: with the removal check spread over its 30 frames,
// the shipped pace lets a particle spend most of its time in view, so most of each pool falls
// where the player sees it (not below the screen, waiting for the check).
TEST_F(Weather, RainAndSnowKeepMostOfTheirPoolOnTheScreen) {
    struct Case {
        const char* weather;
        size_t emitter;  // 0 behind, 1 in front
        const char* name;
    };
    const auto& as = AS();
    for (const Case c : {Case{"rainy", 1, "rain"}, Case{"rainy", 0, "light_rain"}, Case{"blizzard", 1, "heavy_snow"},
                         Case{"blizzard", 0, "light_snow"}}) {
        openAt("views.vNhood", dayWith(c.weather, 10));
        auto layer = vfx();
        // The size must be greater than the index that is used on the next line; for the emitter
        // in front, index 1, that means at least two emitters.
        ASSERT_GT(layer->vfxParticles.size(), c.emitter) << c.name;
        auto* e = layer->vfxParticles[c.emitter].get();
        const double pool = wd::EnvironmentalParticlesLookup()[c.name]["emitter"]["maxparticles"].toNumber();
        run(20000);  // past the warm-up, the pool in its steady state
        double onScreen = 0, active = 0;
        int samples = 0;
        for (int i = 0; i < 60; ++i, ++samples) {
            run(100);
            active += static_cast<double>(e->active.size());
            for (auto* p : e->active) {
                // A particle without a material counts as active but not as on the screen, so it
                // pulls the result down.
                if (!p->material) continue;
                const auto b = p->material->contentBounds();
                // Adds 1 or 0 for each particle. The test is for overlap, so a flake that is only
                // partly in view counts as seen.
                onScreen += b.xMax >= as.screen.left && b.xMin <= as.screen.right && b.yMax >= as.screen.top && b.yMin <= as.screen.bottom;
            }
        }
        // The average over 60 samples, taken 100 ms apart, is held against the full pool and not
        // against the active particles. For light_snow with its pool of 33, more than 18.15 must
        // be in view on average.
        EXPECT_GT(onScreen / samples, 0.55 * pool) << c.name << ": of a pool of " << pool << ", " << active / samples << " active";
    }
}

// Goes from the neighbourhood to the backyard and back with one blizzard, and follows the same
// layer object through both changes.
TEST_F(Weather, TheNeighbourhoodShowsTheWholeSkyAndTheBackyardItsTwoStripsWithoutARebuild) {
    openAt("views.vNhood", dayWith("blizzard", 10));
    auto layer = vfx();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->weather(), "blizzard");
    EXPECT_EQ(layer->bgPath, "art/neighborhood/weather/sky_snow_day.png");
    auto skies = shownSkies();
    ASSERT_EQ(skies.size(), 1u) << "one whole background";
    EXPECT_EQ(skies[0]->sequence(), "default1");
    EXPECT_NEAR(skies[0]->x(), 480, 1e-9);
    // The emitters stand in a fixed order, the ones behind first. The two checks below tie index 0
    // to the bg group and index 1 to the fg group, and other tests index them the same way.
    ASSERT_EQ(layer->vfxParticles.size(), 2u) << "light snow behind, heavy snow in front";
    EXPECT_EQ(layer->vfxParticles[0]->ui, layer->bg);
    EXPECT_EQ(layer->vfxParticles[1]->ui, layer->fg);
    run(3000);
    EXPECT_FALSE(layer->vfxParticles[0]->active.empty()) << "snow falls";
    ASSERT_TRUE(backend());
    // The recorder holds every start since SetUp, so the sound is picked out by the environment
    // channels, 17 to 23, and by its path together. The right sound on a wrong channel does not
    // count.
    bool envPlay = false;
    for (const auto& c : backend()->calls("start"))
        if (c.channel >= 17 && c.channel <= 23 && c.path.find("weather_blizzard") != std::string::npos) envPlay = true;
    EXPECT_TRUE(envPlay) << "the blizzard sounds on an environment channel";

    // Kept only to compare addresses: a rebuilt layer would hold another emitter object, and the
    // falling snow would visibly start afresh.
    auto* emitter = layer->vfxParticles[0].get();
    app->gotoView("views.vBackyard");
    run(2500);
    EXPECT_EQ(layer->lastView(), "byard");
    skies = shownSkies();
    ASSERT_EQ(skies.size(), 2u);
    EXPECT_EQ(skies[0]->sequence(), "byard1");
    EXPECT_EQ(skies[1]->sequence(), "byard2");
    EXPECT_LT(skies[0]->y(), skies[1]->y()) << "the top of the sky above, the strip below";
    EXPECT_EQ(layer->vfxParticles[0].get(), emitter) << "the same weather is not rebuilt";
    app->gotoView("views.vNhood");
    run(2500);
    EXPECT_EQ(layer->vfxParticles[0].get(), emitter) << "nor on the way back";
    skies = shownSkies();
    ASSERT_EQ(skies.size(), 1u) << "the backyard's second piece is hidden again";
    EXPECT_EQ(skies[0]->sequence(), "default1");
}

// Visits the nursery first with the standard house, then twice with the enchanted one, before and
// after the end of the first run, always coming from the neighbourhood.
TEST_F(Weather, OnlyTheEnchantedNurseryShowsTheHouseWeather) {
    openAt("views.vNhood", dayWith("rainy", 10));
    auto layer = vfx();
    ASSERT_FALSE(layer->vfxParticles.empty());
    app->gotoView("views.vNursery");
    run(2000);
    EXPECT_FALSE(layer->borrowed()) << "the standard nursery shows no weather";
    EXPECT_TRUE(layer->vfxParticles.empty());
    EXPECT_TRUE(layer->vfxSounds.empty()) << "nor plays its sounds";
    EXPECT_FALSE(layer->running());
    app->gotoView("views.vNhood");
    run(1500);
    // Set while the nursery is closed, so the next visit builds the room for the new house type.
    user()->setHouseType("enchanted");
    struct Case {
        bool firstRunOver;
        bool sounds;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        user()->sess("tutAll", c.firstRunOver ? "done" : "start");
        app->gotoView("views.vNursery");
        run(2000);
        ASSERT_TRUE(layer->borrowed()) << "the enchanted room holds the sky behind its window";
        EXPECT_EQ(layer->lastView(), "nursery");
        EXPECT_TRUE(layer->curInside());
        EXPECT_EQ(layer->bgPath, "art/neighborhood/weather/house_day.png");
        EXPECT_TRUE(layer->vfxParticles.empty()) << "no particles inside";
        EXPECT_EQ(!layer->vfxSounds.empty(), c.sounds) << "house sounds only after the first run";
        // Children count from 1 and the first is drawn first, so index 1 puts the sky behind
        // everything else in the room.
        EXPECT_EQ(layer->bg->parent()->indexOf(layer->bg.get()), 1) << "behind the room";
        // Leaving the room between the cases makes the second one enter it anew, so the changed
        // tutAll value is read.
        app->gotoView("views.vNhood");
        run(1500);
        EXPECT_FALSE(layer->curInside()) << "outside again";
    }
}

// Opens the care view on a sunny day and then a minigame inside it, to show that the weather's
// sounds go on in the rooms but the layer stops for the game.
TEST_F(Weather, TheCareRoomsPlayTheHouseWeatherAndAMinigamePausesIt) {
    openAt("views.vNhood", dayWith("sunny", 10));
    auto layer = vfx();
    auto egg = watchedEgg();
    // The egg goes into the session before the view is opened, so the care view finds it while it
    // is being built. It is cast to the Object base because that is the pointer type the Value is
    // made from here.
    app->session.set("egg", Value(std::static_pointer_cast<platform::Object>(egg)));
    app->gotoView("views.vGame");
    run(2500);
    auto care = std::dynamic_pointer_cast<game::views::vGame>(app->getCurrentView());
    ASSERT_TRUE(care);
    EXPECT_EQ(layer->lastView(), "game");
    EXPECT_TRUE(layer->curInside()) << "the house side";
    EXPECT_TRUE(layer->running());
    EXPECT_TRUE(layer->vfxParticles.empty());
    EXPECT_FALSE(layer->vfxSounds.empty()) << "the house sounds";
    care->gotoRoom("eggbalance", true);
    run(500);
    EXPECT_FALSE(layer->running()) << "a minigame pauses the weather";
}

// The same weather at 10:00 and at 22:00: only the hour differs, so a sunbeam or a sky that does
// not change points at the time-of-day part.
TEST_F(Weather, TheSunbeamShowsByDayAndTheNightTakesItsOwnSky) {
    for (const auto& [hour, sunbeam] : std::vector<std::pair<int, bool>>{{10, true}, {22, false}}) {
        app->gotoView("views.vDock");  // a scene without weather clears it
        run(1500);
        openAt("views.vNhood", dayWith("sunny", hour));
        auto layer = vfx();
        bool found = false;
        // module() is wrapped in a std::string so that the text is compared and not two char
        // pointers.
        for (auto& d : layer->vfxWeather) found = found || std::string(d->module()) == "sunbeam";
        EXPECT_EQ(found, sunbeam) << hour;
        EXPECT_EQ(layer->bgPath, hour == 10 ? "art/neighborhood/weather/sky_clear_day.png" : "art/neighborhood/weather/sky_clear_night.png");
    }
}

// The scenes without weather pause the layer and clear it: in a thunderstorm no white flash
// goes on there, nor its sound; back in the neighbourhood the storm is set again.
TEST_F(Weather, TheDockTheLakeAndTheStorePauseAndClearTheWeather) {
    // Counts over the whole log since SetUp, which grows with each view in the loop. Only the
    // difference between two calls means something.
    auto flashes = [&] {
        int n = 0;
        for (const auto& c : backend()->calls("start")) n += c.path.find("distance_flash") != std::string::npos;
        return n;
    };
    auto hasFlash = [&](const std::shared_ptr<comps::weatherVFX>& layer) {
        for (auto& d : layer->vfxWeather)
            if (std::string(d->module()) == "whiteflash") return true;
        return false;
    };
    for (const char* view : {"views.vDock", "views.vRainbowLake", "views.vMrZaruStore"}) {
        // Only summer has thunderstorms in the northern weights, so this search runs from March
        // into at least June before it finds its day.
        openAt("views.vNhood", dayWith("thunderstorm", 14));
        auto layer = vfx();
        ASSERT_TRUE(layer);
        ASSERT_TRUE(hasFlash(layer)) << "the storm flashes in the neighbourhood";
        app->gotoView(view);
        run(1500);
        EXPECT_FALSE(layer->running()) << view;
        EXPECT_TRUE(layer->vfxWeather.empty()) << view;
        EXPECT_TRUE(layer->vfxParticles.empty()) << view;
        EXPECT_TRUE(layer->vfxSounds.empty()) << view;
        // Taken after the scene has settled, so a flash sound started just before the layer was
        // paused is not held against the scene. The half minute that follows gives a forgotten
        // flash ample time to be heard.
        const int before = flashes();
        run(30000);
        EXPECT_EQ(flashes(), before) << "no flash sound in " << view;
        // This gives the very same moment as before, so the clock is set back and the layer has to
        // build the storm again from empty, not from a new day's weather.
        openAt("views.vNhood", dayWith("thunderstorm", 14));
        EXPECT_TRUE(layer->running());
        EXPECT_TRUE(hasFlash(layer)) << "set again after " << view;
    }
}

// Sky events and the weather live in separate lists of the layer, so a change of weather may empty
// the one without touching the other. The test shows this with an event that is still on when rain
// turns to sun.
TEST_F(Weather, SkyEventsReplaceEachOtherAndOutliveAChangeOfWeather) {
    openAt("views.vNhood", dayWith("rainy", 12));
    auto layer = vfx();
    const Value& table = events::EventLookup();
    // An unknown name would give the index 0, which is no row of the table, so the names here have
    // to match the table's exactly.
    layer->showEvent(table[events::NameToIndex("lightning")]);
    EXPECT_EQ(layer->eventShown(), "lightning");
    layer->showEvent(table[events::NameToIndex("doorinsky")]);
    EXPECT_EQ(layer->eventShown(), "doorinsky") << "a new event replaces the lightning";
    ASSERT_EQ(layer->vfxEvents.size(), 1u);
    EXPECT_EQ(layer->vfxEvents[0]->ui->parent(), layer->fg) << "the door stands in front";
    app->enveffects->debugSetEnvironment(tbl({{"weather", "sunny"}}));
    EXPECT_EQ(layer->weather(), "sunny");
    EXPECT_EQ(layer->eventShown(), "doorinsky") << "a change of weather leaves it";
    // Paused, nothing moves.
    auto door = layer->vfxEvents[0];
    run(500);
    const double y = door->ui->numChildren() ? door->ui->child(1)->y() : 0;
    // The position of the door's first child serves as the sign of motion: it must be exactly the
    // same after a second of pause and differ once the weather goes on.
    app->enveffects->pauseWeather();
    run(1000);
    EXPECT_DOUBLE_EQ(door->ui->child(1)->y(), y);
    app->enveffects->resumeWeather();
    run(1000);
    EXPECT_NE(door->ui->child(1)->y(), y);
}

// The saucer plays the sound its options name; its endless hover keeps only the tweens that run.
TEST_F(Weather, TheSaucerPlaysItsOwnSoundAndLetsItsEndedTweensGo) {
    openAt("views.vNhood", dayWith("sunny", 11));
    // Counts from the start of the test, so the check below compares with the count taken before
    // the saucer was made.
    auto played = [&](const std::string& sound) {
        int n = 0;
        for (const auto& c : backend()->calls("start")) n += c.path.find(sound) != std::string::npos;
        return n;
    };
    const int before = played("thought_bubble_poof");
    // Made directly and not through showEvent, so that the option can be given by hand. The layer
    // does not know of this decor, and the test has to destroy it itself.
    auto decor = comps::makeSkyDecor("flyingsaucer", tbl({{"audio", "thought_bubble_poof"}}), vfx()->fg);
    ASSERT_TRUE(decor);
    run(200);
    EXPECT_EQ(played("thought_bubble_poof"), before + 1) << "the audio option's sound";
    run(60000);  // a minute of hovering and flying
    // The hover keeps adding steps for as long as the saucer lives. If ended tweens stayed in the
    // list, a minute would leave far more than two.
    EXPECT_LE(decor->tweens.size(), 2u) << "the hover's ended steps are let go";
    decor->destroy();
}

// Sends real touches through the display's input, so the hit test of the picture and the counting
// in the app's effects are covered along with the decor.
TEST_F(Weather, ATapPoofsTheRainbowAndTheSaucerAndIsCounted) {
    openAt("views.vNhood", dayWith("sunny", 11));
    auto layer = vfx();
    for (const char* name : {"rainbow", "flyingsaucer"}) {
        layer->showEvent(events::EventLookup()[events::NameToIndex(name)]);
        ASSERT_EQ(layer->vfxEvents.size(), 1u) << name;
        auto decor = layer->vfxEvents[0];
        run(200);
        // Children count from 1, so this takes the last one, which is drawn on top.
        auto pic = decor->ui->child(decor->ui->numChildren());
        ASSERT_TRUE(pic);
        const auto b = pic->contentBounds();
        // The saucer where it hovers; the bow high in the sky, above the islands.
        const double x = std::clamp((b.xMin + b.xMax) / 2, 5.0, 955.0);
        // The middle of the picture may lie outside the view, so the tap is clamped: a centre at x
        // 990 becomes 955. The rainbow takes a fixed height of 60, since its middle would fall on
        // the islands and not on the sky.
        const double y = std::string(name) == "rainbow" ? 60 : std::clamp((b.yMin + b.yMax) / 2, 5.0, 635.0);
        const int before = app->enveffects->tappedEventCount;
        auto& input = platform::display::input();
        // The two phases are sent apart with some frames in between, so the count can be read
        // after the press and again after the release.
        input.touch(platform::display::TouchPhase::Began, x, y);
        run(60);
        EXPECT_EQ(app->enveffects->tappedEventCount, before) << "only the end of a touch counts";
        input.touch(platform::display::TouchPhase::Ended, x, y);
        run(60);
        EXPECT_EQ(app->enveffects->tappedEventCount, before + 1) << name;
        EXPECT_FALSE(pic->isVisible());
        EXPECT_EQ(layer->eventShown(), name) << "it lingers while the poof plays";
        // The tapped event stays in the layer until its poof is over; 1200 ms are enough for it to
        // complete and be removed.
        run(1200);
        EXPECT_EQ(layer->eventShown(), "") << name << " is complete and gone";
    }
}

// The cases build on each other. The unknown name and the empty options must leave the door of the
// first case standing, and the lightning at the end shows that the verb still works after them.
TEST_F(Weather, TheWeatherVerbShowsANamedSkyEventAndIgnoresOthers) {
    openAt("views.vNhood", dayWith("sunny", 12));
    auto layer = vfx();
    // The message about the unknown event is looked for at the end of the test, so the log must
    // let warnings through.
    Log::debugLevel = Log::LEVEL_WARN;
    struct Case {
        Value options;
        const char* shown;
    };
    // The counter gives each rule and its event a name of their own. Otherwise a rule from an
    // earlier case would fire again along with the new one.
    int n = 0;
    for (const Case& c : {Case{tbl({{"event", "doorinsky"}, {"delay", 0.2}}), "doorinsky"}, Case{tbl({{"event", "nothing"}}), "doorinsky"},
                          Case{tbl({}), "doorinsky"}, Case{tbl({{"event", "lightning"}}), "lightning"}}) {
        // The verb runs inside a rule of the tutorial engine, as rules call it.
        const std::string name = "weatherVerb" + std::to_string(++n);
        // The registered rule outlives this pass of the loop, so the handler captures a Value of
        // its own and not the loop's reference.
        const Value options = c.options;
        Value rule = tbl({{"name", name}, {"event", "evt" + name}});
        rule.set("action", platform::fn([options](const platform::Args&) -> Value {
            tutorial::tutorialactions::call("spawnWeatherEvent", options);
            return {};
        }));
        app->tutorial->registerHandlers(arr({rule}));
        platform::runtime().dispatchEvent(tbl({{"name", "evt" + name}}));
        // Long enough for the delay in the first case to run out before the check.
        run(400);
        EXPECT_EQ(layer->eventShown(), c.shown) << c.options["event"].toString("(none)");
    }
    EXPECT_TRUE(log.has("spawnWeatherEvent: no sky event nothing"));
}

// Calls update() by hand to count the frames of growth, then lets the engine run to time the end.
// Bolts differ from one another, so five are tried and each is checked against limits, not fixed
// numbers.
TEST_F(Weather, LightningGrowsAFrameAtATimeAndEndsHalfASecondAfterItShows) {
    for (int bolt = 0; bolt < 5; ++bolt) {
        auto root = platform::display::newGroup();
        auto d = comps::makeSkyDecor("lightning", tbl({}), root);
        auto* l = dynamic_cast<comps::lightning*>(d.get());
        ASSERT_TRUE(l);
        int drawnAt = 0;
        // drawnAt is the number of the update that first shows the bolt. If 60 updates are not
        // enough it stays 0, which the lower limit of 16 turns into a failure.
        for (int i = 1; i <= 60 && !drawnAt; ++i) {
            l->update();
            if (l->boltDisplayed) drawnAt = i;
        }
        EXPECT_GE(drawnAt, 16);
        EXPECT_LE(drawnAt, 41);
        const size_t segs = l->CountSegments(5);
        EXPECT_GE(segs, 16u);
        EXPECT_LE(segs, 81u);
        if (l->forks == 0) {
            EXPECT_EQ(segs, 16u) << "without forks one kinked line";
        }
        // Each segment is four lines, so a bolt without forks has 16 times 4, which is 64
        // children.
        EXPECT_EQ(l->lineGroup->numChildren(), static_cast<int>(segs * 4)) << "the core and three glow lines a segment";
        // 450 ms and then another 100 put the end between 450 and 550 ms after the bolt is drawn,
        // which brackets the half second without depending on the exact frame.
        run(450);
        EXPECT_FALSE(l->isComplete());
        run(100);
        EXPECT_TRUE(l->isComplete());
        d->destroy();
    }
    // Destroyed while it grows: nothing drawn.
    auto root = platform::display::newGroup();
    auto d = comps::makeSkyDecor("lightning", tbl({}), root);
    // Five updates are fewer than the 16 that a bolt needs at the least, so it is certainly still
    // growing when it is destroyed.
    for (int i = 0; i < 5; ++i) d->update();
    d->destroy();
    EXPECT_EQ(root->numChildren(), 0);
}

// After the start, the star is moved by calling step() with fixed tenths of a second, so the
// crossing time does not depend on the engine's frames.
TEST_F(Weather, AShootingStarCrossesAndTakesItsTrailAndAShowerEnds) {
    auto root = platform::display::newGroup();
    auto d = comps::makeSkyDecor("shootingstar", tbl({}), root);
    auto* s = dynamic_cast<comps::shootingstar*>(d.get());
    ASSERT_TRUE(s);
    run(150);  // the star starts 100 ms in
    ASSERT_EQ(s->rocks.size(), 1u);
    double t = 0;
    // The cap of 30 seconds keeps the test from hanging if the star never leaves; t would then be
    // far from 17.8 and the check below fails.
    while (!s->rocks.empty() && t < 30) {
        s->step(0.1);
        t += 0.1;
    }
    EXPECT_NEAR(t, 17.8, 0.2) << "the head passes x 1000 about 17.8 s in";
    EXPECT_TRUE(s->rocks.empty()) << "its trail went with it";
    EXPECT_FALSE(s->isComplete()) << "a single star never completes";
    d->destroy();
    struct Case {
        double size;
        int launched;
        bool completes;
    };
    // A storm of three launches three and then completes. A storm of one behaves like a single
    // star and a storm of none launches nothing, and neither of those ever completes.
    for (const Case c : {Case{1, 1, false}, Case{0, 0, false}, Case{3, 3, true}}) {
        auto sh = comps::makeSkyDecor("shootingstar", tbl({{"storm", true}, {"stormsize", c.size}}), root);
        auto* m = dynamic_cast<comps::shootingstar*>(sh.get());
        // 600 steps of 0.1 make 60 seconds, while one star needs about 17.8 to cross, so all three
        // have time to pass.
        for (int i = 0; i < 600; ++i) m->step(0.1);
        EXPECT_EQ(m->totalSpawned, c.launched) << c.size;
        EXPECT_EQ(m->isComplete(), c.completes) << c.size;
        sh->destroy();
    }
}

}  // namespace
