#pragma once
// The word filter: restricted words in a text become as many "*" as they have characters.
// The word list is util/profanityfilter.json in the resources (a JSON list of words), read at
// first use.

#include <string>
#include <string_view>
#include <vector>

namespace util::profanityfilter {

// The text with every restricted word found in it (ignoring ASCII case, also inside longer
// words) replaced by one "*" per character.
std::string censorWord(std::string_view text);

// Replaces the word list (empty words are dropped).
void setWords(std::vector<std::string> words);
// Reads the word list from a JSON list; false (logged, list unchanged) when missing or bad.
bool loadWords(const std::string& path);
const std::vector<std::string>& words();

}  // namespace util::profanityfilter
