#pragma once
// The screen-recording service (APP.replays) on the native library's recorder: a library without
// one (the desktop's) answers "began" with kReplayResultUnsupported, so isActive stays false.
// Loading it publishes the tutorial objects layer as the global `Tutorial`; its recording
// indicator is a hidden group there.

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace util {

class replays : public platform::Object {
public:
    static constexpr const char* kModulePath = "replays";
    const char* typeName() const override { return "replays"; }

    // Publishes `Tutorial` (the given layer) and makes the indicator in it.
    static std::shared_ptr<replays> create(const platform::GroupPtr& tutorialLayer);

    // Replay result codes.
    static constexpr int kReplayResultSuccess = 0;
    static constexpr int kReplayResultUnsupported = -1;
    static constexpr int kReplayResultUnavailable = -2;

    platform::GroupPtr indicator;
    // True from a recording's successful "began" to its "ended".
    bool recording = false;
    // Whether the native library can record the screen and has a recording to show; false
    // without the library and while the application exits.
    static bool isSupported();
    static bool isAvailable();
    // A recording runs (false while the application exits).
    bool isActive() const;
    void stopRecording();
    // Asks for a screen recording; the callback gets {phase "began" | "ended", result,
    // replayAvailable}. Without a recorder: "began" with kReplayResultUnsupported at once.
    using EventFn = std::function<void(const platform::Value& event)>;
    void startRecording(EventFn callback);
    void showIndicator(bool on);
    // The "ended" event's error: "video_record_error_title" with the result's text, as OkCancel
    // whose ok shows the preview when a replay is available, else as Ok.
    void showErrorPopup(const platform::Value& event);
    // The recording's preview, through the recorder (none without one, logged).
    void showPreview();
    // Recordings and previews asked for (tests).
    int recordingsAsked = 0, previewsShown = 0;

    // Where a recording spends its time: seconds per scene or care room (the care scene counts by
    // its rooms), from the scene and room events; reset by a recording's successful start. The end
    // of a recording (whatever its result) sends the analytics event "replays" {replaySeconds,
    // <name>Seconds...}; one that never started sends nothing.
    struct ViewTimes {
        double start = 0, lastViewStart = 0;
        std::string lastView;
        std::map<std::string, double> views;
    } analytics;
    void viewEntered(const std::string& name);
    ~replays() override;

private:
    std::vector<platform::ListenerId> listeners_;
    void countView();
};

}  // namespace util
