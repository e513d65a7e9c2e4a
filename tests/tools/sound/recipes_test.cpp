// Every sound recipe renders to a sound that fits the game: short effects, no clipping, matched
// loudness, and loops whose ends meet.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "synth.h"

namespace fs = std::filesystem;

namespace {

// Renders each JSON recipe in the recipe folder through hwsound::render on several threads, then
// checks the measurements one by one. The other tests pass single recipes to the same call to
// check repeatability, refusals and the loop join. renderAll makes no assertions itself: it
// returns one Measured per file, and the checks run on the test's own thread after the workers
// have been joined.
const fs::path kRecipes = fs::path(HW_SOURCE_ASSETS) / ".." / "sound" / "recipes";

std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Measured {
    std::string name, why, kind;
    bool ok = false, loop = false;
    double seconds = 0, peak = 0, loud = 0, join = 0;
};

std::vector<Measured> renderAll() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kRecipes))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Sized before the threads start, so references into it stay valid. The atomic counter hands
    // each index to one worker, which is why the writes need no lock.
    std::vector<Measured> out(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            hwsound::Rendered r;
            Measured& m = out[i];
            m.name = files[i].stem().string();
            m.ok = hwsound::render(readText(files[i]), r, m.why);
            // A refused recipe keeps ok false and its reason, and its measurements stay 0. The
            // test reports it by name.
            if (!m.ok) continue;
            m.kind = r.kind;
            m.loop = r.loop;
            m.seconds = double(r.samples.size()) / r.rate;
            m.peak = hwsound::peakDb(r.samples);
            m.loud = hwsound::loudnessDb(r.samples, r.rate);
            m.join = hwsound::loopJoinRatio(r.samples);
        }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown; the maximum still gives two
    // workers.
    for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    return out;
}

TEST(SoundRecipes, EveryRecipeRendersWithinTheStyle) {
    auto all = renderAll();
    ASSERT_FALSE(all.empty());
    for (const auto& m : all) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(m.ok) << m.why;
        EXPECT_LE(m.peak, -1.0);  // never clips
        if (m.kind == "effect") {
            EXPECT_LE(m.seconds, 4.5);  // effects are short
            EXPECT_NEAR(m.loud, -16, 4);
        } else {
            EXPECT_TRUE(m.loop);
            // With the tolerance of 6, music may measure from -26 to -14 and the remaining kinds
            // from -32 to -20.
            EXPECT_NEAR(m.loud, m.kind == "music" ? -20.0 : -26.0, 6);
        }
        if (m.loop) {
            EXPECT_LT(m.join, 2.0);  // the loop joins without a click
        }
    }
}

TEST(SoundRecipes, RenderingIsRepeatable) {
    const std::string recipe = readText(kRecipes / "sparkle_01.json");
    hwsound::Rendered a, b;
    std::string why;
    ASSERT_TRUE(hwsound::render(recipe, a, why)) << why;
    ASSERT_TRUE(hwsound::render(recipe, b, why)) << why;
    // Compared sample for sample with no tolerance, so any noise in a recipe has to come out the
    // same on every run.
    EXPECT_EQ(a.samples, b.samples);
}

TEST(SoundRecipes, BadRecipesAreRefusedWithAReason) {
    struct Case {
        const char* recipe;
        const char* why;
    } cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"length": 1})", "no layers"},
        {R"({"length": 0, "layers": [{}]})", "length must be"},
        {R"({"length": 500, "layers": [{}]})", "length must be"},
        {R"({"length": 1, "layers": [{"wave": "kazoo"}]})", "unknown wave"},
        {R"({"length": 1, "layers": [{"freq": -3}]})", "bad duration"},
        {R"({"length": 1, "layers": [{"repeat": 1e9}]})", "bad duration"},
        {R"({"length": 1, "layers": [{"at": 5, "dur": 1}]})", "silence"},
        {R"({"kind": "podcast", "length": 1, "layers": [{}]})", "unknown kind"},
    };
    for (const auto& c : cases) {
        hwsound::Rendered r;
        std::string why;
        EXPECT_FALSE(hwsound::render(c.recipe, r, why)) << c.recipe;
        // The expected text need only occur somewhere in the reason, so a message may say more.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.recipe << " -> " << why;
    }
}

TEST(SoundRecipes, ALoopCarriesItsTailIntoItsStart) {
    // A note that rings past the loop's end is heard at its start, so the join is seamless.
    hwsound::Rendered r;
    std::string why;
    ASSERT_TRUE(hwsound::render(
        R"({"kind": "music", "length": 1, "rate": 8000, "layers": [{"wave": "sine", "at": 0.7, "dur": 0.6, "freq": 200, "release": 0.01}]})",
        r, why)) << why;
    // One second at 8000 samples a second. The tail must be folded in, not appended, and the check
    // also guards the reads of the first 2000 samples below.
    ASSERT_EQ(r.samples.size(), 8000u);
    double early = 0;
    for (int i = 0; i < 2000; ++i) early = std::max(early, double(std::fabs(r.samples[i])));
    EXPECT_GT(early, 0.1);
    EXPECT_LT(hwsound::loopJoinRatio(r.samples), 2.0);
}

}  // namespace
