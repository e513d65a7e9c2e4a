#pragma once
// Suggested egg names (`randomNames`): a random first word and, after one blank, a random second
// word that still fits within the longest allowed name (`maxEggNameLength` of B, in bytes). The
// naming and renaming popups' dice put the result into the name field.

#include <functional>
#include <string>
#include <vector>

namespace data::randomNames {

// The two word lists (plain ASCII). Two first words stand twice, so they come up twice as often;
// one second word is empty (the first word alone).
const std::vector<std::string>& firstWords();
const std::vector<std::string>& secondWords();

// A name of at most maxBytes bytes; draw(n) gives a whole number from 1 to n. The search for a
// second word walks the list once at most: a limit too small for the drawn first word (a
// downloaded value can be anything) gives that word cut to the limit, never a search for ever.
std::string getName(double maxBytes, const std::function<int(int n)>& draw);
// With the game's generator and B's maxEggNameLength.
std::string getName();

}  // namespace data::randomNames
