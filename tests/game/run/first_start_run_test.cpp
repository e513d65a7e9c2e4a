// A first start from an empty folder as the player sees it: a plain headless run with a screenshot
// writes a drawn screen, and the story shows its enter button alone, with no download bar over it
// when there is nothing to fetch, each picture on its own text's page.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

class FirstStart : public hwrun::HatchwellProcess {
protected:
    // The share of the picture's pixels that are not black.
    static double lit(const std::string& file) {
        platform::render::Pixels px;
        if (platform::render::readPngFile(file, px) != 1 || px.empty()) return -1;
        size_t n = 0;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x) {
                const uint8_t* p = px.at(x, y);
                if (p[0] + p[1] + p[2] > 30) ++n;
            }
        return static_cast<double>(n) / (static_cast<double>(px.width) * px.height);
    }
};

TEST_F(FirstStart, AHeadlessScreenshotFromAnEmptyFolderShowsADrawnScreen) {
    hwrun::Result r = run({"--headless", "--data-dir", path("new"), "--screenshot", path("x.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(lit(path("x.png")), 0.5) << "most of the screen drawn";
}

TEST_F(FirstStart, TheStoryShowsEnterWithoutADownloadBarAndEachPictureByItsText) {
    // Through the pages by taps on the picture; a tree after each.
    std::string steps = R"([{"wait": 300}, {"dump-tree": "early.json"}, {"wait": 1500}, {"dump-tree": "p1.json"})";
    for (int page = 2; page <= 7; ++page)
        steps += R"(, {"touch": [480, 200], "phase": "began"}, {"touch": [480, 200], "phase": "ended"}, {"wait": 1200}, {"dump-tree": "p)" +
                 std::to_string(page) + R"(.json"})";
    steps += "]";
    ASSERT_TRUE(platform::writeFile(path("story.json"), steps));
    hwrun::Result r = run({"--headless", "--data-dir", path("new"), "--script", path("story.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* tree : {"early.json", "p1.json"}) {
        Value t = readTree(tree);
        Value bar = hwrun::findNode(t, "downloadBar");
        EXPECT_FALSE(bar.isTable() && bar["isVisible"].truthy() && bar["alpha"].toNumber() > 0) << tree << ": no bar with nothing to fetch";
    }
    // Each page's picture is the story scene its text tells (the art manifest's `scene` of the frame
    // shown): 3 fed and played with, 4 the night, 5 ready to hatch, 6 the creature at home, 7 the
    // new egg waiting.
    std::string text;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/art/tables/menus/loading/intro_images.json", text));
    const Value manifest = platform::jsonDecode(text);
    std::vector<double> scenes;  // by frame, from 1
    const Value frames = manifest["frames"];
    for (size_t i = 1; frames.isTable() && i <= frames.length(); ++i) {
        const Value f = frames[static_cast<int>(i)];
        if (f["each"].isTable())
            for (size_t k = 1; k <= f["each"].length(); ++k) scenes.push_back(f["each"][static_cast<int>(k)]["scene"].toNumber());
        else
            scenes.push_back(f["vars"]["scene"].toNumber());
    }
    struct Page {
        int page, scene;
    } pages[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 1}};
    for (const auto& p : pages) {
        Value t = readTree("p" + std::to_string(p.page) + ".json");
        Value pic = hwrun::findNode(t, "storyImage" + std::to_string(p.page));
        ASSERT_TRUE(pic.isTable()) << p.page;
        const int frame = static_cast<int>(pic["frame"].toNumber());
        ASSERT_TRUE(frame >= 1 && frame <= static_cast<int>(scenes.size())) << p.page;
        EXPECT_EQ(scenes[static_cast<size_t>(frame - 1)], p.scene) << "page " << p.page;
        EXPECT_GT(pic["alpha"].toNumber(), 0.9) << "page " << p.page << " shows its picture";
    }
}

// A saved game that does not decode starts a new game: its first screen tells the player so,
// before the story, and keeps telling it at each start until the player answered it, a kill while
// it shows included; the answer lets the story show, and the start after says nothing more.
TEST_F(FirstStart, ADamagedSaveIsToldOnTheFirstScreenUntilThePlayerAnswersIt) {
#ifdef NDEBUG
    GTEST_SKIP() << "the kill point (HW_KILL_AT_STEP) is honoured by debug builds only";
#endif
    const std::string data = path("damaged");
    std::filesystem::create_directories(data);
    ASSERT_TRUE(platform::writeFile(data + "/session.dat", "not a saved game at all"));
    std::string en;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10n/en.json", en));
    const std::string told = platform::jsonDecode(en)["data"]["data"]["fileLoadFailedMessage"].toString("");
    ASSERT_FALSE(told.empty());
    const auto shows = [&](const std::string& tree, const std::string& text) {
        std::string dump;
        EXPECT_TRUE(platform::readFile(path(tree), dump)) << tree;
        return dump.find(text) != std::string::npos;
    };
    // Killed a second after the notice came up.
    ASSERT_TRUE(platform::writeFile(path("first.json"), R"([{"wait": 1500}, {"dump-tree": "first.json.tree"},
        {"screenshot": "damaged_first.png"}, {"wait": 3000}])"));
    setenv("HW_KILL_AT_STEP", "4+1000", 1);
    hwrun::Result r = run({"--headless", "--data-dir", data, "--script", path("first.json")});
    unsetenv("HW_KILL_AT_STEP");
    ASSERT_EQ(r.code, 128 + SIGKILL) << r.err;
    EXPECT_TRUE(shows("first.json.tree", told)) << "the first screen tells the player";
    bool setAside = false;
    for (const auto& e : std::filesystem::directory_iterator(data))
        setAside = setAside || e.path().filename().string().rfind("session.dat.damaged-", 0) == 0;
    EXPECT_TRUE(setAside) << "the damaged file kept aside";
    EXPECT_EQ(readBack(data)["fileLoadNotice"].toString(""), "failed") << "kept until the player answers";

    // The start again tells it again; the back key answers it (its only button) and the story follows.
    ASSERT_TRUE(platform::writeFile(path("again.json"), R"([{"wait": 1500}, {"dump-tree": "again.json.tree"},
        {"key": "back"}, {"wait": 2500}, {"dump-tree": "answered.json.tree"}, {"screenshot": "damaged_answered.png"}])"));
    r = run({"--headless", "--data-dir", data, "--script", path("again.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(shows("again.json.tree", told)) << "told again after the kill";
    EXPECT_FALSE(shows("answered.json.tree", told));
    EXPECT_TRUE(hwrun::findNode(readTree("answered.json.tree"), "storyImage1").isTable()) << "the story after the answer";
    EXPECT_TRUE(readBack(data)["fileLoadNotice"].isNil()) << "answered: no longer kept";

    ASSERT_TRUE(platform::writeFile(path("after.json"), R"([{"wait": 1500}, {"dump-tree": "after.json.tree"}])"));
    r = run({"--headless", "--data-dir", data, "--script", path("after.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(shows("after.json.tree", told)) << "told once";
}

}  // namespace
