// The renderer's shortcuts (items wholly under an opaque picture left out, plain sprites through
// the plain shader) give the picture the full drawing gives: each list drawn both ways.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "render_fixture.h"

using namespace rt;

namespace {

// One row of the table: a draw list and the exact number of items that must be left out of it.
struct ShortcutCase {
    const char* name;
    // Compared for equality, so a shortcut that leaves out too few items fails just as one that
    // leaves out too many.
    int covered;  // items the shortcuts may leave out
    // A function rather than a ready list: the table is built before the fixture's renderer is
    // there, and the pictures need one to be created on.
    std::function<DrawList(Renderer&)> list;
};

// A 4 x 4 picture of four colours, opaque, and the same with one transparent pixel.
TextureId opaquePicture(Renderer& r) { return r.createTexture(checker(4, 4, {kRed, kGreen, kBlue, kWhite}, 2)); }
// Clears the alpha of one corner pixel, enough to stop the whole picture from counting as opaque.
TextureId holedPicture(Renderer& r) {
    Pixels p = checker(4, 4, {kRed, kGreen, kBlue, kWhite}, 2);
    p.at(3, 3)[3] = 0;
    return r.createTexture(p);
}

// The item most cases try to hide: it spans 4 to 44 on both axes. Its tint has alpha 0.8, so it
// can never serve as a cover itself.
DrawItem below(Renderer& r) { return makeSprite(opaquePicture(r), Affine{}, 4, 4, 40, 40, {}, {1, 1, 0, 0.8f}); }

const ShortcutCase kCases[] = {
    {"opaque colour over a picture", 1,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 0, 0, 64, 64, {}, kBlue)}; }},
    {"opaque picture over a picture", 1,
     [](Renderer& r) { return DrawList{below(r), makeSprite(opaquePicture(r), Affine{}, 0, 0, 48, 48)}; }},
    {"cover exactly the item's size", 1,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 4, 4, 40, 40, {}, kGreen)}; }},
    {"cover drawn before the item", 0,
     [](Renderer& r) { return DrawList{makeSprite(0, Affine{}, 0, 0, 64, 64, {}, kBlue), below(r)}; }},
    {"half-transparent cover", 0,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 0, 0, 64, 64, {}, {0, 0, 1, 0.5f})}; }},
    {"one transparent corner pixel", 0,
     [](Renderer& r) { return DrawList{below(r), makeSprite(holedPicture(r), Affine{}, 0, 0, 64, 64)}; }},
    {"cover's edge past the item's first pixel centre", 0,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 4.6, 4, 60, 60, {}, kBlue)}; }},
    {"cover's edge short of the item's first pixel centre", 1,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 4.3, 4, 60, 60, {}, kBlue)}; }},
    {"cover one unit short", 0,
     [](Renderer& r) { return DrawList{below(r), makeSprite(0, Affine{}, 0, 0, 43, 64, {}, kBlue)}; }},
    {"cover clipped to a part", 0,
     [](Renderer& r) {
         // Unclipped, this would cover the item; the clip ends it at 30, and the item goes on to
         // 44.
         DrawItem c = makeSprite(0, Affine{}, 0, 0, 64, 64, {}, kBlue);
         c.clipTo({0, 0, 30, 64});
         return DrawList{below(r), c};
     }},
    {"item clipped inside the cover", 1,
     [](Renderer& r) {
         // Unclipped, the item would reach past the cover's 8 to 32; only its clipped part has to
         // be covered.
         DrawItem b = makeSprite(opaquePicture(r), Affine{}, 0, 0, 64, 64);
         b.clipTo({10, 10, 20, 20});
         return DrawList{b, makeSprite(0, Affine{}, 8, 8, 24, 24, {}, kGreen)};
     }},
    {"added cover", 0,
     [](Renderer& r) {
         // Alpha is 1 here, so the blend mode alone must keep this from counting as a cover.
         DrawItem c = makeSprite(0, Affine{}, 0, 0, 64, 64, {}, {0.2f, 0.2f, 0.2f, 1});
         c.blend = BlendMode::Add;
         return DrawList{below(r), c};
     }},
    {"masked cover", 0,
     [](Renderer& r) {
         // The colour is opaque, so the mask alone must rule this cover out.
         DrawItem c = makeSprite(0, Affine{}, 0, 0, 64, 64, {}, kBlue);
         c.addMask(Mask::fromTransform(r.createTexture(checker(2, 1, {kWhite, kBlack})), 64, 64, Affine{}));
         return DrawList{below(r), c};
     }},
    {"turned cover", 0,
     [](Renderer& r) {
         // Turns the square about its own centre, placed at 32, 32. It still hides the item: the
         // farthest corner, 4, 4, is about 39.6 from that centre, under the half side of 40. The
         // expected 0 therefore says that a turned cover is not used even where it would do.
         const Affine turn = Affine::translate(-40, -40).then(Affine::rotation(10)).then(Affine::translate(32, 32));
         return DrawList{below(r), makeSprite(0, turn, 0, 0, 80, 80, {}, kBlue)};
     }},
    {"tinted and turned pictures, a parallelogram, a distorted quad", 0,
     [](Renderer& r) {
         // Nothing here covers anything; the case compares how textured items of different shapes
         // are drawn in both modes.
         const TextureId t = opaquePicture(r);
         DrawList l{makeSprite(t, Affine::rotation(20).then(Affine::translate(20, 0)), 0, 0, 30, 30, {}, {1, 0.5f, 1, 0.7f})};
         // Opposite corners add up to the same point, 42, 100, so this is a parallelogram.
         l.push_back(makeQuad(t, {Vec2{2, 40}, Vec2{30, 34}, Vec2{40, 60}, Vec2{12, 66}}));
         // Here the sums differ, 92, 92 against 102, 86, so the quad is truly distorted.
         l.push_back(makeQuad(t, {Vec2{34, 30}, Vec2{62, 36}, Vec2{58, 62}, Vec2{40, 50}}));
         return l;
     }},
};

// The largest difference in any one channel. Pictures of different sizes give 256, more than two
// bytes can differ by, so they fail whatever the tolerance.
int maxDifference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int d = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) d = std::max(d, std::abs(a.rgba[i] - b.rgba[i]));
    return d;
}

}  // namespace

TEST_F(RenderTest, ShortcutsDrawThePictureTheFullDrawingDraws) {
    for (const ShortcutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Built once per case, so both drawings use the same items and texture ids.
        const DrawList list = c.list(*renderer);
        renderer->setShortcuts(false);
        const Pixels full = draw(list, 64, 64, {0.3f, 0.3f, 0.3f, 1});
        // Shows that the switch really turned the shortcuts off; otherwise the two pictures could
        // agree without testing anything. The stats must be read before the next draw.
        EXPECT_EQ(renderer->stats().covered, 0);
        renderer->setShortcuts(true);
        const Pixels quick = draw(list, 64, 64, {0.3f, 0.3f, 0.3f, 1});
        EXPECT_EQ(renderer->stats().covered, c.covered);
        // One step per channel is allowed for rounding between the two ways of drawing.
        EXPECT_LE(maxDifference(full, quick), 1);
    }
}

// A picture drawn again with the same ids shows something new when a texture's pixels change:
// those who keep the last frame to skip drawing it again learn of it by the content version.
TEST_F(RenderTest, ContentVersionMovesWhenPixelsChangeUnderTheSameId) {
    const TextureId t = opaquePicture(*renderer);
    const DrawList list{makeSprite(t, Affine{}, 0, 0, 64, 64)};
    draw(list);  // draws into a target: a texture's pixels change
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The release case also creates its texture, but the check at the end shows that creating one
    // leaves the version alone, so the release must be what moves it.
    const Change changes[] = {
        {"a texture updated", [&] { renderer->updateTexture(t, checker(1, 1, {kGreen})); }},
        {"a texture released", [&] { renderer->releaseTexture(renderer->createTexture(checker(1, 1, {kRed}))); }},
        {"a target drawn into", [&] { draw(list); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Read anew for each change, so that an earlier change cannot pass for this one.
        const unsigned before = renderer->contentVersion();
        c.make();
        // Only a different value is asked for, not a larger one.
        EXPECT_NE(renderer->contentVersion(), before);
    }
    const unsigned before = renderer->contentVersion();
    renderer->createTexture(checker(1, 1, {kRed}));
    renderer->textureBytes();
    EXPECT_EQ(renderer->contentVersion(), before) << "a new texture alone changes no picture drawn";
}
