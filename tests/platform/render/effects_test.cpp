// Fill effects (built-in and defined at run time) and text drawn from glyph atlases.

#include "render_fixture.h"
#include "platform/render/effects.h"
#include "platform/render/shapes.h"
#include "platform/text/text.h"

using namespace rt;

namespace {

// The item comes in by value, so the caller's copy keeps its own effect and the result can go
// straight into a draw list.
DrawItem withEffect(DrawItem item, std::shared_ptr<EffectInstance> e) {
    item.effect = std::move(e);
    return item;
}

// Starts from an instance that holds only the effect's name, then sets the values given. A
// parameter left out is not set here, as in the "exposure default" case, which expects the colour
// back unchanged. Values are vectors even for a single number, hence the nested braces in the
// calls. An unknown name is accepted too, and the colour table below relies on that.
std::shared_ptr<EffectInstance> effect(const char* name,
                                       std::initializer_list<std::pair<const char*, std::vector<float>>> params = {}) {
    auto e = std::make_shared<EffectInstance>(name);
    for (const auto& [k, v] : params) e->set(k, v);
    return e;
}

}  // namespace

// Each case fills a 16 by 16 square with one colour, runs the effect and compares the middle
// pixel. Exposure works in powers of two: 0.25 at exposure 1 gives 0.25 × 2 = 0.5, and 0.5 at -1
// gives 0.25. Desaturate blends towards a grey of 0.299 for pure red, so at intensity 0.5 red
// becomes 0.5 + 0.5 × 0.299 ≈ 0.65 and the other channels about 0.15.
TEST_F(RenderTest, BuiltInColourEffects) {
    struct Case {
        const char* name;
        std::shared_ptr<EffectInstance> e;
        // Input and expected output, both with alpha 1. In the colour matrix case the coefficients
        // swap red and blue, turning (1, 0.5, 0) into (0, 0.5, 1), and the bias then adds 0.1 to
        // red.
        Color in, want;
    } cases[] = {
        {"exposure up", effect("filter.exposure", {{"exposure", {1}}}), {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {"exposure down", effect("filter.exposure", {{"exposure", {-1}}}), {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1}},
        {"exposure default", effect("filter.exposure"), {0.5f, 0.2f, 0.1f, 1}, {0.5f, 0.2f, 0.1f, 1}},
        {"hue 0", effect("filter.hue", {{"angle", {0}}}), kRed, kRed},
        {"hue 180", effect("filter.hue", {{"angle", {180}}}), kRed, {0, 0.426f, 0.426f, 1}},
        {"hue 360", effect("filter.hue", {{"angle", {360}}}), {0.2f, 0.6f, 0.4f, 1}, {0.2f, 0.6f, 0.4f, 1}},
        {"desaturate full", effect("filter.desaturate", {{"intensity", {1}}}), kRed, {0.299f, 0.299f, 0.299f, 1}},
        {"desaturate half", effect("filter.desaturate", {{"intensity", {0.5f}}}), kRed, {0.65f, 0.15f, 0.15f, 1}},
        {"desaturate clamped", effect("filter.desaturate", {{"intensity", {5}}}), kRed, {0.299f, 0.299f, 0.299f, 1}},
        {"grayscale", effect("filter.grayscale"), kGreen, {0.587f, 0.587f, 0.587f, 1}},
        {"colour matrix",
         effect("filter.colorMatrix",
                {{"coefficients", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}}, {"bias", {0.1f, 0, 0, 0}}}),
         {1, 0.5f, 0, 1},
         {0.1f, 0.5f, 1, 1}},
        {"unknown effect draws plain", effect("filter.noSuchThing"), {0.3f, 0.6f, 0.9f, 1}, {0.3f, 0.6f, 0.9f, 1}},
    };
    for (const Case& c : cases) {
        // Sampling at (8, 8) keeps the check away from the square's edges. The black background
        // would show if nothing were drawn.
        const Pixels p = draw({withEffect(solid(0, 0, 16, 16, c.in), c.e)}, 16, 16, kBlack);
        EXPECT_TRUE(near(p, 8, 8, c.want, 8)) << c.name;
    }
}

// A red square is drawn over blue, so a swept pixel turns blue and one not yet reached stays red.
// Direction names the way the edge travels, with y growing downwards: {0, -1} at half progress has
// cleared the bottom (y = 54) but not the top (y = 10). The radial wipe clears the top right
// quarter first, and an axisOrientation of 0.5 turns that start by half a circle to the bottom
// left.
TEST_F(RenderTest, WipesHideWhatTheyHaveSweptOver) {
    struct Case {
        const char* name;
        std::shared_ptr<EffectInstance> e;
        // Sample points that must still be red, and points that must already show the blue behind.
        // Either list may be empty, as at progress 0 and 1. The finished linear case has a
        // smoothness of 0.2, so its soft edge must also have left the square by progress 1.
        std::vector<std::pair<int, int>> shown, hidden;
    } cases[] = {
        {"linear start", effect("filter.linearWipe", {{"progress", {0}}}), {{2, 32}, {62, 32}}, {}},
        {"linear half", effect("filter.linearWipe", {{"direction", {1, 0}}, {"progress", {0.5f}}}), {{40, 10}, {62, 60}},
         {{2, 10}, {24, 60}}},
        {"linear upwards", effect("filter.linearWipe", {{"direction", {0, -1}}, {"progress", {0.5f}}}), {{32, 10}},
         {{32, 54}}},
        {"linear done", effect("filter.linearWipe", {{"progress", {1}}, {"smoothness", {0.2f}}}), {},
         {{2, 2}, {32, 32}, {62, 62}}},
        {"radial quarter", effect("filter.radialWipe", {{"progress", {0.25f}}}), {{16, 16}, {48, 48}, {16, 48}},
         {{48, 16}}},
        {"radial turned", effect("filter.radialWipe", {{"progress", {0.25f}}, {"axisOrientation", {0.5f}}}),
         {{48, 16}, {48, 48}, {16, 16}},
         {{16, 48}}},
        {"radial done", effect("filter.radialWipe", {{"progress", {1}}}), {}, {{16, 16}, {48, 48}}},
    };
    for (const Case& c : cases) {
        const Pixels p = draw({withEffect(solid(0, 0, 64, 64, kRed), c.e)}, 64, 64, kBlue);
        for (auto [x, y] : c.shown) EXPECT_TRUE(near(p, x, y, kRed, 10)) << c.name;
        for (auto [x, y] : c.hidden) EXPECT_TRUE(near(p, x, y, kBlue, 10)) << c.name;
    }
    // A smooth edge has a ramp.
    const Pixels soft = draw({withEffect(solid(0, 0, 64, 64, kRed),
                                         effect("filter.linearWipe", {{"progress", {0.5f}}, {"smoothness", {0.5f}}}))},
                             64, 64, kBlue);
    // Eight pixels from the middle of the square. A hard edge at half progress would leave this
    // pixel pure red or pure blue, so finding both channels above 20 shows that it lies within the
    // ramp.
    const uint8_t* mid = soft.at(40, 32);
    EXPECT_GT(mid[0], 20);
    EXPECT_GT(mid[2], 20);
}

TEST_F(RenderTest, BlursSpreadASharpEdge) {
    // Left half red, right half blue; a blur mixes them near the edge only.
    Pixels img = Pixels::make(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* d = img.at(x, y);
            // The last red column is 31 and the first blue one is 32.
            d[0] = x < 32 ? 255 : 0, d[1] = 0, d[2] = x < 32 ? 0 : 255, d[3] = 255;
        }
    const TextureId tex = renderer->createTexture(img);
    struct Case {
        const char* name;
        std::shared_ptr<EffectInstance> e;
    } cases[] = {
        {"gaussian", effect("filter.blurGaussian", {{"horizontal.blurSize", {8}}, {"vertical.blurSize", {2}}})},
        {"box", effect("filter.blur", {{"size", {4}}})},
    };
    for (const Case& c : cases) {
        const Pixels p = draw({withEffect(makeSprite(tex, Affine{}, 0, 0, 64, 16), c.e)}, 64, 16);
        // Columns 30 and 33 lie equally far from the edge between 31 and 32, so these two checks
        // together require the blur to spread both ways.
        EXPECT_GT(p.at(30, 8)[2], 25) << c.name << ": blue reaches left of the edge";
        EXPECT_GT(p.at(33, 8)[0], 25) << c.name << ": red reaches right of the edge";
        // Sixteen pixels from the edge the colours must still be nearly pure, which puts a limit
        // on how far the blur may reach.
        EXPECT_TRUE(near(p, 16, 8, kRed, 12)) << c.name;
        EXPECT_TRUE(near(p, 48, 8, kBlue, 12)) << c.name;
    }
    // Zero size leaves the image sharp.
    const Pixels sharp = draw({withEffect(makeSprite(tex, Affine{}, 0, 0, 64, 16),
                                          effect("filter.blurGaussian",
                                                 {{"horizontal.blurSize", {0}}, {"vertical.blurSize", {0}}}))},
                              64, 16);
    EXPECT_TRUE(near(sharp, 30, 8, kRed, 12));
}

// Covers three kinds of run-time effect: a fragment stage with a ranged parameter, a vertex stage,
// and a per-vertex parameter. An effect has to be defined before it can be found, compiled or
// drawn, and it is then looked up by its category, "custom" and its own name.
TEST_F(RenderTest, CustomEffectsDefinedAtRunTime) {
    EffectDefinition swap;
    swap.name = "swapTest";
    // The source uses amount without declaring it: the parameter's name is what the shader code
    // refers to. Red (1, 0, 0, 1) comes out as (0, 0, 1, 1) at the default amount of 1.
    swap.fragment = R"(
vec4 hw_fragment(vec2 uv) {
    vec4 c = hw_texture(uv) * hw_color;
    return vec4(c.b, c.g, c.r, c.a) * amount;
})";
    EffectParam amount;
    amount.name = "amount";
    // Defaults and limits are lists with one entry per component, so a single number still needs
    // braces.
    amount.defaults = {1};
    amount.min = {0};
    amount.max = {1};
    swap.params = {amount};
    ASSERT_TRUE(defineEffect(swap));
    ASSERT_NE(findEffect("filter.custom.swapTest"), nullptr);
    EXPECT_TRUE(renderer->compileEffect("filter.custom.swapTest"));
    EXPECT_TRUE(near(draw({withEffect(solid(0, 0, 8, 8, kRed), effect("filter.custom.swapTest"))}, 8, 8), 4, 4, kBlue));
    // Parameters are clamped to their range.
    EXPECT_TRUE(near(draw({withEffect(solid(0, 0, 8, 8, kRed), effect("filter.custom.swapTest", {{"amount", {3}}}))}, 8, 8),
                     4, 4, kBlue));

    // A vertex stage moves the quad; the texel size is the texture's.
    EffectDefinition shift;
    shift.name = "shiftTest";
    shift.vertex = "vec2 hw_vertex(vec2 p) { return p + vec2(offset, 0.0); }";
    // Writes the texture's width and height out as colour so that the test can read them back from
    // a pixel. Dividing by 255 maps a size of 64 to a channel value of 64.
    shift.fragment = "vec4 hw_fragment(vec2 uv) { return vec4(hw_texelSize.z / 255.0, hw_texelSize.w / 255.0, 0.0, 1.0); }";
    EffectParam offset;
    offset.name = "offset";
    // The default of 16 is used as it stands, since the draw below sets no parameter. The quad
    // made at 0..16 therefore lands at 16..32.
    offset.defaults = {16};
    shift.params = {offset};
    ASSERT_TRUE(defineEffect(shift));
    // The texture is 64 by 32 while the sprite is 16 by 16, so the colour read back tells the
    // texture's size apart from the quad's.
    const TextureId tex = renderer->createTexture(checker(64, 32, {kWhite}));
    const Pixels moved = draw({withEffect(makeSprite(tex, Affine{}, 0, 0, 16, 16), effect("filter.custom.shiftTest"))});
    // The place the quad was moved away from shows only the background.
    EXPECT_TRUE(near(moved, 8, 8, kBlack));
    EXPECT_TRUE(near(moved, 24, 8, {64 / 255.0f, 32 / 255.0f, 0, 1}, 2));

    // Per-vertex parameters ride in hw_userData, so objects with different values still batch.
    EffectDefinition level;
    level.name = "levelTest";
    level.fragment = "vec4 hw_fragment(vec2 uv) { return vec4(amount, 0.0, 0.0, 1.0); }";
    EffectParam lv;
    lv.name = "amount";
    lv.defaults = {0};
    // Moves the value out of the shader's uniforms, which would have to be equal across a batch.
    lv.perVertex = true;
    level.params = {lv};
    ASSERT_TRUE(defineEffect(level));
    const Pixels two = draw({withEffect(solid(0, 0, 8, 8, kWhite), effect("filter.custom.levelTest", {{"amount", {0.25f}}})),
                             withEffect(solid(8, 0, 8, 8, kWhite), effect("filter.custom.levelTest", {{"amount", {0.75f}}}))},
                            16, 8);
    // The statistics belong to the latest draw, so they are read before anything else is drawn.
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_TRUE(near(two, 4, 4, {0.25f, 0, 0, 1}));
    EXPECT_TRUE(near(two, 12, 4, {0.75f, 0, 0, 1}));
    // Uniform parameters that differ split the batch.
    draw({withEffect(solid(0, 0, 8, 8, kRed), effect("filter.exposure", {{"exposure", {1}}})),
          withEffect(solid(8, 0, 8, 8, kRed), effect("filter.exposure", {{"exposure", {1}}})),
          withEffect(solid(8, 0, 8, 8, kRed), effect("filter.exposure", {{"exposure", {2}}}))});
    // The first two squares have separate instances with equal values and share a call, so
    // batching goes by value and not by instance. The third, with exposure 2, needs its own call.
    EXPECT_EQ(renderer->stats().drawCalls, 2);
}

// Defining an effect does not compile it, so the bad source is accepted at first and fails only in
// compileEffect. Drawing with it then gives the item's plain colour instead of nothing.
TEST_F(RenderTest, AnEffectThatFailsToCompileIsLoggedAndSkipped) {
    EffectDefinition broken;
    broken.name = "brokenTest";
    broken.fragment = "vec4 hw_fragment(vec2 uv) { return undefinedThing(uv); }";
    ASSERT_TRUE(defineEffect(broken));
    std::string log;
    EXPECT_FALSE(renderer->compileEffect("filter.custom.brokenTest", &log));
    // The log has to name the stage that failed.
    EXPECT_NE(log.find("fragment"), std::string::npos) << log;
    const Pixels p = draw({withEffect(solid(0, 0, 8, 8, {0.2f, 0.4f, 0.6f, 1}), effect("filter.custom.brokenTest"))}, 8, 8);
    EXPECT_TRUE(near(p, 4, 4, {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FALSE(renderer->compileEffect("filter.custom.neverDefined", &log));
}

// A plain TEST without the fixture, because definitions and parameter values can be checked
// without a renderer.
TEST(Effects, DefinitionsAreCheckedAndParametersClamped) {
    // The fragment source stays the same valid one, so a refusal below can only come from the
    // category, the name or the parameters.
    const auto def = [](const char* category, const char* name, std::vector<EffectParam> params) {
        EffectDefinition d;
        d.category = category;
        d.name = name;
        d.fragment = "vec4 hw_fragment(vec2 uv) { return hw_color; }";
        d.params = std::move(params);
        return d;
    };
    EffectParam bad;
    // Starts with a digit, which no GLSL identifier may do.
    bad.name = "2x";
    EffectParam wide;
    wide.name = "v";
    // One more than the four components of the largest GLSL vector.
    wide.components = 5;
    EffectParam pv;
    pv.name = "p";
    pv.perVertex = true;
    EffectParam pv2 = pv;
    pv2.components = 2;
    EXPECT_FALSE(defineEffect(def("composite", "x", {})));
    EXPECT_FALSE(defineEffect(def("filter", "", {})));
    EXPECT_FALSE(defineEffect(def("filter", "x", {bad})));
    EXPECT_FALSE(defineEffect(def("filter", "x", {wide})));
    EXPECT_FALSE(defineEffect(def("filter", "x", {pv, pv, pv, pv, pv})));
    // A per-vertex parameter may have only one component. The same parameter with its single
    // component is accepted in the next check.
    EXPECT_FALSE(defineEffect(def("filter", "x", {pv2})));
    EXPECT_TRUE(defineEffect(def("generator", "plainTest", {pv})));
    EXPECT_NE(findEffect("generator.custom.plainTest"), nullptr);

    const EffectDefinition* hue = findEffect("filter.hue");
    ASSERT_NE(hue, nullptr);
    const EffectParam* angle = hue->param("angle");
    ASSERT_NE(angle, nullptr);
    // A null value means the parameter was not set, and the default comes back.
    EXPECT_EQ(effectValue(*angle, nullptr), std::vector<float>{0});
    const EffectParam* intensity = findEffect("filter.desaturate")->param("intensity");
    // Seven is clamped to the upper limit of 1. NaN compares false with both limits, so a plain
    // clamp could let it through to the shader; it has to come back as 0.5 instead.
    std::vector<float> big{7}, nan{NAN};
    EXPECT_EQ(effectValue(*intensity, &big), std::vector<float>{1});
    EXPECT_EQ(effectValue(*intensity, &nan), std::vector<float>{0.5f});
    for (const char* name : {"filter.exposure", "filter.hue", "filter.desaturate", "filter.grayscale",
                             "filter.colorMatrix", "filter.linearWipe", "filter.radialWipe", "filter.blurGaussian",
                             "filter.blur", "generator.linearGradient"})
        EXPECT_NE(findEffect(name), nullptr) << name;
    // GLSL identifiers cannot contain a dot, so it becomes an underscore.
    EXPECT_EQ(glslName("horizontal.blurSize"), "horizontal_blurSize");
}

// Asks for the compile result directly, because drawing falls back to the plain colour when an
// effect fails and could hide the failure.
TEST_F(RenderTest, BuiltInEffectsAllCompile) {
    for (const char* name : {"filter.exposure", "filter.hue", "filter.desaturate", "filter.grayscale",
                             "filter.colorMatrix", "filter.linearWipe", "filter.radialWipe", "filter.blurGaussian",
                             "filter.blur", "generator.linearGradient"}) {
        std::string log;
        EXPECT_TRUE(renderer->compileEffect(name, &log)) << name << ": " << log;
    }
}

namespace {

// Bounding box of the lit pixels, with both ends inclusive. It starts inside out so that the first
// pixel found sets all four sides; with no ink, count stays 0 and x1 and y1 stay -1.
struct Ink {
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Looks at the red channel only, so text in a colour without red has to be copied into that
// channel first, as the alignment test does with green.
Ink inkOf(const Pixels& p, int threshold = 128) {
    Ink k;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[0] > threshold) {
                k.count++;
                k.x0 = std::min(k.x0, x), k.y0 = std::min(k.y0, y);
                k.x1 = std::max(k.x1, x), k.y1 = std::max(k.y1, y);
            }
    return k;
}

}  // namespace

// The layout returned by appendText is measured from the text's own origin, so each bound is
// shifted by the 8 pixels of the transform. The right and bottom limits allow a pixel or two
// beyond the layout for soft glyph edges.
TEST_F(RenderTest, TextDrawsInsideItsLayoutInLatinAndCjk) {
    struct Case {
        const char* text;
        const char* font;
    } cases[] = {{"Hello", "BangoPro"}, {"Andes", "Andes"}, {"日本語", "Andes"}, {"中文字", "native.systemFont"},
                 {"한국어", "Andes"}};
    for (const Case& c : cases) {
        DrawList list;
        TextDraw t;
        t.text = c.text;
        t.font = c.font;
        t.size = 32;
        t.transform = Affine::translate(8, 8);
        const platform::text::Layout L = renderer->appendText(list, t);
        ASSERT_FALSE(list.empty()) << c.text;
        const Pixels p = draw(list, 160, 64);
        EXPECT_EQ(renderer->stats().drawCalls, 1) << c.text << ": one atlas, one call";
        const Ink k = inkOf(p);
        EXPECT_GT(k.count, 60) << c.text;
        EXPECT_GE(k.x0, 8) << c.text;
        EXPECT_LE(k.x1, 8 + L.width + 2) << c.text;
        EXPECT_GE(k.y0, 8) << c.text;
        EXPECT_LE(k.y1, 8 + L.height + 1) << c.text;
        // Guards against a layout much wider than its glyphs, or a line in which only the first
        // glyphs were drawn.
        EXPECT_GT(k.x1 - k.x0, L.width * 0.6) << c.text;
    }
}

// On the shared baseline the fallback faces' ideographs reach well above the capitals and hardly
// below the baseline: a Japanese or Chinese title stood high in a banner where the English one,
// capitals to descenders, sat in the middle. A CJK line covers the rows a Latin line covers.
TEST_F(RenderTest, CjkLinesTakeTheRowsOfALatinLineInTheSameBox) {
    const double size = 64;
    for (const char* font : {"BangoPro", "Andes", "Andes-ExtraBold", "native.systemFont"}) {
        // Zero means not measured yet. "Happy" must stay first in the list, since its middle is
        // what the other texts are compared with. A real middle cannot be 0, as ink above row 8 is
        // already a failure.
        double latinMiddle = 0;
        for (const char* text : {"Happy", "こんにちは", "你好世界", "繁體中文", "안녕하세요"}) {
            DrawList list;
            TextDraw t;
            t.text = text;
            t.font = font;
            t.size = size;
            t.transform = Affine::translate(8, 8);
            const platform::text::Layout L = renderer->appendText(list, t);
            const Ink k = inkOf(draw(list, 400, 104));
            ASSERT_GT(k.count, 200) << font << " " << text;
            EXPECT_GE(k.y0, 8) << font << " " << text << ": ink above the box";
            EXPECT_LE(k.y1, 8 + L.height) << font << " " << text << ": ink below the box";
            // The bottom row is inclusive, hence the + 1: ink in rows 10 to 19 has its middle at
            // 15.
            const double inkMiddle = (k.y0 + k.y1 + 1) / 2.0;
            if (latinMiddle == 0) latinMiddle = inkMiddle;
            else EXPECT_NEAR(inkMiddle, latinMiddle, size * 0.04) << font << " " << text << " against Happy";
        }
    }
}

TEST_F(RenderTest, TextWrapsAlignsAndTakesItsStyle) {
    DrawList list;
    TextDraw t;
    t.text = "ab ab ab";
    t.size = 20;
    t.boxWidth = 120;
    t.align = platform::text::Align::Right;
    t.color = kGreen;
    // The style is a draw item whose settings carry over to the glyphs. This clip ends halfway
    // across the 120 wide box, so it cuts through the right-aligned line.
    t.style.clipTo({0, 0, 60, 200});
    renderer->appendText(list, t);
    const Pixels p = draw(list, 128, 64);
    int green = 0, red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            green += p.at(x, y)[1] > 128 && x < 60;
            // Despite its name, this counts green ink too: the pixels at or beyond the clip's
            // edge, where there should be none.
            red += p.at(x, y)[1] > 128 && x >= 60;
        }
    EXPECT_EQ(red, 0) << "clipped at x = 60";
    EXPECT_GT(green, 0) << "drawn left of the clip";
    // Right-aligned and not wrapped ("ab ab ab" fits in 120 at size 20): ink ends at the box's right.
    list.clear();
    // A fresh style drops the clip, while the text, size, box width, alignment and colour stay as
    // set above.
    t.style = DrawItem{};
    renderer->appendText(list, t);
    // The text is green and inkOf reads red, so the green byte of each four-byte pixel is copied
    // over the red one before measuring.
    const Ink k = inkOf([&] {
        Pixels q = draw(list, 128, 64);
        for (size_t i = 0; i < q.rgba.size(); i += 4) q.rgba[i] = q.rgba[i + 1];  // green as ink
        return q;
    }());
    EXPECT_GT(k.x1, 110);
    // Three words on one line reach back past the middle of the box.
    EXPECT_LT(k.x0, 60);
    // Invalid bytes draw replacement marks rather than nothing.
    list.clear();
    // Neither byte can occur in valid UTF-8.
    t.text = "\xFF\xFE";
    t.align = platform::text::Align::Left;
    renderer->appendText(list, t);
    EXPECT_FALSE(list.empty());
}
