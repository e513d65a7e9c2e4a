#pragma once
// Faults the journeys' lint finds that are not mended yet (journey_lint_test.cpp). Each names the
// languages it comes in ("" for all, else codes apart by spaces), the screen (a part of its name),
// the kind of fault and the object (a part of its label; "$L:KEY" is that key's text). A listed
// fault that no longer comes fails the lint: delete its entry when its screen is mended.
#include <vector>

struct Finding {
    const char* languages;
    const char* screen;
    const char* kind;
    const char* what;
};

// Being mended elsewhere (none now).
const std::vector<Finding> kBeingMended = {};

// Found by the lint, not mended yet (none now).
const std::vector<Finding> kJourneyOpen = {};
