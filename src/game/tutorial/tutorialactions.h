#pragma once
// The tutorial's verbs (`tutorialactions`): what rules do, each a function of one options table
// with `delay` and `time` in seconds. All work is done through the running rule's timers and
// tweens (addonTutorial::createTimer / createTransitionTo), so a rule lasts until its last verb
// has acted and cancelling it stops what has not happened yet. A verb that misses a required option
// logs and does nothing; one without its object does nothing.

#include <string>

#include "platform/value/value.h"

namespace tutorial::tutorialactions {

// name -> function(options).
platform::Value verbs();
// Calls a verb by name; an unknown name is logged.
void call(const std::string& verb, const platform::Value& options);
// Plays a rule's list of verb steps ({verb = name, ...options}); strings naming objects
// (object, position, target, exclude, size) are resolved as object paths first.
void playSteps(const platform::Value& steps);

// The spring-back curve of "bounce": 76u^5 - 245u^4 + 290u^3 - 150u^2 + 30u, u clamped to 0..1.
double bounceEase(double u);
// The rise and fall of one "pulse" repetition: 0 -> 1 in the first half, back to 0 in the second.
double triangle(double u);

}  // namespace tutorial::tutorialactions
