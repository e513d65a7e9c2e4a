// The weather in the running game: headless runs from the title on a returning player's save, on
// days whose weather the test finds (a blizzard, a rainy and a sunny day) at 10:00 and 23:00; the
// neighbourhood shows the weather layer's whole sky with its particles, the backyard the sky's two
// strips, the way back rebuilds nothing; a tuning override in the data folder brings a sky event.
// Screenshots and tree dumps land in build/<dir>/weather_shots/ (the sky event's run in
// weather_sky_shots/: ctest runs the two tests at once, and the first clears its folder).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/addons/addonEnvEffects.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/util/random.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"
#include "game/run/care_save.h"
#include "support/temp_dir.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;
namespace env = addons::addonEnvEffects;

std::string slurp(const fs::path& p) { return hwtest::readFile(p.string()); }

void writeSave(const fs::path& dir, const std::string& startTime) {
    hwscript::writeSave(
        dir,
        [](game::Application& app) {
            auto user = app.manager->sessionUser();
            for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutHood", "tutAll"}) user->sess(f, "done");
            user->unlockBasket(1);
        },
        startTime);
}

int run(const fs::path& out, const char* script, const std::string& startTime) { return hwscript::runScript(out, script, startTime); }

// Nodes of a dumped tree with a name.
void findNamed(const Value& node, const std::string& name, std::vector<Value>& out) {
    if (!node.isTable()) return;
    if (node["name"].toString() == name) out.push_back(node);
    Value kids = node["children"];
    for (size_t i = 1; i <= kids.length(); ++i) findNamed(kids[static_cast<int>(i)], name, out);
}
std::vector<Value> named(const Value& tree, const std::string& name) {
    std::vector<Value> out;
    findNamed(tree, name, out);
    return out;
}
size_t childrenOf(const Value& node) { return node["children"].length(); }
// The ISO local time of the first day from 1 March 2026 with the weather, at the hour.
std::string dayWith(const std::string& weather, int hour) {
    util::installRandom();
    for (int i = 0; i < 800; ++i) {
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 2;
        tm.tm_mday = 1 + i;
        tm.tm_hour = hour;
        tm.tm_isdst = -1;
        const double t = static_cast<double>(std::mktime(&tm));
        const auto d = platform::localDate(t);
        if (env::getWeatherOfDate(d).first != weather) continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:00:00", d.year, d.month, d.day, hour);
        return buf;
    }
    ADD_FAILURE() << "no day of " << weather;
    return "";
}

TEST(WeatherRun, BlizzardRainAndSunByDayAndByNight) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "weather_shots";
    fs::remove_all(out);
    fs::create_directories(out);
    struct Case {
        const char* weather;
        int hour;
        const char* sky;
        size_t emitters;  // behind and in front, in the neighbourhood
    };
    for (const Case c : {Case{"blizzard", 10, "sky_snow_day", 2}, Case{"blizzard", 23, "sky_snow_night", 2},
                         Case{"rainy", 10, "sky_grey_day", 2}, Case{"rainy", 23, "sky_grey_night", 2},
                         Case{"sunny", 10, "sky_clear_day", 0}, Case{"sunny", 23, "sky_clear_night", 0}}) {
        const std::string when = dayWith(c.weather, c.hour);
        SCOPED_TRACE(std::string(c.weather) + " " + when);
        fs::remove_all(out / "data");
        fs::create_directories(out / "data");
        writeSave(out / "data", when);
        ASSERT_EQ(run(out, "weather_day.json", when), 0);
        const std::string tag = std::string(c.weather) + "_" + std::to_string(c.hour);
        for (const char* f : {"weather_nhood", "weather_byard"})
            fs::copy_file(out / (std::string(f) + ".png"), out / (std::string(f) + "_" + tag + ".png"), fs::copy_options::overwrite_existing);
        const Value nhood = platform::jsonDecode(slurp(out / "weather_nhood_tree.json"));
        ASSERT_TRUE(nhood.isTable());
        const auto bg = named(nhood, "weatherBG"), fg = named(nhood, "weatherFG");
        ASSERT_EQ(bg.size(), 1u);
        ASSERT_EQ(fg.size(), 1u);
        const std::string dump = slurp(out / "weather_nhood_tree.json");
        EXPECT_NE(dump.find(std::string(c.sky) + ".png"), std::string::npos) << "the record's sky";
        const auto skies = named(nhood, "weatherSky");
        ASSERT_EQ(skies.size(), 2u);
        if (c.emitters) {
            EXPECT_GT(childrenOf(fg[0]), 0u) << "particles fall in front";
        }
        const bool sunbeam = !named(nhood, "decor.sunbeam").empty();
        EXPECT_EQ(sunbeam, std::string(c.weather) == "sunny" && c.hour == 10) << "the sunbeam by day only";
        const Value byard = platform::jsonDecode(slurp(out / "weather_byard_tree.json"));
        ASSERT_EQ(named(byard, "weatherBG").size(), 1u) << "the backyard holds the background";
        const std::string bdump = slurp(out / "weather_byard_tree.json");
        EXPECT_NE(bdump.find("byard2"), std::string::npos) << "the sky's bottom strip";
        // The back key leads to the neighbourhood, which takes the weather groups back.
        const Value back = platform::jsonDecode(slurp(out / "weather_back_tree.json"));
        const auto backScene = named(back, "vNhood");
        ASSERT_EQ(backScene.size(), 1u) << "back in the neighbourhood";
        EXPECT_TRUE(named(back, "vBackyard").empty()) << "the backyard is gone";
        EXPECT_EQ(named(backScene[0], "weatherBG").size(), 1u) << "the neighbourhood holds the background again";
        EXPECT_EQ(named(backScene[0], "weatherFG").size(), 1u);
    }
    platform::resetFolders();
}

TEST(WeatherRun, ATuningOverrideBringsASkyEvent) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "weather_sky_shots";
    fs::create_directories(out);
    const std::string when = dayWith("sunny", 12);
    fs::remove_all(out / "data");
    fs::create_directories(out / "data");
    writeSave(out / "data", when);
    fs::create_directories(out / "data/data");
    std::ofstream(out / "data/data/balancing.json")
        << R"({"version": 99, "data": {"enableRandomEnvironmentalEffects": true, "timeBetweenChecks": 1, "commonEventCheckSkip": 0,)"
        << R"( "rareEventCheckSkip": 0, "commonEventChance": 100, "rareEventChance": 100}})";
    // From the neighbourhood, a tree dump every second for three minutes: a bolt lasts about two.
    {
        std::ofstream script(out / "weather_skyevent.json");
        script << R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4500})";
        for (int i = 0; i < 180; ++i) script << R"(, {"wait": 1000}, {"dump-tree": "sky_)" << i << R"(.json"})";
        script << "]";
    }
    ASSERT_EQ(run(out, "weather_skyevent.json", when), 0);
    std::set<std::string> seen;
    for (int i = 0; i < 180; ++i) {
        const std::string dump = slurp(out / ("sky_" + std::to_string(i) + ".json"));
        for (const char* d : {"decor.lightning", "decor.rainbow", "decor.doorinsky", "decor.flyingsaucer"})
            if (dump.find(d) != std::string::npos) seen.insert(d);
        fs::remove(out / ("sky_" + std::to_string(i) + ".json"));
    }
    EXPECT_FALSE(seen.empty()) << "a sky event shows within three minutes";
    platform::resetFolders();
}

}  // namespace
