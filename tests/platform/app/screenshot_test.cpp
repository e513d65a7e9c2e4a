// The headless runner's screenshots through the renderer: --screenshot and the script's step
// write a landscape PNG of what the tree holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/placeholder.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/render/image_io.h"

using namespace platform;

namespace {

// The tests share process-wide state: the display tree, the engine and the screenshot hook. The
// fixture therefore gives each test a fresh folder, named after the process id so that test
// processes running side by side keep apart, and puts the shared state back afterwards.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("hw_shots_" + std::to_string(::getpid()));
        // A run that died before TearDown may have left files under a process id that is now
        // reused, and an old picture could then pass for a new one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        installRenderer();
    }
    void TearDown() override {
        // The hook outlives the fixture, so it is cleared here and later tests in this process
        // start without it.
        platform::testing::captureScreenshot() = nullptr;
        std::filesystem::remove_all(dir);
        display::reset();
        engine().reset();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // The ASSERT macros need a void function, so a refused command line is recorded as a failure
    // and cl is still returned as the parser left it.
    app::CommandLine line(std::vector<std::string> args) {
        app::CommandLine cl;
        std::string err;
        EXPECT_TRUE(app::parseCommandLine(args, cl, &err)) << err;
        return cl;
    }

    static render::Pixels png(const std::string& path) {
        render::Pixels p;
        std::string err;
        EXPECT_TRUE(render::readImageFile(path, p, &err)) << path << ": " << err;
        return p;
    }

    // Each colour channel may differ by tol, so with 8 a wanted 255 accepts 247 but not 246; alpha
    // must be exactly 255. Only the right and bottom edges are checked, so x and y must not be
    // negative.
    static bool is(const render::Pixels& p, int x, int y, int r, int g, int b, int tol = 8) {
        if (x >= p.width || y >= p.height) return false;
        const uint8_t* c = p.at(x, y);
        return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol && c[3] == 255;
    }

    std::filesystem::path dir;
};

// The tests sample fixed points of this picture: 100, 100 falls on the red rect, 800, 500 is the
// circle's own position, and 400, 300 touches neither.
void scene() {
    display::newRect(nullptr, 100, 100, 100, 100)->setFillColor(1, 0, 0);
    display::newCircle(nullptr, 800, 500, 60)->setFillColor(0, 0, 1);
}

}  // namespace

TEST_F(Screenshots, CommandLineScreenshotIsALandscapePngOfTheTree) {
    const int code = app::runHeadless(line({"--headless", "--seconds", "3", "--screenshot", file("shot.png")}), scene);
    ASSERT_EQ(code, 0);
    const render::Pixels p = png(file("shot.png"));
    EXPECT_EQ(p.width, 960);
    EXPECT_EQ(p.height, 640);
    EXPECT_TRUE(is(p, 100, 100, 255, 0, 0));
    EXPECT_TRUE(is(p, 800, 500, 0, 0, 255));
    // The bare background has to come out as opaque black, not transparent, since is() checks
    // alpha as well.
    EXPECT_TRUE(is(p, 400, 300, 0, 0, 0));
}

TEST_F(Screenshots, AnyScreenSizeGivesTheContentAndTheScriptStep) {
    // The order of the steps is what is tested: the first picture is taken before the touch and
    // the second after it, so the same point must be red in one and green in the other.
    ASSERT_TRUE(writeFile(file("s.json"), "[{\"screenshot\": \"" + file("early.png") +
                                              "\"}, {\"wait\": 100}, {\"touch\": [100, 100], \"phase\": \"began\"},"
                                              " {\"screenshot\": \"" + file("late.jpg") + "\"}]"));
    const int code = app::runHeadless(line({"--headless", "--script", file("s.json")}), [] {
        display::content().setScreenSize(480, 320);  // half the content size: the shot is still 960 x 640
        auto r = display::newRect(nullptr, 100, 100, 100, 100);
        r->setFillColor(1, 0, 0);
        // Capturing the bare pointer keeps the listener from owning the object it is attached to.
        r->addEventListener("touch", [rect = r.get()](const Value&) {
            rect->setFillColor(0, 1, 0);
            return Value(true);
        });
    });
    ASSERT_EQ(code, 0);
    const render::Pixels early = png(file("early.png"));
    EXPECT_EQ(early.width, 960);
    EXPECT_EQ(early.height, 640);
    EXPECT_TRUE(is(early, 100, 100, 255, 0, 0));
    EXPECT_TRUE(is(early, 200, 200, 0, 0, 0));
    const render::Pixels late = png(file("late.jpg"));
    EXPECT_EQ(late.width, 960);
    // JPEG is lossy, hence the wider tolerance: a green of 231 still passes here.
    EXPECT_TRUE(is(late, 100, 100, 0, 255, 0, 24)) << "the touch turned it green";
}

TEST_F(Screenshots, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    int started = 0;
    // The first path has a parent folder that does not exist; the second is the test folder itself
    // with a trailing slash, which cannot be opened as a file.
    for (const std::string& path : {file("no/such/dir/shot.png"), file("")}) {
        // The callback only counts, so a count of zero at the end shows that the run was refused
        // before its setup was called.
        const int code = app::runHeadless(line({"--headless", "--frames", "1", "--screenshot", path}), [&] { ++started; });
        EXPECT_EQ(code, 2) << path;
    }
    EXPECT_EQ(started, 0);
}

TEST_F(Screenshots, ThePlaceholderScreenIsNotBlank) {
    const int code = app::runHeadless(line({"--headless", "--seconds", "3", "--screenshot", file("first.png")}),
                                      [] { app::showPlaceholderIfEmpty(); });
    ASSERT_EQ(code, 0);
    const render::Pixels p = png(file("first.png"));
    std::set<uint32_t> colours;
    // Every eighth pixel is sampled and each channel cut to its top four bits, so slight shading
    // does not count as a new colour. For example 255, 128, 0 becomes 0xF80.
    for (int y = 0; y < p.height; y += 8)
        for (int x = 0; x < p.width; x += 8) {
            const uint8_t* c = p.at(x, y);
            colours.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
        }
    EXPECT_GT(colours.size(), 20u) << "sky, hill, egg and words";
    const uint8_t* top = p.at(480, 5);
    EXPECT_GT(top[2], top[0]) << "a blue sky at the top";
    // It stays out of the way of a game that has put something up.
    display::reset();
    // One small rect is enough for the tree to count as filled, and the call then returns null
    // instead of building a screen.
    display::newRect(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(app::showPlaceholderIfEmpty(), nullptr);
}

TEST_F(Screenshots, RelativeOutputsGoBesideTheScriptOrToTheShotsFolder) {
    // A script kept with the sources writes its relative screenshots where HW_SHOTS says; without
    // it beside itself; a missing shots folder is refused before the run; an absolute name stays.
    std::filesystem::create_directories(dir / "scripts");
    std::filesystem::create_directories(dir / "shots");
    ASSERT_TRUE(writeFile(file("scripts/s.json"), "[{\"screenshot\": \"rel.png\"}, {\"screenshot\": \"" + file("abs.png") + "\"}]"));
    struct Case {
        const char* shots;  // the variable's value, null: unset
        int code;
        const char* where;  // where rel.png lands ("" none)
    } cases[] = {{nullptr, 0, "scripts"}, {"shots", 0, "shots"}, {"", 0, "scripts"}, {"missing", 2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots ? c.shots : "(unset)");
        // Pictures from the previous case would satisfy the existence checks below, so each case
        // starts without them.
        for (const char* f : {"scripts/rel.png", "shots/rel.png", "abs.png"}) std::filesystem::remove(dir / f);
        // An empty value is passed on as an empty string, not as the test folder's path, and must
        // act as if the variable were unset.
        if (c.shots) setenv(app::kShotsVariable, (*c.shots ? file(c.shots) : std::string()).c_str(), 1);
        else unsetenv(app::kShotsVariable);
        const int code = app::runHeadless(line({"--headless", "--script", file("scripts/s.json")}), scene);
        unsetenv(app::kShotsVariable);
        EXPECT_EQ(code, c.code);
        // In the refused case where is empty and matches neither folder, so rel.png must be absent
        // from both.
        for (const char* w : {"scripts", "shots"})
            EXPECT_EQ(std::filesystem::exists(dir / w / "rel.png"), std::string(w) == c.where) << w;
        EXPECT_EQ(std::filesystem::exists(dir / "abs.png"), c.code == 0);
        // TearDown runs only after the last case, so the tree and the engine are cleared here
        // between runs.
        display::reset();
        engine().reset();
    }
}
