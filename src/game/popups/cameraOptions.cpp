/*
 * Opens a popup with two choices, a photo or a screen recording, and handles what follows each.
 * The photo goes through a replaceable hook that by default asks the current care scene to take
 * it. The recording goes through the replay service, whose events come back to one handler that
 * updates the service's state, tells the rest of the game through runtime events and shows the
 * preview or the error.
 */
#include "game/popups/cameraOptions.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/careScene.h"
#include "game/context.h"
#include "game/widgets/popups/toolkit.h"
#include "game/uiservices/replays.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace popups::cameraOptions {

using platform::tbl;
using platform::Value;

namespace {

std::shared_ptr<util::replays> service() {
    auto app = game::context();
    return app ? app->replays : nullptr;
}

void startRecording() {
    if (auto r = service()) r->startRecording([](const Value& e) { onRecordingEvent(e); });
}

}  // namespace

// Returns a reference to the one stored hook, so assigning to it replaces what the photo button
// does from then on.
std::function<void()>& photoHook() {
    static std::function<void()> hook = [] {
        auto app = qvl1100::APP();
        auto view = app ? app->getCurrentView() : nullptr;
        // A current view that is not a care scene is passed over silently; only a missing view is
        // logged.
        if (auto care = std::dynamic_pointer_cast<game::CareScene>(view)) care->takePicture("camera");
        else if (!view) Log::warn("CameraOptions: no current view to take the picture");
    };
    return hook;
}

void onRecordingEvent(const Value& event) {
    auto r = service();
    const std::string phase = event["phase"].toString("");
    // An event without a result reads as -1.
    const bool success = event["result"].toNumber(-1) == util::replays::kReplayResultSuccess;
    if (phase == "began") {
        Log::debug("*** REPLAYS *** : Started recording");
        // A recording that failed to start leaves the flag and the indicator alone and sends no
        // event.
        if (!success) return;
        if (r) r->recording = true;
        if (r) r->showIndicator(true);
        platform::runtime().dispatchEvent(tbl({{"name", "evtReplaysStartedRecording"}}));
    } else if (phase == "ended") {
        Log::debug("*** REPLAYS *** : Stopped recording");
        // The state is reset and the stop event sent whether or not the recording succeeded, so
        // the indicator cannot stay on after a failure. Only then does the result decide between
        // the error popup and the preview, and a success without a replay shows neither.
        if (r) r->recording = false;
        if (r) r->showIndicator(false);
        platform::runtime().dispatchEvent(tbl({{"name", "evtReplaysStoppedRecording"}}));
        if (!r) return;
        if (!success) r->showErrorPopup(event);
        else if (event["replayAvailable"].truthy()) r->showPreview();
    }
}

PopupPtr open() {
    auto photo = platform::fn([](const platform::Args&) -> Value {
        // The hook is looked up at the press, so one replaced while the popup is open is the one
        // that runs; an empty hook does nothing.
        if (auto& h = photoHook()) h();
        return {};
    });
    auto replay = platform::fn([](const platform::Args&) -> Value {
        // The popup closes now; the recording starts once it has gone.
        platform::engine().timers.performWithDelay(kit::tuning("POPUP_TRANSITION_TIME"), [](const Value&) { startRecording(); });
        return {};
    });
    return openTemplate("CameraOptions",
                        tbl({{"buttons", tbl({{"snapshot", tbl({{"button", tbl({{"onRelease", photo}})}})},
                                              {"replay", tbl({{"button", tbl({{"onRelease", replay}})}})}})}}));
}

}  // namespace popups::cameraOptions
