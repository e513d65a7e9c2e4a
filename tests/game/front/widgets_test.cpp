// The island picture, the download icon and the recording indicator.
#include <gtest/gtest.h>

#include "game/util/assets.h"
#include "game/services/frontPopups.h"
#include "game/widgets/downloadicon.h"
#include "game/widgets/islands.h"
#include "game/uiservices/recordingIndicator.h"
#include "front_fixture.h"

using platform::Value;

namespace {

// Lets the tests compare lastVersion as a number, because it is stored sometimes as text ("12556")
// and sometimes as a number (12556).
double vTitleNumber(const Value& v) { return game::views::vTitle::settingNumber(v); }

// Walks the children backwards, since the last child of a group is drawn on top: children added
// far, middle, near come out as near, middle, far. A child that is not an image, such as a nested
// group, gives an empty file name.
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
    // One house for three places: the house stands in front and the two places behind it are
    // filled with "empty" islands, each with a different flat picture.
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

    // The cloud counts among the four places instead of adding a fifth: it comes first, "a" moves
    // to the second place and "c" is already the last, so "d" gets none.
    auto four = widgets::islands::create(platform::tbl(
        {{"parent", Value(stage)}, {"houses", platform::arr({"a", "b", "c", "d"})}, {"numClouds", 1}}));
    ASSERT_TRUE(four);
    list = islandsOf(four);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].first, "cloud");
    EXPECT_EQ(list[1].first, "a");
    EXPECT_EQ(list[3].first, "c");

    // With neither houses nor numIslands there is nothing to draw, so create returns null and logs
    // the reason. Callers have to check the result.
    EXPECT_EQ(widgets::islands::create(platform::tbl({{"parent", Value(stage)}})), nullptr);
    EXPECT_TRUE(log.has("Must be at least one island to display!"));

    // The capability is shared by the whole process, so it is put back straight after create. The
    // loop below then sees what create decided while high precision was off: no blur even on the
    // far islands.
    platform::display::gpuCaps().highPrecisionFragment = false;
    auto flat = widgets::islands::create(platform::tbl({{"parent", Value(stage)}, {"numIslands", 3}}));
    platform::display::gpuCaps().highPrecisionFragment = true;
    for (const auto& c : flat->children()) EXPECT_FALSE(c->fillEffect());
}

// A downloader the test answers by hand.
struct FakeDownloader : util::AssetDownloader {
    // Keeps the callback of the latest download, so a test can send reports through it at chosen
    // moments. Each new downloadPackages call replaces it.
    Report report;
    int downloads = 0;
    void downloadPackages(Report r) override {
        report = std::move(r);
        ++downloads;
    }
    // The reply for checkForUpdates, handed over inside the call itself, so it has to be set
    // before the check starts.
    Value answer;
    int checks = 0, clears = 0;
    void checkForUpdates(Report r) override {
        ++checks;
        r(answer);
    }
    void clearCache() override { ++clears; }
    int numUpdatesAvailable() const override { return 2; }
};

TEST_F(FrontTest, DownloadIconCountsRetriesAndEnds) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto fake = std::make_shared<FakeDownloader>();
    fake->packages = platform::arr({platform::tbl({{"id", 1}, {"bytes", 100}}), platform::tbl({{"id", 2}, {"bytes", 50}})});
    fake->bytesAvailable = 150;
    // The fake must be in place before the icon is created, because create itself starts the
    // download, as the count of 1 below shows.
    app->assets = fake;
    auto icon = widgets::DownloadIcon::create();
    app->downloadIcon = icon;
    ASSERT_EQ(fake->downloads, 1);
    // The package size follows from the id: 100 bytes for id 1 and 50 for the other, matching the
    // list above and its total of 150.
    auto send = [&](int result, double bytes, double id = 1) {
        fake->report(platform::tbl({{"result", result},
                                    {"bytesTransferred", bytes},
                                    {"package", platform::tbl({{"id", id}, {"bytes", id == 1 ? 100 : 50}})}}));
    };
    send(util::AssetDownloader::kAssetResultProgress, 30);
    send(util::AssetDownloader::kAssetResultProgress, 70);
    // bytesTransferred is a running figure for the package, not a step: 30 and then 70 make 70,
    // not 100. The icon adds just the difference from the last report.
    EXPECT_EQ(icon->transferred, 70);
    send(util::AssetDownloader::kAssetResultSuccess, 100);
    EXPECT_EQ(icon->transferred, 100);
    // Success adds the missing 30 bytes and sets the last figure back to 0. Were it left at 70,
    // the next package's bytes would be counted too low.
    EXPECT_EQ(icon->lastReported, 0);
    // A full drive offers a retry; retrying starts over and keeps the counters.
    popups.clear();
    send(util::AssetDownloader::kAssetResultDriveFull, 0, 2);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, "RetryCancel");
    EXPECT_EQ(popups[0].title, "PACKAGE_ERROR_DRIVEFULL_TITLE");
    EXPECT_FALSE(popups[0].closeOnOutsideTap);
    // Accepting the popup calls downloadPackages again, which also hands the fake a fresh callback
    // for the reports that follow.
    popups[0].onOk();
    EXPECT_EQ(fake->downloads, 2);
    EXPECT_EQ(icon->transferred, 100);
    send(util::AssetDownloader::kAssetResultSuccess, 50, 2);
    // The 100 bytes of the first package survived the retry, so 100 + 50 reaches the full 150 and
    // the icon ends.
    EXPECT_EQ(icon->transferred, 150);
    // The last package during the tutorial: the icon goes, and its popup closes.
    EXPECT_TRUE(icon->removed);
    EXPECT_EQ(app->downloadIcon, nullptr);
}

TEST_F(FrontTest, DownloadIconAfterTheTutorialShowsDoneAndOtherFailuresOfferNetworkRetry) {
    auto app = start(true);
    ASSERT_TRUE(app);
    // With the tutorial marked as done, a finished download leaves the icon on screen in its
    // complete state instead of removing it.
    app->manager->sessionUser()->sess("tutAll", "done");
    auto fake = std::make_shared<FakeDownloader>();
    fake->packages = platform::arr({platform::tbl({{"id", 1}, {"bytes", 10}})});
    app->assets = fake;
    auto icon = widgets::DownloadIcon::create();
    popups.clear();
    // This failure names no package, so the icon has to handle a report without one. It falls to
    // the general network popup, unlike the full drive above.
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
    // Creating the second icon replaced the fake's callback, so this report reaches that icon and
    // not the first.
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
    // Compared exactly: moving up has to restore the starting height, not merely come near it.
    EXPECT_EQ(r->group->y(), top);
    r->show();
    EXPECT_TRUE(r->group->isVisible());
    EXPECT_TRUE(r->sprite->isPlaying());
    r->hide();
    EXPECT_FALSE(r->sprite->isPlaying());
    EXPECT_FALSE(r->group->isVisible());
}

}  // namespace

namespace {

TEST_F(FrontTest, TheTitlesContentCheckAnswersByItsTable) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto& m = *app->manager;
    m.sessionUser()->sess("tutAll", "done");
    auto fake = std::make_shared<FakeDownloader>();
    // No case below stores an md5 for list.lst, yet the "optional" case still counts as installed,
    // so its absence must not turn the download into a required one.
    fake->packages = platform::arr({platform::tbl({{"name", "pack1"}}), platform::tbl({{"name", "list.lst"}})});
    app->assets = fake;
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title);
    // As if a popup stayed open: a known next scene waits, so the title never leaves here.
    util::frontPopups::activeHook() = [] { return true; };
    using A = util::AssetDownloader;
    struct Case {
        const char* name;
        Value lastVersion;  // text or number
        // Whether the md5 entries of the content update and of pack1 are stored. With the same
        // answer of two updates, this decides between the optional and the required popup.
        bool installed;
        Value answer;
        const char* popup;  // title of the popup, or nullptr when the title leads on
    };
    // The same result -3 appears twice: with installed content the title leads on, without it the
    // player is stopped by the network popup.
    const Case cases[] = {
        {"up to date", Value("12556"), true, platform::tbl({{"result", 0}, {"updatesAvailable", 0}}), nullptr},
        {"optional", Value(12556), true, platform::tbl({{"result", 0}, {"updatesAvailable", 2}, {"updatesReady", 0}}),
         "PACKAGE_OPTIONAL_DOWNLOAD_TITLE"},
        {"required: a package never installed", Value(12556), false,
         platform::tbl({{"result", 0}, {"updatesAvailable", 2}, {"updatesReady", 0}}), "PACKAGE_REQUIRED_DOWNLOAD_TITLE"},
        {"failure with content of this build", Value(12556), true, platform::tbl({{"result", -3}}), nullptr},
        {"clock", Value(12556), false, platform::tbl({{"result", A::kAssetMismatchedDeviceTime}}),
         "nestaraMismatchedDeviceTimeTitle"},
        {"network", Value(12556), false, platform::tbl({{"result", -3}}), "PACKAGE_ERROR_NETWORK_TITLE"},
    };
    for (const auto& c : cases) {
        popups.clear();
        // One title object serves every case, so the scene chosen by an earlier case must be
        // cleared or it would look like this one's result.
        title->nextView.reset();
        m.setLSItem("lastVersion", c.lastVersion);
        m.setLSItem("lastUpdateCheck", 0);  // a check is due
        m.setLSItem("egg_contentupdate.md5", c.installed ? Value("abc") : Value());
        m.setLSItem("pack1.md5", c.installed ? Value("d1") : Value());
        fake->answer = c.answer;
        title->onPlayTouch();
        platform::engine().stepFrames(30);
        if (c.popup) {
            ASSERT_EQ(popups.size(), 1u) << c.name;
            EXPECT_EQ(popups[0].title, c.popup) << c.name;
            EXPECT_FALSE(title->nextView) << c.name;
        } else {
            EXPECT_TRUE(popups.empty()) << c.name;
            EXPECT_TRUE(title->nextView) << c.name;
        }
        // Whichever way the check ends, the loading state has to be over, or the player would be
        // stuck behind it.
        EXPECT_FALSE(app->isLoading()) << c.name;
    }
    EXPECT_EQ(fake->clears, 0);  // "12556" as text is this build
    // A newer build clears the downloaded content once and stores its version.
    m.setLSItem("lastVersion", "12000");
    fake->answer = platform::tbl({{"result", 0}, {"updatesAvailable", 0}});
    title->onPlayTouch();
    platform::engine().stepFrames(30);
    EXPECT_EQ(fake->clears, 1);
    EXPECT_EQ(vTitleNumber(m.getLSItem("lastVersion")), 12556);
    // Declining the optional update stamps the check and leads on.
    popups.clear();
    title->nextView.reset();
    // Zero makes the check due again and also gives the later "greater than 0" test its meaning,
    // since a stamp must have been written by then.
    m.setLSItem("lastUpdateCheck", 0);
    // The last case of the loop left this entry empty. It is needed here to get the optional
    // popup, the one that may be declined.
    m.setLSItem("pack1.md5", "d1");
    fake->answer = platform::tbl({{"result", 0}, {"updatesAvailable", 2}, {"updatesReady", 0}});
    title->onPlayTouch();
    platform::engine().stepFrames(30);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "PACKAGE_OPTIONAL_DOWNLOAD_TITLE");
    popups[0].onCancel();
    EXPECT_TRUE(title->nextView);
    EXPECT_GT(m.getLSItem("lastUpdateCheck").toNumber(), 0);
    EXPECT_FALSE(title->playingAnimation);
    // Besides standing for the closed popup, this puts the shared hook back, so later tests do not
    // see a popup that is always open.
    util::frontPopups::activeHook() = nullptr;
    platform::engine().stepFrames(2);
    EXPECT_TRUE(title->playingAnimation);  // the last popup closed: the lid opens
}

}  // namespace
