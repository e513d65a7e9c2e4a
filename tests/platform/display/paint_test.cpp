/*
 * Checks the paint data that display objects hold: colours, gradients, tints, effects, blend
 * modes, corner offsets and masks. Values go in through setters, game tables or tweens and are
 * read back from the object, so nothing here looks at drawn pixels. Effects and masks are shared
 * objects, and a change made through one reference is expected to show through the other. The last
 * test follows a wipe into the tree dump.
 */
#include <string>

#include "fixture.h"
#include "platform/display/dump.h"

using namespace platform;
using namespace displaytest;

using PaintData = DisplayTest;

TEST_F(PaintData, FillColoursFromNumbersAndLists) {
    auto r = rect(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(r->fill().kind, Paint::Kind::Color);
    EXPECT_EQ(r->fill().color, (Color{1, 1, 1, 1}));  // new shapes are white
    EXPECT_EQ(r->stroke().kind, Paint::Kind::None);
    // The count of numbers decides their meaning: one is grey, two are grey and alpha, three are
    // red, green and blue. Alpha is 1 unless given.
    r->setFillColor(0.5);
    EXPECT_EQ(r->fill().color, (Color{0.5, 0.5, 0.5, 1}));
    r->setFillColor(0.2, 0.4);
    EXPECT_EQ(r->fill().color, (Color{0.2, 0.2, 0.2, 0.4}));
    r->setFillColor(1, 0, 0);
    EXPECT_EQ(r->fill().color, (Color{1, 0, 0, 1}));
    // Lists follow the same rule as the setter, up to four numbers. An empty list, a fifth number
    // or an entry that is no number is refused.
    struct Case {
        const char* what;
        Value v;
        bool ok;
        Color c;
    } cases[] = {
        {"grey", arr({0.3}), true, {0.3, 0.3, 0.3, 1}},
        {"grey alpha", arr({0.3, 0.5}), true, {0.3, 0.3, 0.3, 0.5}},
        {"rgb", arr({0.1, 0.2, 0.3}), true, {0.1, 0.2, 0.3, 1}},
        {"rgba", arr({0.1, 0.2, 0.3, 0.4}), true, {0.1, 0.2, 0.3, 0.4}},
        {"five numbers", arr({1, 1, 1, 1, 1}), false, {}},
        {"text inside", arr({1, "x", 1}), false, {}},
        {"empty", arr({}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Color got;
        EXPECT_EQ(colorFromValue(c.v, got), c.ok);
        if (c.ok) {
            EXPECT_EQ(got, c.c);
        }
    }
    // A line is painted the other way round from a rectangle: it has a stroke of width 1 and no
    // fill.
    auto line = display::newLine(nullptr, 0, 0, 10, 0);
    EXPECT_EQ(line->stroke().kind, Paint::Kind::Color);
    EXPECT_EQ(line->strokeWidth(), 1);
    EXPECT_EQ(line->fill().kind, Paint::Kind::None);
}

TEST_F(PaintData, GradientsAndImageTints) {
    auto r = rect(nullptr, 0, 0, 10, 10);
    // The first colour has three numbers and gets alpha 1; the second brings its own alpha, 0.5.
    // The direction word is also turned into an angle, 180 for "left".
    EXPECT_TRUE(r->setFill(tbl({{"type", "gradient"}, {"color1", arr({1, 0, 0})}, {"color2", arr({0, 0, 1, 0.5})},
                                {"direction", "left"}})));
    ASSERT_EQ(r->fill().kind, Paint::Kind::Gradient);
    EXPECT_EQ(r->fill().gradient->color1, (Color{1, 0, 0, 1}));
    EXPECT_EQ(r->fill().gradient->color2, (Color{0, 0, 1, 0.5}));
    EXPECT_EQ(r->fill().gradient->direction, "left");
    EXPECT_EQ(r->fill().gradient->angle, 180);
    EXPECT_FALSE(r->setFill(tbl({{"type", "gradient"}, {"color1", "red"}})));
    EXPECT_FALSE(r->setFill(tbl({{"type", "sparkles"}})));
    EXPECT_EQ(r->fill().kind, Paint::Kind::Gradient);  // unchanged by bad paint
    // On a rectangle a plain colour replaces the gradient, while on the image below it changes the
    // colour and keeps the kind.
    r->setFillColor(0);
    EXPECT_EQ(r->fill().kind, Paint::Kind::Color);

    auto img = display::newImageRect(nullptr, "nothing.png", 10, 10);
    img->setFillColor(1, 0, 0, 0.5);
    EXPECT_EQ(img->fill().kind, Paint::Kind::Image);  // a tint, the picture stays
    EXPECT_EQ(img->fill().color, (Color{1, 0, 0, 0.5}));

    // Takes colour and position in pairs, first the start, then the end, so the last argument
    // comes back as "position2".
    auto lg = makeLinearGradient({1, 0, 0, 1}, {0, 0}, {0, 1, 0, 1}, {1, 0.5});
    r->setFillEffect(lg);
    EXPECT_EQ(r->fillEffect()->name, "generator.linearGradient");
    EXPECT_EQ(*r->fillEffect()->params->vector("position2"), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(*r->fillEffect()->params->vector("color2"), (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(PaintData, BlendModesFallBackToNormalAndLogOnce) {
    auto r = rect(nullptr, 0, 0, 10, 10);
    // "blur" is listed twice to show that a repeated unknown name is logged once, while "screen"
    // gets its own line.
    struct Case {
        const char* name;
        BlendMode mode;
    } cases[] = {{"add", BlendMode::Add}, {"multiply", BlendMode::Multiply}, {"normal", BlendMode::Normal},
                 {"blur", BlendMode::Normal}, {"screen", BlendMode::Normal}, {"blur", BlendMode::Normal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from Add makes the fallback visible. Without it, an ignored unknown name would
        // also leave Normal and pass.
        r->setBlendMode(BlendMode::Add);
        r->setBlendMode(c.name);
        EXPECT_EQ(r->blendMode(), c.mode);
    }
    EXPECT_EQ(logsContaining("\"blur\""), 1);
    EXPECT_EQ(logsContaining("\"screen\""), 1);
}

TEST_F(PaintData, CornerOffsetsMasksAndEffectsTween) {
    auto r = rect(nullptr, 0, 0, 10, 10);
    ASSERT_TRUE(r->path());
    // Offsets are named by axis and corner, x1 to y4; a fifth corner is refused with false.
    EXPECT_TRUE(r->path()->tweenSet("x1", -5));
    EXPECT_TRUE(r->path()->tweenSet("y4", 3));
    EXPECT_FALSE(r->path()->tweenSet("x5", 1));
    EXPECT_EQ(r->pathOffsets()->x1, -5);
    EXPECT_EQ(r->pathOffsets()->y4, 3);
    EXPECT_FALSE(display::newCircle(nullptr, 0, 0, 4)->path());  // corner offsets are for rects and images

    auto m = std::make_shared<Mask>();
    r->setMask(m);
    // Pairs each property name on the object with the field of the mask it must change. The
    // pointers stay valid because m lives to the end of the test.
    struct Case {
        const char* prop;
        double* field;
    } cases[] = {{"maskX", &m->x}, {"maskY", &m->y}, {"maskScaleX", &m->xScale}, {"maskScaleY", &m->yScale},
                 {"maskRotation", &m->rotation}};
    double v = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        // Each property gets a different value, 2 to 6, so a name wired to the wrong field would
        // show up.
        v += 1;
        EXPECT_TRUE(r->tweenSet(c.prop, v));
        EXPECT_EQ(*c.field, v);
        double got = 0;
        EXPECT_TRUE(r->tweenGet(c.prop, got));
        EXPECT_EQ(got, v);
    }
    // Tweened directly, the mask uses its field names without the "mask" prefix.
    EXPECT_TRUE(m->tweenSet("xScale", 0.5));
    EXPECT_EQ(m->xScale, 0.5);

    auto e = r->setFillEffect("filter.linearWipe");
    ASSERT_TRUE(e);
    // Starts at -1, so the 0 read below must have been written by tweenGet.
    double progress = -1;
    EXPECT_TRUE(e->params->tweenGet("progress", progress));
    EXPECT_EQ(progress, 0);
    EXPECT_TRUE(e->params->tweenSet("progress", 0.75));
    // Reads through the object what was set through e: both reach the same parameters, so a
    // running tween on e changes what the object shows.
    EXPECT_EQ(r->fillEffect()->params->get("progress"), 0.75);
    EXPECT_FALSE(e->params->tweenSet("direction", 1));  // a vector: set, not tweened
    EXPECT_EQ(*e->params->vector("direction"), (std::vector<double>{1, 0}));
    auto radial = makeFillEffect("filter.radialWipe");
    EXPECT_EQ(*radial->params->vector("center"), (std::vector<double>{0.5, 0.5}));
    EXPECT_TRUE(radial->params->has("axisOrientation"));
    r->setFillEffect("");
    EXPECT_FALSE(r->fillEffect());
}

// The tree dump tells how much of an object its wipe shows, so a screen check does not judge a
// text not revealed yet.
TEST_F(PaintData, TheDumpTellsHowMuchAWipeShows) {
    const struct {
        double reveal;
        double shown;
    } cases[] = {{0, 0}, {0.25, 0.25}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reveal);
        auto r = rect(nullptr, 0, 0, 10, 10);
        r->setFillEffect(makeRevealWipe(1, 0, c.reveal));
        // The fallback of -1 keeps a missing entry from passing as a shown part of 0.
        EXPECT_NEAR(display::describeTree(*r)["shown"].toNumber(-1), c.shown, 1e-9);
    }
    // An object without a wipe has no "shown" entry at all, so a reader must not take nil for
    // hidden.
    EXPECT_TRUE(display::describeTree(*rect(nullptr, 0, 0, 10, 10))["shown"].isNil());
}
