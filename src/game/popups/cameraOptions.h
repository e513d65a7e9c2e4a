#pragma once
// The camera's choice between a photo and a screen recording (template "CameraOptions"). The photo
// asks the current view's takePicture("camera"); the recording closes the popup first and asks the
// replays service after POPUP_TRANSITION_TIME, so the popup is gone from the recording. The
// recording outlives the popup: onRecordingEvent shows and hides the indicator and dispatches
// "evtReplaysStartedRecording" / "evtReplaysStoppedRecording" (the camera buttons follow them).

#include <functional>
#include <string>

#include "game/widgets/popups/base.h"

namespace popups::cameraOptions {

// Opens the popup; null when it cannot be built.
PopupPtr open();
// What a recording event does ({phase, result, replayAvailable}).
void onRecordingEvent(const platform::Value& event);
// The photo: by default the current view's takePicture("camera"); tests replace it.
std::function<void()>& photoHook();

}  // namespace popups::cameraOptions
