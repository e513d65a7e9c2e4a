#pragma once
// The game's tutorial rule table: first-run guidance and the later hints, 115 rules in list order
// (the order in which rules sharing an event are offered it), kept as data in
// "data.tutorial.tutorialrules" (assets/data/tutorial/tutorialrules.json). The engine registers it
// when it is made.
//
// A rule's `action` and `finished` are lists of verb steps. Besides the verbs, a step may name a
// native step ({native = name, ...options}): a piece of the game's own code that a verb cannot say
// (registering for pushes, handing over deliveries, the button of the shop-keeper's button bubble).
// Native steps run at once, inside the rule's run, so the timers and tweens they make belong to it.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace tutorial::tutorialrules {

constexpr const char* kModule = "data.tutorial.tutorialrules";

// A fresh copy of the table's rules (the engine writes into the records it registers). An empty
// list, logged, when the table cannot be read.
platform::Value rules();

// A native step: the current view and the step's options.
using NativeStep = std::function<void(const platform::Value& view, const platform::Value& options)>;
void registerNativeStep(const std::string& name, NativeStep step);
// Null for a name that is not registered.
const NativeStep* nativeStep(const std::string& name);
std::vector<std::string> nativeStepNames();

}  // namespace tutorial::tutorialrules
