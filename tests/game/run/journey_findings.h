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

// Found by the lint, not mended yet.
const std::vector<Finding> kJourneyOpen = {
    // The egg's attribute icons at its feet, inside its box.
    {"", "first-day-15-fed", "overlap", "zaririactor / attributeIcon"},
    {"", "returning-days-16-next-morning", "overlap", "zaririactor / attributeIcon"},
    // The tickled egg grown over the name banner.
    {"", "first-day-21-tickle", "overlap", "zaririactor / banner"},
    // The neighbourhood: the creature standing on the dock's island; the store's awning under the
    // online gate's arch.
    {"", "first-day-hood-01-neighbourhood", "overlap", "dock / art/neighborhood/goofhead.png"},
    {"", "first-day-hood-02-dock-shut", "overlap", "dock / art/neighborhood/goofhead.png"},
    {"", "online-world-02-home-first", "overlap", "dock / art/neighborhood/goofhead.png"},
    {"", "online-world-03-gate", "overlap", "store / nestaraGate"},
    {"", "online-world-24-home", "overlap", "store / nestaraGate"},
    {"", "online-world-25-mailbox-post", "overlap", "store / nestaraGate"},
    {"", "returning-02-after-title", "overlap", "dock / art/neighborhood/goofhead.png"},
    {"", "returning-days-02-neighbourhood", "overlap", "dock / art/neighborhood/goofhead.png"},
    {"", "returning-days-03-hood-store", "overlap", "store / nestaraGate"},
    {"", "returning-days-06-store-left", "overlap", "store / nestaraGate"},
    // The front check: the attribute icons thrown from the egg to the meter pass over each other
    // on their way.
    {"", "returning-days-16-next-morning", "front", "attributeIcon / attributeIcon"},
    // The merging game: after the results' replay the wallet stays over the game's quit button,
    // which a tap no longer reaches (the back key quits).
};
