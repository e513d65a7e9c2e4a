// The game's particle classes in a real layer: fade lives in frames at any frame rate, gravity,
// the confetti tints, the shared sheets, bubbles, balloons, stars, and the weather looks.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/fx/partclasses.h"
#include "game/fx/particles.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

using platform::tbl;
using platform::Value;

namespace {

struct PartClasses : ptest::ParticleTest {
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    double fps = 30;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        setGravity(600);
        layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    }
    void TearDown() override {
        if (layer) layer->destroy();
        layer.reset();
        for (const auto& m : fx::particleModules())
            if (auto* s = fx::sharedSheet(m)) s->unload();
        ptest::ParticleTest::TearDown();
    }
    void frame() {
        auto& e = platform::engine();
        e.clock.advance(1000 / fps);
        const double now = e.clock.platformMs();
        e.timers.step(now);
        e.transitions.step(now);
        platform::display::update(now);
        setDt(1 / fps);
        layer->update();
    }
    // Frames until the layer has let the particle go (at most `limit`).
    int framesToGo(const std::shared_ptr<qvl1000::qvParticleBase>& p, int limit = 1000) {
        int n = 0;
        while (n < limit && !p->destroyed()) {
            frame();
            ++n;
        }
        return n;
    }
};

// Alpha rates act once a frame: the same number of frames at 30 and at 60 frames a second.
TEST_F(PartClasses, FadingClassesLiveTheirFramesWhateverTheFrameRate) {
    for (double rate : {30.0, 60.0}) {
        fps = rate;
        for (const auto& f : fx::fadeRates()) {
            if (std::string(f.module) == "partsmoke") continue;  // fades after its delay (below)
            auto p = fx::makeParticle(f.module, tbl({{"x", 400}, {"y", 300}, {"gravity", 0}}));
            ASSERT_TRUE(p) << f.module;
            layer->add(p);
            // Dead on frame `frames`, taken out by the layer on the next one.
            EXPECT_EQ(framesToGo(p), f.frames + 1) << f.module << " at " << rate;
        }
    }
}

TEST_F(PartClasses, ASmokePuffFadesFiftyFramesAfterItsDelayAndGrowsAtMostHalfAScale) {
    for (double rate : {30.0, 60.0}) {
        fps = rate;
        auto p = std::dynamic_pointer_cast<fx::partsmokepuff>(fx::partsmoke(tbl({{"x", 400}, {"y", 300}, {"fadedelay", 100}})));
        ASSERT_TRUE(p);
        layer->add(p);
        int before = 0;
        while (p->alphaRate == 0 && before < 100) {
            frame();
            ++before;
        }
        EXPECT_NEAR(before * 1000 / rate, 100, 1000 / rate + 1) << rate;
        EXPECT_EQ(framesToGo(p), 51) << rate;  // 50 fading frames, then the layer's
        EXPECT_LE(p->grown, 0.5 + 1e-9);
        EXPECT_DOUBLE_EQ(p->vx, 0);
    }
}

// The 2D gravity: the application's (600) by default; a gravity or gy given as 0 counts.
TEST_F(PartClasses, GravityIsTheApplicationsUnlessAnOptionGivesOneZeroIncluded) {
    struct Case {
        Value options;
        double gy;
    };
    const Case cases[] = {{tbl({}), 600}, {tbl({{"gravity", 0}}), 0}, {tbl({{"gy", 0}}), 0}, {tbl({{"gy", 120}}), 120}};
    for (const auto& c : cases) {
        auto p = fx::makeParticle("partheart", c.options);
        EXPECT_DOUBLE_EQ(p->gy, c.gy);
    }
    // The balloon rises by it.
    EXPECT_DOUBLE_EQ(fx::makeParticle("partballoon", tbl({}))->gy, -600);
}

TEST_F(PartClasses, ConfettiIsTintedWithOneOfFiveColoursAndSpinsAtMost900) {
    std::vector<std::array<double, 3>> seen;
    for (int i = 0; i < 5; ++i) {
        rng->script = {i / 5.0 + 0.01, 0.999};
        rng->next = 0;
        auto p = std::dynamic_pointer_cast<fx::partconfettipiece>(fx::partconfetti(tbl({{"x", 10}, {"y", 10}})));
        ASSERT_TRUE(p);
        seen.push_back(p->colour);
        ASSERT_TRUE(p->rot);
        EXPECT_LE(std::abs(*p->rot), 900);
        EXPECT_TRUE(p->confetti);
    }
    std::vector<std::array<double, 3>> want(fx::partconfettipiece::colours().begin(), fx::partconfettipiece::colours().end());
    EXPECT_EQ(seen, want);
    EXPECT_EQ(want[0], (std::array<double, 3>{1, 0.969, 0.478}));
}

TEST_F(PartClasses, ASharedSheetIsBuiltOnceHeldByOneHiddenHolderAndFreedByUnload) {
    auto* s = fx::sharedSheet("partconfetti");
    ASSERT_TRUE(s);
    s->unload();  // nothing loaded: nothing changes
    EXPECT_FALSE(s->loaded());
    const int b0 = s->builds();
    auto sheet = s->preload();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(s->preload(), sheet);
    fx::partconfetti(tbl({}));  // a particle uses the loaded sheet
    EXPECT_EQ(s->builds(), b0 + 1);
    ASSERT_EQ(s->holders().size(), 1u);
    auto holder = s->holders().front();
    EXPECT_FALSE(holder->isVisible());
    s->unload();
    EXPECT_FALSE(s->loaded());
    EXPECT_TRUE(s->holders().empty());
    EXPECT_FALSE(holder->parent());
    fx::partconfetti(tbl({}));  // the first particle after unload builds it again
    EXPECT_EQ(s->builds(), b0 + 2);
    // The smoke sheets keep one holder per frame; the looks name their sheets.
    fx::preload("smoke");
    EXPECT_TRUE(fx::loaded("smoke"));
    EXPECT_EQ(fx::sharedSheet("partsmoke")->holders().size(), 4u);
    fx::unload("smoke");
    EXPECT_FALSE(fx::loaded("smoke"));
}

TEST_F(PartClasses, ABubblePopsMoreOftenWithAgeAndDiesTheFrameAfterItsPictureGoes) {
    struct Case {
        double age, chance;
    };
    const Case cases[] = {{0, 0.005}, {1000, 0.005}, {1001, 0.01}, {2000, 0.01}, {2500, 0.015}, {3001, 0.02}, {60000, 0.02}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(fx::partbubbles::popChance(c.age), c.chance) << c.age;
    // A dirtier egg's bubbles are greyer; a clean one's white.
    EXPECT_EQ(fx::partbubbles::tintOf(1), (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(fx::partbubbles::tintOf(0), (std::array<double, 3>{0.5, 0.3, 0.2}));
    EXPECT_EQ(fx::partbubbles::tintOf(7), fx::partbubbles::tintOf(1));

    rng->fallback = 0.5;
    auto b = fx::partbubbles::create(tbl({{"x", 400}, {"y", 300}, {"gravity", 0}}));
    layer->add(b);
    frame();
    EXPECT_TRUE(b->image);
    rng->script = {0.0};  // pops on this frame
    rng->next = 0;
    frame();
    EXPECT_FALSE(b->image);
    EXPECT_FALSE(b->dead) << "the pop plays on the next frame, not this one";
    frame();
    EXPECT_TRUE(b->dead);
}

TEST_F(PartClasses, ABalloonReportsWhenTouchedOrAboveTheTopAndNeverDiesAtTheSides) {
    int calls = 0;
    Value fn = platform::fn([&](const platform::Args&) -> Value {
        ++calls;
        return {};
    });
    auto away = fx::partballoon::create(tbl({{"x", -500}, {"y", 300}, {"fn", fn}}));
    layer->add(away);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(away->dead) << "far left of the screen, still floating";
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 200 && !away->dead; ++i) frame();
    EXPECT_TRUE(away->dead);
    EXPECT_LT(away->y, 30);
    EXPECT_EQ(calls, 1);

    auto touched = fx::partballoon::create(tbl({{"x", 400}, {"y", 600}, {"fn", fn}}));
    EXPECT_TRUE(touched->touch(tbl({{"phase", "moved"}}))) << "every phase is claimed";
    EXPECT_FALSE(touched->dead);
    touched->touch(tbl({{"phase", "began"}}));
    touched->touch(tbl({{"phase", "began"}}));
    EXPECT_TRUE(touched->dead);
    EXPECT_EQ(calls, 2);
}

TEST_F(PartClasses, AStarTransitionStarNeverShrinksBelowAHundredth) {
    auto p = std::dynamic_pointer_cast<fx::partstartransition>(
        fx::makeParticle("partstartransition", tbl({{"x", 400}, {"y", 300}, {"gravity", 0}, {"scale", 0.05}, {"alphaDie", false}})));
    ASSERT_TRUE(p);
    layer->add(p);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_DOUBLE_EQ(p->groupScale, 0.01);
    EXPECT_DOUBLE_EQ(p->ui->xScale(), 0.01);
}

TEST_F(PartClasses, CrumbsPointAlongTheirWay) {
    auto p = std::dynamic_pointer_cast<fx::partspit>(fx::makeParticle("partspit", tbl({{"x", 400}, {"y", 300}, {"gravity", 0}})));
    ASSERT_TRUE(p && p->image);
    p->vx = 100;  // moving right: pointing -90 from the way down
    layer->add(p);
    frame();
    frame();
    EXPECT_NEAR(p->image->rotation(), -90, 1e-9);
    p->vx = 0;
    p->vy = 100;
    frame();
    EXPECT_NEAR(p->image->rotation(), 0, 1e-9);
}

// The drawn particle classes of the game's table, named as an emitter names them ("parts." and
// the module): each is found by the layer's emitters and lives in the layer until destroyed.
TEST_F(PartClasses, EveryClassIsFoundByEmittersAndLivesInALayer) {
    const char* modules[] = {"partballoon",     "partbindleburst", "partbirthday",    "partblob",        "partbubbles",
                             "partcandy",       "partconfetti",    "parteggattribute", "parteggpiece",   "partfashionsparkle",
                             "parthatchsparkle", "parthealth",     "partheart",       "partpresent",     "partrewardcoin",
                             "partrisingblob",  "partshinystars",  "partsingularity", "partsmoke",       "partsparkle",
                             "partspincoin",    "partspit",        "partsshipspark",  "partstartransition", "parttapblobs",
                             "parttrail"};
    fx::registerParticleClasses();
    for (const char* m : modules) {
        const std::string path = std::string("parts.") + m;
        EXPECT_TRUE(qvl1000::classes().has(path)) << path;
        auto e = layer->emit(tbl({{"classes", path}, {"count", 1}, {"rate", 0}, {"x", 400}, {"y", 300}}));
        ASSERT_TRUE(e) << path;
        auto p = e->emit();
        EXPECT_TRUE(p) << path << " is made by the emitter";
    }
    for (int i = 0; i < 10; ++i) frame();
    layer->destroyAllParticles(Value(), true, true);
    frame();
    EXPECT_TRUE(layer->children().empty());
}

TEST(WeatherLooks, SevenLooksWhoseFramesEqualTheirLists) {
    struct Case {
        const char* module;
        const char* name;
        const char* file;
        int frames;
    };
    const Case cases[] = {{"partfallleaves", "fallleaf", "art/neighborhood/weather/fall_leaves.png", 12},
                          {"partferalleaves", "feralleaf", "art/microgames/feral/leaves_feral.png", 2},
                          {"partgreenleaf", "greenleaf", "art/neighborhood/weather/greenleaf.png", 4},
                          {"partpetals", "petals", "art/neighborhood/weather/petals.png", 4},
                          {"partpollen", "pollen", "art/neighborhood/weather/petals.png", 1},
                          {"partraindrop", "raindrop", "art/neighborhood/weather/raindrop.png", 1},
                          {"partsnowflakes", "snowflake", "art/neighborhood/weather/snowspecks.png", 4}};
    EXPECT_EQ(fx::weatherLooks().size(), std::size(cases));
    for (const auto& c : cases) {
        const auto* l = fx::weatherLook(c.module);
        ASSERT_TRUE(l) << c.module;
        EXPECT_EQ(l->name, c.name);
        EXPECT_EQ(l->file, c.file);
        EXPECT_EQ(l->frames, c.frames);
        Value r = l->record();
        EXPECT_EQ(r["frames"].toNumber(), static_cast<double>(r["framedata"].length())) << c.module;
        EXPECT_FALSE(r["isSprite"].truthy());
        EXPECT_EQ(r["basescale"].toNumber(), 1);
        EXPECT_EQ(r["sequencedata"]["time"].toNumber(), 240);
    }
    // Trimmed frames keep their cell: the green leaf's first, the petal's last.
    Value g = fx::weatherLook("partgreenleaf")->record()["framedata"][1];
    EXPECT_EQ(g["width"].toNumber(), 31);
    EXPECT_EQ(g["sourceX"].toNumber(), 1);
    EXPECT_EQ(g["sourceWidth"].toNumber(), 32);
    Value s = fx::weatherLook("partsnowflakes")->record()["framedata"][4];
    EXPECT_EQ(s["x"].toNumber(), 111);
    EXPECT_EQ(s["height"].toNumber(), 124);
}

// Every weather look's rectangles are frames the art tool drew into its picture: each lies inside
// the picture and is one of the rectangles of the tool's table for it, so no look shows an empty
// cell or slices of two neighbours.
TEST(EffectTables, EveryWeatherLookCutsFramesTheArtDrew) {
    for (const auto& l : fx::weatherLooks()) {
        SCOPED_TRACE(l.module);
        const std::string base = std::string(HW_SOURCE_ASSETS) + "/" + l.file.substr(0, l.file.size() - 4);
        int w = 0, h = 0;
        ASSERT_TRUE(platform::display::pictureSize(base + ".png", w, h));
        std::ifstream in(base + ".json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Value table;
        const bool hasTable = platform::jsonDecode(text, table);
        for (const auto& f : l.framedata) {
            EXPECT_LE(f[0] + f[2], w);
            EXPECT_LE(f[1] + f[3], h);
            if (!hasTable) continue;  // one picture, one frame: the raindrop
            bool drawn = false;
            for (size_t k = 1; k <= table.length(); ++k) {
                const Value t = table[static_cast<int>(k)];
                drawn = drawn || (t["x"].toNumber() == f[0] && t["y"].toNumber() == f[1] && t["width"].toNumber() == f[2] &&
                                  t["height"].toNumber() == f[3] && t["sourceX"].toNumber(0) == f[4] && t["sourceY"].toNumber(0) == f[5]);
            }
            EXPECT_TRUE(drawn) << f[0] << "," << f[1] << " " << f[2] << "x" << f[3];
        }
    }
}

TEST(EffectTables, GhostAndSparkleFramesAreAsDrawn) {
    Value g = fx::ghostyTable();
    EXPECT_EQ(g["sheet"]["frames"].length(), 8u);
    Value f5 = g["sheet"]["frames"][g["frameIndex"]["ghosty_5"].toNumber()];
    EXPECT_EQ(f5["x"].toNumber(), 310);
    EXPECT_EQ(f5["y"].toNumber(), 649);
    EXPECT_EQ(f5["sourceY"].toNumber(), 31);
    EXPECT_EQ(f5["sourceWidth"].toNumber(), 310);
    EXPECT_EQ(f5["sourceHeight"].toNumber(), 340);
    Value s = fx::sparkleA1Table();
    Value s4 = s["sheet"]["frames"][s["frameIndex"]["sparkle04"].toNumber()];
    EXPECT_EQ(s4["x"].toNumber(), 155);
    EXPECT_EQ(s4["width"].toNumber(), 153);
}

}  // namespace

namespace {

// The glow blob: shrinking stops at a 0.03 scale, a scaleSlow of 0 shrinks once, a lifetime counts
// timek seconds, a big alphaRate keeps it opaque, and every change acts on the image.
TEST_F(PartClasses, AGlowBlobShrinksFadesAndEndsByItsOwnRates) {
    auto make = [&](Value pargs, Value extra = tbl({})) {
        Value o = tbl({{"x", 400}, {"y", 300}, {"gravity", 0}, {"pargs", pargs}});
        for (const char* k : {"timek", "scale"})
            if (!extra[k].isNil()) o.set(k, extra[k]);
        auto b = fx::partblob::create(o);
        layer->add(b);
        return b;
    };
    auto shrink = make(tbl({{"scaleMin", 0.05}, {"scaleMax", 0.05}, {"alphaRate", 0}, {"scaleRate", -0.01}, {"scaleSlow", 1}}));
    auto once = make(tbl({{"scaleMin", 1}, {"scaleMax", 1}, {"alphaRate", 0}, {"scaleRate", -0.2}, {"scaleSlow", 0}}));
    auto opaque = make(tbl({{"alphaRate", 100}, {"ignoreall", true}}));
    auto timed = make(tbl({{"lifeMin", 1}, {"lifeMax", 1}, {"alphaRate", 0}}), tbl({{"timek", 2}, {"scale", 0.5}}));
    for (int i = 0; i < 14; ++i) frame();  // 14 frames of 2 x 1/30 s: 0.93 s of timed life
    EXPECT_NEAR(shrink->image->xScale(), 0.03, 1e-9) << "two steps to 0.03, then no more";
    EXPECT_NEAR(once->image->xScale(), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(opaque->ui->alpha(), 1);
    EXPECT_FALSE(timed->dead);
    EXPECT_DOUBLE_EQ(timed->ui->xScale(), 0.5) << "the group keeps the emitter's scale";
    frame();
    frame();
    EXPECT_TRUE(timed->dead || timed->destroyed());
    EXPECT_FALSE(opaque->dead);
    // A single colour tints every blob alike; a source list with no frame number draws from its frames.
    rng->fallback = 0.99;
    auto tinted = make(tbl({{"colors", platform::arr({0.5, 1, 2})}}));
    EXPECT_TRUE(tinted->image->fillSet());
}

}  // namespace

namespace {

TEST_F(PartClasses, AShinyStarIsPushedRightAndDiesAboveTheTopToo) {
    auto p = std::dynamic_pointer_cast<fx::partshinystars>(fx::makeParticle("partshinystars", tbl({{"x", 100}, {"y", 20}})));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->gx, 1500);
    EXPECT_FALSE(p->ignoreTop);
    p->vy = -900;
    layer->add(p);
    for (int i = 0; i < 5 && !p->dead; ++i) frame();
    EXPECT_TRUE(p->dead) << "gone above the top";
    EXPECT_GT(p->vx, 0);
}

}  // namespace

namespace {

TEST_F(PartClasses, ARisingBlobComesBackBelowOnTheSameFrameAtANewXKeepingItsSpeed) {
    const auto& screen = AS().screen;
    struct Case {
        double startY;
        bool belowBottom;
    };
    // Just over the top it comes back below the bottom; five screens up it is moved down as many
    // times as it takes for its bottom to pass the top limit, and no more.
    for (const Case& c : {Case{screen.top - 10 - 60, true}, Case{screen.top - 70 - 5 * screen.height, false}}) {
        auto p = std::dynamic_pointer_cast<fx::partrisingblob>(
            fx::makeParticle("partrisingblob", tbl({{"x", 300}, {"y", c.startY}, {"vy", -100}, {"pargs", tbl({{"frame", 2}})}})));
        ASSERT_TRUE(p && p->image);
        EXPECT_DOUBLE_EQ(p->gy, 0);
        rng->fallback = 0.5;
        layer->add(p);
        frame();
        const double h = p->image->contentHeight();
        ASSERT_LT(h, 110);
        EXPECT_FALSE(p->dead);
        EXPECT_GT(p->y + h / 2, p->up) << c.startY;
        EXPECT_LE(p->y + h / 2 - p->up, screen.height + h) << c.startY;
        if (c.belowBottom) {
            EXPECT_GT(p->y, screen.top + screen.height - 60);
        }
        EXPECT_DOUBLE_EQ(p->vy, -100);
        EXPECT_DOUBLE_EQ(p->x, std::floor(0.5 * screen.width) + 1 + screen.left);
    }
    // A burst (wrap false) keeps its impulse and dies once above the top, as any particle does.
    auto burst = std::dynamic_pointer_cast<fx::partrisingblob>(fx::makeParticle(
        "partrisingblob", tbl({{"x", 300}, {"y", screen.top + 40}, {"vy", -900}, {"pargs", tbl({{"frame", 1}, {"wrap", false}})}})));
    ASSERT_TRUE(burst && !burst->wrap);
    layer->add(burst);
    for (int i = 0; i < 30 && !burst->dead; ++i) frame();
    EXPECT_TRUE(burst->dead) << "gone above the top, never brought back";
    EXPECT_DOUBLE_EQ(burst->vy, -900);
    // Frames 1 and 3 take the large scale pair.
    Value config = tbl({{"VALIDFRAMES", platform::arr({1, 2, 3})}, {"VEL", -45}, {"SCALE", 1}, {"VARIANCE", 0}, {"SCALE_LARGE", 3}, {"VARIANCE_LARGE", 0}});
    for (auto [u, frame, scale] : std::vector<std::tuple<double, int, double>>{{0.0, 1, 3}, {0.4, 2, 1}, {0.9, 3, 3}}) {
        rng->script = {u, 0};
        rng->next = 0;
        Value o = fx::partrisingblob::getParticleOptions(config);
        EXPECT_EQ(o["pargs"]["frame"].toNumber(), frame);
        EXPECT_EQ(o["pargs"]["scale"].toNumber(), scale);
        EXPECT_EQ(o["vy"].toNumber(), -45);
        EXPECT_EQ(o["pargs"]["blendMode"].toString(), "normal");
    }
}

}  // namespace

namespace {

TEST_F(PartClasses, ASparkleDiesOnTheFrameAfterItsOneShineEnds) {
    auto p = std::dynamic_pointer_cast<fx::partsparkle>(fx::makeParticle("partsparkle", tbl({{"x", 400}, {"y", 300}, {"gravity", 0}})));
    ASSERT_TRUE(p && p->sprite);
    layer->add(p);
    int frames = 0;
    while (p->sprite->isPlaying() && frames < 100) {
        frame();
        ++frames;
        if (p->sprite->isPlaying()) {
            EXPECT_FALSE(p->dead) << frames;
        }
    }
    EXPECT_LE(frames, 14) << "forth and back over 200 ms each way at most";
    EXPECT_GE(frames, 6);
    frame();
    EXPECT_TRUE(p->dead || p->destroyed());
}

}  // namespace
