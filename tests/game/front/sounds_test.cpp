// The front screens play their sounds for real: the rendered files load, on the channels the audio
// plan gives them, and nothing on the way plays silence for a missing file.
#include <algorithm>

#include "front_fixture.h"
#include "game/addons/addonAudio.h"
#include "game/widgets/popups/base.h"
#include "platform/audio/audio.h"
#include "platform/audio/silent_backend.h"

namespace {

struct FrontSounds : FrontTest {
    platform::audio::SilentBackend& backend() {
        auto* audio = platform::gameAudio();
        EXPECT_TRUE(audio);
        auto* b = dynamic_cast<platform::audio::SilentBackend*>(&audio->backend());
        EXPECT_TRUE(b) << "headless runs record their sounds";
        return *b;
    }
    // The first start of the named sound, or nothing.
    std::optional<platform::audio::BackendCall> started(const std::string& name) {
        for (const auto& c : backend().calls("start")) {
            const std::string& p = c.path;
            size_t slash = p.rfind('/');
            std::string file = p.substr(slash == std::string::npos ? 0 : slash + 1);
            if (file.rfind(name + ".", 0) == 0) return c;
        }
        return std::nullopt;
    }
};

TEST_F(FrontSounds, LogoTitleAndLidPlayTheirSounds) {
    std::filesystem::create_directories(docs + "/data");
    ASSERT_TRUE(platform::writeFile(docs + "/data/balancing.json",
                                    R"({"version": 9, "data": {"ENABLE_SPLASH_SCREEN": true}})"));
    auto app = start(true);
    ASSERT_TRUE(app);
    auto logo = started("company_splash");
    ASSERT_TRUE(logo) << "the logo plays its jingle";
    EXPECT_EQ(logo->loops, 0);

    platform::engine().stepFrames(240);  // the logo runs out and the title opens
    ASSERT_EQ(app->getCurrentViewName(), "vTitle");
    auto music = started("bgm_minigame_slow");
    ASSERT_TRUE(music) << "the title's music";
    EXPECT_EQ(music->channel, 4) << "music channels follow the music setting";
    EXPECT_EQ(music->loops, -1);

    platform::engine().stepFrames(30);
    auto& input = platform::display::input();
    input.touch(platform::display::TouchPhase::Began, 480, 320);
    input.touch(platform::display::TouchPhase::Ended, 480, 320);
    platform::engine().stepFrames(2);
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->nextView) << "the tap reached the title";
    auto lid = started("latch_open");
    ASSERT_TRUE(lid) << "the box's lid opens with a click";
    EXPECT_EQ(lid->channel, 9);

    for (const auto& c : backend().calls("start")) EXPECT_TRUE(std::filesystem::exists(c.path)) << c.path;
    for (const auto& c : backend().calls("start")) EXPECT_FALSE(c.path.empty()) << "channel " << c.channel << " played silence";
}

TEST_F(FrontSounds, APopupSwishesInAndOutAndItsButtonBeeps) {
    auto app = start(true);
    ASSERT_TRUE(app);
    platform::engine().stepFrames(30);
    backend().clearCalls();
    auto p = popups::openTemplate("Ok", platform::tbl({{"title", platform::tbl({{"text", "T"}})}}));
    ASSERT_TRUE(p);
    platform::engine().stepFrames(30);
    ASSERT_TRUE(started("swoosh2")) << "the pop-in";
    auto ok = p->button("ok");
    ASSERT_TRUE(ok);
    auto b = ok->contentBounds();
    auto& input = platform::display::input();
    input.touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    input.touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    platform::engine().stepFrames(30);
    EXPECT_TRUE(started("uibeep")) << "the Ok button's press";
    EXPECT_TRUE(started("swoosh3")) << "the fade-out";
    for (const auto& c : backend().calls("start")) EXPECT_FALSE(c.path.empty()) << "channel " << c.channel << " played silence";
}

}  // namespace
