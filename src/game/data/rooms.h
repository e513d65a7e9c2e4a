#pragma once
// The care scene's rooms ("data.rooms", assets/data/rooms.json): room key -> sub-view module and
// kind ("room" or "minigame"), the direction in which one care room lies from another, the room
// that serves each request kind and the navigation bar's rooms with their button places. Read once;
// a missing table gives empty answers (logged).

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace data::rooms {

constexpr const char* kModule = "data.rooms";

// Every room key, care rooms first, in the table's order.
const std::vector<std::string>& keys();
// "views.svPlayroom" for "playroom"; "" for a key that is no room.
std::string moduleOf(const std::string& key);
bool isRoom(const std::string& key);
bool isMinigame(const std::string& key);
// "left", "right", "up", "down"; "" when the pair is not listed.
std::string direction(const std::string& from, const std::string& to);
// Request kind -> room key (a copy).
platform::Value requestRooms();
// [{room, x, y}] in the bar's order.
platform::Value navRooms();
// The shelf tabs a room offers (a list of item table names); nil for a key without any.
platform::Value shelfTabs(const std::string& key);
// {source, folder, jpg, centred} of a minigame's own background; nil for one without.
platform::Value minigameBackground(const std::string& key);
void reset();

}  // namespace data::rooms
