#pragma once
// The house browser's rules, apart from its scene: the view modes (assets/data/nestara/viewModes.json),
// the batch of random players each opening shows, which friend button the name panel offers, the
// search text and the checks on players the online world sends (top lists and search pages).

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace game::views::nestaraBrowser {

enum Mode { kViewModeRandom = 1, kViewModeFriends = 2, kViewModeTopPlayers = 3, kViewModeSearch = 4, kViewModeLoading = 5 };

struct ModeRow {
    std::string mode, list, coverFlow;
    int value = 0;
    std::optional<int> visitMode;  // none for the loading mode
};
// The table's rows in order (the five modes).
const std::vector<ModeRow>& modes();
const ModeRow* modeRow(int value);

// The random players an opening shows: `batch` entries of a list of `count` taken cyclically from
// `start` (taken as 1 below 1 or beyond the list), and the start of the next opening.
struct Batch {
    std::vector<int> indices;  // 1-based
    int next = 1;
};
Batch randomBatch(int count, int start, int batch);

// The name panel's buttons for the current player.
struct Buttons {
    bool add = false, remove = false;
};
Buttons friendButtons(int mode, bool isFriend, bool isSelf, size_t friends, size_t maxFriends);

// The typed search text cut to its first maxBytes bytes, never inside a UTF-8 character.
std::string cutSearchText(const std::string& text, size_t maxBytes);
// An address search when the text holds an at sign anywhere.
bool isAddressSearch(const std::string& text);

// The island picture of a house type (1 standard, 2 enchanted castle, 3 haunted house) in the
// islands sheet, for the house list and the hub's own house.
const char* islandFrame(double houseType);

// A player from the online world as a list entry {UN, AI, H, HT, N}, or nil when its name is no
// text of 1 to 32 bytes. AI and H not whole numbers in range become 1 and 0, a house type other than
// 1 to 3 the standard house (1), N is kept when it is a short text or a whole number.
platform::Value checkedPlayer(const platform::Value& record);

}  // namespace game::views::nestaraBrowser
