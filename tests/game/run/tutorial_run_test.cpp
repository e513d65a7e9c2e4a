// The tutorial's sample rule from the developer gallery as a player's run shows it: the bust pops
// out of its cloud at the entrance's frame 27, the bubble and the ring on the button follow, and a
// tap on the button while the controls are locked changes nothing (one after the unlock counts).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"

namespace {

class HatchwellTutorial : public hwrun::HatchwellProcess {};

TEST_F(HatchwellTutorial, TheSampleRulePlaysTheEntranceUnderItsLock) {
    ASSERT_TRUE(platform::writeFile(path("tut.json"), R"([{"wait": 2000}, {"tap-key": "DOWNLOAD_ENTER"}, {"wait": 4500},
        {"key": "f9"}, {"wait": 800}, {"tap-text": "Strips >"}, {"wait": 800}, {"tap-text": "Tutorial entrance"},
        {"wait": 600}, {"tap-key": "TUTORIAL_SAMPLE_BUTTON"}, {"wait": 730}, {"screenshot": "t27.png"}, {"dump-tree": "locked.json"},
        {"wait": 1500}, {"screenshot": "after.png"}, {"tap-key": "TUTORIAL_SAMPLE_BUTTON"}, {"wait": 300}, {"dump-tree": "unlocked.json"}])"));
    hwrun::Result r = runInGallery("tut.json");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string locked, unlocked;
    ASSERT_TRUE(platform::readFile(path("locked.json"), locked));
    ASSERT_TRUE(platform::readFile(path("unlocked.json"), unlocked));
    EXPECT_EQ(count(locked, "\"Taps: 0\""), 1u) << "the tap during the lock reached nothing";
    EXPECT_EQ(count(unlocked, "\"Taps: 1\""), 1u) << "the tap after it did";
    platform::render::Pixels t27, after;
    std::string err;
    ASSERT_TRUE(platform::render::readImageFile(path("t27.png"), t27, &err)) << err;
    ASSERT_TRUE(platform::render::readImageFile(path("after.png"), after, &err)) << err;
    const double kx = t27.width / 960.0, ky = t27.height / 640.0;
    auto light = [&](const platform::render::Pixels& p, double x, double y) {
        const uint8_t* px = p.at(static_cast<int>(x * kx), static_cast<int>(y * ky));
        return px[0] > 200 && px[1] > 200 && px[2] > 200;
    };
    // The big cloud stands at the bust's feet from frame 22 on; the bubble shows only afterwards.
    EXPECT_TRUE(light(t27, 240, 545)) << "the centre cloud";
    EXPECT_FALSE(light(t27, 480, 160)) << "no bubble yet";
    EXPECT_TRUE(light(after, 480, 160)) << "the speech bubble";
    // The ring's bands around the button, left of it on the dark stage.
    auto brightest = [&](const platform::render::Pixels& p) {
        int best = 0;
        for (int x = 540; x < 632; ++x) {
            const uint8_t* px = p.at(static_cast<int>(x * kx), static_cast<int>(448 * ky));
            best = std::max(best, px[0] + px[1] + px[2]);
        }
        return best;
    };
    EXPECT_GT(brightest(after), brightest(t27) + 150) << "the glowing ring";
}

}  // namespace
