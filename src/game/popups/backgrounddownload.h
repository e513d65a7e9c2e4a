#pragma once
// The background download popup ("backgrounddownload"): how far the download icon's background
// download has come, in megabytes; cancel stops it; once everything has arrived, restart goes
// back to the title screen, whose update check installs the packages. It downloads nothing
// itself: the icon feeds it through setProgress and closes it on a failure.
//
// Arguments: cancel.onRelease (the opener's, after the downloader was told to cancel),
// completeButtons.restart.onRelease (the opener's, after the restart began), onClosed (once, no
// arguments); a tap outside always closes it.

#include <memory>

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace comps {
class progressbar;
}

namespace popups::backgrounddownload {

class State : public platform::Object {
public:
    const char* typeName() const override { return "backgrounddownload"; }
    std::weak_ptr<Popup> popup;
    std::shared_ptr<comps::progressbar> bar;
    platform::Value openerCancel, openerRestart, onClosed;
    int ticks = 0;
    bool stopped = false, closed = false, complete = false;
    // {transferred, available} in bytes (missing: 0 and 1).
    void setProgress(const platform::Value& progress);
    void animate();
};

PopupPtr create(const platform::Value& args);
std::shared_ptr<State> stateOf(const PopupPtr& popup);

}  // namespace popups::backgrounddownload
