// One script played twice by hatchwell from one saved game at one start time gives the same
// screens: the same tree dumps and the same pictures, byte for byte, with particles flying in them
// (the weather's, a minigame's celebration). A development run names its seed as the tour does; a
// live run (as the journeys are) need not, and its particles still fly the same way twice.
#include <filesystem>
#include <string>
#include <vector>

#include "game/addons/addonEnvEffects.h"
#include "game/data/models/modelUser.h"
#include "game/run/hatchwell_process.h"
#include "game/util/random.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;

// The weather the game finds on the morning of that local time.
std::string weatherAt(const std::string& iso) {
    double t = 0;
    if (!platform::app::parseLocalIsoTime(iso, t)) return "";
    util::installRandom();  // the game's generator draws the weather of a date
    return addons::addonEnvEffects::getWeatherOfDate(platform::localDate(t)).first;
}

struct Repeat {
    const char* name;
    bool development;  // HW_ENV dev with the gallery on and HW_RANDOM_SEED 61, as the tour runs
    std::string start;
    const char* steps;
};

class HatchwellRepeat : public hwrun::HatchwellProcess {
protected:
    // The files a run wrote beside its script (its pictures and dumps), by name.
    static std::vector<std::string> outputs(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename() != "steps.json") out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(HatchwellRepeat, OneScriptTwiceFromOneSaveGivesTheSameScreens) {
    const Repeat repeats[] = {
        // Snow from the title into the neighbourhood: the weather's particles draw from the
        // platform's generator, which a live run names no seed for.
        {"snow", false, "2026-12-07T10:00:00",
         R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
             {"wait": 4500}, {"screenshot": "nhood.png"}, {"dump-tree": "nhood.json"}])"},
        // The space flyer from the gallery played to its results (a new best: the celebration's
        // sparkles fly over the title), then its Replay.
        {"flyer", true, "2027-03-01T10:00:00",
         R"([{"wait": 1500}, {"key": "f9"}, {"wait": 800}, {"tap-text": "Minigame art >"}, {"wait": 800},
             {"tap-text": "Space flyer"}, {"wait": 3500}, {"touch": [830, 548], "phase": "began"},
             {"touch": [830, 548], "phase": "ended"}, {"wait": 14000}, {"screenshot": "results.png"},
             {"dump-tree": "results.json"}, {"touch": [565, 558], "phase": "began"},
             {"touch": [565, 558], "phase": "ended"}, {"wait": 3000}, {"screenshot": "replay.png"},
             {"dump-tree": "replay.json"}])"},
    };
    ASSERT_EQ(weatherAt(repeats[0].start), "blizzard");
    for (const Repeat& r : repeats) {
        SCOPED_TRACE(r.name);
        // A returning player's save, made by the game a minute before the start.
        const fs::path save = path(std::string(r.name) + "-save");
        fs::create_directories(save);
        hwscript::writeSave(save, [](game::Application& app) {
            auto user = app.manager->sessionUser();
            for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutHood", "tutAll"}) user->sess(f, "done");
            user->unlockBasket(1);
        }, r.start);
        if (r.development) {
            setenv("HW_ENV", "dev", 1);
            setenv("HW_GALLERY", "on", 1);
            setenv("HW_RANDOM_SEED", "61", 1);
        }
        std::vector<fs::path> runs;
        for (const char* which : {"first", "second"}) {
            const fs::path dir = path(std::string(r.name) + "-" + which);
            fs::create_directories(dir);
            fs::copy(save, dir / "data", fs::copy_options::recursive);
            ASSERT_TRUE(platform::writeFile((dir / "steps.json").string(), r.steps));
            const hwrun::Result done =
                run({"--headless", "--data-dir", (dir / "data").string(), "--start-time", r.start, "--script", (dir / "steps.json").string()});
            EXPECT_EQ(done.code, 0) << done.err;
            runs.push_back(dir);
        }
        unsetenv("HW_RANDOM_SEED");
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        const auto names = outputs(runs[0]);
        EXPECT_EQ(names, outputs(runs[1]));
        EXPECT_FALSE(names.empty());
        for (const auto& name : names) {
            std::string one, two;
            ASSERT_TRUE(platform::readFile((runs[0] / name).string(), one));
            ASSERT_TRUE(platform::readFile((runs[1] / name).string(), two));
            // Where a dump first differs, for the look.
            size_t at = 0;
            while (at < one.size() && at < two.size() && one[at] == two[at]) ++at;
            EXPECT_TRUE(one == two) << name << " differs between the two runs at byte " << at
                                    << (name.ends_with(".json") ? ": " + one.substr(at > 200 ? at - 200 : 0, 400) : "");
        }
    }
}

// A seed named to a live run (the environment the exerciser, the journeys and a window play)
// holds its draws as a development run's does, so a seed an exerciser reports replays: two runs
// from other seconds with one seed make the same random choices, and another seed other ones.
TEST_F(HatchwellRepeat, ANamedSeedHoldsALiveRunsDraws) {
    const std::string start = "2026-12-07T10:00:00";
    const fs::path save = path("seed-save");
    fs::create_directories(save);
    hwscript::writeSave(save, [](game::Application& app) {
        auto user = app.manager->sessionUser();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutHood", "tutAll"}) user->sess(f, "done");
        user->unlockBasket(1);
    }, start);
    const char* steps = R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
                            {"wait": 4500}, {"dump-tree": "nhood.json"}])";
    struct Run {
        const char* name;
        const char* seed;
        const char* start;
    };
    const Run runs[] = {{"one", "7331", "2026-12-07T10:00:03"}, {"again", "7331", "2026-12-07T10:00:09"}, {"other", "7332", "2026-12-07T10:00:03"}};
    std::vector<std::string> trees;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const fs::path dir = path(std::string("seed-") + r.name);
        fs::create_directories(dir);
        fs::copy(save, dir / "data", fs::copy_options::recursive);
        ASSERT_TRUE(platform::writeFile((dir / "steps.json").string(), steps));
        setenv("HW_RANDOM_SEED", r.seed, 1);
        const hwrun::Result done =
            run({"--headless", "--data-dir", (dir / "data").string(), "--start-time", r.start, "--script", (dir / "steps.json").string()});
        unsetenv("HW_RANDOM_SEED");
        ASSERT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(done.err.find("HW_RANDOM_SEED ignored"), std::string::npos) << done.err;
        std::string tree;
        ASSERT_TRUE(platform::readFile((dir / "nhood.json").string(), tree));
        trees.push_back(tree);
    }
    ASSERT_EQ(trees.size(), 3u);
    // The snow's flakes (the platform's generator) and the scene the game's draws set up.
    EXPECT_TRUE(trees[0] == trees[1]) << "one seed, two seconds: the same screen";
    EXPECT_FALSE(trees[0] == trees[2]) << "another seed, other flakes";
}

}  // namespace
