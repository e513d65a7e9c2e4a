// The island picture, the download icon and the recording indicator.
#include <gtest/gtest.h>

#include "game/util/assets.h"
#include "game/util/frontPopups.h"
#include "game/widgets/downloadicon.h"
#include "game/widgets/islands.h"
#include "game/widgets/recordingIndicator.h"
#include "front_fixture.h"

using platform::Value;

namespace {

std::vector<std::pair<std::string, std::string>> islandsOf(const platform::GroupPtr& g) {
    std::vector<std::pair<std::string, std::string>> out;  // front to back: type, file
    for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) {
        auto img = std::dynamic_pointer_cast<platform::ImageObject>(*it);
        out.push_back({(*it)->userData()["type"].toString(), img ? img->file() : ""});
    }
    return out;
}

TEST_F(FrontTest, IslandPictures) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto stage = platform::display::newGroup();
    auto one = widgets::islands::create(
        platform::tbl({{"parent", Value(stage)}, {"houses", platform::arr({"standard"})}, {"numIslands", 3}}));
    ASSERT_TRUE(one);
    auto list = islandsOf(one);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "standard");
    EXPECT_EQ(list[1], (std::pair<std::string, std::string>{"empty", "art/tut/island_flat.png"}));
    EXPECT_EQ(list[2], (std::pair<std::string, std::string>{"empty", "art/tut/island_flat2.png"}));
    // Farther back: smaller and blurred.
    EXPECT_TRUE(one->children().front()->fillEffect());
    EXPECT_FALSE(one->children().back()->fillEffect());

    auto four = widgets::islands::create(platform::tbl(
        {{"parent", Value(stage)}, {"houses", platform::arr({"a", "b", "c", "d"})}, {"numClouds", 1}}));
    ASSERT_TRUE(four);
    list = islandsOf(four);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].first, "cloud");
    EXPECT_EQ(list[1].first, "a");
    EXPECT_EQ(list[3].first, "c");

    EXPECT_EQ(widgets::islands::create(platform::tbl({{"parent", Value(stage)}})), nullptr);
    EXPECT_TRUE(log.has("Must be at least one island to display!"));

    platform::display::gpuCaps().highPrecisionFragment = false;
    auto flat = widgets::islands::create(platform::tbl({{"parent", Value(stage)}, {"numIslands", 3}}));
    platform::display::gpuCaps().highPrecisionFragment = true;
    for (const auto& c : flat->children()) EXPECT_FALSE(c->fillEffect());
}

// A downloader the test answers by hand.
struct FakeDownloader : util::AssetDownloader {
    Report report;
    int downloads = 0;
    void downloadPackages(Report r) override {
        report = std::move(r);
        ++downloads;
    }
    void checkForUpdates(Report) override {}
    void clearCache() override {}
    int numUpdatesAvailable() const override { return 2; }
};

TEST_F(FrontTest, DownloadIconCountsRetriesAndEnds) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto fake = std::make_shared<FakeDownloader>();
    fake->packages = platform::arr({platform::tbl({{"id", 1}, {"bytes", 100}}), platform::tbl({{"id", 2}, {"bytes", 50}})});
    fake->bytesAvailable = 150;
    app->assets = fake;
    auto icon = widgets::DownloadIcon::create();
    app->downloadIcon = icon;
    ASSERT_EQ(fake->downloads, 1);
    auto send = [&](int result, double bytes, double id = 1) {
        fake->report(platform::tbl({{"result", result},
                                    {"bytesTransferred", bytes},
                                    {"package", platform::tbl({{"id", id}, {"bytes", id == 1 ? 100 : 50}})}}));
    };
    send(util::AssetDownloader::kAssetResultProgress, 30);
    send(util::AssetDownloader::kAssetResultProgress, 70);
    EXPECT_EQ(icon->transferred, 70);
    send(util::AssetDownloader::kAssetResultSuccess, 100);
    EXPECT_EQ(icon->transferred, 100);
    EXPECT_EQ(icon->lastReported, 0);
    // A full drive offers a retry; retrying starts over and keeps the counters.
    popups.clear();
    send(util::AssetDownloader::kAssetResultDriveFull, 0, 2);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, "RetryCancel");
    EXPECT_EQ(popups[0].title, "PACKAGE_ERROR_DRIVEFULL_TITLE");
    EXPECT_FALSE(popups[0].closeOnOutsideTap);
    popups[0].onOk();
    EXPECT_EQ(fake->downloads, 2);
    EXPECT_EQ(icon->transferred, 100);
    send(util::AssetDownloader::kAssetResultSuccess, 50, 2);
    EXPECT_EQ(icon->transferred, 150);
    // The last package during the tutorial: the icon goes, and its popup closes.
    EXPECT_TRUE(icon->removed);
    EXPECT_EQ(app->downloadIcon, nullptr);
}

TEST_F(FrontTest, DownloadIconAfterTheTutorialShowsDoneAndOtherFailuresOfferNetworkRetry) {
    auto app = start(true);
    ASSERT_TRUE(app);
    app->manager->sessionUser()->sess("tutAll", "done");
    auto fake = std::make_shared<FakeDownloader>();
    fake->packages = platform::arr({platform::tbl({{"id", 1}, {"bytes", 10}})});
    app->assets = fake;
    auto icon = widgets::DownloadIcon::create();
    popups.clear();
    fake->report(platform::tbl({{"result", -3}}));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].icon, "art/menus/loading/icon_popup_wifi.png");
    popups[0].onOk();
    fake->report(platform::tbl({{"result", 0}, {"package", platform::tbl({{"id", 1}, {"bytes", 10}})}}));
    EXPECT_FALSE(icon->removed);
    EXPECT_TRUE(icon->complete->isVisible());
    EXPECT_FALSE(icon->progress->isVisible());
    // A user's cancel removes it.
    auto other = widgets::DownloadIcon::create();
    fake->report(platform::tbl({{"result", util::AssetDownloader::kAssetResultUserCancelled}}));
    EXPECT_TRUE(other->removed);
}

TEST_F(FrontTest, RecordingIndicatorMovesAndBlinks) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto r = widgets::RecordingIndicator::create();
    EXPECT_FALSE(r->group->isVisible());
    const double top = r->group->y();
    r->move("down");
    EXPECT_GT(r->group->y(), top);
    r->move("up");
    EXPECT_EQ(r->group->y(), top);
    r->show();
    EXPECT_TRUE(r->group->isVisible());
    EXPECT_TRUE(r->sprite->isPlaying());
    r->hide();
    EXPECT_FALSE(r->sprite->isPlaying());
    EXPECT_FALSE(r->group->isVisible());
}

}  // namespace
