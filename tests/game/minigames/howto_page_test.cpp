// The code-breaking game's how-to page as a new player meets it: from start, the house, the basket,
// the care scene, the shelf's minigame tab and the game, whose first visit opens the page. Its
// three pin pictures each stand beside their own line, none over another or over a text, and the
// wheel clears its text; the back key closes the page like its OK and the game goes on to its
// difficulty dialog.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/run/hatchwell_process.h"
#include "mg_save.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace {

using platform::Value;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cy() const { return (y0 + y1) / 2; }
    bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Box boxOf(const Value& node) {
    Value b = node["bounds"];
    return {b[1].toNumber(0), b[2].toNumber(0), b[3].toNumber(0), b[4].toNumber(0)};
}

class HowToPage : public hwrun::HatchwellProcess {};

TEST_F(HowToPage, TheCodeGamesPinsStandBesideTheirLinesAndBackGoesOn) {
    ASSERT_TRUE(hwmg::writeMinigameSave(path("data")));
    // The touches of the code game's journey up to its first-play page (tests/journeys/minigames).
    ASSERT_TRUE(platform::writeFile(path("howto.json"), R"([{"wait": 3000},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"wait": 50}, {"touch": [480, 330], "phase": "ended"}, {"wait": 1950},
        {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 2500},
        {"touch": [40, 190], "phase": "began"}, {"wait": 50}, {"touch": [40, 190], "phase": "ended"}, {"wait": 1500},
        {"touch": [347, 325], "phase": "began"}, {"wait": 50}, {"touch": [347, 325], "phase": "ended"}, {"wait": 2500},
        {"screenshot": "howto.png"}, {"dump-tree": "howto.json.tree"},
        {"key": "back"}, {"wait": 1500},
        {"screenshot": "howto_back.png"}, {"dump-tree": "back.json.tree"}])"));
    // The pictures land beside the script, where the test reads them; $HW_SHOTS gets copies.
    const std::string shots = std::getenv("HW_SHOTS") ? std::getenv("HW_SHOTS") : "";
    unsetenv("HW_SHOTS");
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", hwmg::kStartTime, "--script", path("howto.json")});
    if (!shots.empty()) setenv("HW_SHOTS", shots.c_str(), 1);
    ASSERT_EQ(r.code, 0) << r.err;
    if (std::filesystem::is_directory(shots))
        for (const char* shot : {"howto.png", "howto_back.png"})
            std::filesystem::copy_file(path(shot), shots + "/" + shot, std::filesystem::copy_options::overwrite_existing);

    Value page = readTree("howto.json.tree");
    Value pins[3] = {hwrun::findNode(page, "image2"), hwrun::findNode(page, "image3"), hwrun::findNode(page, "image4")};
    Value lines[3] = {hwrun::findNode(page, "desc3"), hwrun::findNode(page, "desc4"), hwrun::findNode(page, "desc5")};
    const Box panel = boxOf(hwrun::findNode(page, "background"));
    std::array<Box, 3> pin, line;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pins[i].isTable() && lines[i].isTable()) << "the how-to page is not up: " << i;
        pin[i] = boxOf(pins[i]);
        line[i] = boxOf(lines[i]);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pin[i].cy(), line[i].cy(), 1) << "a pin stands at the middle of its line";
        EXPECT_LE(pin[i].x1, line[i].x0) << "left of its line, not over it";
        EXPECT_GE(pin[i].x0, panel.x0) << "inside the page";
        for (int j = 0; j < 3; ++j) {
            EXPECT_FALSE(pin[i].meets(line[j])) << "over line " << j;
            if (j != i) {
                EXPECT_FALSE(pin[i].meets(pin[j])) << "over pin " << j;
            }
        }
    }
    EXPECT_FALSE(boxOf(hwrun::findNode(page, "image1")).meets(boxOf(hwrun::findNode(page, "desc1")))) << "the wheel over its text";
    // The back key released the page's OK: the page is gone and the game asks for a difficulty.
    Value after = readTree("back.json.tree");
    EXPECT_FALSE(hwrun::findNode(after, "image2").isTable()) << "the page stayed";
    EXPECT_TRUE(hwrun::findNode(after, "sv_rorarizariz").isTable()) << "the game left";
    EXPECT_TRUE(hwrun::findNode(after, "difficultyPanel").isTable()) << "the game goes on to its difficulty dialog";
}

}  // namespace
