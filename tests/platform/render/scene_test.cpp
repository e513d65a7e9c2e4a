// The display tree drawn by the scene drawer: each object kind, transforms and alpha down the
// tree, pictures and sheets, per-corner offsets, containers, masks, blend modes, effects, text
// and the screen's margins, read back at chosen pixels.

#include <functional>

#include "platform/display/defaults.h"
#include "platform/render/effects.h"
#include "scene_fixture.h"

using namespace rt;

namespace {

// The number of lit pixels and the box around them, with x1 and y1 the last lit column and row,
// not one past. The starting box is inside out, so the first pixel found sets all four sides; with
// no ink, count stays 0 and the box means nothing.
struct Ink {
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Pixels brighter than the black background inside [x0, x1) x [y0, y1).
Ink inkIn(const Pixels& p, int x0, int y0, int x1, int y1, int threshold = 60) {
    Ink k;
    // Clamped to the picture, so callers may pass a window that runs past its edges, such as text
    // bounds widened by 2.
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
            const uint8_t* c = p.at(x, y);
            // Compares the sum of the channels, not each one. At the default threshold the sum
            // must reach 180, so pure red or pure blue at 255 counts as ink.
            if (c[0] + c[1] + c[2] < threshold * 3) continue;
            k.count++;
            k.x0 = std::min(k.x0, x), k.y0 = std::min(k.y0, y);
            k.x1 = std::max(k.x1, x), k.y1 = std::max(k.y1, y);
        }
    return k;
}

Pixels squareMask(int size, int inner) {
    Pixels m = Pixels::make(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Centres the white square: size 64 with inner 32 gives 16 up to, but not including,
            // 48.
            const int lo = (size - inner) / 2, hi = lo + inner;
            const uint8_t v = x >= lo && x < hi && y >= lo && y < hi ? 255 : 0;
            uint8_t* c = m.at(x, y);
            c[0] = c[1] = c[2] = v;
            // The picture is opaque throughout, so the mask's shape lies in its brightness and not
            // in its alpha.
            c[3] = 255;
        }
    return m;
}

using Pt = std::pair<int, int>;

}  // namespace

TEST_F(SceneTest, EveryShapeDrawsWhereTheTreePutsIt) {
    struct Case {
        const char* name;
        // Builds the case's objects on the stage. The local pointers go when it returns, and the
        // shot is taken later, so the tree itself has to keep the objects alive.
        std::function<void()> build;
        std::vector<Pt> inside, outside;
    } cases[] = {
        {"rect", [] { d::newRect(nullptr, 100, 100, 80, 40)->setFillColor(0, 1, 0); },
         {{100, 100}, {62, 82}, {137, 117}},
         {{142, 100}, {100, 122}, {57, 100}}},
        {"rect anchored top-left",
         [] {
             auto r = d::newRect(nullptr, 300, 50, 40, 40);
             // Shapes are placed by their centre by default. With the anchor at (0, 0) the
             // position is the top-left corner, so the rect covers 300 to 340 by 50 to 90 instead
             // of 280 to 320 by 30 to 70.
             r->setAnchor(0, 0);
             r->setFillColor(0, 1, 0);
         },
         {{302, 52}, {338, 88}},
         {{297, 70}, {320, 47}, {342, 70}}},
        {"rounded rect", [] { d::newRoundedRect(nullptr, 500, 150, 100, 100, 30)->setFillColor(0, 1, 0); },
         {{500, 150}, {452, 150}, {500, 102}},
         {{452, 102}, {548, 198}}},
        {"circle", [] { d::newCircle(nullptr, 700, 150, 50)->setFillColor(0, 1, 0); },
         {{700, 150}, {745, 150}, {700, 104}},
         {{740, 190}, {660, 110}, {753, 150}}},
        {"line",
         [] {
             auto l = d::newLine(nullptr, 50, 300, 250, 300);
             l->setStrokeColor(0, 1, 0);
             // Three units on either side of y = 300, so 302 is in, and 305 and 294 are out. The
             // ends are cut square at x = 50 and 250, which is why 45 and 256 stay black.
             l->setStrokeWidth(6);
         },
         {{150, 300}, {60, 302}, {240, 298}},
         {{150, 305}, {150, 294}, {45, 300}, {256, 300}}},
        {"polyline",
         [] {
             auto l = d::newLine(nullptr, 50, 400, 150, 400);
             // Adds a second segment from (150, 400) down to (150, 500). The outline stays open
             // and unfilled: (100, 450), between the two ends, is black.
             l->append(150, 500);
             l->setStrokeColor(0, 1, 0);
             l->setStrokeWidth(4);
         },
         {{100, 400}, {150, 450}},
         {{100, 450}, {150, 510}}},
        {"concave polygon",
         [] { d::newPolygon(nullptr, 400, 350, {0, 0, 40, 0, 40, 80, 100, 80, 100, 100, 0, 100})->setFillColor(0, 1, 0); },
         {{360, 310}, {440, 390}, {360, 390}},
         {{430, 330}, {445, 305}, {345, 350}}},
        {"rotated rect in a scaled group",
         [] {
             auto g = d::newGroup();
             g->setPosition(700, 400);
             // The 20-unit square becomes 40 wide, and turned by 45 degrees it reaches 28.3 from
             // its centre along the axes. So (700, 375) is inside, while (680, 380), 20 away on
             // both axes, is outside.
             g->setScale(2, 2);
             auto r = d::newRect(g, 0, 0, 20, 20);
             r->setRotation(45);
             r->setFillColor(0, 1, 0);
         },
         {{700, 400}, {700, 375}, {724, 400}},
         {{680, 380}, {720, 420}}},
        {"stroke without fill",
         [] {
             auto r = d::newRect(nullptr, 600, 550, 100, 60);
             // Without this the default white fill would cover the middle. The stroke straddles
             // the rect's edge: the left side at x = 550 is painted from 548 to 552.
             r->setFill(platform::Paint::none());
             r->setStrokeColor(0, 1, 0);
             r->setStrokeWidth(4);
         },
         {{550, 550}, {650, 550}, {600, 520}, {600, 580}},
         {{600, 550}, {560, 540}}},
    };
    for (const Case& c : cases) {
        // Empties the stage, or the shapes of earlier cases would still be in the picture.
        d::reset();
        c.build();
        const Pixels p = shot();
        for (auto [x, y] : c.inside) EXPECT_TRUE(near(p, x, y, kGreen, 40)) << c.name;
        for (auto [x, y] : c.outside) EXPECT_TRUE(near(p, x, y, kBlack, 40)) << c.name;
    }
}

TEST_F(SceneTest, GradientsFillShapesAndTheGeneratorTakesItsParameters) {
    auto r = d::newRect(nullptr, 150, 150, 200, 200);
    platform::Gradient g;
    g.color1 = {1, 0, 0, 1};
    g.color2 = {0, 0, 1, 1};
    r->setFillGradient(g);  // "down": red at the top
    auto c = d::newCircle(nullptr, 500, 150, 100);
    platform::Paint p;
    // Reads the same kind of gradient from a table of values. It must succeed before p is used as
    // the circle's fill.
    ASSERT_TRUE(platform::paintFromValue(
        platform::tbl({{"type", "gradient"}, {"color1", platform::arr({0, 1, 0})}, {"color2", platform::arr({1, 1, 1})},
                       {"direction", "right"}}),
        p));
    c->setFill(p);
    auto gen = d::newRect(nullptr, 800, 150, 200, 100);
    // The two positions are fractions of the rect's box, so the gradient runs across the full
    // width, x 700 to 900, with red at the left.
    gen->setFillEffect(platform::makeLinearGradient({1, 0, 0, 1}, {0, 0}, {0, 1, 0, 1}, {1, 0}));
    const Pixels s = shot();
    EXPECT_TRUE(near(s, 150, 52, kRed, 12));
    EXPECT_TRUE(near(s, 150, 248, kBlue, 12));
    EXPECT_TRUE(near(s, 150, 150, {0.5f, 0, 0.5f, 1}, 12));
    // "right" starts at the left edge. The circle begins at x = 400, so pixel 402 is 2.5 / 200 of
    // the way from green to white, about 3 levels off pure green.
    EXPECT_TRUE(near(s, 402, 150, kGreen, 14));
    EXPECT_TRUE(near(s, 598, 150, kWhite, 14));
    EXPECT_TRUE(near(s, 702, 150, kRed, 12));
    EXPECT_TRUE(near(s, 898, 150, kGreen, 12));
}

TEST_F(SceneTest, AlphaMultipliesDownTheTreeAndHiddenObjectsAreSkipped) {
    auto g = d::newGroup();
    g->setAlpha(0.5);
    // Shapes are white until given a colour. Half alpha in a half-transparent group leaves 0.5 *
    // 0.5 = 0.25 of that white over black.
    auto half = d::newRect(g, 100, 100, 100, 100);
    half->setAlpha(0.5);
    auto hidden = d::newRect(g, 300, 100, 100, 100);
    hidden->setVisible(false);
    auto h = d::newGroup();
    h->setVisible(false);
    d::newRect(h, 500, 100, 100, 100);
    auto clear = d::newGroup();
    // Zero alpha is treated like being hidden: the group and its rect are left out of the object
    // count checked below.
    clear->setAlpha(0);
    d::newRect(clear, 700, 100, 100, 100);
    // Hit-testable while invisible still draws nothing.
    auto ghost = d::newRect(nullptr, 100, 300, 100, 100);
    ghost->setVisible(false);
    ghost->setHitTestable(true);
    const Pixels p = shot();
    EXPECT_TRUE(near(p, 100, 100, {0.25f, 0.25f, 0.25f, 1}));
    for (Pt pt : {Pt{300, 100}, Pt{500, 100}, Pt{700, 100}, Pt{100, 300}})
        EXPECT_TRUE(near(p, pt.first, pt.second, kBlack)) << pt.first;
    // Black pixels alone could also come from objects drawn fully transparent. The count shows
    // that the drawer passed over the hidden objects, the hidden groups' children and the
    // hit-testable ghost.
    EXPECT_EQ(scene->lastObjectCount(), 3) << "the stage, the half-transparent group and its visible rect";
}

TEST_F(SceneTest, AGroupsColourTintsItsChildrenDownTheTree) {
    picture("white.png", checker(2, 2, {kWhite, kWhite, kWhite, kWhite}));
    // A disabled button: a group darkened to 0.75 over its picture and its label's box.
    auto button = d::newGroup();
    // One number sets red, green and blue alike.
    button->setFillColor(0.75);
    d::newRect(button, 100, 100, 100, 100);
    auto pic = d::newImageRect(button, "white.png", 100, 100, "documents");
    // The picture is dereferenced next, so a failed load has to end the test here.
    ASSERT_NE(pic, nullptr);
    pic->setPosition(350, 150);
    // Nested groups multiply; a group given no colour passes its parent's on; the group's alpha too.
    auto outer = d::newGroup();
    outer->setFillColor(0.5, 1, 1);
    auto plain = d::newGroup();
    // Groups are made on the stage; this moves the uncoloured group under the tinted one, so that
    // it has a tint to pass on.
    outer->insert(plain);
    auto inner = d::newGroup();
    plain->insert(inner);
    // Multiplied with the outer tint (0.5, 1, 1) this gives (0.5, 0.5, 1). Its alpha of 0.5 over
    // black then halves that to the (0.25, 0.25, 0.5) expected below.
    inner->setFillColor(1, 0.5, 1, 0.5);
    d::newRect(inner, 500, 100, 100, 100);
    // Yellow (1, 1, 0) under the outer tint (0.5, 1, 1) becomes (0.5, 1, 0). The inner group's
    // tint must not reach this rect, which is its sibling.
    d::newRect(plain, 700, 100, 100, 100)->setFillColor(1, 1, 0);
    // A group never given a colour changes nothing.
    auto untouched = d::newGroup();
    d::newRect(untouched, 100, 300, 100, 100);
    const Pixels p = shot();
    EXPECT_TRUE(near(p, 100, 100, {0.75f, 0.75f, 0.75f, 1})) << "a rect in the darkened group";
    EXPECT_TRUE(near(p, 350, 150, {0.75f, 0.75f, 0.75f, 1})) << "a picture in the darkened group";
    EXPECT_TRUE(near(p, 500, 100, {0.25f, 0.25f, 0.5f, 1})) << "tints multiplied, halved by the inner alpha";
    EXPECT_TRUE(near(p, 700, 100, {0.5f, 1, 0, 1})) << "through a group without a colour";
    EXPECT_TRUE(near(p, 100, 300, kWhite));
}

TEST_F(SceneTest, PicturesSheetFramesTrimmedFramesAndSprites) {
    // checker lays its colours out row by row: red and green on top, blue and white below. Each of
    // the four pixels shows a different colour, so a flipped or mirrored picture is noticed.
    picture("quad.png", checker(2, 2, {kRed, kGreen, kBlue, kWhite}));
    picture("sheet.png", checker(40, 20, {kRed, kGreen}, 20));
    auto img = d::newImageRect(nullptr, "quad.png", 100, 100, "documents");
    ASSERT_NE(img, nullptr);
    // The picture spans 150 to 250 on both axes. The checks at 175 and 225 hit the middle of each
    // enlarged pixel, away from the smoothed seams.
    img->setPosition(200, 200);
    auto natural = d::newImage(nullptr, "quad.png", "documents");
    natural->setPosition(400, 100);  // 2 x 2 content units, at its natural size

    auto grid = d::newImageSheet("sheet.png",
                                 platform::tbl({{"width", 20}, {"height", 20}, {"numFrames", 2}}), "documents");
    ASSERT_NE(grid, nullptr);
    // Frames count from 1, so frame 2 is the right half of the sheet, the green one.
    auto second = d::newImageRect(nullptr, grid, 2, 60, 60);
    second->setPosition(400, 300);
    // A trimmed frame: the green 20 x 20 sits at (30, 10) of an 80 x 40 cell.
    auto trimmed = d::newImageSheet(
        "sheet.png",
        platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 20}, {"y", 0}, {"width", 20}, {"height", 20},
                                                                {"sourceX", 30}, {"sourceY", 10},
                                                                {"sourceWidth", 80}, {"sourceHeight", 40}})})}}),
        "documents");
    ASSERT_NE(trimmed, nullptr);
    auto cell = d::newImage(nullptr, trimmed, 1);
    cell->setPosition(600, 300);  // the cell spans 560..640 x 280..320
    // The object takes the size of the untrimmed cell, not the 20 units stored in the sheet. The
    // green part then lies at 560 + 30 = 590 to 610 by 280 + 10 = 290 to 310, and the rest of the
    // cell is empty.
    EXPECT_DOUBLE_EQ(cell->width(), 80);

    auto sprite = d::newSprite(nullptr, grid, platform::tbl({{"name", "walk"}, {"start", 1}, {"count", 2}}));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(800, 300);

    // A picture that cannot be found still gives an object, which can be placed like any other.
    auto missing = d::newImageRect(nullptr, "nope.png", 80, 80, "documents");
    missing->setPosition(200, 500);

    Pixels p = shot();
    EXPECT_TRUE(near(p, 175, 175, kRed));
    EXPECT_TRUE(near(p, 225, 175, kGreen));
    EXPECT_TRUE(near(p, 175, 225, kBlue));
    EXPECT_TRUE(near(p, 225, 225, kWhite));
    // The picture covers just 399 to 401, so its pixels sit right beside each other and the
    // tolerance is wide. Pixel (403, 103) is already past it.
    EXPECT_TRUE(near(p, 399, 99, kRed, 60));
    EXPECT_TRUE(near(p, 403, 103, kBlack));
    EXPECT_TRUE(near(p, 400, 300, kGreen));
    EXPECT_TRUE(near(p, 600, 300, kGreen));
    EXPECT_TRUE(near(p, 575, 300, kBlack)) << "left of the trimmed part, inside the cell";
    EXPECT_TRUE(near(p, 600, 285, kBlack));
    EXPECT_TRUE(near(p, 800, 300, kRed)) << "the sprite's first frame";
    // Two pixels inside the left edge of the 80-unit box, which starts at x = 160.
    const uint8_t* edge = p.at(162, 500);
    EXPECT_GT(edge[0] + edge[1] + edge[2], 150) << "a missing picture draws a visible stand-in";

    sprite->setFrame(2);
    // The tint multiplies the picture's colours, so white turns red and green turns black.
    img->setFillColor(1, 0, 0);  // a tint keeps the picture
    p = shot();
    EXPECT_TRUE(near(p, 800, 300, kGreen));
    EXPECT_TRUE(near(p, 225, 225, kRed));
    EXPECT_TRUE(near(p, 225, 175, kBlack));
}

TEST_F(SceneTest, PathOffsetsMoveTheCornersOfRectsAndPictures) {
    auto r = d::newRect(nullptr, 200, 200, 100, 100);
    // Moves the corner from (250, 150) to (310, 150), so the right side slants back to (250, 250).
    // At y = 155 it is near x = 307, which takes in 290; at y = 245 it is near 253, which leaves
    // out 270.
    r->path()->x4 = 60;  // the top-right corner, pulled right
    picture("quad.png", checker(2, 2, {kRed, kGreen, kBlue, kWhite}));
    auto img = d::newImageRect(nullptr, "quad.png", 100, 100, "documents");
    img->setPosition(600, 300);
    // The corner goes from (550, 250) to (550, 210) and the top edge slopes down to (650, 250). At
    // x = 560 the edge is near y = 214, so 240 is inside; at x = 640 it is near 246, so 245 is
    // just outside.
    img->path()->y1 = -40;  // the top-left corner, lifted
    const Pixels p = shot();
    EXPECT_TRUE(near(p, 290, 155, kWhite));
    EXPECT_TRUE(near(p, 270, 245, kBlack));
    EXPECT_TRUE(near(p, 240, 245, kWhite));
    EXPECT_TRUE(near(p, 560, 240, kRed, 30)) << "above the old top edge, now inside";
    EXPECT_TRUE(near(p, 640, 245, kBlack));
    EXPECT_TRUE(near(p, 640, 340, kWhite, 30));
}

TEST_F(SceneTest, ContainersClipTheirChildrenAndNest) {
    auto box = d::newContainer(100, 100);
    box->setPosition(200, 200);
    // Larger than its container, so whatever shows is limited by the clip to 150 to 250 and not by
    // the rect.
    d::newRect(box, 0, 0, 300, 300)->setFillColor(0, 1, 0);
    auto outer = d::newContainer(200, 200);
    outer->setPosition(500, 200);
    // Narrower but taller than its parent. The overlap is 480 to 520 by 100 to 300: the inner
    // container limits x, which (525, 200) checks, and the outer one limits y, which (500, 95)
    // checks.
    auto inner = d::newContainer(outer, 40, 400);
    d::newRect(inner, 0, 0, 400, 400)->setFillColor(0, 1, 0);
    auto turned = d::newContainer(100, 100);
    turned->setPosition(750, 450);
    // The clip has to turn with the container, reaching 70.7 from the centre along the axes. Pixel
    // (750, 385) is 65 above the centre and shows, while (705, 405) is 45 away on both axes and
    // does not. An upright clip, or one around the turned box, gets at least one of them wrong.
    turned->setRotation(45);
    d::newRect(turned, 0, 0, 300, 300)->setFillColor(0, 1, 0);
    const Pixels p = shot();
    for (Pt in : {Pt{200, 200}, Pt{152, 152}, Pt{248, 248}, Pt{500, 110}, Pt{515, 290}, Pt{750, 450}, Pt{750, 385}})
        EXPECT_TRUE(near(p, in.first, in.second, kGreen)) << in.first << "," << in.second;
    for (Pt out : {Pt{260, 200}, Pt{200, 140}, Pt{525, 200}, Pt{500, 95}, Pt{800, 400}, Pt{705, 405}})
        EXPECT_TRUE(near(p, out.first, out.second, kBlack)) << out.first << "," << out.second;
}

TEST_F(SceneTest, MasksFollowTheirObjectsAndNest) {
    // The white square is 32 of the 64 pixels, so a mask centred at (300, 300) opens a window from
    // 284 to 316.
    picture("mask.png", squareMask(64, 32));
    auto g = d::newGroup();
    g->setPosition(300, 300);
    // Much larger than the window, so the mask is what limits the picture.
    d::newRect(g, 0, 0, 200, 200)->setFillColor(0, 1, 0);
    auto m = d::newMask("mask.png", "documents");
    ASSERT_NE(m, nullptr);
    g->setMask(m);

    auto leaf = d::newRect(nullptr, 600, 100, 100, 100);
    // The rect now covers 600 to 700 by 100 to 200, and the window is 634 to 666 by 134 to 166.
    // Centred on the position (600, 100) instead, the mask would leave (650, 150) black.
    leaf->setAnchor(0, 0);  // the mask sits on the middle of its box: (650, 150)
    leaf->setMask(d::newMask("mask.png", "documents"));

    Pixels p = shot();
    EXPECT_TRUE(near(p, 300, 300, kGreen));
    EXPECT_TRUE(near(p, 314, 286, kGreen));
    EXPECT_TRUE(near(p, 320, 300, kBlack));
    EXPECT_TRUE(near(p, 250, 250, kBlack));
    EXPECT_TRUE(near(p, 650, 150, kWhite));
    EXPECT_TRUE(near(p, 610, 110, kBlack));

    // Moved and scaled by the group's own mask properties.
    EXPECT_TRUE(g->tweenSet("maskX", 60));
    // The window moves to x 344 to 376 and grows to 64 high, y 268 to 332. That takes in row 328,
    // which the unscaled window would hide, and still leaves out row 336.
    EXPECT_TRUE(g->tweenSet("maskScaleY", 2));
    p = shot();
    EXPECT_TRUE(near(p, 300, 300, kBlack));
    EXPECT_TRUE(near(p, 360, 300, kGreen));
    EXPECT_TRUE(near(p, 360, 328, kGreen));
    EXPECT_TRUE(near(p, 360, 336, kBlack));

    // A masked child of the masked group keeps the overlap of both.
    auto child = d::newGroup(g);
    // Spans 272 to 472 once the child has moved, so it covers the three columns checked below and
    // the two masks alone decide their colours.
    auto inner = d::newRect(child, 0, 0, 200, 200);
    inner->setFillColor(1, 0, 0);
    child->setMask(d::newMask("mask.png", "documents"));
    child->setX(72);  // its mask's window spans 356..388, the group's 344..376
    p = shot();
    EXPECT_TRUE(near(p, 366, 300, kRed));
    EXPECT_TRUE(near(p, 350, 300, kGreen)) << "outside the child's mask: the green below shows";
    EXPECT_TRUE(near(p, 382, 300, kBlack)) << "outside the group's mask: nothing";
}

TEST_F(SceneTest, BlendModesOfObjects) {
    struct Case {
        const char* mode;
        // Two colour types meet here: the display tree's for what is set on the objects, and the
        // renderer's for the pixel check.
        platform::Color below, above;
        Color want;
    } cases[] = {
        {"normal", {0.2, 0.4, 0.6, 1}, {1, 1, 0, 0.5}, {0.6f, 0.7f, 0.3f, 1}},
        {"add", {0.5, 0.5, 0.5, 1}, {0.25, 0.75, 0, 1}, {0.75f, 1, 0.5f, 1}},
        {"multiply", {0.8, 0.8, 0.8, 1}, {0.5, 1, 0.25, 1}, {0.4f, 0.8f, 0.2f, 1}},
    };
    for (const Case& c : cases) {
        d::reset();
        d::newRect(nullptr, 100, 100, 100, 100)->setFillColor(c.below);
        // The pixel checked is the middle of the circle, well away from its smoothed rim.
        auto top = d::newCircle(nullptr, 100, 100, 40);
        top->setFillColor(c.above);
        top->setBlendMode(c.mode);
        // Same formulas as for the bare primitives, this time reached by the mode's name. Normal:
        // 1 * 0.5 + 0.2 * 0.5 = 0.6 in red.
        EXPECT_TRUE(near(shot(), 100, 100, c.want)) << c.mode;
    }
}

TEST_F(SceneTest, FillEffectsByNameWithTheirParameters) {
    struct Case {
        const char* name;
        // Sets parameters on the effect that setFillEffect handed back, after it is already on the
        // object; the drawer reads them when the shot is taken.
        std::function<void(platform::FillEffect&)> params;
        // Exposure 1 doubles 0.25 to 0.5, which is 128. Brightness adds 0.5 to 0.25, which is 191.
        // Contrast 2 stretches 0.75 about the middle: (0.75 - 0.5) * 2 + 0.5 = 1. The colour
        // matrix swaps red and blue and is symmetric, so it reads the same by rows or by columns.
        platform::Color fill;
        std::function<bool(const uint8_t*)> want;  // at the centre of the rect
    } cases[] = {
        {"filter.exposure", [](auto& e) { e.params->set("exposure", 1); }, {0.25, 0.25, 0.25, 1},
         [](const uint8_t* c) { return std::abs(c[0] - 128) < 8; }},
        {"filter.hue", [](auto& e) { e.params->set("angle", 180); }, {1, 0, 0, 1},
         [](const uint8_t* c) { return c[0] < 40 && c[1] > 60 && c[2] > 60; }},
        {"filter.desaturate", [](auto& e) { e.params->set("intensity", 1); }, {1, 0, 0, 1},
         [](const uint8_t* c) { return std::abs(c[0] - c[1]) < 6 && std::abs(c[1] - c[2]) < 6 && c[0] > 20; }},
        {"filter.grayscale", [](auto&) {}, {0, 1, 0, 1},
         [](const uint8_t* c) { return std::abs(c[0] - c[2]) < 6 && c[0] > 80 && c[0] < 230; }},
        {"filter.brightness", [](auto& e) { e.params->set("intensity", 0.5); }, {0.25, 0.25, 0.25, 1},
         [](const uint8_t* c) { return std::abs(c[0] - 191) < 8; }},
        {"filter.contrast", [](auto& e) { e.params->set("contrast", 2); }, {0.75, 0.75, 0.75, 1},
         [](const uint8_t* c) { return c[0] > 245; }},
        {"filter.saturate", [](auto& e) { e.params->set("intensity", 0); }, {1, 0, 0, 1},
         [](const uint8_t* c) { return std::abs(c[0] - c[1]) < 6 && c[0] > 20; }},
        {"filter.colorMatrix",
         [](auto& e) { e.params->setVector("coefficients", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}); },
         {1, 0, 0, 1}, [](const uint8_t* c) { return c[0] < 8 && c[2] > 247; }},
        {"filter.unknownThing", [](auto&) {}, {0, 1, 0, 1}, [](const uint8_t* c) { return c[1] > 247; }},
    };
    for (const Case& c : cases) {
        d::reset();
        auto r = d::newRect(nullptr, 100, 100, 100, 100);
        r->setFillColor(c.fill);
        // An unknown name still gives an effect with a parameter object, so the next line can
        // dereference it; the shape is then drawn with its plain fill.
        auto fx = r->setFillEffect(c.name);
        c.params(*fx);
        const Pixels p = shot();
        const uint8_t* px = p.at(100, 100);
        EXPECT_TRUE(c.want(px)) << c.name << ": " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
}

TEST_F(SceneTest, ARevealWipeShowsWhatItsEdgeHasPassed) {
    struct Case {
        // The direction the edge travels in and how far it has gone. (1, 0) at 0.5 has passed the
        // left half, (-1, 0) at 0.5 the right half; 0 shows nothing and 1 shows the whole rect.
        double dx, dy, progress;
        bool leftOrTopShown, rightOrBottomShown;
    } cases[] = {{1, 0, 0.5, true, false},  {1, 0, 0, false, false}, {1, 0, 1, true, true},
                 {-1, 0, 0.5, false, true}, {0, 1, 0.5, true, false}, {0, -1, 0.5, false, true}};
    for (const auto& c : cases) {
        auto r = d::newRect(nullptr, 480, 320, 200, 200);
        r->setFillEffect(platform::makeRevealWipe(c.dx, c.dy, c.progress));
        Pixels p = shot();
        bool horizontal = c.dy == 0;
        // Two points 60 units on either side of the centre, along the axis of travel. The rect
        // reaches 100 from its centre, so both are well inside it and well away from an edge
        // stopped in the middle.
        int ax = horizontal ? 420 : 480, ay = horizontal ? 320 : 260, bx = horizontal ? 540 : 480, by = horizontal ? 320 : 380;
        // The check result is turned into a bool so that a hidden point can be expected as well as
        // a shown one. False means no more than "not white".
        EXPECT_EQ(static_cast<bool>(near(p, ax, ay, kWhite)), c.leftOrTopShown) << c.dx << "," << c.dy << " at " << c.progress;
        EXPECT_EQ(static_cast<bool>(near(p, bx, by, kWhite)), c.rightOrBottomShown) << c.dx << "," << c.dy << " at " << c.progress;
        // Takes the rect off the stage, or a case that shows less would have the previous one's
        // white behind it.
        r->removeSelf();
    }
}

// A wipe on a text or a sheet frame runs across the object itself, not across each glyph's or
// frame's rectangle in its atlas.
TEST_F(SceneTest, AWipeSeesTheObjectsOwnBoxForGlyphsAndSheetFrames) {
    // Eight equal wide letters: a wipe run per glyph would leave the left half of each, and so put
    // ink in the right half of the line too.
    auto t = d::newText(nullptr, "MMMMMMMM", 480, 200, "BangoPro", 60);
    const platform::Bounds tb = t->contentBounds();
    t->setFillEffect(platform::makeRevealWipe(1, 0, 0.5));
    // Frame 2 of a sheet: red left half, green right half, at (40, 0) of a 80 x 40 picture.
    Pixels sheetPx = checker(80, 40, {kBlue, kBlue}, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x) {
            uint8_t* q = sheetPx.at(x, y);
            const bool left = x < 60;
            q[0] = left ? 255 : 0, q[1] = left ? 0 : 255, q[2] = 0, q[3] = 255;
        }
    picture("halves.png", sheetPx);
    auto sheet = d::newImageSheet("halves.png", platform::tbl({{"width", 40}, {"height", 40}, {"numFrames", 2}}), "documents");
    ASSERT_NE(sheet, nullptr);
    auto frame = d::newImageRect(nullptr, sheet, 2, 200, 200);
    frame->setPosition(480, 480);
    // Frame 2 lies wholly in the right half of the sheet. A wipe measured over the sheet at 0.5
    // would hide it entirely, while measured over the object it shows x 380 to 480.
    frame->setFillEffect(platform::makeRevealWipe(1, 0, 0.5));
    Pixels p = shot();
    const int mid = static_cast<int>((tb.xMin + tb.xMax) / 2);
    const int top = static_cast<int>(tb.yMin), bottom = static_cast<int>(tb.yMax);
    // Leaves 8 pixels free on either side of the middle, so ink around the wipe's edge counts for
    // neither half.
    const Ink left = inkIn(p, static_cast<int>(tb.xMin) - 2, top, mid - 8, bottom);
    const Ink right = inkIn(p, mid + 8, top, static_cast<int>(tb.xMax) + 2, bottom);
    EXPECT_GT(left.count, 200) << "the left half of the line shows";
    EXPECT_EQ(right.count, 0) << "the right half is still hidden, every glyph of it";
    EXPECT_TRUE(near(p, 430, 480, kRed)) << "the frame's left half shows";
    EXPECT_TRUE(near(p, 530, 480, kBlack)) << "its right half is wiped, though it is the right of the sheet";
}

// magTextureFilter "nearest" keeps a magnified picture's and a mask's pixels hard.
TEST_F(SceneTest, NearestMagnificationKeepsPicturesAndMasksHard) {
    Pixels two = checker(2, 1, {kBlack, kWhite}, 1);
    picture("two.png", two);
    // Made while the default is still smooth. The two pixels become 100 units wide with their
    // centres at x = 150 and 250, so x = 180 is about 0.3 of the way from black to white, near
    // level 78.
    auto soft = d::newImageRect(nullptr, "two.png", 200, 100, "documents");
    soft->setPosition(200, 150);
    // The filter is taken when a picture or mask is made, not when it is drawn: the default goes
    // back to linear before the shot, yet the objects made here stay hard.
    ASSERT_TRUE(d::setDefault("magTextureFilter", "nearest"));
    auto hard = d::newImageRect(nullptr, "two.png", 200, 100, "documents");
    hard->setPosition(600, 150);
    auto masked = d::newRect(nullptr, 600, 450, 200, 100);
    auto m = d::newMask("two.png", "documents");
    // Stretches the 2 x 1 mask over the whole 200 x 100 rect, with the step from black to white in
    // the middle at x = 600.
    m->xScale = m->yScale = 100;
    masked->setMask(m);
    // Has to come before the next mask is made, since that one is the smoothed counterpart.
    ASSERT_TRUE(d::setDefault("magTextureFilter", "linear"));
    auto softMasked = d::newRect(nullptr, 200, 450, 200, 100);
    auto sm = d::newMask("two.png", "documents");
    sm->xScale = sm->yScale = 100;
    softMasked->setMask(sm);
    Pixels p = shot();
    // The pictures hold nothing but shades of grey, so one channel tells the whole story.
    const auto grey = [&](int x, int y) { return static_cast<int>(p.at(x, y)[0]); };
    EXPECT_GT(grey(180, 150), 30) << "smoothed: the black pixel blends towards the white one";
    EXPECT_LT(grey(180, 150), 225);
    EXPECT_LT(grey(580, 150), 10) << "nearest: black up to the middle";
    EXPECT_GT(grey(620, 150), 245);
    EXPECT_LT(grey(580, 450), 10) << "a nearest mask hides hard up to the middle";
    EXPECT_GT(grey(620, 450), 245);
    EXPECT_GT(grey(180, 450), 30) << "a smoothed mask fades";
    EXPECT_LT(grey(180, 450), 225);
}

TEST_F(SceneTest, WipesAndBlursThroughTheTreeAndTweenedParameters) {
    auto wipe = d::newRect(nullptr, 200, 100, 200, 100);
    // The returned effect is kept because its progress is changed again after the first shot.
    auto lw = wipe->setFillEffect("filter.linearWipe");
    // This filter hides what its edge has passed, the opposite of the reveal wipe: at 0.5 the left
    // half is gone, and at 1 the whole rect is.
    lw->params->set("progress", 0.5);
    auto radial = d::newRect(nullptr, 600, 100, 200, 200);
    radial->setFillEffect("filter.radialWipe")->params->set("progress", 0.5);
    // Blur sizes count texels of the picture.
    picture("white.png", checker(100, 100, {kWhite}));
    // Drawn at its natural size, so one texel is one content unit and the picture spans x 150 to
    // 250.
    auto blurred = d::newImage(nullptr, "white.png", "documents");
    blurred->setPosition(200, 400);
    auto blur = blurred->setFillEffect("filter.blurGaussian");
    blur->params->set("horizontal.blurSize", 40);
    // The blur has separate sizes across and down, each set under its own prefix.
    blur->params->set("vertical.blurSize", 40);
    Pixels p = shot();
    EXPECT_TRUE(near(p, 120, 100, kBlack)) << "behind the edge: wiped";
    EXPECT_TRUE(near(p, 280, 100, kWhite));
    EXPECT_TRUE(near(p, 650, 100, kBlack)) << "the sweep went clockwise from the top through the right";
    EXPECT_TRUE(near(p, 550, 100, kWhite));
    // Just inside the picture's left edge, where the blur mixes white with the emptiness beside
    // it. The middle, 50 texels from any edge, stays close to white.
    const uint8_t* e = p.at(151, 400);
    EXPECT_GT(e[0], 30);
    EXPECT_LT(e[0], 220) << "a blurred edge is soft";
    EXPECT_TRUE(near(p, 200, 400, kWhite, 30));

    // Parameters are tweenable: the wipe runs on to the end.
    ASSERT_TRUE(lw->params->tweenSet("progress", 1));
    p = shot();
    EXPECT_TRUE(near(p, 280, 100, kBlack));
}

TEST_F(SceneTest, CustomEffectsDefinedByTheGame) {
    EffectDefinition inv;
    inv.name = "sceneInvert";
    // Subtracts from the alpha rather than from 1, so a transparent pixel stays black when its
    // colour is already multiplied by alpha. With amount 1, 0.25 becomes 0.75.
    inv.fragment = "vec4 hw_fragment(vec2 uv) { vec4 c = hw_texture(uv) * hw_color; return vec4(c.a - c.rgb * amount, c.a); }";
    EffectParam amount;
    amount.name = "amount";
    // Used by the first rect, which sets no amount of its own.
    amount.defaults = {1};
    amount.min = {0};
    amount.max = {1};
    inv.params = {amount};
    ASSERT_TRUE(defineEffect(inv));
    EffectDefinition broken;
    broken.name = "sceneBroken";
    broken.fragment = "vec4 hw_fragment(vec2 uv) { return nonsense; }";
    // Defining an effect does not compile it: this source names an undeclared variable and is
    // still accepted. The failure comes later, when something is drawn with it.
    ASSERT_TRUE(defineEffect(broken));

    auto a = d::newRect(nullptr, 100, 100, 100, 100);
    a->setFillColor(0.25, 0.25, 0.25);
    // Registered under its bare name, but looked up with "filter.custom." in front.
    a->setFillEffect("filter.custom.sceneInvert");
    auto b = d::newRect(nullptr, 300, 100, 100, 100);
    b->setFillColor(0.25, 0.25, 0.25);
    // Unclamped, 1 - 0.25 * 5 would be negative and come out black, so the same 0.75 as its
    // neighbour shows that the limit was applied.
    b->setFillEffect("filter.custom.sceneInvert")->params->set("amount", 5);  // clamped to 1
    auto c = d::newRect(nullptr, 500, 100, 100, 100);
    c->setFillColor(0, 1, 0);
    c->setFillEffect("filter.custom.sceneBroken");
    const Pixels p = shot();
    EXPECT_TRUE(near(p, 100, 100, {0.75f, 0.75f, 0.75f, 1}));
    EXPECT_TRUE(near(p, 300, 100, {0.75f, 0.75f, 0.75f, 1}));
    EXPECT_TRUE(near(p, 500, 100, kGreen)) << "an effect that does not compile draws without it";
}

TEST_F(SceneTest, TextInLatinAndCjkAndEmbossed) {
    struct Case {
        const char* text;
        const char* font;
    } cases[] = {{"Hatchwell", "BangoPro"}, {"Andes", "Andes"}, {"日本語", "Andes"}, {"中文", "native.systemFont"},
                 {"한국어", "Andes-ExtraBold"}};
    for (const Case& c : cases) {
        d::reset();
        auto t = d::newText(nullptr, c.text, 300, 200, c.font, 48);
        const platform::Bounds b = t->contentBounds();
        const Pixels p = shot();
        // Searches the whole picture, not just the text's box, so that a glyph drawn far from its
        // place is caught by the four bounds checks.
        const Ink all = inkIn(p, 0, 0, p.width, p.height);
        EXPECT_GT(all.count, 150) << c.text;
        EXPECT_GE(all.x0, b.xMin - 2) << c.text;
        EXPECT_LE(all.x1, b.xMax + 2) << c.text;
        EXPECT_GE(all.y0, b.yMin - 2) << c.text;
        EXPECT_LE(all.y1, b.yMax + 2) << c.text;
        // The bounds checks alone would also pass if one character of several were drawn; the ink
        // has to fill more than 0.6 of the measured width.
        EXPECT_GT(all.x1 - all.x0, b.width() * 0.6) << c.text;
    }

    // Anchored top-left, scaled, coloured; and a wrapped box.
    d::reset();
    auto t = d::newText(nullptr, "Hi", 100, 100, "BangoPro", 40);
    // The scale works outwards from the anchor, so at twice the size the ink still has to start at
    // or after (100, 100).
    t->setAnchor(0, 0);
    t->setScale(2, 2);
    t->setFillColor(1, 0, 0);
    platform::TextOptions o;
    o.text = "one two three four";
    o.x = 600;
    o.y = 300;
    // Too narrow for the four words at this size, so they wrap. The box is centred on x = 600 and
    // spans 540 to 660.
    o.width = 120;
    o.fontSize = 24;
    o.align = "center";
    auto boxed = d::newText(nullptr, o);
    // The ink height checked later means nothing unless the text really broke into lines.
    ASSERT_GE(boxed->layout().lines.size(), 2u);
    Pixels p = shot();
    // The window ends at 400, short of the wrapped box, so the two texts are measured apart.
    const Ink hi = inkIn(p, 0, 0, 400, 400);
    EXPECT_GE(hi.x0, 100);
    EXPECT_GE(hi.y0, 100);
    EXPECT_GT(hi.x1 - hi.x0, 50) << "scaled by 2";
    int redInk = 0;
    // Adds 1 for each strongly red pixel. Smoothed edges darken towards the black background and
    // fall below 200, so the count covers the solid parts of the strokes.
    for (int y = hi.y0; y <= hi.y1; ++y)
        for (int x = hi.x0; x <= hi.x1; ++x) redInk += p.at(x, y)[0] > 200 && p.at(x, y)[1] < 40;
    EXPECT_GT(redInk, 200) << "in its fill colour";
    const Ink box = inkIn(p, 500, 200, 700, 400);
    EXPECT_GE(box.x0, 540 - 1);
    EXPECT_LE(box.x1, 660 + 1);
    EXPECT_GT(box.y1 - box.y0, 40) << "two lines or more";

    // Embossed: the highlight shows below-right and the shadow above-left of the white face.
    d::reset();
    platform::TextOptions eo;
    eo.text = "I";
    eo.x = 300;
    eo.y = 300;
    eo.fontSize = 120;
    eo.font = "native.systemFontBold";
    auto e = d::newEmbossedText(nullptr, eo);
    // Replaces the rim colours with two that cannot be mistaken for each other or for the white
    // face. They are set after the text was made and still count, since drawing comes later.
    e->highlight = {1, 0, 0, 1};
    e->shadow = {0, 0, 1, 1};
    p = shot();
    int reds = 0, blues = 0, whites = 0;
    for (int y = 200; y < 400; ++y)
        for (int x = 250; x < 350; ++x) {
            const uint8_t* c = p.at(x, y);
            // One channel must lead both others by 80, so white, grey and black pixels land in
            // neither rim count.
            if (c[0] > c[1] + 80 && c[0] > c[2] + 80) reds++;
            if (c[2] > c[0] + 80 && c[2] > c[1] + 80) blues++;
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) whites++;
        }
    EXPECT_GT(whites, 500);
    EXPECT_GT(reds, 40) << "a one-unit rim";
    EXPECT_GT(blues, 40);
}

TEST_F(SceneTest, TheScreenShowsItsMarginsAndTheBackground) {
    // A wider screen: the content area sits at the right, the margin left of x = 0.
    d::content().setScreenSize(1200, 640);
    // The 1200 - 960 = 240 extra units are all on the left, so a content x becomes the pixel x +
    // 240.
    ASSERT_DOUBLE_EQ(d::content().screenOriginX(), -240);
    ASSERT_TRUE(d::setDefault("background", platform::arr({0, 0, 1})));
    // Its centre at content x -120 lands on pixel 120; it lies wholly outside the 960-unit content
    // area.
    d::newRect(nullptr, -120, 320, 100, 100)->setFillColor(0, 1, 0);
    // Centred on the content origin, so it covers pixels 230 to 250 across and shows its lower
    // half at the top of the screen.
    d::newRect(nullptr, 0, 0, 20, 20)->setFillColor(1, 0, 0);
    Pixels p = shot();
    ASSERT_EQ(p.width, 1200);
    EXPECT_TRUE(near(p, 120, 320, kGreen)) << "drawn in the margin";
    EXPECT_TRUE(near(p, 245, 5, kRed)) << "content x 0 is 240 pixels in";
    EXPECT_TRUE(near(p, 600, 500, kBlue)) << "the background colour";

    // Into a target of another shape: fitted, with black bars.
    const TargetId t = renderer->createTarget(600, 600);
    // The screen fits at 600 / 1200 = 0.5 and becomes 600 x 320, with bars of (600 - 320) / 2 =
    // 140 above and below. The green centre (120, 320) lands on (60, 140 + 160 = 300).
    const Frame f = screenFrame(t, 600, 600);
    scene->draw(*d::stage(), f);
    // Reads the target itself, because capture returns the content area without the bars checked
    // here.
    p = renderer->readPixels(f, 0, 0, 600, 600);
    renderer->destroyTarget(t);
    EXPECT_TRUE(near(p, 300, 20, kBlack));
    EXPECT_TRUE(near(p, 300, 580, kBlack));
    EXPECT_TRUE(near(p, 300, 300, kBlue));
    EXPECT_TRUE(near(p, 60, 300, kGreen)) << "1200 x 640 at half scale, 140 pixels down";
}

TEST_F(SceneTest, FramesOfAMissingSheetDrawStandInsThatTellThemApart) {
    auto sheet = d::newImageSheet("nosheet.png",
                                  platform::tbl({{"width", 160}, {"height", 80}, {"numFrames", 2},
                                                 {"sheetContentWidth", 320}, {"sheetContentHeight", 80}}),
                                  "documents");
    // A sheet whose picture is missing is still created. Its frames come from the numbers in the
    // table, so they keep their sizes and can be placed.
    ASSERT_NE(sheet, nullptr);
    auto a = d::newImage(nullptr, sheet, 1);
    a->setPosition(200, 300);
    auto b = d::newImage(nullptr, sheet, 2);
    b->setPosition(600, 300);
    Pixels p = shot();
    // The same colour (the sheet's), but the label names the frame: the two stand-ins differ.
    size_t differing = 0;
    for (int y = 270; y < 330; ++y)
        for (int x = -70; x < 70; ++x) {
            const uint8_t* pa = p.at(200 + x, y);
            const uint8_t* pb = p.at(600 + x, y);
            if (pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2]) ++differing;
        }
    EXPECT_GT(differing, 20u);
    const uint8_t* edge = p.at(122, 300);
    EXPECT_GT(edge[0] + edge[1] + edge[2], 150) << "a visible stand-in";
}
