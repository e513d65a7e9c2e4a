// Scenes of each primitive, read back at chosen pixels.

#include "render_fixture.h"
#include "platform/render/shapes.h"

using namespace rt;

// The fixture's SetUp has already failed the test if no context or renderer could be made, so this
// checks what the renderer reports about itself.
TEST_F(RenderTest, ContextIsHeadlessGles2) {
    EXPECT_FALSE(renderer->rendererName().empty());
    // llvmpipe and every desktop GPU have them; the blur effect reads this.
    EXPECT_TRUE(renderer->highPrecisionFragment());
}

TEST_F(RenderTest, SolidRectFillsExactlyItsArea) {
    // The rect covers x 16 to 48 and y 8 to 32, far edges excluded. The checks take its first and
    // last corner pixels, (16, 8) and (47, 31), and one pixel just past each side, so a shift by a
    // single pixel fails.
    const Pixels p = draw({solid(16, 8, 32, 24, kRed)}, 64, 64, kBlue);
    EXPECT_TRUE(near(p, 16, 8, kRed));
    EXPECT_TRUE(near(p, 47, 31, kRed));
    EXPECT_TRUE(near(p, 15, 20, kBlue));
    EXPECT_TRUE(near(p, 48, 20, kBlue));
    EXPECT_TRUE(near(p, 30, 7, kBlue));
    EXPECT_TRUE(near(p, 30, 32, kBlue));
}

TEST_F(RenderTest, ShapesFillTheirOutlines) {
    struct Case {
        const char* name;
        DrawItem item;
        // Distances run from pixel centres, half a unit in. For the circle of radius 20 about (32,
        // 32), pixel (16, 16) is 15.5 away on both axes, 21.9 in all, so it is outside. The turned
        // square reaches 14.1 from its centre along the axes: (32, 20) is inside and (24, 24) is
        // not, the reverse of an unturned one.
        std::vector<std::pair<int, int>> inside, outside;
    } cases[] = {
        {"rect", fillRect(Affine{}, 10, 10, 20, 30, Paint::solid(kGreen)), {{11, 11}, {28, 38}}, {{9, 20}, {31, 20}}},
        {"rounded rect", fillRoundedRect(Affine{}, 8, 8, 48, 48, 16, Paint::solid(kGreen)),
         {{32, 32}, {9, 32}, {32, 9}, {14, 14}},
         {{8, 8}, {55, 55}, {9, 54}}},
        {"circle", fillCircle(Affine{}, 32, 32, 20, Paint::solid(kGreen)), {{32, 32}, {13, 32}, {32, 50}},
         {{16, 16}, {48, 48}, {32, 10}}},
        // An L: the notch at the top right stays empty.
        {"concave polygon",
         fillPolygon(Affine{}, {{8, 8}, {24, 8}, {24, 40}, {56, 40}, {56, 56}, {8, 56}}, Paint::solid(kGreen)),
         {{12, 12}, {12, 50}, {50, 50}, {20, 30}},
         {{40, 20}, {50, 30}, {30, 38}}},
        {"line", strokeOutline(Affine{}, {{8, 32}, {56, 32}}, false, 6, Paint::solid(kGreen)), {{10, 30}, {54, 34}},
         {{32, 27}, {32, 37}, {4, 32}}},
        {"rotated rect", fillRect(Affine::rotation(45).then(Affine::translate(32, 32)), -10, -10, 20, 20,
                                  Paint::solid(kGreen)),
         {{32, 32}, {32, 20}, {44, 32}},
         {{24, 24}, {40, 40}}},
        {"stroked rect", strokeOutline(Affine{}, rectPath(10, 10, 44, 44), true, 4, Paint::solid(kGreen)),
         {{10, 32}, {53, 32}, {32, 10}, {10, 10}, {53, 53}},
         {{32, 32}, {15, 15}, {5, 5}}},
    };
    for (const Case& c : cases) {
        const Pixels p = draw({c.item}, 64, 64, kBlack);
        for (auto [x, y] : c.inside) EXPECT_TRUE(near(p, x, y, kGreen)) << c.name;
        for (auto [x, y] : c.outside) EXPECT_TRUE(near(p, x, y, kBlack)) << c.name;
    }
}

TEST_F(RenderTest, GradientsRunBetweenTheirColours) {
    const Pixels down = draw({fillRect(Affine{}, 0, 0, 64, 64, Paint::linear(kRed, kBlue, "down"))});
    // The centre of the first row is half a pixel down, 0.5 / 64 of the way, so about 2 levels of
    // blue are already mixed in; the tolerance has to cover that.
    EXPECT_TRUE(near(down, 32, 0, kRed, 10));
    EXPECT_TRUE(near(down, 32, 63, kBlue, 10));
    EXPECT_TRUE(near(down, 10, 32, {0.5f, 0, 0.5f, 1}, 10));
    const Pixels left = draw({fillCircle(Affine{}, 32, 32, 32, Paint::linear(kRed, kGreen, "left"))});
    // "left" names where the gradient runs to, so the first colour sits at the right edge and the
    // second at the left.
    EXPECT_TRUE(near(left, 62, 32, kRed, 12));
    EXPECT_TRUE(near(left, 1, 32, kGreen, 12));

    // The generator: two colours at two positions in the fill's texture coordinates.
    auto e = std::make_shared<EffectInstance>("generator.linearGradient");
    // Outside the two positions the end colours hold: x = 4 is at 0.07, before 0.25, and stays
    // red. Between them they mix: x = 32 is at 0.508, which is (0.508 - 0.25) / 0.5 = 0.516 of the
    // way to green.
    e->set("color1", {1, 0, 0, 1}).set("position1", {0.25f, 0}).set("color2", {0, 1, 0, 1}).set("position2", {0.75f, 0});
    DrawItem item = fillRect(Affine{}, 0, 0, 64, 64, Paint::solid(kWhite));
    item.effect = e;
    const Pixels g = draw({item});
    EXPECT_TRUE(near(g, 4, 32, kRed, 10));
    EXPECT_TRUE(near(g, 60, 32, kGreen, 10));
    EXPECT_TRUE(near(g, 32, 10, {0.5f, 0.5f, 0, 1}, 12));
}

TEST_F(RenderTest, VertexAlphaBlendsOverTheBackground) {
    const Pixels p = draw({solid(0, 0, 64, 64, {1, 0, 0, 0.5f})}, 64, 64, kBlue);
    // Red gives 1 * 0.5 and the blue keeps 1 - 0.5. The result is opaque because the background
    // was.
    EXPECT_TRUE(near(p, 32, 32, {0.5f, 0, 0.5f, 1}));
}

TEST_F(RenderTest, BlendModes) {
    struct Case {
        BlendMode mode;
        // The colour below is opaque, and the one above is weighted by its alpha. Normal: 1 * 0.5
        // + 0.2 * 0.5 = 0.6. Add at half alpha: 0.5 + 0.5 * 0.5 = 0.75. Screen: 1 - (1 - 0.5) * (1
        // - 0.5) = 0.75.
        Color below, above, want;
    } cases[] = {
        {BlendMode::Normal, {0.2f, 0.4f, 0.6f, 1}, {1, 1, 0, 0.5f}, {0.6f, 0.7f, 0.3f, 1}},
        {BlendMode::Add, {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.75f, 0, 1}, {0.75f, 1, 0.5f, 1}},
        {BlendMode::Add, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f, 1}},
        {BlendMode::Multiply, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 1, 0.25f, 1}, {0.4f, 0.8f, 0.2f, 1}},
        // Half-transparent multiply goes half way.
        {BlendMode::Multiply, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 0.5f}, {0.4f, 0.4f, 0.4f, 1}},
        {BlendMode::Screen, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 1}, {0.75f, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        DrawItem top = solid(0, 0, 32, 32, c.above);
        top.blend = c.mode;
        // List order is paint order, so the item with the blend mode has to come second to find
        // the other colour already in the target.
        const Pixels p = draw({solid(0, 0, 32, 32, c.below), top}, 32, 32);
        EXPECT_TRUE(near(p, 16, 16, c.want)) << static_cast<int>(c.mode);
    }
}

TEST_F(RenderTest, ClipRectsCutItemsAndNest) {
    DrawItem item = solid(0, 0, 64, 64, kRed);
    // This clip spans 16 to 48 on both axes and the next one 0 to 40, which leaves 16 to 40.
    // Pixels (41, 30) and (30, 44) are inside the first clip alone, so they show red if the second
    // replaces nothing.
    item.clipTo({16, 16, 32, 32});
    item.clipTo({0, 0, 40, 40});  // a container inside a container: the intersection
    const Pixels p = draw({item}, 64, 64, kBlack);
    EXPECT_TRUE(near(p, 20, 20, kRed));
    EXPECT_TRUE(near(p, 39, 39, kRed));
    EXPECT_TRUE(near(p, 15, 30, kBlack));
    EXPECT_TRUE(near(p, 41, 30, kBlack));
    EXPECT_TRUE(near(p, 30, 44, kBlack));
    // An empty clip hides the item entirely.
    DrawItem hidden = solid(0, 0, 64, 64, kRed);
    hidden.clipTo({10, 10, 0, 0});
    // The pixel is the empty clip's own corner, where a zero-sized clip taken for "no clip" would
    // show red.
    EXPECT_TRUE(near(draw({hidden}, 64, 64, kBlack), 10, 10, kBlack));
}

TEST_F(RenderTest, LetterboxFitsContentWithBars) {
    const TargetId t = renderer->createTarget(200, 100);
    Frame f;
    // This frame is filled by hand because frameFor turns letterboxing off. Content of 100 x 100
    // fits a 200 x 100 target at scale 1, leaving bars of (200 - 100) / 2 = 50 pixels. The clear
    // colour fills the content area and the bars stay black.
    f.target = t;
    f.width = 200;
    f.height = 100;
    f.contentWidth = 100;
    f.contentHeight = 100;
    f.clearColor = kBlue;
    renderer->render({solid(0, 0, 50, 50, kRed)}, f);
    const Pixels p = renderer->readPixels(f, 0, 0, 200, 100);
    EXPECT_TRUE(near(p, 10, 50, kBlack));   // left bar
    EXPECT_TRUE(near(p, 190, 50, kBlack));  // right bar
    EXPECT_TRUE(near(p, 60, 20, kRed));     // content starts at x = 50
    EXPECT_TRUE(near(p, 120, 70, kBlue));
    // readPixels took the whole target, bars included; capture returns the content area, so its
    // pixel (10, 10) is content (10, 10).
    const Pixels c = renderer->capture(f);
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.height, 100);
    EXPECT_TRUE(near(c, 10, 10, kRed));
    // The content origin moves with contentX/contentY (a group's capture region).
    f.contentX = 25;
    f.contentY = 25;
    // The view now starts at content (25, 25), so captured pixel (10, 10) is content 35, inside
    // the 50-unit rect, and pixel 30 is content 55, past it.
    renderer->render({solid(0, 0, 50, 50, kRed)}, f);
    const Pixels shifted = renderer->capture(f);
    EXPECT_TRUE(near(shifted, 10, 10, kRed));
    EXPECT_TRUE(near(shifted, 30, 30, kBlue));
    renderer->destroyTarget(t);
}

TEST(Shapes, TriangulationCoversThePolygonArea) {
    // Sums half the absolute cross product of two sides per triangle, so winding does not matter.
    // For (0, 0), (10, 0), (10, 10) that is 100 / 2 = 50. A gap lowers the total and an overlap
    // raises it.
    const auto area = [](const std::vector<Vec2>& pts, const std::vector<uint16_t>& idx) {
        double a = 0;
        // Written as i + 2 < size because size - 2 would wrap round for an empty list.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec2 &p = pts[idx[i]], &q = pts[idx[i + 1]], &r = pts[idx[i + 2]];
            a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
        }
        return a;
    };
    struct Case {
        const char* name;
        std::vector<Vec2> pts;
        // The star's value comes from its eight edges, each spanning a triangle of area 15 with
        // the centre.
        double area;
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {"square other winding", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100},
        {"L", {{0, 0}, {10, 0}, {10, 30}, {30, 30}, {30, 40}, {0, 40}}, 10 * 40 + 20 * 10},
        {"collinear and repeated points", {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
        {"star", {{0, -10}, {3, -3}, {10, 0}, {3, 3}, {0, 10}, {-3, 3}, {-10, 0}, {-3, -3}}, 120},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> idx;
        // Stops on failure, since the area of an unfinished index list would mean nothing.
        ASSERT_TRUE(triangulate(c.pts, idx)) << c.name;
        EXPECT_NEAR(area(c.pts, idx), c.area, 1e-3) << c.name;
    }
    std::vector<uint16_t> idx;
    EXPECT_FALSE(triangulate({{0, 0}, {1, 1}}, idx));
    EXPECT_FALSE(triangulate({{0, 0}, {1, 1}, {2, 2}}, idx));  // no area
    EXPECT_FALSE(triangulate({{0, 0}, {NAN, 1}, {2, 0}}, idx));
    // A self-crossing outline (a pentagram drawn in one stroke) still gives triangles, not nothing.
    std::vector<Vec2> pentagram;
    // Visiting every second corner of a regular pentagon makes the edges cross. The minus on the
    // cosine puts corner 0 at (0, -10).
    for (int k : {0, 2, 4, 1, 3})
        pentagram.push_back({static_cast<float>(10 * std::sin(k * 2 * M_PI / 5)), static_cast<float>(-10 * std::cos(k * 2 * M_PI / 5))});
    EXPECT_TRUE(triangulate(pentagram, idx));
    EXPECT_FALSE(idx.empty());
}

TEST(Shapes, StrokesAndOutlinesStayInTheirBounds) {
    std::vector<Vec2> pts;
    std::vector<uint16_t> idx;
    strokePath({{0, 0}, {10, 0}, {10, 10}}, false, 2, pts, idx);
    ASSERT_FALSE(idx.empty());
    EXPECT_EQ(idx.size() % 3, 0u);
    for (const Vec2& p : pts) {
        // Half the width of 2 lies on either side of the path, so 0 to 10 grows to -1 to 11; the
        // extra 0.01 is for rounding.
        EXPECT_GE(p.x, -1.01f);
        EXPECT_LE(p.x, 11.01f);
        EXPECT_GE(p.y, -1.01f);
        EXPECT_LE(p.y, 11.01f);
    }
    pts.clear();
    idx.clear();
    // One point has no direction and zero width has no area, so neither may add a triangle. The
    // vectors were emptied first because they held the stroke above.
    strokePath({{0, 0}}, false, 2, pts, idx);
    strokePath({{0, 0}, {5, 5}}, false, 0, pts, idx);
    EXPECT_TRUE(idx.empty());
    // The radius of a rounded rect is capped at half the short side.
    for (const Vec2& p : roundedRectPath(0, 0, 20, 10, 50)) {
        // The short side is 10, so the asked radius of 50 becomes 5. With a larger one the corner
        // arcs would leave the box.
        EXPECT_GE(p.x, -1e-3f);
        EXPECT_LE(p.y, 10 + 1e-3f);
    }
}
