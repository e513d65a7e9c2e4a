// The download screens over the scripted asset downloader, on the started game: the downloader's
// one-operation rule and late cancel answers, the asset update popup's states, errors and reload,
// the background download popup's displays, and the story screen's pages, pause and resume.
#include <gtest/gtest.h>

#include <fstream>

#include "game/dialogs/app_fixture.h"
#include "game/widgets/Banner.h"
#include "game/comps/hud/progressbar.h"
#include "game/data/tuning/balancing.h"
#include "game/popups/backgrounddownload.h"
#include "game/popups/downloadassets.h"
#include "game/popups/storydownload.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/assetsScripted.h"
#include "game/util/l10n.h"
#include "game/widgets/downloadicon.h"
#include "platform/core/files.h"
#include "platform/display/textobject.h"

namespace {

using platform::tbl;
using platform::Value;
using util::AssetDownloader;
using util::ScriptedAssetDownloader;

// The fixture swaps the started game's downloader for a scripted one with two packages of 3 MB and
// 2 MB. The test and the app share that one object: tests set its switches (changed, fault,
// progressSteps), let time pass with run(), and then compare what the screens show with the
// downloader's own counters. A test that wants another script has to replace both assets and
// app->assets, or the screens go on using the old one.
struct DownloadsTest : testdialogs::AppFixture {
    std::shared_ptr<ScriptedAssetDownloader> assets;
    void SetUp() override {
        AppFixture::SetUp();
        assets = ScriptedAssetDownloader::create({{"eggs.zip", 3 * 1048576.0}, {"rooms.zip", 2 * 1048576.0}});
        // The base set-up comes first because the app it starts is what receives the scripted
        // downloader.
        app->assets = assets;
    }
    void TearDown() override {
        // The app lets go of the downloader and the icon while it still exists, before the base
        // tears the game down.
        app->assets = nullptr;
        app->downloadIcon = nullptr;
        AppFixture::TearDown();
    }
    // The newest open popup of the shared layer (one that is closing may still stand under it).
    static std::shared_ptr<popups::Popup> active() {
        // Each later child overwrites the earlier one, so the last living popup in the layer wins.
        // The result is null when there is none, which tests use to show that a message has left.
        std::shared_ptr<popups::Popup> last;
        for (const auto& c : popups::activeLayer()->children())
            if (auto p = std::dynamic_pointer_cast<popups::Popup>(c); p && !p->destroyed) last = p;
        return last;
    }
    static std::string textOf(const popups::PopupPtr& p, const char* name) {
        auto t = p ? std::dynamic_pointer_cast<platform::TextObject>(p->childNamed(name)) : nullptr;
        return t ? t->text() : std::string("<none>");
    }
    // The "onClosed" records of a screen.
    struct Closed {
        // The function from fn() keeps a pointer to this record, so a Closed must outlive the last
        // moment its popup can still call back.
        int calls = 0;
        bool upToDate = false;
        Value fn() {
            return platform::fn([this](const platform::Args& a) -> Value {
                ++calls;
                // A call without arguments, or without the field, counts as not up to date.
                upToDate = !a.empty() && a[0]["isContentUpToDate"].truthy();
                return {};
            });
        }
    };
};

// ---- The scripted downloader ----

TEST_F(DownloadsTest, TheDownloaderRunsOneOperationAndACancelAnswersLater) {
    // The two vectors keep the answers of the two calls apart: the download that runs, and the
    // check that is asked for while it runs.
    std::vector<Value> events, ignored;
    assets->downloadPackages([&](const Value& e) { events.push_back(e); });
    EXPECT_TRUE(assets->isActive());
    assets->checkForUpdates([&](const Value& e) { ignored.push_back(e); });
    run(5);
    EXPECT_TRUE(ignored.empty()) << "a call made while one runs gets no answer";
    assets->cancel();
    EXPECT_FALSE(assets->isActive()) << "idle at once";
    // Counted after the cancel, so progress reported before it does not matter and exactly one
    // further event has to be the cancel answer.
    const size_t before = events.size();
    run(20);
    ASSERT_EQ(events.size(), before + 1) << "the stopped operation answers once, later";
    EXPECT_EQ(events.back()["result"].toInt(), AssetDownloader::kAssetResultUserCancelled);
    // The check made during the download was dropped and not queued; otherwise this count would be
    // 2.
    EXPECT_EQ(assets->started, 1);
    // A full download: progress, one success per package (the list first), the bytes all fetched.
    events.clear();
    assets->downloadPackages([&](const Value& e) { events.push_back(e); });
    run(2000);
    int successes = 0;
    for (const auto& e : events) successes += e["result"].toInt() == AssetDownloader::kAssetResultSuccess;
    // The three successes are the list, eggs.zip and rooms.zip, with ids 1 to 3, so the last event
    // carries id 3. numUpdatesReady leaves the list out and gives 2.
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(events.back()["package"]["id"].toInt(), 3);
    EXPECT_EQ(assets->numUpdatesReady(), 2);
    EXPECT_EQ(assets->bytesAvailable, 0);
}

// ---- The asset update popup ----

TEST_F(DownloadsTest, UpdateChecksDownloadsInstallsReloadsAndTellsOnce) {
    // A downloaded override of the tuning table waits to be read after the install.
    const std::string docs = platform::folderPath(platform::Folder::Documents);
    // The folder has to exist first, since an output file stream does not create missing
    // directories.
    std::filesystem::create_directories(docs + "/data");
    // The value before the install is the reference: writing the override must not change it, and
    // the install must turn it into 11. The -1 is the answer for a missing entry.
    const double before = data::models::tuning("DOWNLOAD_HINT_UPDATE_SECONDS", -1);
    std::ofstream(docs + "/data/balancing.json") << R"({"version": 1, "data": {"DOWNLOAD_HINT_UPDATE_SECONDS": 11}})";
    EXPECT_EQ(data::models::tuning("DOWNLOAD_HINT_UPDATE_SECONDS", -1), before) << "nothing reads it before the install";
    Closed closed;
    auto p = popups::downloadassets::create(tbl({{"onClosed", closed.fn()}}));
    ASSERT_TRUE(p);
    auto s = popups::downloadassets::stateOf(p);
    ASSERT_TRUE(s);
    // Creating the popup is enough to start the run; the test lets time pass and the popup checks,
    // downloads, installs and closes by itself.
    run(3000);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_TRUE(closed.upToDate);
    EXPECT_EQ(assets->numUpdatesAvailable(), 0);
    EXPECT_EQ(data::models::tuning("DOWNLOAD_HINT_UPDATE_SECONDS", -1), 11) << "B rebuilt with its override";
    // The same number is read by a second route, straight from the table, so both ways of reaching
    // the tuning values must see the rebuilt one.
    EXPECT_EQ(data::balancing::B()["DOWNLOAD_HINT_UPDATE_SECONDS"].toNumber(), 11);
    // The run has already closed the popup and reported, so this is a second close of the same
    // screen.
    p->close(tbl({{"force", true}}));
    EXPECT_EQ(closed.calls, 1) << "onClosed once however often close is called";
    std::filesystem::remove(docs + "/data/balancing.json");
}

TEST_F(DownloadsTest, NothingChangedClosesAtOnceUpToDate) {
    // With changed off the scripted check finds nothing new, and the popup has to treat that as a
    // success.
    assets->changed = false;
    Closed closed;
    popups::downloadassets::create(tbl({{"onClosed", closed.fn()}}));
    run(500);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_TRUE(closed.upToDate);
}

// A fault names the operation, the package and the result to answer with. Six faults fold into
// three titles: a full drive and a failed unpacking both speak of space, a wrong clock has its own
// title, and the other three are shown as connection errors.
TEST_F(DownloadsTest, EachFailureShowsItsMessageAndReportsNotUpToDate) {
    struct Case {
        const char* op;
        int package, result;
        const char* title;
    };
    using A = AssetDownloader;
    for (const Case& c : {Case{"check", 0, A::kAssetResultDriveFull, "error_space_title"},
                          Case{"download", 2, A::kAssetResultUncompressFailed, "error_space_title"},
                          Case{"download", 3, A::kAssetMismatchedDeviceTime, "nestaraMismatchedDeviceTimeTitle"},
                          Case{"check", 0, A::kAssetResultUnreachable, "error_conn_title"},
                          Case{"unzip", 2, A::kAssetResultCorruptFile, "error_conn_title"},
                          Case{"download", 1, A::kAssetResultFileNotFound, "error_conn_title"}}) {
        // A new downloader for each case keeps the fault and the finished downloads of the case
        // before from leaking into this one.
        assets = ScriptedAssetDownloader::create({{"eggs.zip", 1048576.0}, {"rooms.zip", 1048576.0}});
        app->assets = assets;
        assets->fault = ScriptedAssetDownloader::Fault{c.op, c.package, c.result};
        Closed closed;
        popups::downloadassets::create(tbl({{"onClosed", closed.fn()}}));
        run(3000);
        EXPECT_EQ(closed.calls, 1) << c.op << " " << c.result;
        EXPECT_FALSE(closed.upToDate) << c.op << " " << c.result;
        auto err = active();
        ASSERT_TRUE(err) << c.op;
        EXPECT_EQ(err->args["title"]["text"].toString(), L(c.title)) << c.op << " " << c.result;
        // The message is closed and given time to go, so that active() in the next round cannot
        // find this round's message and pass by mistake.
        err->close(tbl({{"force", true}}));
        run(600);
    }
}

// Forty progress steps stretch the download so that it is still running after run(30). Cancelling
// has to stop the downloader and call the opener's handler within the call itself, while onClosed
// and the message are looked for after a further wait.
TEST_F(DownloadsTest, CancelWhileDownloadingAsksForTheUpdateAndCallsTheOpener) {
    assets->progressSteps = 40;
    Closed closed;
    int opener = 0;
    auto p = popups::downloadassets::create(tbl({{"onClosed", closed.fn()},
                                                 {"buttons", tbl({{"cancel", tbl({{"onRelease", platform::fn([&](const platform::Args&) -> Value {
                                                                                       ++opener;
                                                                                       return {};
                                                                                   })}})}})}}));
    run(30);
    auto s = popups::downloadassets::stateOf(p);
    // The rest means something only while a download is running, so the test stops here if it is
    // already over.
    ASSERT_TRUE(s && assets->isActive());
    s->onCancelled(Value());
    EXPECT_EQ(opener, 1);
    EXPECT_FALSE(assets->isActive());
    run(600);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_FALSE(closed.upToDate);
    auto err = active();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->args["title"]["text"].toString(), L("update_dl_reqd_title"));
}

// The screen is never a dead end: with no downloader on the build it says so and closes; with one,
// its cancel and the back key close it at once, whether or not the downloader answers the cancel.
TEST_F(DownloadsTest, TheScreenAlwaysLeavesByCancelBackOrWithoutADownloader) {
    enum class Way { NoDownloader, CancelButton, BackKey };
    for (const Way way : {Way::NoDownloader, Way::CancelButton, Way::BackKey}) {
        SCOPED_TRACE(static_cast<int>(way));
        // The member keeps the scripted downloader alive even when the app gets none, so the lines
        // below can use assets in all three rounds.
        app->assets = way == Way::NoDownloader ? nullptr : assets;
        assets->progressSteps = 4000;  // the run outlasts the test
        Closed closed;
        auto p = popups::downloadassets::create(tbl({{"force", true}, {"onClosed", closed.fn()}}));
        ASSERT_TRUE(p);
        run(600);
        if (way == Way::CancelButton) {
            // The cancel button sits inside the row named "buttons", so it is looked up there and
            // then tapped like a player would, unlike the direct onCancelled call in the test
            // above.
            auto row = std::dynamic_pointer_cast<platform::Group>(p->childNamed("buttons"));
            auto cancel = row ? popups::child(*row, "cancel") : nullptr;
            ASSERT_TRUE(cancel);
            tapOn(*cancel);
        } else if (way == Way::BackKey) {
            backKey();
        }
        run(600);
        // A popup that left may be marked destroyed or merely be taken out of its parent; either
        // counts.
        EXPECT_TRUE(p->destroyed || !p->parent()) << "the download screen left";
        EXPECT_EQ(closed.calls, 1);
        EXPECT_FALSE(closed.upToDate);
        auto err = active();
        ASSERT_TRUE(err) << "the player is told why";
        EXPECT_EQ(err->args["title"]["text"].toString(), L(way == Way::NoDownloader ? "error_conn_title" : "update_dl_reqd_title"));
        backKey();
        run(600);
        EXPECT_FALSE(active()) << "and its message leaves by the back key";
        // The three rounds share one downloader. A run still going is stopped and its late answer
        // is let through here, while this round's Closed still exists and before the next round
        // starts.
        if (assets->isActive()) assets->cancel();
        run(200);
    }
}

TEST_F(DownloadsTest, AnIconWhoseDownloadEndedIsNotWaitedFor) {
    // The icon's download finished: the icon stays (it waits for the player) and the downloader is idle.
    user()->sess("tutAll", "done");
    // The icon runs a download of its own. The two assertions after the wait set the scene: the
    // icon is still there although the downloader is idle, so the icon's presence alone does not
    // mean that a download is going on.
    app->downloadIcon = widgets::DownloadIcon::create(nullptr);
    run(2000);
    ASSERT_TRUE(app->downloadIcon);
    ASSERT_FALSE(assets->isActive());
    // The icon has already started operations, so the popup's own work shows as an increase over
    // this number.
    const int started = assets->started;
    Closed closed;
    popups::downloadassets::create(tbl({{"onClosed", closed.fn()}}));
    run(3000);
    EXPECT_GT(assets->started, started) << "the popup went on instead of polling for ever";
    EXPECT_EQ(closed.calls, 1);
    EXPECT_TRUE(closed.upToDate);
}

TEST_F(DownloadsTest, TheInstallPercentageNeverPassesAHundred) {
    struct Case {
        int unzipped, max, percent;
    };
    // One of three gives 33, with the fraction dropped. Five of three would be 166 and is held at
    // 100. With a maximum of zero there is nothing to divide by: nothing unzipped reads 0, and
    // something unzipped reads 100.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 3, 33}, Case{3, 3, 100}, Case{5, 3, 100}, Case{2, 0, 100}})
        EXPECT_EQ(popups::downloadassets::percentage(c.unzipped, c.max), c.percent) << c.unzipped << "/" << c.max;
}

// ---- The background download popup ----

TEST_F(DownloadsTest, TheBackgroundPopupShowsProgressOrCompletionAndCancelStopsTheDownloadFirst) {
    // Two callbacks write into one list, so their order can be checked: the downloader's cancel
    // answer, and the opener's handler, which also notes whether the downloader was still active
    // when it ran.
    std::vector<std::string> order;
    assets->progressSteps = 40;
    // The download is started by the test before the popup exists; the popup is opened over a
    // downloader that is already running.
    assets->downloadPackages([&](const Value& e) {
        if (e["result"].toInt() == AssetDownloader::kAssetResultUserCancelled) order.push_back("cancelled");
    });
    auto p = popups::backgrounddownload::create(tbl({{"cancel", tbl({{"onRelease", platform::fn([&](const platform::Args&) -> Value {
                                                                           order.push_back(assets->isActive() ? "opener, running" : "opener, stopped");
                                                                           return {};
                                                                       })}})}}));
    ASSERT_TRUE(p);
    auto s = popups::backgrounddownload::stateOf(p);
    run(400);
    // An empty table means that no amounts are known yet. That counts as in progress, not as
    // complete, although nothing of nothing would also be equal amounts.
    s->setProgress(tbl());
    EXPECT_TRUE(p->childNamed("cancel")->isVisible());
    EXPECT_FALSE(p->childNamed("completeButtons")->isVisible());
    // Only the first character is compared, which leaves the unit after the zero out of it.
    EXPECT_EQ(s->bar->text->text().substr(0, 1), "0");
    const std::string ticking = textOf(p, "updateText");
    run(500);
    EXPECT_NE(textOf(p, "updateText"), ticking) << "the text animates while in progress";
    // Equal amounts above zero, 5 of 5, switch the popup to its finished display: other buttons,
    // another banner and a text that stands still.
    s->setProgress(tbl({{"transferred", 5}, {"available", 5}}));
    EXPECT_TRUE(p->childNamed("completeButtons")->isVisible());
    EXPECT_FALSE(p->childNamed("cancel")->isVisible());
    auto banner = p->get("title").as<comps::Banner>();
    ASSERT_TRUE(banner && banner->text);
    EXPECT_EQ(banner->text->text(), L("DOWNLOAD_ASSETS_BACKGROUND_COMPLETE"));
    const std::string done = textOf(p, "updateText");
    run(900);
    EXPECT_EQ(textOf(p, "updateText"), done) << "the animation stopped for good";
    // The display goes back to a partial amount, 1 of 5, before the cancel button is triggered.
    s->setProgress(tbl({{"transferred", 1}, {"available", 5}}));
    auto cancel = std::dynamic_pointer_cast<popups::kit::GameButton>(p->childNamed("cancel"));
    ASSERT_TRUE(cancel);
    cancel->trigger();
    run(100);
    ASSERT_GE(order.size(), 1u);
    // The first place in the list also shows that the downloader's own cancel answer comes later
    // than the opener's handler, as it is not given inside the cancel call.
    EXPECT_EQ(order[0], "opener, stopped") << "the downloader is told to stop before the opener's handler";
    EXPECT_TRUE(s->closed);
}

// The bars' caption through the background popup's progress: small packages in kilobytes, a
// few megabytes with a decimal, large ones in whole megabytes; never "0/0", the total shown only
// once it has all come, in the language's units and decimal mark.
TEST_F(DownloadsTest, TheBarsCaptionReadsSmallPackagesAndNeverNothingOfNothing) {
    struct Case {
        const char* lang;
        double bytes;
        const char *none, *half, *all;  // nothing, half and all of it transferred
    };
    const double KB = 1024, MB = 1048576;
    // The total is rounded up and a partial amount down: 1023 bytes read as 1KB in total, while
    // half of them, about 511, read as 0. Half of 1.5 MB is 0.75 and shows as 0.7, not 0.8, so the
    // caption does not run ahead of the transfer. With no bytes at all the slash and the total are
    // left out.
    for (const Case& c : {Case{"en", 0, "0KB", "0KB", "0KB"},
                          Case{"en", 1, "0/1KB", "0/1KB", "1/1KB"},
                          Case{"en", 1023, "0/1KB", "0/1KB", "1/1KB"},
                          Case{"en", 200 * KB, "0/200KB", "100/200KB", "200/200KB"},
                          Case{"en", 1.5 * MB, "0.0/1.5MB", "0.7/1.5MB", "1.5/1.5MB"},
                          Case{"en", 30 * MB, "0/30MB", "15/30MB", "30/30MB"},
                          Case{"fr", 200 * KB, "0/200Ko", "100/200Ko", "200/200Ko"},
                          Case{"fr", 1.5 * MB, "0,0/1,5Mo", "0,7/1,5Mo", "1,5/1,5Mo"}}) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.bytes));
        // The language is set before the popup is created, because the caption is checked for its
        // unit before any progress is set.
        util::l10n::setLanguage(c.lang);
        auto p = popups::backgrounddownload::create(tbl());
        auto s = popups::backgrounddownload::stateOf(p);
        ASSERT_TRUE(s && s->bar && s->bar->text);
        // One side is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(s->bar->text->text(), c.lang == std::string("en") ? "0KB" : "0Ko") << "nothing known yet";
        s->setProgress(tbl({{"transferred", 0}, {"available", c.bytes}}));
        EXPECT_EQ(s->bar->text->text(), c.none);
        s->setProgress(tbl({{"transferred", c.bytes / 2}, {"available", c.bytes}}));
        EXPECT_EQ(s->bar->text->text(), c.half);
        s->setProgress(tbl({{"transferred", c.bytes}, {"available", c.bytes}}));
        EXPECT_EQ(s->bar->text->text(), c.all);
        p->close(tbl({{"force", true}}));
        run(500);
    }
    // The language is shared by the whole game, so it goes back to English before the next part
    // reads captions in KB.
    util::l10n::setLanguage("en");
    // The asset update popup over packages of a few hundred bytes: at no moment "0/0", and the
    // install fills the bar with what came (the 2048-byte list and the 500 bytes: 3 KB).
    assets = ScriptedAssetDownloader::create({{"eggs.zip", 300}, {"rooms.zip", 200}});
    app->assets = assets;
    auto p = popups::downloadassets::create(tbl());
    auto s = popups::downloadassets::stateOf(p);
    ASSERT_TRUE(s && s->bar);
    std::vector<std::string> shown;
    // Up to 300 looks, 10 ms apart, cover the run. The loop ends early when the bar is destroyed,
    // and a caption is stored just when it differs from the last one.
    for (int i = 0; i < 300 && !s->bar->destroyed(); ++i) {
        if (s->bar->text && (shown.empty() || shown.back() != s->bar->text->text())) shown.push_back(s->bar->text->text());
        run(10);
    }
    ASSERT_FALSE(shown.empty());
    for (const auto& t : shown) EXPECT_EQ(t.find("0/0"), std::string::npos) << t;
    // The list and both packages make 2548 bytes, about 2.49 KB, which rounds up to 3.
    EXPECT_EQ(shown.back(), "3/3KB");
    EXPECT_EQ(s->bar->fraction, 1) << "full";
}

// ---- The story screen ----

TEST_F(DownloadsTest, TheStoryWithoutDownloadShowsEnterAtOnceAndLeafsRoundTheSevenPages) {
    Closed closed;
    auto p = popups::storydownload::create(tbl({{"skipDownload", true}, {"onClosed", closed.fn()}}));
    ASSERT_TRUE(p);
    auto s = popups::storydownload::stateOf(p);
    // Buttons and pictures fade, so the test waits before reading an alpha and compares with 0.9
    // or 0.1 rather than with exactly 1 or 0.
    run(400);
    EXPECT_EQ(s->page, 1);
    EXPECT_GT(p->childNamed("enterButton")->alpha(), 0.9);
    // Seven turns from page 1 go through 2 to 7 and then back to 1.
    for (int i = 0; i < 7; ++i) s->displayNextPage();
    EXPECT_EQ(s->page, 1) << "past the last page comes the first";
    run(400);
    EXPECT_GT(p->childNamed("image1")->alpha(), 0.9);
    EXPECT_LT(p->childNamed("image7")->alpha(), 0.1);
    EXPECT_LT(p->childNamed("nextButton")->alpha(), 0.1) << "the next button hides on a turn";
    // The wait is the tuned delay in milliseconds, 3000 if the table has no entry, and 600 more
    // for the button to fade in.
    run(data::models::tuning("STORY_NEXT_BUTTON_SECONDS", 3) * 1000 + 600);
    EXPECT_GT(p->childNamed("nextButton")->alpha(), 0.9);
    EXPECT_EQ(assets->started, 0) << "nothing is downloaded";
    p->close(tbl({{"force", true}}));
    EXPECT_EQ(closed.calls, 1);
    EXPECT_TRUE(closed.upToDate);
    // The welcome messages come once however often the screen opens.
    const size_t mails = user()->data["messages"].length();
    // The first story screen has already put its messages into the player's data, so opening a
    // second one must leave their number unchanged.
    popups::storydownload::create(tbl({{"skipDownload", true}}));
    run(100);
    EXPECT_EQ(user()->data["messages"].length(), mails);
}

TEST_F(DownloadsTest, AResumeChecksOnlyAfterThePausedOperationAnswered) {
    // Sixty steps keep the download going at the moment of the pause; the count is lowered to 2
    // before the resume so that the second download ends quickly.
    assets->progressSteps = 60;
    Closed closed;
    auto p = popups::storydownload::create(tbl({{"onClosed", closed.fn()}}));
    auto s = popups::storydownload::stateOf(p);
    run(330);
    ASSERT_EQ(s->checks, 1);
    ASSERT_TRUE(assets->isActive()) << "downloading";
    s->setPaused(true);
    EXPECT_FALSE(assets->isActive());
    // The downloader is idle at once, but the stopped download still owes its answer. The screen
    // remembers that, and a resume has to wait for it, so that the old answer is not mixed up with
    // the new check.
    EXPECT_TRUE(s->cancelAnswerPending);
    // Resumed before the stopped download answered: no check yet.
    assets->progressSteps = 2;
    s->setPaused(false);
    EXPECT_EQ(s->checks, 1);
    run(450);
    EXPECT_FALSE(s->cancelAnswerPending);
    EXPECT_EQ(s->checks, 2) << "one check once the cancel answer arrived";
    // The resumed run must be a complete one: the enter button appears and no update is left over.
    run(4000);
    EXPECT_GT(p->childNamed("enterButton")->alpha(), 0.9);
    EXPECT_EQ(assets->numUpdatesAvailable(), 0);
    p->close(tbl({{"force", true}}));
    EXPECT_TRUE(closed.upToDate);
}

TEST_F(DownloadsTest, AFailedStoryDownloadShowsOneMessageAndOpensTheStoryAgain) {
    // Package 2 is eggs.zip, the first package after the list, so the check succeeds and the
    // failure comes in the middle of the download.
    assets->fault = ScriptedAssetDownloader::Fault{"download", 2, AssetDownloader::kAssetResultUnreachable};
    Closed closed;
    auto p = popups::storydownload::create(tbl({{"onClosed", closed.fn()}}));
    auto s = popups::storydownload::stateOf(p);
    run(2000);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_FALSE(closed.upToDate);
    auto err = active();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->args["title"]["text"].toString(), L("PACKAGE_ERROR_NETWORK_TITLE"));
    // Closing the message is what brings the story back, so the new screen is looked for after
    // this close.
    err->close(tbl({{"force", true}}));
    run(600);
    auto again = active();
    auto s2 = popups::storydownload::stateOf(again);
    // stateOf gives a story state here, which shows that the newest popup is a story screen and
    // not another message.
    ASSERT_TRUE(s2) << "a new story screen";
    EXPECT_NE(s2, s);
    EXPECT_EQ(s2->page, 1);
}

}  // namespace
