// The shared-asset, egg-icon, menu and interface atlases laid out on one screen and drawn by the
// renderer: every picture comes from its atlas (no stand-in), and the screenshot under the build
// folder is there to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>

#include "game/art/sheets.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/render/log.h"

using platform::Value;

namespace {

struct Shelf {
    platform::GroupPtr group;
    // The left edge and top of the next box, and the tallest box put in the current row so far.
    double x = 20, y = 0, rowHeight = 0;
    // One entry for each picture that failed, holding the table's path and not the frame, so a
    // path can occur more than once.
    std::vector<std::string> failures;

    // One picture scaled to fit a box of `size`, placed left to right.
    void put(const std::string& table, const std::variant<int, std::string>& frame, double size) {
        auto sheet = art::newSheet(table);
        // Frames count from 1, so 0 can stand for a name that was not found.
        int n = 0;
        if (auto* i = std::get_if<int>(&frame)) n = *i;
        else if (auto f = art::getFrameIndex(art::loadTable(table), std::get<std::string>(frame))) n = *f;
        // Returns before the cursor moves, so a failed picture leaves no gap in the row.
        if (!sheet || n == 0) {
            failures.push_back(table);
            return;
        }
        auto img = platform::display::newImage(group, sheet, n);
        if (!img) {
            failures.push_back(table);
            return;
        }
        // Scaling by the longer side keeps the proportions: a 128 x 64 picture in a box of 56 gets
        // 0.4375 and is shown 56 x 28.
        double s = size / std::max(img->width(), img->height());
        img->setScale(s, s);
        // A picture is placed by its centre, so half the box is added to the corner; a narrow
        // picture then sits in the middle of its box.
        img->setPosition(x + size / 2, y + size / 2);
        // Leaves 8 between boxes: after a box of 62 the cursor goes from 20 to 90.
        x += size + 8;
        rowHeight = std::max(rowHeight, size);
    }
    void newRow() {
        x = 20;
        // The tallest box decides the step. The first row starts at 12 and holds boxes of 62, so
        // the second starts at 84.
        y += rowHeight + 10;
        // Without this reset a tall row would keep the later, lower rows just as far apart.
        rowHeight = 0;
    }
};

TEST(ArtShowcase, SharedAssetsLaidOut) {
    platform::resetFolders();
    platform::modules().reset(true);
    art::forgetTables();
    platform::testing::Headless h;
    // The rectangle is given by its centre, so it covers 0 to 960 across and 0 to 640 down.
    auto bg = platform::display::newRect(nullptr, 480, 320, 960, 640);
    bg->setFillColor(0.75, 0.9, 1.0);
    Shelf s;
    s.group = platform::display::newGroup();
    s.y = 12;
    // Thirteen boxes of 62 with gaps of 8 end at 922, inside the 960 width.
    for (const char* egg : {"circuit", "coral", "ember", "fossil", "galaxy", "golden", "normal", "pixie", "rainbow",
                            "shadow", "sprout", "sugar", "sundae"})
        s.put("art/iap/iapeggs", std::string(egg), 62);
    s.newRow();
    for (int i = 1; i <= 8; ++i) s.put("art/menus/mailbox/icon_mail", i, 56);
    s.put("art/store/store", std::string("icon_coin_price"), 48);
    s.put("art/store/store", std::string("icon_charm_price"), 48);
    s.put("art/global_assets/buttons/btn_recording", 1, 52);
    s.put("art/global_assets/buttons/btn_recording", 2, 52);
    s.put("art/menus/loading/btn_pause_resume", 1, 52);
    s.put("art/menus/loading/btn_pause_resume", 2, 52);
    s.newRow();
    for (const char* b : {"btn_shelf", "btn_music_on", "btn_music_off", "btn_sound_on", "btn_sound_off", "btn_cloud_on",
                          "btn_cloud_off", "btn_notifications", "btn_rate", "btn_badge", "btn_scrapbook", "btn_credits",
                          "btn_allowall", "btn_friendsonly", "btn_blockall"})
        s.put("art/menus/shelf/shelfmenu", std::string(b), 52);
    s.newRow();
    for (const char* f : {"bubble_appear_04", "bubble_idle_01", "growth_rain_03"})
        s.put("art/global_assets/animation/vfx_thought_bubble", std::string(f), 84);
    s.put("art/global_assets/animation/vfx_poof", 4, 84);
    for (const char* f : {"zaru", "cloud", "arrow", "arrow_circular", "vfx_iphone_swing_2", "vfx_pinch_in_1"})
        s.put("art/global_assets/tutorial/tutorial", std::string(f), 84);
    s.put("art/global_assets/tutorial/vfx_tap", 1, 84);
    s.newRow();
    for (const char* p : {"athletic", "cute", "dark", "nerdy", "normal", "pretty"})
        s.put("art/menus/social/Avatars/avatars", std::string("normal_") + p, 60);
    s.put("art/menus/adoption/adoption_expression_1", std::string("pixie_1"), 84);
    s.put("art/menus/adoption/adoption_expression_2", std::string("pixie_2"), 84);
    s.put("art/store/store", std::string("maneggquin_large"), 84);
    s.put("art/menus/hatch/vfx_badge_glow", 6, 84);
    s.put("art/global_assets/particles/vfx_shiny", std::string("star_large"), 50);
    s.put("art/menus/multiplayer/goldegg_sparkles", 1, 50);
    s.put("art/global_assets/animation/vfx_candle_flames1", 1, 40);
    s.newRow();
    // This table is a bare list without names, so its frames can only be asked for by number.
    for (int f : {14, 3, 1, 11, 12, 8, 13, 6}) s.put("art/global_assets/fonts/currency_green", f, 26);
    for (int f = 1; f <= 10; ++f) s.put("art/global_assets/fonts/currency_yellow", f, 30);
    for (int f = 1; f <= 3; ++f) s.put("art/global_assets/particles/vfx_confetti", f, 40);
    s.put("art/menus/meters/vfx_flames", 1, 30);
    s.put("art/menus/meters/vfx_bubbles", 1, 30);
    s.put("art/menus/adoption/adoption", std::string("difficulty_easy_whole"), 36);
    s.put("art/menus/adoption/adoption", std::string("icon_more_info"), 36);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(s.failures.empty()) << s.failures.front();
    // With the sizes above the rows start at 12, 84, 150, 212, 306 and 400; the last is 40 high
    // and ends at 440.
    EXPECT_LE(s.y + s.rowHeight, 640) << "everything fits the screen";

    h.stepFrames(1);
    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot()) << "the renderer's screen capture is not connected";
    std::string path = std::string(HW_BUILD_DIR) + "/art_showcase.png";
    // Removes the picture of an earlier run, so the size check below can only see one written now.
    // A file that is not there is no error for remove().
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    // A rough floor in bytes that an empty or cut-off file would not reach.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    for (const auto& missing : platform::render::standInsDrawn())
        EXPECT_EQ(missing.rfind("art/", 0), std::string::npos) << missing << " was drawn as a stand-in";
    // A picture without its file is counted among the stand-ins the run drew.
    platform::display::newImage(nullptr, "art/showcase_has_no_such_picture.png");
    // The added picture has to be drawn before it can be reported, so another frame and another
    // screenshot follow. That screenshot goes to the same path as the first.
    h.stepFrames(1);
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    auto drawn = platform::render::standInsDrawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "art/showcase_has_no_such_picture.png"), drawn.end());
    art::forgetTables();
}

}  // namespace
