#pragma once
// Record and list helpers used throughout the game. A record's class link is its lookup record
// (an object made from a class looks its methods up there).

#include <functional>
#include <optional>
#include <string>

#include "platform/value/value.h"

namespace util::tableHelpers {

// Where printTable's lines go: the console, or the logger at DEBUG.
using LineFn = std::function<void(const std::string& line)>;

// Prints value under name ("anonymous" when empty), recursively; the class link is skipped. Keys
// that begin with a letter print as name.key, others as name["key"].
void printTable(const platform::Value& value, const std::string& name = "", bool toLog = false);
// The same, each line handed to out (tests and tools).
void printTable(const platform::Value& value, const std::string& name, const LineFn& out);
// Entries of every kind of key.
size_t size(const platform::Value& record);
// Removes the first element equal to item; its position, none when absent.
std::optional<size_t> removeItem(const platform::Value& list, const platform::Value& item);
// A deep copy: nested records copied, each copy sharing its original's class link. A record met
// twice is copied twice; records with cycles are not supported.
platform::Value deepcopy(const platform::Value& value);
// Fills target's missing entries from defaults, recursively (false counts as present); returns
// target. Defaults are never changed.
platform::Value copyifnil(const platform::Value& target, const platform::Value& defaults);

}  // namespace util::tableHelpers
