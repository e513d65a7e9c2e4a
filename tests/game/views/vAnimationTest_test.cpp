// The animation viewer on the started game: its files and egg types, the controls, an animation
// played to its end on the live actor, and the helpers that find the files.
#include "game/galleries/pieces/vAnimationTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/comps/actor/zaririactor.h"
#include "game/data/stats/stattables.h"
#include "game/dialogs/app_fixture.h"

namespace {

using testdialogs::AppFixture;

struct AnimationViewer : AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<game::views::vAnimationTest> enter() {
        app->gotoView(game::views::vAnimationTest::kModulePath);
        run(1000);
        return std::dynamic_pointer_cast<game::views::vAnimationTest>(app->getCurrentView());
    }
};

TEST(AnimationViewerFiles, ExtensionsAndFolderListing) {
    struct Case {
        const char* name;
        const char* ext;
        size_t length;
        bool found;
    } cases[] = {
        {"happy_jump.json", ".json", 5, true},   {"happy_jump.json.bak", ".json", 5, false},
        {"happy_jump.json.bak", ".json", 9, true}, {"json", ".json", 5, false},
        {"a.JSON", ".json", 5, false},            {"x", "", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(game::views::findExtension(c.name, c.ext, c.length), c.found) << c.name;

    const auto dir = std::filesystem::temp_directory_path() / ("hw-anim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub.json");
    for (const char* f : {"b.json", "a.json", "notes.txt"}) std::ofstream(dir / f) << "{}";
    std::vector<std::string> list{"b.json"};
    game::views::getFiles(dir.string(), ".json", list);
    EXPECT_EQ(list, (std::vector<std::string>{"b.json", "a.json"})) << "no repeats, no folders, no other files";
    game::views::getFiles((dir / "missing").string(), ".json", list);
    EXPECT_EQ(list.size(), 2u);
    std::filesystem::remove_all(dir);
}

TEST_F(AnimationViewer, ListsFilesAndTypesAndPlaysOnTheLiveActor) {
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->started);
    EXPECT_FALSE(app->isLoading());
    // The shipped animations, each once; every playable type, the tutorial's left out.
    EXPECT_NE(std::find(v->fileList.begin(), v->fileList.end(), "happy_jump.json"), v->fileList.end());
    EXPECT_EQ(std::find(v->eggList.begin(), v->eggList.end(), "tutorial"), v->eggList.end());
    EXPECT_EQ(v->eggList.size(), data::stats::stattables::lookupTypes().size());
    ASSERT_TRUE(v->actor);
    EXPECT_EQ(v->actor->eggtype, v->eggList.front());
    EXPECT_EQ(v->eggTypeText->text(), v->eggList.front());

    // Speeds 1..5 then 1; the files and types wrap both ways.
    std::vector<std::string> speeds;
    for (int i = 0; i < 6; ++i) {
        v->nextPlaybackFactor();
        speeds.push_back(v->playbackFactorText->text());
    }
    EXPECT_EQ(speeds, (std::vector<std::string>{"1/2x", "1/3x", "1/4x", "1/5x", "1/1x", "1/2x"}));
    v->prevAnimation();
    EXPECT_EQ(v->currentFileIndex, v->fileList.size());
    v->nextAnimation();
    EXPECT_EQ(v->currentFileIndex, 1u);
    auto first = v->actor;
    v->prevEggType();
    EXPECT_EQ(v->actor->eggtype, v->eggList.back()) << "a new actor of the type before, wrapping";
    EXPECT_NE(v->actor, first);
    EXPECT_TRUE(first->destroyed());

    // Start plays the file at the chosen speed; the other controls wait for it; it ends by itself.
    v->currentFileIndex = static_cast<size_t>(
        std::find(v->fileList.begin(), v->fileList.end(), "happy_jump.json") - v->fileList.begin() + 1);
    tapOn(*v->startBtn->ui);
    EXPECT_TRUE(v->playing());
    EXPECT_TRUE(v->indicator->isVisible());
    EXPECT_EQ(v->actor->lastQueuedAnim, "data.animations.happy_jump");
    const int factor = v->playbackFactor;
    v->nextAnimation();
    EXPECT_EQ(v->playbackFactor, factor);
    run(30000);
    EXPECT_FALSE(v->playing());
    EXPECT_FALSE(v->indicator->isVisible());
    // Start, then Stop, cancels it.
    tapOn(*v->startBtn->ui);
    ASSERT_TRUE(v->playing());
    run(300);
    tapOn(*v->startBtn->ui);
    EXPECT_FALSE(v->playing());
    EXPECT_FALSE(v->indicator->isVisible());
}

}  // namespace
