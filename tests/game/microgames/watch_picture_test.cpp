// The watch's picture of the egg, taken as the care scene sends it when the player changes rooms:
// upright, its body scaled into 192 points and centred, the layers around it left out, and the
// egg put back as it was.
#include "game/microgames/mg_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/addons/addonWatch.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/display/content.h"
#include "platform/render/image_io.h"

namespace testmg {
namespace {

struct WatchPicture : MgFixture {};

TEST_F(WatchPicture, ChangingRoomsSendsTheEggUprightCentredAndPutsItBack) {
    auto keep = addons::addonWatch::instance();
    auto watch = addons::addonWatch::create();
    std::string file;
    watch->native.watchIsSupported = [] { return true; };
    watch->native.watchSendImage = [&](const std::string&, const std::string& path) { file = path; };
    addons::addonWatch::setInstance(watch);
    enter("bathroom");
    auto a = s->actor;
    ASSERT_TRUE(a && a->eui && a->fleaui);
    a->group()->setRotation(20);
    s->gotoRoom("kitchen", true);
    ASSERT_FALSE(file.empty()) << "no picture went to the watch";

    if (const char* keepAt = std::getenv("HW_WATCH_SHOT")) std::filesystem::copy_file(file, keepAt, std::filesystem::copy_options::overwrite_existing);
    platform::render::Pixels px;
    ASSERT_TRUE(platform::render::readImageFile(file, px));
    int left = px.width, right = -1, top = px.height, bottom = -1;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.rgba[static_cast<size_t>((y * px.width + x) * 4 + 3)] > 8) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "an empty picture";
    const double unit = platform::display::content().scaleFactor();
    const int w = right - left + 1, h = bottom - top + 1;
    // The body and the clothes (the face's pictures with their margins) fill 192 points.
    EXPECT_LE(std::max(w, h), 192 * unit + 2);
    EXPECT_GE(std::max(w, h), 150 * unit);
    EXPECT_LT(w, h) << "upright: an egg is taller than wide";
    EXPECT_NEAR(left, px.width - 1 - right, 2 * unit) << "centred across";
    // Centred on the middle of the body's and clothes' bounds, whose top holds the face
    // pictures' clear margins.
    EXPECT_NEAR(top, px.height - 1 - bottom, 0.15 * h) << "centred on its middle";

    // Everything put back as it was (a forced picture straight after, between two frames).
    addons::addonWatch::setInstance(watch);
    a->group()->setRotation(20);
    const double ex = a->eui->x(), ey = a->eui->y(), es = a->eui->xScale();
    const int fleaAt = a->eui->indexOf(a->fleaui.get());
    const bool shadowShown = a->shadow && a->shadow->isVisible();
    const auto shadowParent = a->shadow ? a->shadow->parent() : nullptr;
    ASSERT_TRUE(watch->sendEggImage(a, true));
    addons::addonWatch::setInstance(keep);
    EXPECT_DOUBLE_EQ(a->group()->rotation(), 20);
    EXPECT_EQ(a->shadow ? a->shadow->parent() : nullptr, shadowParent);
    EXPECT_DOUBLE_EQ(a->eui->x(), ex);
    EXPECT_DOUBLE_EQ(a->eui->y(), ey);
    EXPECT_DOUBLE_EQ(a->eui->xScale(), es);
    EXPECT_EQ(a->eui->indexOf(a->fleaui.get()), fleaAt) << "the flea layer is back in its place";
    EXPECT_EQ(a->shadow && a->shadow->isVisible(), shadowShown);
}

}  // namespace
}  // namespace testmg
