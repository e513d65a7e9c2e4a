// The camera's choice popup: the photo through the current view, the video button that closes the
// popup at once and asks for the recording only after the popup's closing time, and what each
// recording event does to the indicator, the events and the error popup.
#include "game/dialogs/app_fixture.h"

#include "game/popups/cameraOptions.h"
#include "game/widgets/popups/toolkit.h"
#include "game/uiservices/replays.h"

using namespace testdialogs;

namespace {

// Adds to the application fixture a log of the recording events sent through the runtime, kept in
// order of arrival, so a test can check both what was told and how often.
struct CameraTest : AppFixture {
    std::vector<std::string> events;
    std::vector<platform::ListenerId> ids;
    void SetUp() override {
        AppFixture::SetUp();
        for (const char* n : {"evtReplaysStartedRecording", "evtReplaysStoppedRecording"})
            ids.push_back(platform::runtime().addEventListener(n, [this, n](const Value&) -> Value {
                events.push_back(n);
                return {};
            }));
    }
    void TearDown() override {
        for (auto id : ids) platform::runtime().removeEventListener(id);
        // A test's hook may refer to its own local variables, which are gone by now, so it is
        // cleared before the game is shut down.
        popups::cameraOptions::photoHook() = nullptr;
        AppFixture::TearDown();
    }
    static popups::PopupPtr active() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    // Walks from the popup's "buttons" group to the group named by which, then to its "button"
    // child. A missing row or group gives null; p itself must not be null.
    static platform::DisplayObjectPtr choice(const popups::PopupPtr& p, const char* which) {
        auto row = std::dynamic_pointer_cast<platform::Group>(p->childNamed("buttons"));
        auto g = row ? std::dynamic_pointer_cast<platform::Group>(popups::child(*row, which)) : nullptr;
        return g ? popups::child(*g, "button") : nullptr;
    }
};

}  // namespace

TEST_F(CameraTest, ThePhotoGoesToTheViewAndTheVideoWaitsForThePopupToGo) {
    int photos = 0;
    popups::cameraOptions::photoHook() = [&] { ++photos; };
    auto p = popups::cameraOptions::open();
    ASSERT_TRUE(p);
    run(600);
    tapOn(*choice(p, "snapshot"));
    run(600);
    EXPECT_EQ(photos, 1);
    EXPECT_TRUE(p->destroyed);

    p = popups::cameraOptions::open();
    ASSERT_TRUE(p);
    run(600);
    ASSERT_TRUE(app->replays);
    auto video = choice(p, "replay");
    ASSERT_TRUE(video);
    EXPECT_FALSE(p->destroyed);
    tapOn(*video);
    run(50);
    // Holds if the popup is either disabled or already destroyed, so it does not depend on how far
    // the closing has got after 50 ms.
    EXPECT_FALSE(p->enabled && !p->destroyed) << "the popup closes at once";
    EXPECT_EQ(app->replays->recordingsAsked, 0) << "not asked while the popup closes";
    // The wait is built from the popup's own tuning value, with 300 ms to spare, so it follows a
    // change of the transition time.
    run(popups::kit::tuning("POPUP_TRANSITION_TIME") + 300);
    EXPECT_TRUE(p->destroyed);
    EXPECT_EQ(app->replays->recordingsAsked, 1);
    // Unsupported without the recorder: no indicator, nothing dispatched.
    EXPECT_FALSE(app->replays->indicator->isVisible());
    EXPECT_TRUE(events.empty());
}

TEST_F(CameraTest, RecordingEventsDriveTheIndicatorTheEventsAndTheErrorPopup) {
    using R = util::replays;
    // The handler is called directly with made-up events, so no real recording is needed.
    popups::cameraOptions::onRecordingEvent(tbl({{"phase", "began"}, {"result", R::kReplayResultSuccess}}));
    EXPECT_TRUE(app->replays->indicator->isVisible());
    EXPECT_EQ(events, std::vector<std::string>{"evtReplaysStartedRecording"});
    popups::cameraOptions::onRecordingEvent(tbl({{"phase", "ended"}, {"result", R::kReplayResultSuccess}, {"replayAvailable", true}}));
    EXPECT_FALSE(app->replays->indicator->isVisible());
    EXPECT_EQ(events.back(), "evtReplaysStoppedRecording");
    EXPECT_EQ(app->replays->previewsShown, 1);
    EXPECT_FALSE(active());
    // A failed recording: the indicator goes and the stop is told before the error popup.
    popups::cameraOptions::onRecordingEvent(tbl({{"phase", "began"}, {"result", R::kReplayResultSuccess}}));
    popups::cameraOptions::onRecordingEvent(tbl({{"phase", "ended"}, {"result", -5804}}));
    EXPECT_FALSE(app->replays->indicator->isVisible());
    // Two starts and two stops make four. They are counted before any further frame runs, while
    // the error popup gets its frames below.
    EXPECT_EQ(events.size(), 4u);
    run(400);
    auto err = active();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->args["title"]["text"].toString(""), L("video_record_error_title"));
    EXPECT_FALSE(err->button("cancel")) << "no replay to show: a plain Ok";
    // Still the one preview from the first recording; the failed one added none.
    EXPECT_EQ(app->replays->previewsShown, 1);
}
