#pragma once
// The online user card: in the bottom-left corner while visiting, the visited player's avatar and
// user name and, when that player is not yet a friend, an add-friend button. With autoHide (the
// care scene) the name plate slides away after B.NESTARA_OVERLAY_HIDE_DELAY ms and comes back
// when the avatar is touched.
//
// The name and the avatar id come from the online world: a name that is not plain text of at most
// 32 bytes shows "???", an avatar id that is not a whole number from 1 to 10000 the first avatar;
// both are logged. The name is shown through the name filter (util::profanityfilter::censorName).
//
// Options: parent, userAvatar, userName, addFriend (exactly true), autoHide.

#include <memory>
#include <string>

#include "game/widgets/button.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class NestaraUserOverlay : public std::enable_shared_from_this<NestaraUserOverlay> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.NestaraUserOverlay";
    static constexpr size_t kMaxName = 32;
    static std::shared_ptr<NestaraUserOverlay> create(const platform::Value& options);
    ~NestaraUserOverlay();

    platform::GroupPtr group, avatarGroup, nameGroup;
    platform::DisplayObjectPtr avatarImage;
    platform::TextObjectPtr nameText;
    widgets::ButtonPtr addBtn;
    bool autoHide = false;
    double visibleX = 0, hiddenX = 0;
    std::string state = "visible";
    platform::TransitionHandle transition;
    platform::TimerHandle timer;
    std::string shownName;

    void addFriend();
    void startShowTransition();
    void startHideTransition();
    void startHideTimer();
    bool sliding() const;
    void destroy();

private:
    NestaraUserOverlay() = default;
    void slideTo(double x, bool restartTimer);
};

}  // namespace comps
