#pragma once
// The key set every encrypted file of the game is read and written with (`enckey`): five derived
// numbers, the derived 8-character key, and the legacy and current key tables of the file's model.
// As a Value it is the list of eight elements the game passes around:
//   1-5 numbers, 6 the derived key, 7 {shift1..shift4, filler, phrase}, 8 {n1..n5, cipherKey}.

#include <array>
#include <optional>
#include <string>

#include "platform/value/value.h"

namespace qvl1100 {

// Serves the old formats F1 and F2: four shifts of the ring cipher, a filler count and a phrase.
struct qvLegacyKeyTable {
    std::array<int, 4> shifts{};
    int filler = 0;
    std::string phrase;
};

// Serves F3 and F4: five numbers no reader uses and the 8-character cipher key.
struct qvCurrentKeyTable {
    std::array<int, 5> numbers{};
    std::string key;
};

struct qvKeySet {
    std::array<double, 5> numbers{};
    std::string key;  // the derived key
    std::optional<qvLegacyKeyTable> legacy;
    std::optional<qvCurrentKeyTable> current;

    platform::Value toValue() const;
    // None for anything that is not a list of that form.
    static std::optional<qvKeySet> fromValue(const platform::Value& v);
};

}  // namespace qvl1100
