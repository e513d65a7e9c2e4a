// The online world's codes and the result dialogs: the codes as the world defines them, the
// 32-row dialog table with its English texts, and the forced download that -10 leads to.
#include <gtest/gtest.h>

#include <set>

#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/client.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/util/assetsScripted.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace {

namespace nr = data::nestara;
using platform::tbl;
using platform::Value;

// Inserting into a set reports a repeated value or name, so two codes that share a number are
// caught at the second one. The lookup from number back to name depends on that, since a shared
// number could give only one of the names.
TEST(NestaraCodes, AreDistinctWithThreePositiveFailuresAndNoMinus805) {
    std::set<int> values;
    std::set<std::string> names;
    for (size_t i = 0; i < nr::kResultCodeCount; ++i) {
        EXPECT_TRUE(values.insert(nr::kResultCodes[i].value).second) << nr::kResultCodes[i].name;
        EXPECT_TRUE(names.insert(nr::kResultCodes[i].name).second);
        EXPECT_EQ(nr::resultCodeName(nr::kResultCodes[i].value), std::string(nr::kResultCodes[i].name));
    }
    EXPECT_EQ(values.count(-805), 0u);
    std::set<int> positiveFailures;
    // Positive values up to 2 are not counted as failures, so a new code above 2 has to be added
    // to the expected set.
    for (int v : values)
        if (v > 2) positiveFailures.insert(v);
    EXPECT_EQ(positiveFailures, (std::set<int>{607, 701, 702}));
    EXPECT_TRUE(nr::isResultCode(-606));
    EXPECT_FALSE(nr::isResultCode(-805));
    // A fraction must not be cut down to a whole number before the lookup.
    EXPECT_FALSE(nr::isResultCode(-1.5));
    // Every operation answers under a request name of the world.
    for (size_t i = 0; i < nr::kOperationCount; ++i) EXPECT_TRUE(nr::isRequestName(nr::kOperations[i].request)) << nr::kOperations[i].operation;
    EXPECT_EQ(std::string(nr::requestOfOperation("nestaraTransferMultiplayerControl")), "transfereggcontrol");
    // The result goes straight into a std::string, so an unknown operation must give an empty text
    // and not a null pointer.
    EXPECT_EQ(std::string(nr::requestOfOperation("nestaraNothing")), "");
}

// The content-update hook and the count of forced downloads live outside the app, so they would
// carry over into the next test. SetUp keeps the hook it finds, and TearDown puts it back and
// clears the count.
struct ResultDialogTest : testdialogs::AppFixture {
    void TearDown() override {
        online::resetForcedDownloads();
        online::contentUpdateHook() = savedHook;
        AppFixture::TearDown();
    }
    void SetUp() override {
        AppFixture::SetUp();
        savedHook = online::contentUpdateHook();
    }
    online::ContentUpdateFn savedHook;
    // Null when no popup is active and also when the active one is of another type, so a check for
    // "no dialog" covers only this type.
    static std::shared_ptr<popups::Popup> popup() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    static std::string title() {
        auto p = popup();
        return p ? p->args["title"]["text"].toString("") : std::string();
    }
    static void closePopup() {
        // Closed by force instead of through a button; the run gives the popup time to leave
        // before the next one is looked for.
        if (auto p = popup()) p->close(tbl({{"force", true}}));
        run(600);
    }
};

TEST_F(ResultDialogTest, EveryCodeOfTheTableShowsItsEnglishTextsAndTheOthersNothing) {
    int rows = 0;
    for (size_t i = 0; i < nr::kResultCodeCount; ++i) {
        const int code = nr::kResultCodes[i].value;
        SCOPED_TRACE(nr::kResultCodes[i].name);
        nr::DialogKeys keys;
        const bool has = nr::dialogKeysFor(code, keys);
        rows += has ? 1 : 0;
        if (has) {
            EXPECT_NE(L(keys.title), keys.title) << "English for the title";
            EXPECT_NE(L(keys.body), keys.body) << "English for the body";
        }
        // This code opens the download offer, which has its own test below. The skip comes after
        // the key lookup, so the code still takes part in the row count.
        if (code == nr::kResultContentUpdateRequired) continue;
        int done = 0;
        online::openNestaraResultDialog(code, [&](const Value&) { ++done; });
        run(600);
        if (!has) {
            EXPECT_FALSE(popup()) << "no dialog";
            continue;
        }
        ASSERT_TRUE(popup());
        EXPECT_EQ(title(), L(keys.title));
        EXPECT_EQ(popup()->args["body"]["text"].toString(""), L(keys.body));
        ASSERT_TRUE(popup()->button("ok"));
        tapOn(*popup()->button("ok"));
        run(600);
        EXPECT_EQ(done, 1);
    }
    EXPECT_EQ(rows, 32);
    // The lookup needs an object to write the keys to, even when false is the answer that matters;
    // the temporary one is thrown away.
    for (int code : {-10, -11, -12, -601, -606, 607, 701, 702}) EXPECT_FALSE(nr::dialogKeysFor(code, *std::make_unique<nr::DialogKeys>())) << code;
    // A missing parameter shows nothing and never calls done.
    int done = 0;
    online::openNestaraResultDialog(nr::kResultMissingParameter, [&](const Value&) { ++done; });
    // Five times the wait used for the dialogs above, so a late popup or callback would show as
    // well.
    run(3000);
    EXPECT_FALSE(popup());
    EXPECT_EQ(done, 0);
}

TEST_F(ResultDialogTest, AContentUpdateOffersTheDownloadButRightAfterOneShowsIncompatibleUntil900sPassed) {
    // A build with a content host: the downloader stands.
    app->assets = util::ScriptedAssetDownloader::create({{"eggs.zip", 1048576.0}});
    int screens = 0;
    // Stands in for the download screen: it counts the opening and reports success at once, so the
    // path from OK to the caller's callback runs without a real download.
    online::contentUpdateHook() = [&](online::ResultFn onClosed) {
        ++screens;
        onClosed(tbl({{"isContentUpToDate", true}}));
    };
    std::vector<Value> done;
    auto record = [&](const Value& r) { done.push_back(r); };
    online::openNestaraResultDialog(nr::kResultContentUpdateRequired, record);
    run(600);
    EXPECT_EQ(title(), L("PACKAGE_REQUIRED_DOWNLOAD_TITLE"));
    ASSERT_TRUE(popup() && popup()->button("ok"));
    tapOn(*popup()->button("ok"));
    run(600);
    EXPECT_EQ(screens, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["isContentUpToDate"], Value(true));
    EXPECT_EQ(online::forcedDownloadCount(), 1);
    // Again within 900 s: the incompatible-version dialog, no second download.
    online::openNestaraResultDialog(nr::kResultContentUpdateRequired, record);
    run(600);
    EXPECT_EQ(title(), L("nestaraIncompatibleVersionDialogTitle"));
    closePopup();
    EXPECT_EQ(screens, 1);
    // Earlier waits count towards the 900 s. Since the tap on OK there were three runs of 600 ms;
    // with 890000 and 100 that makes about 891.9 s, and the count must still be 1. The next 8000
    // and 100 bring it to about 900 s, so shortening a run() above can leave the count standing.
    platform::engine().clock.advance(890000);
    run(100);
    EXPECT_EQ(online::forcedDownloadCount(), 1) << "not before 900 s";
    platform::engine().clock.advance(8000);
    run(100);
    EXPECT_EQ(online::forcedDownloadCount(), 0);
    online::openNestaraResultDialog(nr::kResultContentUpdateRequired, record);
    run(600);
    EXPECT_EQ(title(), L("PACKAGE_REQUIRED_DOWNLOAD_TITLE"));
    // Cancel: the warning, whose OK says not up to date.
    ASSERT_TRUE(popup()->button("cancel"));
    tapOn(*popup()->button("cancel"));
    run(600);
    EXPECT_EQ(title(), L("PACKAGE_DOWNLOAD_NEEDED_TITLE"));
    tapOn(*popup()->button("ok"));
    run(600);
    // One result came from the download and one from this cancelled offer. The
    // incompatible-version dialog in between, closed by force, added none.
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1]["isContentUpToDate"], Value(false));
    EXPECT_EQ(screens, 1);
    app->assets = nullptr;
}

}  // namespace
