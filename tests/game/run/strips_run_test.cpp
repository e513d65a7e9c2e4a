// The animation strips played from the developer gallery as a player's run would show them: every
// strip's cell of the screen changes between screenshots a few frames apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/run/hatchwell_process.h"
#include "game/galleries/pieces/stripsGallery.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"

namespace {

// Adds nothing of its own: the empty subclass gives the suite its name, while path() and run()
// come from the process fixture.
class HatchwellStrips : public hwrun::HatchwellProcess {};

TEST_F(HatchwellStrips, EveryStripMovesBetweenScreenshots) {
    ASSERT_TRUE(platform::writeFile(path("strips.json"), R"([{"wait": 2000}, {"tap-key": "DOWNLOAD_ENTER"}, {"wait": 4500},
        {"key": "f9"}, {"wait": 800}, {"tap-text": "Strips >"}, {"wait": 800}, {"tap-text": "Animation strips"},
        {"wait": 500}, {"screenshot": "s1.png"}, {"wait": 130}, {"screenshot": "s2.png"}, {"wait": 130},
        {"screenshot": "s3.png"}])"));
    // The settings go through this process's environment, so they must stand before run() and be
    // cleared straight after it. The exit code is asserted only then, because a failing ASSERT
    // leaves the test at once and would skip the clearing.
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("strips.json")});
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    ASSERT_EQ(r.code, 0) << r.err;
    platform::render::Pixels shot[3];
    for (int i = 0; i < 3; ++i) {
        std::string err;
        ASSERT_TRUE(platform::render::readImageFile(path("s" + std::to_string(i + 1) + ".png"), shot[i], &err)) << err;
    }
    // The showcase's grid: seven columns, four rows below a 10-point margin of 640.
    const int w = shot[0].width, h = shot[0].height;
    const auto& strips = game::views::stripsGallery::strips();
    // A strip's index alone gives its cell, filled row by row: index 8 is column 1, row 1, which
    // in a 960x640 shot spans x 137 to 274 and y 165 to 320.
    for (size_t i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE(strips[i].label);
        const int col = int(i % 7), row = int(i / 7);
        const int x0 = col * w / 7, x1 = (col + 1) * w / 7;
        const int y0 = (10 + row * 155) * h / 640, y1 = (10 + (row + 1) * 155) * h / 640;
        // Counts changes over both neighbouring pairs of shots, so a pixel that changes twice
        // counts twice, and a strip that holds still in one pair can still pass on the other.
        int moved = 0;
        for (int a = 0; a < 2; ++a)
            for (int y = y0; y < y1 && y < h; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* p = shot[a].at(x, y);
                    const uint8_t* q = shot[a + 1].at(x, y);
                    // The three channel differences are summed: 10 in each makes 30 and is not yet
                    // a move.
                    if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++moved;
                }
        EXPECT_GT(moved, 50) << "a still cell";
    }
}

}  // namespace
