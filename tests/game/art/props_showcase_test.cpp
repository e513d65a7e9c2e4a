// The face parts, clothes, items and stickers drawn by the renderer: an egg of each type with a
// complete face (sclera, pupil, glint, eye outline mirrored for the left eye, mouth), each in
// another mood, and a row of clothes, foods, items and stickers from their prop sheets. No picture
// may be a stand-in; the screenshot under the build folder is there to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/art/sheets.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/render/log.h"

namespace {

struct Board {
    platform::GroupPtr group = platform::display::newGroup();
    std::vector<std::string> failures;

    // Frame n of a prop sheet drawn at x, y scaled by s (a negative sx mirrors it).
    platform::ImageObjectPtr put(const std::string& folder, const std::string& sheet, int n, double x, double y,
                                 double sx, double sy) {
        auto t = art::loadTable("data/props/" + sheet);
        auto s = platform::display::newImageSheet("art/props/" + folder + "/" + sheet + ".png", art::sheetOptions(t));
        auto img = s ? platform::display::newImage(group, s, n) : nullptr;
        if (!img) {
            failures.push_back(sheet + " " + std::to_string(n));
            return nullptr;
        }
        img->setPosition(x, y);
        img->setScale(sx, sy);
        return img;
    }
    // Fits frame n into a box of `size` centred at x, y.
    void icon(const std::string& folder, const std::string& sheet, int n, double x, double y, double size) {
        if (auto img = put(folder, sheet, n, x, y, 1, 1)) {
            double k = size / std::max(img->width(), img->height());
            img->setScale(k, k);
        }
    }
};

TEST(PropShowcase, EveryEggTypeWithAFaceAndTheProps) {
    platform::resetFolders();
    platform::modules().reset(true);
    art::forgetTables();
    platform::testing::Headless h;
    auto bg = platform::display::newRect(nullptr, 480, 320, 960, 640);
    bg->setFillColor(0.75, 0.9, 1.0);
    Board b;
    const char* types[] = {"normal", "sprout", "ember", "coral", "shadow", "golden", "galaxy",
                           "sugar",  "sundae", "fossil", "circuit", "rainbow", "pixie"};
    // Eye state and mouth state per egg: a different mood on each.
    const int eyes[] = {10, 9, 8, 2, 11, 13, 15, 14, 1, 12, 16, 3, 6};
    const int mouths[] = {11, 7, 10, 2, 13, 15, 16, 12, 1, 14, 5, 8, 9};
    auto eggs = art::newSheet("art/iap/iapeggs");
    ASSERT_TRUE(eggs);
    auto eggTable = art::loadTable("art/iap/iapeggs");
    // One egg with its face: the sclera, pupil and glint under the open eyes' outline and lids.
    auto egg = [&](int i, double x, double y, double size, int eye, int mouth) {
        std::string t = types[i];
        std::string T = std::string(1, static_cast<char>(t[0] - 32)) + t.substr(1);
        auto body = platform::display::newImage(b.group, eggs, *art::getFrameIndex(eggTable, t));
        ASSERT_TRUE(body) << t;
        body->setPosition(x, y);
        double k = size / std::max(body->width(), body->height());
        body->setScale(k, k);
        bool open = eye <= 2 || eye >= 8;
        double cell = (t == "coral" || t == "golden") ? 256 : 128;
        double e = 0.36 * size / cell;
        std::string h = (t == "normal" || t == "sprout" || t == "shadow" || t == "golden") ? "hNormal" : "h" + T;
        for (int side : {-1, 1}) {
            double ex = x + side * 0.16 * size, ey = y + 0.02 * size;
            if (open) {
                auto sclera = platform::display::newImage(b.group, "art/props/eyes/sNormal.png");
                auto pupil = platform::display::newImage(b.group, "art/props/eyes/pNormal.png");
                ASSERT_TRUE(sclera && pupil);
                sclera->setPosition(ex, ey);
                sclera->setScale(0.36 * size / 128, 0.36 * size / 128);
                pupil->setPosition(ex, ey + 0.02 * size);
                pupil->setScale(0.36 * size / 128, 0.36 * size / 128);
                // Glints are drawn at the scale of their own cell.
                bool big = h == "hCoral" || h == "hGalaxy" || h == "hRainbow" || h == "hSugar";
                double g = 0.36 * size / (big ? 256 : 128);
                b.put("eyes", h, eye == 13 ? 3 : 1, ex, ey, g, g);
            }
            b.put("eyes", "i" + T, eye, ex, ey, side * e, e);
        }
        b.put("mouth", "m" + T, mouth, x, y + 0.24 * size, 0.3 * size / 128, 0.3 * size / 128);
    };
    for (int i = 0; i < 13; ++i) {
        egg(i, 50 + (i % 7) * 130, 80 + (i / 7) * 150, 118, eyes[i], mouths[i]);
        // The same egg young and small, in the next mood.
        egg(i, 40 + i * 70, 320, 56, eyes[(i + 1) % 13], mouths[(i + 1) % 13]);
    }
    // Clothes, items and stickers, one row each.
    struct P {
        const char* folder;
        const char* sheet;
        int frame;
    };
    const P clothes[] = {{"hat", "hats01", 3}, {"hat", "hats02", 2}, {"hat", "hats03", 6}, {"hat", "hats05", 5},
                         {"hat", "hats06", 2}, {"hat", "hats07", 1}, {"hair", "hair01", 5}, {"hair", "hair03", 4},
                         {"hair", "hair11", 1}, {"acc", "acc01", 1}, {"acc", "acc02", 13}, {"acc", "acc03", 5},
                         {"acc", "acc05", 2}, {"onsie", "onsie03", 4}, {"onsie", "onsie09", 1},
                         {"onsie", "onsie12", 1}};
    const P items[] = {{"food", "food01", 4},      {"food", "food01", 14},    {"food", "food01", 23},
                       {"food", "food01", 42},     {"food", "food01", 43},    {"food", "food01", 40},
                       {"hygene", "cleaning01", 7}, {"hygene", "cleaning01", 21}, {"books", "books1", 15},
                       {"medicine", "medicine1", 1}, {"medicine", "medicine1", 4}, {"merchandise", "merchandise1", 2},
                       {"sleep", "sleep", 1},      {"spells", "spells1", 4},  {"spells", "spells1", 5},
                       {"sticker", "stickers01", 1}};
    const P stickers[] = {{"sticker", "stickers02", 1}, {"sticker", "stickers03", 4},  {"sticker", "stickers04", 14},
                          {"sticker", "stickers05", 5}, {"sticker", "stickers06", 15}, {"sticker", "stickers07", 12},
                          {"sticker", "stickers08", 4}, {"sticker", "stickers08", 6},  {"sticker", "stickers09", 14},
                          {"sticker", "stickers09", 21}, {"sticker", "stickers10", 2}, {"sticker", "stickers10", 11},
                          {"sticker", "stickers10", 12}, {"sticker", "stickers01", 7}};
    int col = 0;
    for (const P& p : clothes) b.icon(p.folder, p.sheet, p.frame, 40 + 58 * col++, 400, 54);
    col = 0;
    for (const P& p : items) b.icon(p.folder, p.sheet, p.frame, 40 + 58 * col++, 480, 54);
    col = 0;
    for (const P& p : stickers) b.icon(p.folder, p.sheet, p.frame, 40 + 58 * col++, 560, 54);
    EXPECT_TRUE(b.failures.empty()) << b.failures.front();

    h.stepFrames(1);
    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot()) << "the renderer's screen capture is not connected";
    std::string path = std::string(HW_BUILD_DIR) + "/props_showcase.png";
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    for (const auto& missing : platform::render::standInsDrawn())
        EXPECT_EQ(missing.rfind("art/", 0), std::string::npos) << missing << " was drawn as a stand-in";
    art::forgetTables();
}

}  // namespace
