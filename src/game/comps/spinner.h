#pragma once
// The waiting spinner: two rings ("art/global_assets/animation/vfx_spinner.png") turned each frame
// by their speeds (degrees a frame) while spinning. Options parent, secondSpinner (false hides the
// first ring), smallScale 1, bigScale 1.25, smallSpeed 3, bigSpeed -2. Removing the group stops it.
// And the puff: a ten-frame cloud that plays once over 417 ms, fades and removes itself.

#include <memory>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps {

class spinner : public std::enable_shared_from_this<spinner> {
public:
    static std::shared_ptr<spinner> create(const platform::Value& options = {});

    platform::GroupPtr ui;
    platform::ImageObjectPtr small, big;
    double smallSpeed = 3, bigSpeed = -2;
    bool spinning = false;

    // Starts spinning and shows the rings (only the big one unless effectLevel is "high" or
    // "medium"); fades in after the delay.
    void play(double fadeDelay = 0, const platform::Value& options = {});
    void stop();
    // One frame of turning; nothing once the group is removed.
    void update();
};

// The puff at {x, y, xScale, yScale, parent}; gone after it played.
platform::DisplayObjectPtr poofAnimation(const platform::Value& options);

}  // namespace comps
