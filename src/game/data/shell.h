#pragma once
// What the needs simulation asks of the application shell, the dialog stack and the scenes, in the
// form they have until those are built: each call goes through a hook that the shell replaces when
// it provides the real operation (set the hook; calls stay the same).
//
// - timeTravel(flag): nothing without a session user or when the user's `updated` is not in the
//   future; otherwise (clock set back) with true the application is marked time-travelling and goes
//   to the title scene "vTitle" unless it shows it; with false the locked-egg notice ("eggLockedTitle"
//   / "eggLockedDesc") is due, which only logs until the popups exist.
// - openDialog(name, options): a dialog by its module name ("dialogGrow", "dialogHatch"); until the
//   dialog stack exists it only logs.
// - gotoView(name): the application's gotoView (an unknown view logs and changes nothing).
// - hideLoad(): hides the loading overlay; nothing until there is one.
// - delayRequestExpiry(egg): asks the current view when it implements RequestExpiryDelayer (the
//   care scene); false otherwise.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace util::shell {

// A scene that can hold back the expiry of an egg's request (the care scene, while the player is
// in the room where the request is served); it ends the request itself later.
class RequestExpiryDelayer {
public:
    virtual ~RequestExpiryDelayer() = default;
    virtual bool delayRequestExpiry(const std::shared_ptr<data::models::modelEgg>& egg) = 0;
};

using TimeTravelHook = std::function<void(bool)>;
using OpenDialogHook = std::function<void(const std::string&, const platform::Value&)>;
using VoidHook = std::function<void()>;
using DelayHook = std::function<bool(const std::shared_ptr<data::models::modelEgg>&)>;

TimeTravelHook& timeTravelHook();
OpenDialogHook& openDialogHook();
VoidHook& hideLoadHook();
DelayHook& delayRequestExpiryHook();
using GotoViewHook = std::function<void(const std::string&, const platform::Value&)>;
GotoViewHook& gotoViewHook();

void timeTravel(bool flag);
void openDialog(const std::string& name, const platform::Value& options = {});
void hideLoad();
void gotoView(const std::string& name, const platform::Value& options = {});
// The current view's name ("vGame", "vNursery"); "" without one.
std::string currentViewName();
bool delayRequestExpiry(const std::shared_ptr<data::models::modelEgg>& egg);
// Set by timeTravel(true) when the clock stood before the last save.
bool& timeTravelling();

// Every hook back to its default form (tests).
void resetHooks();

}  // namespace util::shell
