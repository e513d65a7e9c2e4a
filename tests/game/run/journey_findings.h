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
    // The shop-keeper's bubble over the lower edge of the name banner, and over the egg, while he
    // speaks in the first care and the days after.
    {"", "first-day-08-first-care", "overlap", "banner / zaruBubble"},
    {"", "first-day-09-clean", "overlap", "banner / zaruBubble"},
    {"", "first-day-11-navigation", "overlap", "banner / zaruBubble"},
    {"", "first-day-11-navigation", "overlap", "zaririactor / zaruBubble"},
    {"", "first-day-13-feed", "overlap", "banner / zaruBubble"},
    {"", "first-day-13-feed", "overlap", "zaririactor / zaruBubble"},
    {"", "first-day-14-food-shelf", "overlap", "zaririactor / zaruBubble"},
    // His bubble over the shelf's tab it points at (where the line runs to more lines).
    {"ko nb zh_Hans zh_Hant", "first-day-10-inventory", "overlap", "art/menus/wardrobe/tab_cleaning.png / zaruBubble"},
    // His bubble of the basket hint over the front basket (in Korean and Chinese over the left one
    // too, in Chinese, shorter, not over the front one's middle).
    {"", "online-world-31-nursery", "overlap", "a basket: 1 / zaruBubble"},
    // The front checks: the basket hint's bubble over the front basket's middle.
    {"en de es fr it ja ko nb pt", "online-world-31-nursery", "front", "a basket: 1 / zaruBubble"},
    // The merging game: after the results' replay the wallet stays over the game's quit button,
    // which a tap no longer reaches (the back key quits).
    // Past the first run the shop-keeper's bubble on the left stands at 0.47 of the height, below
    // the scene's top-left buttons (the first run keeps it left of the egg), and there over the egg,
    // the lamp, the houses of the neighbourhood and the nursery's back door.
    {"en de es fr it ja ko nb pt zh_Hant", "first-day-36-tutorial-over", "overlap", "zaririactor / zaruBubble"},
    {"en de es fr it ja nb pt", "online-world-31-nursery", "overlap", "backDoor / zaruBubble"},
    {"ko zh_Hans zh_Hant", "online-world-31-nursery", "overlap", "a basket: 2 / zaruBubble"},
    {"ko zh_Hans zh_Hant", "online-world-31-nursery", "front", "a basket: 2 / zaruBubble"},
    {"ko", "returning-days-12-hood-again", "overlap", "backyardBuilding / zaruBubble"},
    {"en de es fr it ja ko nb pt", "returning-days-12-hood-again", "overlap", "house / zaruBubble"},
    {"", "returning-days-15-asleep", "overlap", "playroomLamp / zaruBubble"},
    {"en de es fr it ja nb pt", "returning-days-15-asleep", "overlap", "zaririactor / zaruBubble"},
    {"", "returning-days-16-next-morning", "overlap", "playroomLamp / zaruBubble"},
    {"en de es fr it ja nb pt", "returning-days-16-next-morning", "overlap", "zaririactor / zaruBubble"},
    {"ko", "returning-days-3-02-neighbourhood", "overlap", "backyardBuilding / zaruBubble"},
    {"en de es fr it ja ko nb pt", "returning-days-3-02-neighbourhood", "overlap", "house / zaruBubble"},
};
