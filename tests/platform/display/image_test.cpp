/*
 * Checks how pictures are sized from their headers, found in folders, cut into sheet frames, hit
 * by touches and loaded through hooks. The byte builders make headers without picture data, and
 * the fixture writes them into a temporary tree with a res and a data folder, which it sets as the
 * resource and data folders. A test that needs a file writes it first, then creates objects with
 * names relative to res. Hooks, screen size and texture defaults are shared state in the display
 * library, so the order of setting and creating matters.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/display/content.h"
#include "platform/display/dump.h"
#include "platform/display/touch.h"
#include "platform/display/imagefile.h"
#include "platform/render/log.h"

using namespace platform;
using namespace displaytest;

namespace {

// Builds 33 bytes: the eight signature bytes, the IHDR length 13 and its name, then the two sizes.
// Width lands at bytes 16 to 19 and height at 20 to 23.
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers are big-endian, so the shifts run 24, 16, 8, 0: a width of 300 becomes 00 00 01
    // 2C.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    // Zeros fill the five other IHDR bytes and the four checksum bytes. That is enough for reading
    // a size, but it is no decodable picture.
    for (int i = 0; i < 9; ++i) b.push_back(0);
    return b;
}

// SOI, an APP0 segment, fill bytes, then a baseline frame header.
std::vector<uint8_t> jpegHeader(uint16_t w, uint16_t h) {
    // The segment length 0x0010 counts its own two bytes, so 14 bytes of payload must follow for
    // the next marker to be found.
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    for (int i = 0; i < 14; ++i) b.push_back('J');
    // Two FF fill bytes stand before the marker FF C0. The frame header holds height before width,
    // the reverse of PNG: 640 x 480 is written as 01 E0 02 80.
    b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0x03});
    // The frame length 0x0011 is 17: two length bytes, one for precision, four for the sizes, one
    // for the component count, and these nine for three components.
    for (int i = 0; i < 9; ++i) b.push_back(0);
    return b;
}

// Works on its own copy, so the caller's bytes stay whole. An n above the size would pad with
// zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

// Gives each test an empty folder tree of its own. The process id in the name keeps test processes
// that run at the same time apart; tests within one process reuse the name, so the tree is removed
// both before and after each of them.
class Images : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        root = std::filesystem::temp_directory_path() / ("hw_display_" + std::to_string(::getpid()));
        // A run that stopped early may have left files under the same name, and these would turn a
        // missing picture into a found one.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "res" / "art");
        std::filesystem::create_directories(root / "data");
        setResourceDir((root / "res").string());
        setDataDir((root / "data").string());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the folder settings go before the tree they point to, and the
        // base fixture comes last.
        resetFolders();
        std::filesystem::remove_all(root);
        DisplayTest::TearDown();
    }
    // Takes a path relative to root, so it starts with res/ or data/, while names given to the
    // display calls leave that part out. The stream is a temporary that closes at the end of its
    // statement, so the file is complete when the next call reads it.
    void write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path root;
};

}  // namespace

TEST(ImageHeader, SizesFromPngAndJpegHeaders) {
    // The PNG cut to 20 bytes still has its width but ends before its height. The bad JPEG segment
    // has length 1, less than the two bytes the length field itself takes, so it cannot be used to
    // step to a next marker.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int w, h;
    } cases[] = {
        {"png", pngHeader(300, 200), true, 300, 200},
        {"jpeg after an app segment and fill bytes", jpegHeader(640, 480), true, 640, 480},
        {"png cut short", cut(pngHeader(3, 2), 20), false, 0, 0},
        {"png of zero width", pngHeader(0, 5), false, 0, 0},
        {"jpeg without a frame", {0xFF, 0xD8, 0xFF, 0xD9}, false, 0, 0},
        {"jpeg with a bad segment length", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, false, 0, 0},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a'}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        EXPECT_EQ(display::imageSizeFromBytes(c.bytes.data(), c.bytes.size(), w, h), c.ok);
        // On failure only the return value is checked; what w and h hold then is left open.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

// Without a size the picture takes the one in its header; newImageRect takes the size given,
// whatever the file says. The paint holds the full path, not the name asked for.
TEST_F(Images, NaturalSizeFromTheFile) {
    write("res/art/a.png", pngHeader(120, 80));
    write("res/art/b.jpg", jpegHeader(33, 44));
    auto a = display::newImage(nullptr, "art/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 120);
    EXPECT_EQ(a->height(), 80);
    EXPECT_FALSE(a->isMissing());
    EXPECT_EQ(a->fill().kind, Paint::Kind::Image);
    EXPECT_EQ(a->fill().image->path, (root / "res/art/a.png").string());
    auto b = display::newImage(nullptr, "art/b.jpg");
    EXPECT_EQ(b->width(), 33);
    EXPECT_EQ(b->height(), 44);
    auto c = display::newImageRect(nullptr, "art/a.png", 10, 20);
    EXPECT_EQ(c->width(), 10);
    EXPECT_EQ(c->height(), 20);
}

// A missing file still yields an object, so callers need isMissing() to tell. It is 64 x 64 unless
// a size was given.
TEST_F(Images, MissingPicturesAreStandInsLoggedOnce) {
    auto a = display::newImage(nullptr, "art/nothere.png");
    auto b = display::newImage(nullptr, "art/nothere.png");
    auto c = display::newImageRect(nullptr, "art/nothere2.png", 30, 40);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->isMissing());
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 64);
    EXPECT_EQ(c->width(), 30);
    EXPECT_EQ(c->height(), 40);
    // Two objects asked for this name, yet one line is logged. The other name has a 2 before the
    // dot, so it does not match this search.
    EXPECT_EQ(logsContaining("art/nothere.png"), 1);
    EXPECT_EQ(logsContaining("art/nothere2.png"), 1);
}

// A stand-in counts for the run once it is put on the display, even if it is gone before any
// frame is drawn.
TEST_F(Images, AStandInCountsForTheRunThoughNoFrameDrewIt) {
    const std::string name = "art/gone_before_drawn.png";
    auto a = display::newImageRect(nullptr, name, 30, 40);
    ASSERT_TRUE(a && a->isMissing());
    // Takes the object off the display and then drops the test's reference, with no frame stepped
    // in between.
    a->removeSelf();
    a = nullptr;
    const auto drawn = render::standInsDrawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), name), 1);
    display::reset();  // a new run starts its own count
    const auto next = render::standInsDrawn();
    EXPECT_EQ(std::count(next.begin(), next.end(), name), 0);
}

TEST_F(Images, NamesThatLeaveTheirFolderAreRefused) {
    write("data/secret.png", pngHeader(5, 5));
    auto a = display::newImage(nullptr, "../data/secret.png");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isMissing());
    EXPECT_EQ(a->fill().image->path, "");
    EXPECT_TRUE(display::newImage(nullptr, "/etc/passwd")->isMissing());
    EXPECT_EQ(display::resolvePath("x.png", "elsewhere"), "");
}

TEST_F(Images, DoubleResolutionPicturesAtHighContentScale) {
    write("res/art/btn.png", pngHeader(50, 20));
    write("res/art/btn@2x.png", pngHeader(100, 40));
    // The four screens share the shape 3:2, so only their scale differs. The change to the @2x
    // file lies above 1440 x 960 and no higher than 1536 x 1024.
    struct Case {
        double screenW, screenH;
        const char* chosen;
    } cases[] = {{960, 640, "art/btn.png"}, {1440, 960, "art/btn.png"}, {1536, 1024, "art/btn@2x.png"},
                 {1920, 1280, "art/btn@2x.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenW);
        // Must come before the image is created, since the file is expected to match the scale in
        // force at that time.
        display::content().setScreenSize(c.screenW, c.screenH);
        auto img = display::newImageRect(nullptr, "art/btn.png", 50, 20);
        EXPECT_EQ(img->fill().image->path, (root / "res" / c.chosen).string());
        // The object keeps the name it was asked for, and its width stays 50 although the @2x file
        // is 100 pixels wide. Game code need not know which file was picked.
        EXPECT_EQ(img->file(), "art/btn.png");
        EXPECT_EQ(img->width(), 50);
    }
}

// Frame rectangles are given in content units. The second frame is trimmed: a 20 x 10 part at (5,
// 8) inside a full cell of 40 x 30.
TEST_F(Images, SheetsTrimmedFramesAndGrids) {
    write("res/art/sheet.png", pngHeader(200, 100));
    auto sheet = display::newImageSheet(
        "art/sheet.png",
        tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 40}, {"height", 30}}),
                             tbl({{"x", 40}, {"y", 0}, {"width", 20}, {"height", 10}, {"sourceX", 5}, {"sourceY", 8},
                                  {"sourceWidth", 40}, {"sourceHeight", 30}})})},
             {"sheetContentWidth", 100}, {"sheetContentHeight", 50}}));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->numFrames(), 2);
    EXPECT_EQ(sheet->pictureWidth, 200);  // a double-resolution picture for 100 x 50 of content
    EXPECT_EQ(sheet->sheetContentWidth, 100);
    // Frames count from 1, so 2 is the trimmed one.
    auto trimmed = display::newImage(nullptr, sheet, 2);
    ASSERT_TRUE(trimmed);
    // The full cell gives size and anchor; the trimmed part sits inside it.
    EXPECT_EQ(trimmed->width(), 40);
    EXPECT_EQ(trimmed->height(), 30);
    trimmed->setPosition(100, 100);
    // The 40 x 30 cell is centred on (100, 100), which gives 80..120 by 85..115.
    Bounds cb = trimmed->contentBounds();
    EXPECT_EQ(cb.xMin, 80);
    EXPECT_EQ(cb.yMax, 115);
    // This box is in the object's own coordinates, with the cell's centre as origin. Left is -20 +
    // 5 = -15 and right -15 + 20 = 5; top is -15 + 8 = -7 and bottom -7 + 10 = 3.
    Bounds drawn = trimmed->drawnBox();
    EXPECT_EQ(drawn.xMin, -15);
    EXPECT_EQ(drawn.yMin, -7);
    EXPECT_EQ(drawn.xMax, 5);
    EXPECT_EQ(drawn.yMax, 3);
    // Twice the cell size also doubles the trim offset: -40 + 2 * 5 = -30.
    auto big = display::newImageRect(nullptr, sheet, 2, 80, 60);
    EXPECT_EQ(big->drawnBox().xMin, -30);
    EXPECT_EQ(display::newImage(nullptr, sheet, 3), nullptr);

    // A picture 200 wide holds four columns of 50, so frame 4 starts at 150 and frame 5 opens the
    // second row at (0, 40).
    auto grid = display::newImageSheet("art/sheet.png", tbl({{"width", 50}, {"height", 40}, {"numFrames", 7}}));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->numFrames(), 7);
    EXPECT_EQ(grid->frame(4)->x, 150);
    EXPECT_EQ(grid->frame(5)->x, 0);
    EXPECT_EQ(grid->frame(5)->y, 40);
    // A sheet object where a file name is expected.
    auto viaValue = display::newImage(nullptr, display::imageRequest(Value(grid), 5));
    ASSERT_TRUE(viaValue);
    EXPECT_EQ(viaValue->sheet(), grid);
    EXPECT_EQ(viaValue->width(), 50);
}

// A trimmed frame with empty margins in its cell, touched only where it is drawn: the hit test and
// the tree dump both see the drawn part; the picture keeps its cell for size and placement.
TEST_F(Images, ATrimmedFrameTouchedWhereDrawnIsHitOnlyThere) {
    write("res/art/sheet.png", pngHeader(200, 100));
    auto sheet = display::newImageSheet(
        "art/sheet.png", tbl({{"frames", arr({tbl({{"x", 40}, {"y", 0}, {"width", 20}, {"height", 10}, {"sourceX", 5}, {"sourceY", 8},
                                                   {"sourceWidth", 40}, {"sourceHeight", 30}})})},
                              {"sheetContentWidth", 100}, {"sheetContentHeight", 50}}));
    ASSERT_TRUE(sheet);
    auto pic = display::newImage(nullptr, sheet, 1);
    ASSERT_TRUE(pic);
    pic->setPosition(100, 100);  // cell 80..120 x 85..115, drawn 85..105 x 93..103
    // Searches the whole hit list, so the answer does not depend on the picture's place in it.
    auto hit = [&](double x, double y) {
        const auto hits = display::hitTest(display::stage(), x, y);
        return std::find(hits.begin(), hits.end(), pic) != hits.end();
    };
    EXPECT_TRUE(hit(82, 87)) << "the whole cell by default";
    pic->setTouchArea(DisplayObject::TouchArea::Drawn);
    // (82, 87) is in the cell but left of 85 and above 93. (100, 110) is within the drawn columns
    // but below 103. (95, 98) is inside on both axes.
    EXPECT_FALSE(hit(82, 87)) << "the cell's empty margin";
    EXPECT_FALSE(hit(100, 110));
    EXPECT_TRUE(hit(95, 98));
    EXPECT_EQ(pic->width(), 40);
    const Value d = display::describeTree(*pic);
    EXPECT_EQ(d["touchArea"].toString(""), "drawn");
    // The dump lists a box from index 1 in the order left, top, right, bottom.
    EXPECT_EQ(d["drawnBounds"][1].toNumber(), 85);
    EXPECT_EQ(d["drawnBounds"][2].toNumber(), 93);
    EXPECT_EQ(d["drawnBounds"][3].toNumber(), 105);
    EXPECT_EQ(d["drawnBounds"][4].toNumber(), 103);
    EXPECT_EQ(d["bounds"][2].toNumber(), 85) << "its box stays the cell";
}

TEST_F(Images, BadSheetOptionsAreNamed) {
    // Each message is a fragment to look for in the log. "frame 1 needs all of" is longer than the
    // first one so that it tells a partial trim from a missing size.
    struct Case {
        const char* what;
        Value options;
        const char* message;
    } cases[] = {
        {"frame without a size", tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}})})}}), "frame 1 needs"},
        {"half a trim", tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"sourceX", 1}})})}}),
         "frame 1 needs all of"},
        {"empty frames", tbl({{"frames", arr({})}}), "empty frame list"},
        {"grid without a count", tbl({{"width", 10}, {"height", 10}}), "numFrames"},
        {"not a table", Value(3), "not a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one log, and an earlier line could match a later fragment and spoil the
        // count of 1.
        logs.clear();
        // The file does not exist, but that alone does not stop a sheet from being made, so the
        // null comes from the options.
        EXPECT_EQ(display::newImageSheet("art/x.png", c.options), nullptr);
        EXPECT_EQ(logsContaining(c.message), 1);
    }
}

TEST_F(Images, AGameHookMakesDocumentsWinOverResources) {
    write("res/art/hat.png", pngHeader(10, 10));
    write("data/art/hat.png", pngHeader(20, 20));
    // The copy is taken before the hook is replaced. A new hook that called
    // display::hooks().newImage instead would call itself without end.
    auto base = display::hooks().newImage;
    display::hooks().newImage = [base](const display::ImageRequest& r) {
        display::ImageRequest mine = r;
        // Redirects plain files asked for from the resource folder, and only if the documents
        // folder has the same name. Sheet requests and other folders pass through unchanged.
        if (!r.sheet && r.baseDir == "resource" && fileExists(pathFor(r.file, Folder::Documents)))
            mine.baseDir = "documents";
        return base(mine);
    };
    // The two files differ in width, 20 and 10, so the width tells which one was loaded.
    EXPECT_EQ(display::newImage(nullptr, "art/hat.png")->width(), 20);
    display::hooks().newImage = display::defaultHooks().newImage;
    EXPECT_EQ(display::newImage(nullptr, "art/hat.png")->width(), 10);
}

// Settings are taken when a picture is loaded: the image made before the change keeps "linear".
TEST_F(Images, TextureSettingsApplyToLaterLoads) {
    write("res/art/a.png", pngHeader(4, 4));
    auto before = display::newImage(nullptr, "art/a.png");
    EXPECT_TRUE(display::setDefault("magTextureFilter", "nearest"));
    EXPECT_TRUE(display::setDefault("textureWrapX", "repeat"));
    // A refused value returns false and leaves the old setting, which is why wrapY is still
    // "clampToEdge" below.
    EXPECT_FALSE(display::setDefault("textureWrapY", "sideways"));
    auto after = display::newImage(nullptr, "art/a.png");
    EXPECT_EQ(before->picture().texture.magFilter, "linear");
    EXPECT_EQ(after->picture().texture.magFilter, "nearest");
    EXPECT_EQ(after->picture().texture.wrapX, "repeat");
    EXPECT_EQ(after->picture().texture.wrapY, "clampToEdge");
}

TEST_F(Images, MasksAndAudioLoadersGoThroughHooks) {
    write("res/art/mask.png", pngHeader(64, 32));
    auto m = display::newMask("art/mask.png");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width, 64);
    EXPECT_EQ(display::newMask("art/none.png"), nullptr);
    // Without a loader installed the result is nil.
    EXPECT_TRUE(display::loadSound("sfx/a.ogg").isNil());
    display::setDefaultAudioLoaders([](const std::string& f, const std::string&) { return Value("sound:" + f); },
                                    [](const std::string& f, const std::string&) { return Value("stream:" + f); });
    EXPECT_EQ(display::loadSound("sfx/a.ogg").str(), "sound:sfx/a.ogg");
    auto base = display::hooks().loadStream;
    // Wraps the earlier hook, held by value: "m.ogg" becomes "stream:m.ogg" and then "wrapped
    // stream:m.ogg".
    display::hooks().loadStream = [base](const std::string& f, const std::string& d) {
        return Value("wrapped " + base(f, d).str());
    };
    EXPECT_EQ(display::loadStream("m.ogg").str(), "wrapped stream:m.ogg");
    // Takes the loaders out again, so that a later check for nil without loaders does not meet
    // these.
    display::setDefaultAudioLoaders(nullptr, nullptr);
}
