#pragma once
// The contract of a sky decor: the visible part of a sky event (lightning, a rainbow, a flying
// saucer ...) or of an ambient effect of the day's weather (the sunbeam, drifting clouds). The
// weather layer makes a decor by its module name, advances it once a frame and destroys it when
// it reports itself complete or when the layer clears it.
//
// `ui` is the decor's group, inside the layer group it was made for; it sits at the origin, so a
// decor draws in that group's coordinates. Decors own their timers and tweens and cancel them in
// `destroy`; late callbacks after it do nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps {

class SkyDecor : public std::enable_shared_from_this<SkyDecor> {
public:
    virtual ~SkyDecor();
    virtual const char* module() const = 0;
    // Builds the decor into ui (called once, right after ui is made).
    virtual void build(const platform::Value& options) = 0;
    virtual void update() {}
    // Decors without a completion live until the layer clears them.
    virtual bool hasCompletion() const { return false; }
    virtual bool isComplete() const { return false; }
    // Cancels the timer and tweens, removes the display objects and the group; once.
    virtual void destroy();

    platform::GroupPtr ui;
    platform::Value myEvent;
    platform::TimerHandle delayTimerHandle;
    std::vector<platform::TransitionHandle> tweens;
    bool destroyed = false;

    // The frame's seconds (the application's fdiff; 1/30 without an application).
    static double frameSeconds();
};

// Makes the decor of a module ("lightning", "rainbow", "sunbeam", "eventclouds" ...) into the
// parent with the options; null for a module no decor has.
std::shared_ptr<SkyDecor> makeSkyDecor(const std::string& module, const platform::Value& options,
                                       const platform::GroupPtr& parent);
// The modules makeSkyDecor knows.
const std::vector<std::string>& skyDecorModules();

}  // namespace comps
