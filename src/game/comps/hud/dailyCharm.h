#pragma once
// The daily charm: a charm icon that wobbles on the first two taps and flies away on the third,
// giving the player one charm (saved at once). Taps during a wobble or after the third are
// ignored. A pause longer than B.DAILY_CHARM_TAP_THRESHOLD_TIME seconds between taps starts the
// count again (seconds compared with seconds).
//
// Options: parent.

#include <memory>

#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class dailyCharm : public std::enable_shared_from_this<dailyCharm> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.dailyCharm";
    static constexpr const char* kImage = "art/global_assets/icon/icon_charm.png";
    static std::shared_ptr<dailyCharm> create(const platform::Value& options);

    platform::GroupPtr group;
    int touchCount = 0;
    bool touchable = true;
    double touchTime = 0;
    bool given = false;

    // A release on the icon.
    void onTap();
    void shake();
    void destroy();

private:
    dailyCharm() = default;
    std::shared_ptr<widgets::SimpleButton> button_;
};

}  // namespace comps
