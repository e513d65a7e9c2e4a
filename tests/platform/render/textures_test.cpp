// Textures, images on disk, per-corner offsets, masks, batching and captures.

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <png.h>

#include <fstream>
#include <thread>

#include "render_fixture.h"
#include "platform/render/decode_ahead.h"
#include "platform/render/shapes.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test for image files.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("hw_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

}  // namespace

TEST_F(RenderTest, TexturedQuadsSampleTheirImage) {
    const TextureId tex = renderer->createTexture(checker(2, 2, {kRed, kGreen, kBlue, kWhite}), false);
    const Pixels p = draw({makeSprite(tex, Affine{}, 0, 0, 64, 64)});
    EXPECT_TRUE(near(p, 16, 16, kRed));
    EXPECT_TRUE(near(p, 48, 16, kGreen));
    EXPECT_TRUE(near(p, 16, 48, kBlue));
    EXPECT_TRUE(near(p, 48, 48, kWhite));
    // A sub-rectangle of the texture (a sheet frame), tinted.
    const Pixels frame = draw({makeSprite(tex, Affine{}, 0, 0, 64, 64, {0.5f, 0.5f, 1, 1}, {1, 0, 1, 1})});
    EXPECT_TRUE(near(frame, 10, 10, {1, 0, 1, 1}));
    EXPECT_TRUE(near(frame, 54, 54, {1, 0, 1, 1}));
    // Mirrored through its corners.
    const Pixels flipped = draw({makeQuad(tex, {Vec2{64, 0}, Vec2{0, 0}, Vec2{0, 64}, Vec2{64, 64}})});
    EXPECT_TRUE(near(flipped, 48, 16, kRed));
    EXPECT_TRUE(near(flipped, 16, 16, kGreen));
}

TEST_F(RenderTest, TransparentTexelsArePremultipliedWithoutFringes) {
    // Half-transparent red over blue: straight alpha in, premultiplied inside, blended right.
    const TextureId tex = renderer->createTexture(checker(1, 1, {{1, 0, 0, 0.5f}}));
    const Pixels p = draw({makeSprite(tex, Affine{}, 0, 0, 32, 32)}, 32, 32, kBlue);
    EXPECT_TRUE(near(p, 16, 16, {0.5f, 0, 0.5f, 1}));
    // A transparent target keeps straight alpha in captures.
    const Pixels t = draw({makeSprite(tex, Affine{}, 0, 0, 32, 32)}, 32, 32, {0, 0, 0, 0});
    EXPECT_TRUE(near(t, 16, 16, {1, 0, 0, 0.5f}));
}

TEST_F(RenderTest, DistortedQuadHasNoSeamAlongItsDiagonal) {
    // A vertical stripe down the middle of the image. Under a perspective-correct mapping its
    // image in a trapezoid is a straight line; two affine triangles would bend it at the diagonal.
    Pixels img = Pixels::make(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* d = img.at(x, y);
            const bool stripe = x >= 30 && x < 34;
            d[0] = stripe ? 255 : 0, d[1] = stripe ? 0 : 255, d[2] = 0, d[3] = 255;
        }
    const TextureId tex = renderer->createTexture(img);
    // Top edge narrow (24..40), bottom wide (0..128): strongly keystoned.
    const DrawItem quad = makeQuad(tex, {Vec2{24, 0}, Vec2{40, 0}, Vec2{128, 128}, Vec2{0, 128}});
    const Pixels p = draw({quad}, 128, 128);
    const auto stripeX = [&](int y) {
        double sum = 0, n = 0;
        for (int x = 0; x < 128; ++x)
            if (p.at(x, y)[0] > 128 && p.at(x, y)[1] < 128) sum += x, n++;
        return n > 0 ? sum / n : -1.0;
    };
    const double top = stripeX(8), mid = stripeX(64), bottom = stripeX(120);
    ASSERT_GT(top, 0);
    ASSERT_GT(mid, 0);
    ASSERT_GT(bottom, 0);
    const double onLine = top + (bottom - top) * (64.0 - 8) / (120 - 8);
    EXPECT_NEAR(mid, onLine, 1.5) << "the stripe bends: " << top << " " << mid << " " << bottom;
    // No gap along the diagonal (top-left to bottom-right corner): every pixel on it is covered.
    for (int y = 4; y < 124; y += 4) {
        const int x = static_cast<int>(24 + 104.0 * y / 128);
        EXPECT_EQ(p.at(x, y)[3], 255) << x << "," << y;
        EXPECT_GT(p.at(x, y)[0] + p.at(x, y)[1], 240) << x << "," << y;
    }
}

TEST_F(RenderTest, ImagesLoadOnceAndPreferDoubleFilesAtHighScale) {
    TempDir dir;
    ASSERT_TRUE(writePng(dir.file("dot.png"), checker(4, 2, {kRed})));
    ASSERT_TRUE(writePng(dir.file("dot@2x.png"), checker(8, 4, {kGreen})));
    ASSERT_TRUE(writePng(dir.file("plain.png"), checker(3, 3, {kBlue})));
    ASSERT_TRUE(writeJpeg(dir.file("photo.jpg"), checker(16, 16, {kWhite})));
    renderer->setResourceDir(dir.path.string());

    const ImageInfo one = renderer->loadImage("dot.png");
    EXPECT_FALSE(one.missing);
    EXPECT_EQ(one.pixelWidth, 4);
    EXPECT_DOUBLE_EQ(one.width, 4);
    EXPECT_EQ(renderer->loadImage("dot.png").texture, one.texture) << "uploaded once, shared";

    renderer->setContentScale(2);
    const ImageInfo two = renderer->loadImage("dot.png");
    EXPECT_EQ(two.pixelWidth, 8);
    EXPECT_DOUBLE_EQ(two.width, 4) << "a @2x file keeps the plain file's content size";
    EXPECT_DOUBLE_EQ(two.fileScale, 2);
    EXPECT_TRUE(near(draw({makeSprite(two.texture, Affine{}, 0, 0, 8, 8)}, 8, 8), 4, 4, kGreen));
    // No @2x file: the plain one.
    EXPECT_EQ(renderer->loadImage("plain.png").pixelWidth, 3);
    renderer->setContentScale(1.5);
    EXPECT_EQ(renderer->loadImage("dot.png").pixelWidth, 4);

    const ImageInfo jpg = renderer->loadImage("photo.jpg");
    EXPECT_FALSE(jpg.missing);
    EXPECT_TRUE(near(draw({makeSprite(jpg.texture, Affine{}, 0, 0, 8, 8)}, 8, 8), 4, 4, kWhite, 8));
}

TEST_F(RenderTest, MissingImagesDrawAVisibleStandInAtTheRequestedSize) {
    TempDir dir;
    renderer->setResourceDir(dir.path.string());
    for (const char* path : {"art/none.png", "../outside.png", ""}) {
        const ImageInfo a = renderer->loadImage(path, 80, 40);
        EXPECT_TRUE(a.missing) << path;
        EXPECT_NE(a.texture, 0u) << path;
        EXPECT_DOUBLE_EQ(a.width, 80);
        EXPECT_DOUBLE_EQ(a.height, 40);
    }
    const ImageInfo a = renderer->loadImage("art/none.png", 80, 40);
    const Pixels p = draw({makeSprite(a.texture, Affine{}, 0, 0, 80, 40)}, 80, 40, kBlack);
    // The frame is opaque and coloured, the inside tinted; the name's ink differs from both.
    const uint8_t* edge = p.at(0, 20);
    EXPECT_GT(std::max({edge[0], edge[1], edge[2]}), 150);
    int inkPixels = 0;
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 72; ++x) {
            const uint8_t* q = p.at(x, y);
            if (std::abs(q[0] - edge[0]) + std::abs(q[1] - edge[1]) + std::abs(q[2] - edge[2]) > 150) inkPixels++;
        }
    EXPECT_GT(inkPixels, 20) << "the short name is drawn";
    // Another path, another colour.
    const ImageInfo b = renderer->loadImage("art/other.png", 80, 40);
    const Pixels q = draw({makeSprite(b.texture, Affine{}, 0, 0, 80, 40)}, 80, 40, kBlack);
    const uint8_t* edge2 = q.at(0, 20);
    EXPECT_GT(std::abs(edge[0] - edge2[0]) + std::abs(edge[1] - edge2[1]) + std::abs(edge[2] - edge2[2]), 30);
}

TEST_F(RenderTest, TextureMemoryIsReported) {
    const size_t before = renderer->textureBytes();
    const TextureId t = renderer->createTexture(checker(32, 16, {kRed}));
    EXPECT_EQ(renderer->textureBytes(), before + 32 * 16 * 4);
    renderer->releaseTexture(t);
    EXPECT_EQ(renderer->textureBytes(), before);
    const TargetId target = renderer->createTarget(10, 10);
    EXPECT_EQ(renderer->textureBytes(), before + 400);
    renderer->destroyTarget(target);
    EXPECT_EQ(renderer->textureBytes(), before);
}

TEST_F(RenderTest, LuminanceMasksWithTheirOwnTransformsAndNesting) {
    // Left half white, right half black.
    const TextureId half = renderer->createTexture(checker(2, 1, {kWhite, kBlack}), false);
    DrawItem item = solid(0, 0, 64, 64, kRed);
    item.addMask(Mask::fromTransform(half, 64, 64, Affine{}));
    Pixels p = draw({item}, 64, 64, kBlue);
    EXPECT_TRUE(near(p, 16, 32, kRed));
    EXPECT_TRUE(near(p, 48, 32, kBlue));

    // The mask moved and scaled: a 32 x 32 mask at (32, 0). Outside the mask image is hidden.
    DrawItem moved = solid(0, 0, 64, 64, kRed);
    moved.addMask(Mask::fromTransform(half, 32, 32, Affine::translate(32, 0)));
    p = draw({moved}, 64, 64, kBlue);
    EXPECT_TRUE(near(p, 40, 16, kRed));
    EXPECT_TRUE(near(p, 56, 16, kBlue));
    EXPECT_TRUE(near(p, 16, 16, kBlue));
    EXPECT_TRUE(near(p, 40, 48, kBlue));

    // Rotated 90 degrees about the centre: the white half is now on top.
    DrawItem turned = solid(0, 0, 64, 64, kRed);
    const Affine rot = Affine::translate(-32, -32).then(Affine::rotation(90)).then(Affine::translate(32, 32));
    turned.addMask(Mask::fromTransform(half, 64, 64, rot));
    p = draw({turned}, 64, 64, kBlue);
    EXPECT_TRUE(near(p, 32, 16, kRed));
    EXPECT_TRUE(near(p, 32, 48, kBlue));

    // Nested: the rotated mask inside the plain one leaves the top-left quarter.
    DrawItem nested = solid(0, 0, 64, 64, kRed);
    nested.addMask(Mask::fromTransform(half, 64, 64, Affine{}));
    nested.addMask(Mask::fromTransform(half, 64, 64, rot));
    p = draw({nested}, 64, 64, kBlue);
    EXPECT_TRUE(near(p, 16, 16, kRed));
    EXPECT_TRUE(near(p, 48, 16, kBlue));
    EXPECT_TRUE(near(p, 16, 48, kBlue));

    // Grey shows half.
    const TextureId grey = renderer->createTexture(checker(1, 1, {{0.5f, 0.5f, 0.5f, 1}}));
    DrawItem dim = solid(0, 0, 64, 64, kRed);
    dim.addMask(Mask::fromTransform(grey, 64, 64, Affine{}));
    EXPECT_TRUE(near(draw({dim}, 64, 64, kBlack), 32, 32, {0.5f, 0, 0, 1}, 8));

    // A fourth mask is refused.
    DrawItem many = solid(0, 0, 1, 1, kRed);
    for (int i = 0; i < kMaxMasks; ++i) EXPECT_TRUE(many.addMask(Mask{}));
    EXPECT_FALSE(many.addMask(Mask{}));
}

TEST_F(RenderTest, ConsecutiveItemsSharingStateBatch) {
    const TextureId a = renderer->createTexture(checker(2, 2, {kRed}));
    const TextureId b = renderer->createTexture(checker(2, 2, {kGreen}));
    const auto run = [&](const DrawList& list) {
        draw(list);
        return renderer->stats().drawCalls;
    };
    DrawList same, alternating, blends, shapes;
    for (int i = 0; i < 10; ++i) {
        same.push_back(makeSprite(a, Affine{}, i * 4, 0, 4, 4));
        alternating.push_back(makeSprite(i % 2 ? a : b, Affine{}, i * 4, 0, 4, 4));
        DrawItem it = makeSprite(a, Affine{}, i * 4, 0, 4, 4);
        it.blend = i < 5 ? BlendMode::Normal : BlendMode::Add;
        blends.push_back(it);
        shapes.push_back(i % 2 ? fillCircle(Affine{}, 8, 8, 4, Paint::solid(kRed)) : solid(0, 0, 4, 4, kBlue));
    }
    EXPECT_EQ(run(same), 1);
    EXPECT_EQ(renderer->stats().items, 10);
    EXPECT_EQ(run(alternating), 10);
    EXPECT_EQ(run(blends), 2);
    EXPECT_EQ(run(shapes), 1) << "plain shapes share the white texture";
    renderer->setBatching(false);
    EXPECT_EQ(run(same), 10);
    renderer->setBatching(true);

    // Masks and clips are state too.
    DrawList clipped = same;
    clipped[5].clipTo({0, 0, 10, 10});
    EXPECT_EQ(run(clipped), 3);
    // Degenerate items are skipped.
    EXPECT_EQ(run({DrawItem{}, fillPolygon(Affine{}, {{0, 0}, {1, 1}}, Paint{})}), 0);
}

TEST_F(RenderTest, RenderTargetsDrawAsTexturesAndCaptureToFiles) {
    TempDir dir;
    const TargetId t = renderer->createTarget(40, 20);
    ASSERT_NE(t, 0u);
    const Frame f = frameFor(t, 40, 20, {0, 0, 0, 0});
    renderer->render({solid(0, 0, 20, 20, kRed), solid(20, 0, 20, 10, {0, 1, 0, 0.5f})}, f);
    // The target's texture reads top row first, like an image file.
    const Pixels via = draw({makeSprite(renderer->targetTexture(t), Affine{}, 0, 0, 40, 20)}, 40, 20, kBlack);
    EXPECT_TRUE(near(via, 5, 5, kRed));
    EXPECT_TRUE(near(via, 30, 5, {0, 0.5f, 0, 1}));
    EXPECT_TRUE(near(via, 30, 15, kBlack));

    const Pixels shot = renderer->capture(f);
    ASSERT_TRUE(writePng(dir.file("shot.png"), shot));
    ASSERT_TRUE(writeJpeg(dir.file("shot.jpg"), shot, 95));
    Pixels png, jpg;
    ASSERT_TRUE(readImageFile(dir.file("shot.png"), png));
    ASSERT_TRUE(readImageFile(dir.file("shot.jpg"), jpg));
    ASSERT_EQ(png.width, 40);
    ASSERT_EQ(png.height, 20);
    EXPECT_TRUE(near(png, 5, 5, kRed));
    EXPECT_TRUE(near(png, 30, 5, {0, 1, 0, 0.5f}));  // transparent PNG keeps straight alpha
    EXPECT_TRUE(near(png, 30, 15, {0, 0, 0, 0}));
    EXPECT_TRUE(near(jpg, 5, 5, kRed, 24));
    EXPECT_TRUE(near(jpg, 30, 15, kBlack, 24));  // JPEG: transparent comes out black

    // A region, clamped to the target.
    const Pixels region = renderer->readPixels(f, 15, 0, 100, 5);
    EXPECT_EQ(region.width, 25);
    EXPECT_EQ(region.height, 5);
    EXPECT_TRUE(near(region, 0, 0, kRed));
    EXPECT_TRUE(near(region, 10, 0, {0, 1, 0, 0.5f}));

    EXPECT_FALSE(writePng(dir.file("none/x.png"), shot));
    EXPECT_FALSE(writePng(dir.file("empty.png"), Pixels{}));
    EXPECT_EQ(renderer->createTarget(0, 10), 0u);
    renderer->destroyTarget(t);
}

// PNG files of every colour layout read as straight R,G,B,A bytes.
TEST(ImageFiles, EveryPngLayoutReadsAsRgba) {
    TempDir dir;
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};  // 3 x 1
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<uint8_t> in;
        std::vector<uint8_t> want;
    } cases[] = {
        {"rgba", PNG_FORMAT_RGBA, {rgba, rgba + 12}, {rgba, rgba + 12}},
        {"rgb", PNG_FORMAT_RGB, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}},
        {"gray", PNG_FORMAT_GRAY, {0, 128, 255}, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"gray-alpha", PNG_FORMAT_GA, {200, 255, 100, 0, 50, 7}, {200, 200, 200, 255, 100, 100, 100, 0, 50, 50, 50, 7}},
    };
    for (const auto& c : cases) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = 3;
        img.height = 1;
        img.format = c.format;
        const std::string file = dir.file(std::string(c.name) + ".png");
        ASSERT_TRUE(png_image_write_to_file(&img, file.c_str(), 0, c.in.data(), 0, nullptr)) << c.name;
        Pixels px;
        std::string err;
        ASSERT_TRUE(readImageFile(file, px, &err)) << c.name << ": " << err;
        EXPECT_EQ(px.width, 3) << c.name;
        EXPECT_EQ(px.height, 1) << c.name;
        EXPECT_EQ(px.rgba, c.want) << c.name;
    }
    // A palette picture with transparency.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 3;
    img.height = 1;
    img.format = PNG_FORMAT_RGBA_COLORMAP;
    img.colormap_entries = 3;
    const uint8_t index[] = {0, 1, 2};
    ASSERT_TRUE(png_image_write_to_file(&img, dir.file("palette.png").c_str(), 0, index, 0, rgba));
    Pixels px;
    ASSERT_TRUE(readImageFile(dir.file("palette.png"), px));
    EXPECT_EQ(px.rgba, std::vector<uint8_t>(rgba, rgba + 12));
    // A cut file and a file that only looks like a PNG are refused with a reason.
    std::string whole;
    {
        std::ifstream in(dir.file("rgba.png"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir.file("cut.png"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir.file("fake.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    for (const char* bad : {"cut.png", "fake.png", "none.png"}) {
        std::string err;
        EXPECT_FALSE(readImageFile(dir.file(bad), px, &err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
        EXPECT_TRUE(px.empty()) << bad;
    }
}

// A picture read ahead on a worker is what a direct read gives; one changed on disk since, or
// never read ahead, is read afresh; each is handed out once.
TEST_F(RenderTest, PicturesReadAheadDrawAsReadAndAChangedFileIsReadAgain) {
    TempDir dir;
    ASSERT_TRUE(writePng(dir.file("ahead.png"), checker(4, 4, {kRed, Color{0, 0, 1, 0.5f}})));
    ASSERT_TRUE(writePng(dir.file("changed.png"), checker(2, 2, {kRed})));
    decodeAhead(dir.file("ahead.png"));
    decodeAhead(dir.file("changed.png"));
    decodeAhead(dir.file("none.png"));  // not there: nothing to read
    decodeAhead("relative.png");        // only absolute paths

    Pixels want;
    ASSERT_TRUE(readImageFile(dir.file("ahead.png"), want));
    premultiply(want);
    Pixels got;
    ASSERT_TRUE(takeDecoded(dir.file("ahead.png"), got));
    EXPECT_EQ(got.width, 4);
    EXPECT_EQ(got.rgba, want.rgba) << "premultiplied, as uploaded";
    EXPECT_FALSE(takeDecoded(dir.file("ahead.png"), got)) << "handed out once";
    EXPECT_FALSE(takeDecoded(dir.file("none.png"), got));

    // Rewritten with another size after the read ahead began: the loader reads the new file. Its
    // time is set a second on, as a later write gives: the disk's clock is coarser than a test.
    const auto written = std::filesystem::last_write_time(dir.file("changed.png"));
    ASSERT_TRUE(writePng(dir.file("changed.png"), checker(6, 3, {kGreen})));
    std::filesystem::last_write_time(dir.file("changed.png"), written + std::chrono::seconds(1));
    renderer->setResourceDir(dir.path.string());
    const ImageInfo info = renderer->loadImage("changed.png");
    EXPECT_FALSE(info.missing);
    EXPECT_EQ(info.pixelWidth, 6);
    EXPECT_TRUE(near(draw({makeSprite(info.texture, Affine{}, 0, 0, 6, 3)}, 6, 3), 3, 1, kGreen));
    EXPECT_FALSE(takeDecoded(dir.file("changed.png"), got)) << "the loader took what was read ahead";
}
