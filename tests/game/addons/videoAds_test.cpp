// Rewarded video through the application's ad slot and the native library's other families, as
// the desktop library answers them and as the stub does.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "game/addons/addonVideoAds.h"
#include "game/data/adService.h"
#include "game/data/tuning/balancing.h"
#include "game/dialogs/app_fixture.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/uiservices/replays.h"
#include "platform/display/textobject.h"
#include "platform/display/touch.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/files.h"

namespace {

using addons::addonVideoAds;
using platform::tbl;
using platform::Value;
namespace ad = data::adService;

// A library whose video never ends.
struct StuckLibrary : util::matLibrary {
    // The request itself is accepted, but the stored result stays in progress and nothing here
    // replaces it. Only a time limit on the asking side can end such a video.
    int adsShowVideo(const Value&) override {
        adResult_ = tbl({{"name", ad::kAdServiceEvent}, {"request", "show_video"}, {"resultcode", ad::kResultInProgress}});
        return ad::kResultSuccess;
    }
};

// Also serves the LibraryServices tests further down, which are an alias of this fixture. It
// counts evtRewardedVideoViewed, the event by which the game learns that a reward was taken.
struct VideoAdsTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<addonVideoAds> ads() { return app->videoAds; }
    // Swaps the application's library in mid-run. The availability flag is cleared so that a later
    // true can only come from the new library's own initialise, not from the one before.
    void use(std::shared_ptr<util::matLibrary> lib) {
        app->matLibrary = std::move(lib);
        ads()->videoAdsAvailable = false;
        // As the start-up does once a library loads.
        std::weak_ptr<addonVideoAds> weak = ads();
        // The library holds this callback and the addon is held by the application, so only a weak
        // pointer is captured: the callback does not keep the addon alive, and does nothing once
        // it is gone.
        ads()->adServiceSetCallback([weak](const Value& r, const Value& l) {
            if (auto a = weak.lock()) a->handleAdServiceResult(r, l);
        });
    }
    double charms() { return user()->getCharms(); }
    int viewedEvents = 0;
    platform::ListenerId viewed = 0;
    void SetUp() override {
        AppFixture::SetUp();
        viewed = platform::runtime().addEventListener("evtRewardedVideoViewed", [this](const Value&) -> Value {
            ++viewedEvents;
            return {};
        });
        run(2000);  // the start-up's own initialise has ended
    }
    void TearDown() override {
        // The listener captures the fixture, so it is taken off the runtime before the application
        // goes down.
        platform::runtime().removeEventListener(viewed);
        AppFixture::TearDown();
    }
};

TEST_F(VideoAdsTest, TheStubsVideoGrantsOneCharmAndASecondRequestIsRefusedToItsOwnListener) {
    use(std::make_shared<util::stubMatLibrary>());
    Value init;
    ads()->adServiceInitialize(tbl({{"UID", "device-1"}, {"SID", "google"}}), [&init](const Value& r) { init = r; });
    run(2700);
    // The default of -99 keeps an initialise that never answered from passing as a success.
    EXPECT_EQ(init["resultcode"].toNumber(-99), ad::kResultSuccess);
    EXPECT_TRUE(ads()->videoAdsAvailable);

    const double before = charms();
    const double seen = user()->data["rewardVideosViewed"].toNumber(0);
    Value first, second;
    // The listener hands the result on to rewardVideoCallback itself, and the charm, the viewed
    // count and the event are expected from that step.
    ads()->adServiceShowVideo(tbl(), [&first](const Value& r) {
        first = r;
        addonVideoAds::rewardVideoCallback(r);
    });
    // Sent while the first is still open. The refusal goes to this listener alone: the first stays
    // without an answer and its action stays pending.
    ads()->adServiceShowVideo(tbl(), [&second](const Value& r) { second = r; });
    run(300);
    EXPECT_EQ(second["resultcode"].toNumber(), ad::kResultFloodProtection);
    EXPECT_TRUE(first.isNil());
    EXPECT_TRUE(ads()->adServiceActionIsPending());
    // 300 and 2400 make 2700 ms, just short of the video's 3000. The next 1200 bring it to 3900,
    // past the end and with time for the result to be passed on.
    run(2400);
    EXPECT_TRUE(first.isNil()) << "the stub's video lasts 3000 ms";
    run(1200);
    ASSERT_FALSE(first.isNil());
    EXPECT_EQ(first["resultdata"]["showVideoResult"].toNumber(), ad::kResultVideoAdViewed);
    EXPECT_EQ(charms(), before + 1);
    EXPECT_EQ(user()->data["rewardVideosViewed"].toNumber(), seen + 1);
    // One event for two requests: the refused one must not count as a viewed video.
    EXPECT_EQ(viewedEvents, 1);
    EXPECT_FALSE(ads()->adServiceActionIsPending());
}

TEST_F(VideoAdsTest, TheDesktopLibraryRefusesVideosAndGrantsNothing) {
    use(std::make_shared<util::matLibrary>());
    Value init, video;
    ads()->adServiceInitialize(tbl({{"UID", "device-1"}}), [&init](const Value& r) { init = r; });
    run(400);
    EXPECT_EQ(init["resultcode"].toNumber(), ad::kResultInitFailed);
    EXPECT_FALSE(ads()->videoAdsAvailable);
    const double before = charms();
    // Forwards the refusal to the reward step just as a success would be, so the unchanged charms
    // show that rewardVideoCallback itself turns a failed result away.
    ads()->adServiceShowVideo(tbl(), [&video](const Value& r) {
        video = r;
        addonVideoAds::rewardVideoCallback(r);
    });
    run(400);
    EXPECT_EQ(video["resultcode"].toNumber(), ad::kResultInitFailed);
    EXPECT_EQ(charms(), before);
    EXPECT_EQ(viewedEvents, 0);
    // Without a library at all the request is refused as well.
    app->matLibrary = nullptr;
    Value none;
    // Has a listener of its own, so the answer cannot be mistaken for the one the desktop library
    // gave before.
    ads()->adServiceShowVideo(tbl(), [&none](const Value& r) { none = r; });
    run(300);
    EXPECT_EQ(none["resultcode"].toNumber(), ad::kResultInitFailed);
}

TEST_F(VideoAdsTest, AVideoStuckInProgressEndsAsATimeout) {
    Value b = data::balancing::load();
    // Shortens the limit so that it runs out within the 4500 ms run below. It has to be published
    // before the request is made.
    b.set("AD_SERVICE_TIMEOUT", 2);
    data::balancing::publish(b);
    use(std::make_shared<StuckLibrary>());
    Value got;
    ads()->adServiceShowVideo(tbl(), [&got](const Value& r) { got = r; });
    run(4500);
    EXPECT_EQ(got["resultcode"].toNumber(), ad::kResultTimeout);
    EXPECT_FALSE(ads()->adServiceActionIsPending());
}

// The reward comes from outside the game: only a whole, bounded amount of a known kind counts.
TEST_F(VideoAdsTest, OnlyAWholeBoundedRewardOfAKnownKindIsGranted) {
    // The numbers coins and charms are the expected gain, and event tells whether
    // evtRewardedVideoViewed is sent. The two are separate: a reward of 0 coins or of an unknown
    // item gives nothing yet still counts as viewed, while a malformed name or amount gives
    // neither.
    struct Case {
        const char* what;
        Value name, amount;
        double coins, charms;
        bool event;
    };
    // The amounts turned away are 2.5 for not being whole, "3" for being text although it reads as
    // a number, -50 for its sign and 1e9 for its size.
    const Case cases[] = {
        {"coins", Value("coins"), Value(5), 5, 0, true},
        {"charms", Value("charms"), Value(2), 0, 2, true},
        {"no coins", Value("coins"), Value(0), 0, 0, true},
        {"a part of a charm", Value("charms"), Value(2.5), 0, 0, false},
        {"an amount as text", Value("charms"), Value("3"), 0, 0, false},
        {"a negative amount", Value("coins"), Value(-50), 0, 0, false},
        {"an amount past the bound", Value("coins"), Value(1e9), 0, 0, false},
        {"a kind that is no text", Value(7), Value(1), 0, 0, false},
        {"an unknown item", Value("no_such_item"), Value(1), 0, 0, true},
        {"no reward at all", Value(), Value(), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewedEvents = 0;
        // Balances carry over from case to case, so each case is measured against its own start.
        // After the 5 coins of the first, the later ones must still show a gain of 0.
        const double coins = user()->getCoins(), ch = charms();
        Value data = tbl();
        // A nil name or amount is left out of the table, so the last case sends result data with
        // no fields at all.
        if (!c.name.isNil()) data.set("showVideoRewardName", c.name);
        if (!c.amount.isNil()) data.set("showVideoRewardAmount", c.amount);
        addonVideoAds::rewardVideoCallback(tbl({{"resultcode", 0}, {"resultdata", data}}));
        EXPECT_EQ(user()->getCoins() - coins, c.coins);
        EXPECT_EQ(charms() - ch, c.charms);
        EXPECT_EQ(viewedEvents, c.event ? 1 : 0);
    }
    // An item id adds that many of the item (the inventory entry {id, src, count, ...}).
    const double held = user()->getItem("bkjavelin", true)[3].toNumber(0);
    EXPECT_TRUE(addonVideoAds::rewardVideoCallback(
        tbl({{"resultcode", 0}, {"resultdata", tbl({{"showVideoRewardName", "bkjavelin"}, {"showVideoRewardAmount", 2}})}})));
    // Entries are counted from 1, so [3] is the count in {id, src, count, ...}. The default of 0
    // covers a user who holds none yet.
    EXPECT_EQ(user()->getItem("bkjavelin", true)[3].toNumber(0), held + 2);
}

using LibraryServices = VideoAdsTest;

TEST_F(LibraryServices, TheDesktopLibraryAnswersTruthfully) {
    util::matLibrary lib;
    EXPECT_FALSE(lib.replayIsSupported());
    Value began;
    // The answer is read with no run in between, so the callback must be called before
    // replayStartRecording returns. An unsupported recorder still answers with the phase "began",
    // and only the result tells that nothing started.
    lib.replayStartRecording([&began](const Value& e) { began = e; });
    EXPECT_EQ(began["phase"], Value("began"));
    EXPECT_EQ(began["result"].toNumber(), -1);  // unsupported
    EXPECT_GT(lib.checkRemainingDiskSpace(), 0);
    EXPECT_EQ(lib.cloudsaveGetStatus(), util::matLibrary::kStatusSignedOut);
    EXPECT_FALSE(lib.cloudsaveUploadData(tbl({{"filename", "a"}, {"savename", "b"}, {"savedesc", "c"}})));
}

TEST_F(LibraryServices, TheStubsCloudSaveWalksItsStatesOneSecondAtATime) {
    auto stub = std::make_shared<util::stubMatLibrary>();
    using L = util::matLibrary;
    // Asking for the list is also what starts the sign-in: the first call gives nil and moves the
    // state on. The caller has to ask again later instead of waiting for a callback.
    EXPECT_TRUE(stub->cloudsaveGetSaveList(tbl()).isNil());
    EXPECT_EQ(stub->cloudsaveGetStatus(), L::kStatusSigningIn);
    const Value down = tbl({{"filename", "session.dat"}, {"savename", "savegame_001"}});
    EXPECT_FALSE(stub->cloudsaveDownloadData(down)) << "busy signing in";
    // Each run of 1100 ms takes the stub just past one step of a second.
    run(1100);
    EXPECT_EQ(stub->cloudsaveGetStatus(), L::kStatusSignedIn);
    // Signed in, the second call starts fetching the list and again gives nil. Only the third, a
    // second later, returns it: an empty table, which means no saves, where nil means not ready.
    EXPECT_TRUE(stub->cloudsaveGetSaveList(tbl()).isNil());
    EXPECT_EQ(stub->cloudsaveGetStatus(), L::kStatusWaiting);
    run(1100);
    Value list = stub->cloudsaveGetSaveList(tbl());
    EXPECT_TRUE(list.isTable());
    // Only after the list has come is the stub free again, so the download refused before is now
    // accepted.
    EXPECT_EQ(list.length(), 0u);
    EXPECT_TRUE(stub->cloudsaveDownloadData(down));
    run(1100);
    const std::string zip = platform::pathFor("savegame_002.zip", platform::Folder::Documents);
    // The archive has to exist first, or its absence after the upload would prove nothing. Its
    // name is the savename with ".zip" added, in the documents folder.
    ASSERT_TRUE(platform::writeFile(zip, "z"));
    EXPECT_TRUE(stub->cloudsaveUploadData(tbl({{"filename", "session.dat"}, {"savename", "savegame_002"}, {"savedesc", "d"}})));
    run(1100);
    EXPECT_FALSE(platform::fileExists(zip)) << "the upload's timer removes the archive";

    // Replays: a second start fails and leaves the first running; the stop answers the first.
    std::vector<Value> one, two;
    stub->replayStartRecording([&one](const Value& e) { one.push_back(e); });
    stub->replayStartRecording([&two](const Value& e) { two.push_back(e); });
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0]["result"].toNumber(), -5803) << "kReplayResultFailedToStart";
    EXPECT_TRUE(stub->replayIsActive());
    stub->replayStopRecording();
    // The first listener has its "began" and its "ended" and nothing from the second start; the
    // second listener was told of its failure only.
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1]["phase"], Value("ended"));
    EXPECT_FALSE(stub->replayIsActive());
    EXPECT_EQ(stub->checkRemainingDiskSpace(), 42);
}

}  // namespace

namespace {

// The game's recording service on the library's recorder: the stub records, the desktop has none.
TEST_F(LibraryServices, RecordingsRunOnTheLibrarysRecorder) {
    ASSERT_TRUE(app->replays);
    std::vector<Value> events;
    auto keep = [&events](const Value& e) { events.push_back(e); };
    // The service uses the library the application holds when a recording starts, so swapping it
    // between the two halves is enough to change the recorder.
    app->matLibrary = std::make_shared<util::matLibrary>();
    app->replays->startRecording(keep);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["result"].toNumber(), util::replays::kReplayResultUnsupported);
    EXPECT_FALSE(app->replays->isActive());
    // The refused start left one event behind. Cleared, so that the two counted below are the
    // stub's "began" and "ended".
    events.clear();
    app->matLibrary = std::make_shared<util::stubMatLibrary>();
    app->replays->startRecording(keep);
    EXPECT_TRUE(app->replays->isActive());
    app->replays->stopRecording();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["phase"], Value("ended"));
    EXPECT_FALSE(app->replays->isActive());
}

}  // namespace

namespace {

// The recorder's error popup reads the replay table: each result's own text (English for every one
// the table names), the unknown text for a code it lacks; a replay that exists offers the preview
// behind Ok beside Cancel, else Ok stands alone.
TEST_F(LibraryServices, TheRecordingErrorPopupSaysWhatTheResultTableSays) {
    ASSERT_TRUE(app->replays);
    app->matLibrary = std::make_shared<util::stubMatLibrary>();
    struct Case {
        double result;
        bool available;
        const char* text;
    } cases[] = {
        {-1, false, "video_record_error_unsupported"},  {-5801, false, "video_record_error_permission"},
        {-5805, false, "video_record_error_space"},     {-5806, true, "video_record_error_interrupt"},
        {-5804, true, "video_record_error_fail"},       {-77, false, "video_record_error_unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A key without a text would come back as the key itself, and the body check further down
        // would then pass with no real text behind it.
        EXPECT_NE(L(c.text), c.text) << "English text";
        const int shownBefore = app->replays->previewsShown;
        // Only result and replayAvailable change from case to case. For -5806 with a replay, the
        // popup shows the interrupted text with both Cancel and Ok; for -77, which the table
        // lacks, the unknown text with Ok alone.
        app->replays->showErrorPopup(tbl({{"phase", "ended"}, {"result", c.result}, {"replayAvailable", c.available}}));
        run(600);
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(p);
        auto body = std::dynamic_pointer_cast<platform::TextObject>(p->childNamed("body"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->text(), L(c.text));
        EXPECT_EQ(p->button("cancel") != nullptr, c.available);
        auto ok = p->button("ok");
        ASSERT_TRUE(ok);
        const auto b = ok->contentBounds();
        // A press and a release at the middle of the button with the same touch id make a tap. The
        // bounds are read after the popup has had its 600 ms to open.
        platform::display::input().touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1);
        platform::display::input().touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1);
        run(1200);
        // Ok opens the preview only where a replay exists; otherwise it just closes the popup. The
        // counter runs on through the cases, so it is compared with its value before this one.
        EXPECT_EQ(app->replays->previewsShown, shownBefore + (c.available ? 1 : 0));
        EXPECT_FALSE(popups::getActivePopup());
    }
}

}  // namespace

namespace {

// A recorder that keeps the analytics it is handed.
struct KeptRecorder final : util::matLibrary {
    // The callback of the recording under way; empty when none is, in which case a stop answers
    // nobody.
    ReplayFn running;
    std::vector<std::pair<std::string, Value>> events;
    bool replayIsSupported() const override { return true; }
    void replayStartRecording(ReplayFn callback) override {
        running = callback;
        running(tbl({{"phase", "began"}, {"result", 0}}));
    }
    void replayStopRecording() override {
        // The kept callback is taken out before it is called, so a second stop, even one made from
        // inside the callback, finds nothing to answer. Each recording ends as interrupted with a
        // replay to show.
        if (auto cb = std::exchange(running, nullptr)) cb(tbl({{"phase", "ended"}, {"result", -5806}, {"replayAvailable", true}}));
    }
    void logEvent(const std::string& name, const Value& data) override { events.emplace_back(name, data); }
    ReplayFn preview;
    // Answers "began" at once and keeps the callback, so that a test can end the preview itself,
    // and more than once.
    void replayShowPreview(ReplayFn callback) override {
        preview = callback;
        preview(tbl({{"phase", "began"}, {"result", 0}}));
    }
};

// A recording counts its seconds per scene and per care room (never under the care scene itself),
// from its start; its end, an interrupted one too, sends "replays"; a start that fails sends nothing.
TEST_F(LibraryServices, ARecordingReportsItsSecondsPerSceneAndRoom) {
    auto rec = std::make_shared<KeptRecorder>();
    app->matLibrary = rec;
    const bool started = app->_anstarted;
    app->_anstarted = true;
    auto& clock = platform::engine().clock;
    // Cut to a whole second so that the offsets passed to at() land on whole seconds and the
    // counts come out even.
    const double t0 = std::floor(clock.wallSeconds());
    auto at = [&](double s) { clock.setWallSeconds(t0 + s); };
    auto room = [](const char* r) { platform::runtime().dispatchEvent(tbl({{"name", "evtRoomOpened"}, {"room", r}})); };
    at(0);
    // The kitchen stays the current room when the recording begins at 100, but its time counts
    // only from there: 5 seconds up to the bathroom at 105, not 105.
    room("kitchen");  // before the recording: not counted
    at(100);
    app->replays->startRecording([](const Value&) {});
    at(105);
    room("bathroom");
    at(108);
    // Leaves the care scene at 108, which closes the bathroom at 3 seconds. The nursery then runs
    // to the stop at 120, for 12. With the kitchen's 5 that makes the 20 of the whole recording.
    app->gotoView("views.vNursery");  // a scene of its own
    run(1000);
    at(120);
    app->replays->stopRecording();
    // Put back as it was found before the checks, since a failing ASSERT below would leave the
    // test early.
    app->_anstarted = started;
    std::vector<Value> sent;
    for (const auto& [name, data] : rec->events)
        if (name.find("replays") != std::string::npos) sent.push_back(data);
    ASSERT_EQ(sent.size(), 1u);
    // The scene opens a frame after it is asked for.
    EXPECT_EQ(sent[0]["replaySeconds"].toNumber(), 20);
    EXPECT_EQ(sent[0]["kitchenSeconds"].toNumber(), 5);
    EXPECT_NEAR(sent[0]["bathroomSeconds"].toNumber(), 3, 0.1);
    EXPECT_NEAR(sent[0]["vNurserySeconds"].toNumber(), 12, 0.1);
    // The time in care is booked on the kitchen and the bathroom; a count for the care scene as
    // well would have those seconds twice.
    EXPECT_TRUE(sent[0]["vGameSeconds"].isNil());

    // A start the recorder refuses: no event.
    rec->events.clear();
    app->matLibrary = std::make_shared<util::matLibrary>();
    app->replays->startRecording([](const Value&) {});
    EXPECT_TRUE(rec->events.empty());
}

// The preview tells the game when it plays and when it is over (the game is silenced between; the
// fixture has no audio device, so the volumes are not seen here); a preview that fails says nothing.
TEST_F(LibraryServices, ThePreviewTellsTheGameWhenItPlaysAndEnds) {
    auto rec = std::make_shared<KeptRecorder>();
    app->matLibrary = rec;
    std::vector<std::string> phases;
    auto heard = platform::runtime().addEventListener("replayPreviewView", [&](const Value& e) -> Value {
        phases.push_back(e["phase"].toString(""));
        return {};
    });
    app->replays->showPreview();
    ASSERT_TRUE(rec->preview);
    // Ends the preview with an error through the kept callback. No phase is sent, and the listener
    // must still hold only the first "began".
    rec->preview(tbl({{"phase", "ended"}, {"result", -5804}}));
    EXPECT_EQ(phases, (std::vector<std::string>{"began"}));
    // The same callback ends once more, now with result 0, and this time the game is told.
    rec->preview(tbl({{"phase", "ended"}, {"result", 0}}));
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
    // The listener writes to a vector local to this test, so it must be removed before the test
    // returns.
    platform::runtime().removeEventListener(heard);
}

}  // namespace
