#pragma once
// The story download screen ("storydownload"): the new player's first screen, seven pages of the
// opening story in pictures and text that the player leafs through, ending with an enter button.
// Without `skipDownload` it brings the content up to date meanwhile: checks, downloads with each
// package installed as the next one arrives (a percentage bar that pauses and resumes), installs
// the rest, reloads `B` and the texts, and only then shows the enter button. A failure shows one
// message, closes the screen and opens it anew from page 1 when the message goes.
//
// A resume waits until the downloader is idle, no online answer is pending and the paused
// operation's cancel answer has arrived: the downloader turns idle as soon as it is told to stop,
// before the stopped operation answers, so a check started then would run beside it.
//
// Arguments: skipDownload, onClosed (function of {isContentUpToDate}), closeOnOutsideTap (false).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/value/value.h"

namespace comps {
class progressbar;
}

namespace popups::storydownload {

class State : public platform::Object {
public:
    const char* typeName() const override { return "storydownload"; }
    std::weak_ptr<Popup> popup;
    platform::Value args, onClosed;
    bool skipDownload = false, paused = false, errorPending = false, closed = false;
    double available = 0, ready = 0;
    std::optional<int> lastError;
    std::optional<double> totalBytes;
    std::map<std::string, double> bytesPerPackage;
    int page = 0;
    bool cancelAnswerPending = false;  // a paused operation has not answered its cancel yet
    bool pollPending = false;
    int checks = 0;                    // checks started (tests)
    std::shared_ptr<comps::progressbar> bar;
    platform::SpriteObjectPtr fill;
    platform::TransitionHandle hideArrow;
    platform::TimerHandle showArrow;

    void displayNextPage();
    void displayEnterButton();
    // The progress bar and its pause switch, faded in when a download or an unzip starts.
    void showBar();
    void updateProgress();
    void checkIfActive();
    void checkForUpdates();
    void startDownload();
    void startUnzipping();
    void handleErrorResult(const platform::Value& event);
    void showErrorPopup(const char* title, const char* body, const char* icon);
    void setPaused(bool on);
    bool gone() const;
    // An answer of an operation this screen started: a cancel answer ends the wait of a resume.
    bool cancelAnswer(const platform::Value& event);
};

PopupPtr create(const platform::Value& args);
std::shared_ptr<State> stateOf(const PopupPtr& popup);

}  // namespace popups::storydownload
