#pragma once
// The conditions of a tutorial rule: 50 fields tested in a fixed order against the dispatched
// event and the game's state. A field the rule lacks holds; the count condition (48th) always
// raises the rule's trigger count when it is reached. Single values become one-element lists in
// place; a list holds when any value matches.

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace addons {
class addonTutorial;
}

namespace tutorial {

using ConditionFn = bool (*)(const platform::Value& rule, const platform::Value& event);
struct Condition {
    const char* field;
    ConditionFn test;
    // The event fields the condition reads (space-separated): every event of a rule that has the
    // condition declares them, or the rule is refused at load. Fields it only probes (an egg or a
    // view, when the event carries one) are not listed.
    const char* eventFields = nullptr;
};

// The 50 conditions in the order they are tested.
const std::vector<Condition>& conditions();
// True when every condition holds; stops at the first that fails.
bool testConditions(addons::addonTutorial& engine, const platform::Value& rule, const platform::Value& event);

// The seven minigame rooms.
bool isMinigameRoom(const std::string& room);

}  // namespace tutorial
