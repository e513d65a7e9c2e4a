#pragma once
// The sparkle effect: a group in a parent that spawns `rate` sparkles a second at random points of
// a target's rectangle; each grows to about `maxscale` of a small star while turning at
// `rotatevel` degrees a frame's worth, then fades and goes. The group follows the target with
// updateTarget; destroy stops the spawning and removes the group with its sparkles.

#include <memory>

#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/object.h"

namespace vfx {

class sparkleEffect : public std::enable_shared_from_this<sparkleEffect> {
public:
    static constexpr const char* kSheet = "art/global_assets/particles/vfx_shiny";

    static std::shared_ptr<sparkleEffect> create(const platform::GroupPtr& parent,
                                                 const platform::DisplayObjectPtr& target, double rate,
                                                 double rotatevel, double maxscale);
    void updateTarget(const platform::DisplayObjectPtr& target);
    void toFront();
    void destroy();
    // One sparkle now (the timer's step; tests call it).
    void spawn();

    platform::GroupPtr group;
    double rotatevel = 0, maxscale = 1;

private:
    std::weak_ptr<platform::DisplayObject> target_;
    platform::TimerHandle timer_;
};

}  // namespace vfx
