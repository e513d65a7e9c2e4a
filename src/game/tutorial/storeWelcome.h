#pragma once
// The stores' welcome tips in their first form, until the tutorial's rule table exists: when the
// shop-keeper's store ("vMrZaruStore") or the spell store ("vSpellStore") opens after the first-run
// tutorial, the info bubble shows "TOOLTIP_ZARU_STORE" or "TUTORIAL_SPELL_STORE_WELCOME" 1 s later
// for 15 s, at 80 % (spell store 70 %) of the screen's width and 60 % of its height with its tail
// towards 75 % / 20 %. The loading overlay starting, a popup opening or another view opening ends
// the tip (or its wait). The rules have no count: each opening welcomes again.

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace widgets {
class InfoBubble;
}

namespace tutorial {

class storeWelcome : public std::enable_shared_from_this<storeWelcome> {
public:
    static constexpr double kShowDelayMs = 1000;
    static constexpr double kShowForMs = 15000;

    // Follows the views until destroyed (the tutorial engine owns it and destroys it with itself).
    static std::shared_ptr<storeWelcome> create();
    void destroy();

    // The tip on the screen now, if any.
    std::shared_ptr<widgets::InfoBubble> bubble;

private:
    std::vector<platform::ListenerId> listeners_;
    platform::TimerHandle showTimer_, hideTimer_;
    void viewOpened(const platform::Value& event);
    void finish();
};

}  // namespace tutorial
