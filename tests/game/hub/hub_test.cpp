// The hub island on the running game, with its real building table and the user's record: taps
// against drags, the projector by the video service, the remembered island place, and the station
// for a player without an online name.
#include <gtest/gtest.h>

#include "game/addons/addonDialog.h"
#include "game/addons/addonVideoAds.h"
#include "game/dialogs/app_fixture.h"
#include "game/popups/base.h"
#include "game/views/vNestaraCentral.h"

namespace {

using game::views::vNestaraCentral;
using platform::tbl;
using platform::Value;

struct HubScene : testdialogs::AppFixture {
    std::shared_ptr<vNestaraCentral> open(const Value& options = tbl({{"noRegister", true}})) {
        app->gotoView("views.vNestaraCentral", options);
        run(600);
        return std::dynamic_pointer_cast<vNestaraCentral>(app->getCurrentView());
    }
    static Value touchAt(double x, double y, const char* phase) { return tbl({{"x", x}, {"y", y}, {"phase", phase}}); }
    // The middle of a building on the screen.
    static std::pair<double, double> middle(const vNestaraCentral::Building& b) {
        const auto r = b.picture->contentBounds();
        return {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
    }
};

TEST_F(HubScene, ABuildingOpensOnATapButNotAfterADragOfFortyNinePoints) {
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto* news = hub->building("btn_newsstand");
    ASSERT_TRUE(news);
    const auto [x, y] = middle(*news);
    ASSERT_EQ(hub->buildingAt(x, y), news);
    struct Case {
        double dx, dy;
        bool opens;
    } cases[] = {{0, 0, true}, {48, 0, true}, {49, 0, false}, {0, -49, false}, {30, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const double islandX = hub->islandGroup->x();
        hub->touch(touchAt(x, y, "began"));
        hub->touch(touchAt(x + c.dx, y + c.dy, "moved"));
        hub->touch(touchAt(x + c.dx, y + c.dy, "ended"));
        run(300);
        const bool opened = popups::getActivePopup() != nullptr;
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            popups::resetEngine();
            run(100);
        }
        hub->moveIsland(islandX);
    }
}

TEST_F(HubScene, TheProjectorShowsWhetherVideosCanBeWatched) {
    for (const bool videos : {false, true}) {
        SCOPED_TRACE(videos);
        if (app->videoAds) app->videoAds->videoAdsAvailable = videos;
        auto hub = open();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->building("btn_projectorscreen_enabled")->picture->isVisible(), videos);
        EXPECT_EQ(hub->building("btn_projectorscreen_disabled")->picture->isVisible(), !videos);
        EXPECT_FALSE(hub->building("btn_rainbowlake_closed")->picture->isVisible()) << "made hidden";
        app->gotoView("views.vNhood");
        run(400);
    }
}

TEST_F(HubScene, TheStoresPlaceComesBackClampedAndIsForgotten) {
    auto hub = open();
    ASSERT_TRUE(hub);
    const auto [lo, hi] = hub->getBounds(data::models::tuning("OVERSCROLL_LIMIT", 120));
    EXPECT_DOUBLE_EQ(hub->islandGroup->x(), hi) << "a first visit starts at the island's left end";
    struct Case {
        double remembered, expected;
    } cases[] = {{(lo + hi) / 2, (lo + hi) / 2}, {hi + 5000, hi}, {lo - 5000, lo}};
    for (const Case& c : cases) {
        app->session.set("NestaraCentralStartX", c.remembered);
        hub = open();
        ASSERT_TRUE(hub);
        EXPECT_DOUBLE_EQ(hub->islandGroup->x(), c.expected) << c.remembered;
        EXPECT_TRUE(app->session["NestaraCentralStartX"].isNil()) << "forgotten once used";
    }
    // The store remembers where the island stood when it was tapped.
    hub->moveIsland((lo + hi) / 2 + 10);
    const auto* store = hub->building("btn_spellstore");
    ASSERT_TRUE(store);
    user()->data["nestara"].set("userName", "Tansy");
    hub->tapBuilding(*store);
    EXPECT_DOUBLE_EQ(app->session["NestaraCentralStartX"].toNumber(), (lo + hi) / 2 + 10);
}

TEST_F(HubScene, TheStationAsksAPlayerWithoutAnOnlineNameToSignUp) {
    user()->data["nestara"].set("userName", "");
    auto hub = open();
    ASSERT_TRUE(hub);
    EXPECT_FALSE(addons::addonDialog::topDialog());
    hub->tapBuilding(*hub->building("btn_nestaraonline"));
    run(600);
    EXPECT_TRUE(addons::addonDialog::topDialog()) << "the sign-up form";
    EXPECT_EQ(app->getCurrentView()->name, "vNestaraCentral") << "no train, no browser";
}

}  // namespace
