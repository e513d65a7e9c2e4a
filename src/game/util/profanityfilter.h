#pragma once
// The word filter: blocked entries in names players see. The list is util/profanityfilter.json in
// the resources (a JSON list of lower-case entries; its order decides which entry is reported
// first), read at first use. Entries the censoring could not finish on are refused at load with a
// log line: ones with an upper-case ASCII letter (never found), a first byte outside ASCII, fewer
// than two bytes, or one character followed only by stars.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace util::profanityfilter {

// Byte positions counted from 1, both inclusive.
using Hit = std::pair<size_t, size_t>;

// The leftmost place of the first entry in list order found in the text with A-Z lowered (no word
// boundaries); nothing when no entry occurs.
std::optional<Hit> checkWord(std::string_view text);
// The text with every hit starred out: each hit keeps its first byte as typed and every further
// byte becomes "*", pass after pass until nothing is found. The length never changes.
std::string censorWord(std::string_view text);

// Longest name of another player that is shown; longer ones are cut first.
constexpr size_t kMaxNameBytes = 64;
// A name from another player: cut to kMaxNameBytes at a UTF-8 character boundary, then censored.
std::string censorName(std::string_view name);

// Replaces the list; entries breaking the rules above are refused with a log line.
void setWords(std::vector<std::string> words);
// Reads the list from a JSON list; false (logged, list unchanged) when missing or bad.
bool loadWords(const std::string& path);
const std::vector<std::string>& words();
// Why an entry is refused, or nullptr when it is sound.
const char* entryFault(std::string_view entry);

}  // namespace util::profanityfilter
