// Ground splats: the scatter over regions by free area, the placement inside a region, and the
// shipped table of pictures and regions.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include "game/comps/effects/splattingVFX.h"
#include "game/data/splatdata.h"
#include "platform/display/display.h"

using platform::arr;
using platform::tbl;
using platform::Value;
namespace splat = comps::splattingVFX;

namespace {

struct Splats : ptest::ParticleTest {
    platform::GroupPtr root;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        root = platform::display::newGroup();
    }
    void TearDown() override {
        root.reset();
        ptest::ParticleTest::TearDown();
    }
};

// A region's weight is its area less 10 for each splat in it, and a draw u picks by u times the
// total. With no splats the total is 110: 0.9 gives 99, the first region, and 0.91 gives 100.1,
// the second. One splat in the first makes the weights 90 and 10, so 0.9 gives exactly 90, which
// is no longer below 90, and picks the second.
TEST_F(Splats, RegionsAreChosenByFreeAreaAndEachSplatLowersItsRegion) {
    std::vector<splat::Region> regions = splat::regionsOf(arr({arr({0, 0, 10, 10}), arr({100, 0, 2, 5})}));
    struct Case {
        double u;
        int counts0, region;
    };
    // Weights 100 and 10: r below 100 picks the first.
    for (const Case c : {Case{0, 0, 0}, Case{0.9, 0, 0}, Case{0.91, 0, 1}, Case{0.91, 1, 1}, Case{0.9, 1, 1}}) {
        regions[0].count = c.counts0;
        regions[1].count = 0;
        rng->script = {c.u};
        // Rewinds the script so that the next draw takes the value just set. The check compares
        // addresses because getRegion returns a reference into the caller's vector.
        rng->next = 0;
        EXPECT_EQ(&splat::getRegion(regions), &regions[c.region]) << c.u << " with " << c.counts0;
    }
    EXPECT_DOUBLE_EQ(regions[0].weight, 90) << "one splat placed takes 10 off";
    // All weights 0: the first region, every time.
    std::vector<splat::Region> full = splat::regionsOf(arr({arr({0, 0, 2, 2}), arr({50, 50, 3, 3})}));
    // Areas 4 and 9 less 10 and 50 would be negative; they count as 0. A draw of 0.99 would favour
    // the last region if any weight remained.
    full[0].count = 1, full[1].count = 5;
    rng->fallback = 0.99;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&splat::getRegion(full), &full[0]);
}

TEST_F(Splats, AScatterPlacesItsCountInsideTheRegions) {
    const Value sources = arr({tbl({{"img", "art/neighborhood/weather/pile_snow_1.png"}, {"scaleMultiplier", 0.5}})});
    auto regions = splat::regionsOf(arr({arr({100, 200, 300, 100}), arr({600, 50, 40, 40})}));
    // The weights are 30000 and 1600, so 0.3 of the total is 9480 and lands in the first region.
    // Taking off 10 per splat barely changes that, so all three go there and the bounds below are
    // those of the first region alone.
    rng->fallback = 0.3;
    auto made = splat::addSplat(root, sources, regions, nullptr, 0);
    ASSERT_EQ(made.size(), 3u) << "three by default";
    for (auto& img : made) {
        EXPECT_DOUBLE_EQ(img->xScale(), 0.5);
        EXPECT_GE(img->x(), 100);
        EXPECT_LE(img->x(), 400);
        EXPECT_GE(img->y(), 200);
        EXPECT_LE(img->y(), 300);
    }
    // addSplat counts its splats in the caller's regions, so reusing the same vector carries the
    // crowding into the next scatter.
    EXPECT_EQ(regions[0].count, 3);
    // A null parent or an empty source list gives an empty result instead of a failure.
    EXPECT_TRUE(splat::addSplat(nullptr, sources, regions, nullptr).empty());
    EXPECT_TRUE(splat::addSplat(root, arr({}), regions, nullptr).empty());
    // Without the whole-region flag a region narrower than the picture puts its left edge on the
    // region's left edge, with a warning.
    Log::debugLevel = Log::LEVEL_WARN;
    auto narrow = splat::regionsOf(arr({arr({500, 500, 4, 200})}));
    auto img = platform::display::newImage(root, "art/neighborhood/weather/pile_snow_1.png");
    splat::setSplatPosition(img, narrow, nullptr, false, 1);
    // An image's x is its centre, so half its width is taken off to compare left edges.
    EXPECT_NEAR(img->x() - img->width() / 2, 500, 1);
    EXPECT_TRUE(log->has("splat region width is too small for splat image"));
}

TEST_F(Splats, TheTableShipsItsPicturesAndRegions) {
    const Value s = data::splatdata::splat();
    for (const char* season : {"winter", "spring", "summer", "autumn"}) EXPECT_EQ(s[season]["maxsplat"].toNumber(), 4) << season;
    EXPECT_EQ(data::splatdata::forWeather("winter", "blizzard")["maxsplat"].toNumber(), 8);
    EXPECT_EQ(data::splatdata::forWeather("winter", "sunny")["maxsplat"].toNumber(), 4);
    // Summer has no sources at all, while autumn's "spooky" is present but empty, so readers of
    // the table meet both nil and an empty table.
    EXPECT_TRUE(s["summer"]["sources"].isNil());
    EXPECT_TRUE(s["autumn"]["spooky"].isTable());
    EXPECT_EQ(s["autumn"]["spooky"].table()->size(), 0u);
    struct Pic {
        const char* season;
        const char* kind;
    };
    for (const Pic p : {Pic{"winter", "snow"}, Pic{"spring", "flowers"}, Pic{"autumn", "leaves"}})
        for (int i = 1; i <= 3; ++i) {
            // The list is indexed from 1, so the index is also the number in the picture's file
            // name.
            const Value src = s[p.season]["sources"][i];
            EXPECT_EQ(src["img"].toString(), std::string("art/neighborhood/weather/pile_") + p.kind + "_" + std::to_string(i) + ".png");
            EXPECT_EQ(src["scaleMultiplier"].toNumber(), 0.5);
            EXPECT_FALSE(platform::display::resolvePath(src["img"].toString()).empty());
        }
    // Turns regions into plain number rows, so that a whole list is compared at once, order
    // included.
    auto rows = [](const Value& v) {
        std::vector<std::vector<double>> out;
        for (const auto& r : splat::regionsOf(v)) out.push_back({r.x, r.y, r.w, r.h});
        return out;
    };
    EXPECT_EQ(rows(data::splatdata::islandRegions()),
              (std::vector<std::vector<double>>{{247, 83, 506, 186}, {806, 109, 43, 53}, {98, 184, 77, 57}}));
    EXPECT_EQ(rows(data::splatdata::backyardRegions()), (std::vector<std::vector<double>>{{2, 55, 895, 578}}));
    // The same rectangle is listed twice and both rows come back: regionsOf does not merge
    // duplicates.
    EXPECT_EQ(rows(data::splatdata::nestaraRegions()), (std::vector<std::vector<double>>{{10, 10, 100, 100}, {10, 10, 100, 100}}));
}

}  // namespace
