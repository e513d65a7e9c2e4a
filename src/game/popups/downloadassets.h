#pragma once
// The asset update popup ("downloadassets"): brings the downloadable content up to date while the
// player waits. It checks with the asset downloader, downloads with a megabyte bar while egg-type
// hints turn, installs with a percentage, reloads `B` and the texts, and tells its opener once,
// {isContentUpToDate}, when it closes. A running background download is stopped first, and the
// popup waits only while the downloader is still busy with it: an icon whose download already
// ended is not waited for.
//
// Arguments: force, onClosed (function of {isContentUpToDate}), buttons.cancel.onRelease,
// closeOnOutsideTap (false); the rest passes to the popup engine.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/widgets/popups/base.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace comps {
class progressbar;
class spinner;
}  // namespace comps

namespace popups::downloadassets {

constexpr const char* kWarningIcon = "art/menus/loading/icon_popup_warning.png";
constexpr const char* kWifiIcon = "art/menus/loading/icon_popup_wifi.png";

// The message of a failed result: title, body, icon.
struct ErrorText {
    const char* title;
    const char* body;
    const char* icon;
};
ErrorText errorFor(int result);
// The installing percentage: floor(unzipped x 100 / max(unzipped, maxUnzipped)), 0 when both are 0.
int percentage(int unzipped, int maxUnzipped);

class State : public platform::Object {
public:
    const char* typeName() const override { return "downloadassets"; }
    std::weak_ptr<Popup> popup;
    bool force = false;
    platform::Value onClosed, openerCancel;
    double available = 0, ready = 0;
    std::optional<int> lastError;
    double total = 0, reported = 0, bytesAvailable = 0;
    int unzipped = 0, maxUnzipped = 0;
    bool installing = false, closed = false;
    bool leaving = false;  // cancelled: closing, whatever the downloader answers
    std::vector<std::string> eggTypes;
    int ticks = 0;
    int hintIndex = 0;
    std::shared_ptr<comps::progressbar> bar;
    std::shared_ptr<comps::spinner> spinner;
    platform::DisplayObjectPtr eggicon;

    void checkIfActive();
    void checkForUpdates();
    void startDownload();
    void startUnzipping();
    void handleErrorResult(const platform::Value& event);
    void showErrorPopup(const ErrorText& text);
    void onCancelled(const platform::Value& event);
    void displayEggInfo(int index);
    void tick();
    bool gone() const;
    void showBar();
    void finishClose();
};

PopupPtr create(const platform::Value& args);
std::shared_ptr<State> stateOf(const PopupPtr& popup);

}  // namespace popups::downloadassets
