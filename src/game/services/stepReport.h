#pragma once
// The live record as a streamed headless run reports it after each step (hatchwell --script -):
// what the exerciser compares with the saved game after a kill, and the money the game moved.

#include <string>

#include "platform/value/value.h"

namespace data {
class eggmanager;
}

namespace util::stepReport {

// Listens to the wallet's changes (coins and charms, each with its amount) from now on.
void install();
// One line of JSON: {"wall" (the wall clock's seconds), "view", "coins", "charms", "moved": {"coins": [...], "charms": [...]} since
// the last report (each change {"n": amount, "at": the code that made it, in debug builds}), "items": {id: count}, "wear": {id: "uses/durability"}, "eggs": {id: {status,
// stage, needs..., "hatchPaid" once an insta-hatch is paid}}, "gone": [...], "creatures": {egg id: type}, "tut": {flag: state},
// "tickets"}. During a visit the fields are the player's own (as a save writes them) and "visit" names what the visit
// shows of the visited player alone: {"player", "eggs": [...], "houses": [...], "creatures": {egg id: type}}.
std::string line();
// The fields of line() that the manager's session holds: the summary of its record, during a
// visit the player's own with "visit" beside it.
platform::Value game(const data::eggmanager& manager);
// The same fields of a session record (the live one, or a file read back), without "moved",
// "wall" and "view".
platform::Value summary(const platform::Value& record);

}  // namespace util::stepReport
