#pragma once
// The fly-out of a reward: after startDelay the object grows to scaleTarget over rewardTime and
// moves sideways by xDelta (linear) and to yTarget (bounce-out), both over twice rewardTime; three
// rewardTimes later it shrinks to 0.001 and flies to the top left of its parent,
// (-(content width + object width) / 2, -(content height - object height) / 2), over twice
// rewardTime; with removeSelf it is removed three rewardTimes after that. Removing the object
// earlier cancels what is still to come (the timers hold it weakly).

#include <optional>

#include "platform/display/object.h"

namespace vfx::flyOutAnimation {

struct Options {
    platform::DisplayObjectPtr displayObject;
    double startDelay = 300;
    double rewardTime = 200;
    std::optional<double> xDelta;   // a random move within a third of the content width
    std::optional<double> yTarget;  // the vertical middle of the content
    double scaleTarget = 1;
    bool removeSelf = false;
};

void Play(const Options& options);

}  // namespace vfx::flyOutAnimation
