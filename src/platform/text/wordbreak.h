#pragma once
// Whether a text's lines broke inside a word: a name set too large for its box.

#include <string>

#include "platform/text/text.h"

namespace platform::text {

// Whether the layout of utf8 broke a line inside a word (between two letters or digits of a
// Latin, Greek or Cyrillic word, or of a katakana run) because the word is wider than the box.
bool breaksInsideAWord(const std::string& utf8, const Layout& layout);

}  // namespace platform::text
