// The lightning bolt drawn on the headless renderer: a bright yellow core with a soft glow that
// fades out a few units beside it (the renderer has no "blur" blend, so the glow is faint wide
// lines under the core).
#include <cmath>

#include "game/comps/weather/lightning.h"
#include "game/util/random.h"
#include "platform/render/scene_fixture.h"

using namespace rt;

namespace {

struct LightningRender : SceneTest {};

TEST_F(LightningRender, TheCoreIsYellowAndTheGlowFadesBesideIt) {
    util::installRandom();
    util::randomseed(7);
    auto root = d::newGroup();
    auto decor = comps::makeSkyDecor("lightning", platform::tbl({}), root);
    auto* bolt = dynamic_cast<comps::lightning*>(decor.get());
    ASSERT_TRUE(bolt);
    for (int i = 0; i < 60 && !bolt->boltDisplayed; ++i) bolt->update();
    ASSERT_TRUE(bolt->boltDisplayed);
    const Pixels p = shot();
    auto px = [&p](double x, double y) {
        const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
        if (ix < 0 || iy < 0 || ix >= p.width || iy >= p.height) return std::array<int, 3>{-1, -1, -1};
        const uint8_t* c = p.at(ix, iy);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    int clean = 0, soft = 0;
    for (const auto& [gen, list] : bolt->generation)
        for (const auto& s : list) {
            const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len = std::hypot(dx, dy);
            if (len < 20) continue;
            const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2, nx = -dy / len, ny = dx / len;
            // Only where no other branch passes near.
            const auto far1 = px(mx + 12 * nx, my + 12 * ny), far2 = px(mx - 12 * nx, my - 12 * ny);
            if (far1[0] != 0 || far2[0] != 0) continue;
            ++clean;
            const auto core = px(mx, my), glow = px(mx + 4 * nx, my + 4 * ny);
            EXPECT_GT(core[0], 200) << mx << "," << my;
            EXPECT_GT(core[1], 200);
            EXPECT_LT(core[2], 60) << "yellow";
            EXPECT_LT(glow[2], 40);
            // A fork leaving near the middle may cross the sample beside the core.
            if (glow[0] > 20 && glow[0] < 170) ++soft;
        }
    EXPECT_GE(clean, 3);
    EXPECT_GE(soft * 10, clean * 8) << soft << " of " << clean << " show a glow fainter than the core beside it";
    decor->destroy();
}

}  // namespace
