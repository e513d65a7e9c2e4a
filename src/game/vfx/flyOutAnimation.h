#pragma once
// The fly-out of a reward: after startDelay the object grows to scaleTarget over rewardTime and
// moves sideways by xDelta (linear) and to yTarget (bounce-out), both over twice rewardTime; three
// rewardTimes later it shrinks to 0.001 and flies to the top left of its parent,
// (-(W + object width) / 2, -(H - object height) / 2) with W x H the visible screen, over twice
// rewardTime; with removeSelf it is removed three rewardTimes after that. Removing the object
// earlier cancels its timers and tweens.

#include <optional>

#include "platform/display/object.h"

namespace vfx::flyOutAnimation {

struct Options {
    platform::DisplayObjectPtr displayObject;
    double startDelay = 300;
    double rewardTime = 200;
    std::optional<double> xDelta;   // a random move within a third of the visible width either way
    std::optional<double> yTarget;  // half of (the visible height - the object's height)
    double scaleTarget = 1;
    bool removeSelf = false;
};

void Play(const Options& options);

}  // namespace vfx::flyOutAnimation
