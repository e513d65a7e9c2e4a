// Random egg names and the name rule of the naming popups: byte lengths, whole UTF-8 characters,
// and the search for a second word that always ends.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/data/randomNames.h"
#include "game/popups/eggRenaming.h"

namespace {

using data::randomNames::firstWords;
using data::randomNames::getName;
using data::randomNames::secondWords;

bool wholeUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

TEST(RandomNames, ListsHoldTheKindsAndSizesOfTheGame) {
    EXPECT_EQ(firstWords().size(), 203u);
    EXPECT_EQ(std::set<std::string>(firstWords().begin(), firstWords().end()).size(), 201u) << "two words stand twice";
    EXPECT_EQ(secondWords().size(), 168u);
    size_t empty = 0, longestFirst = 0;
    for (const auto& w : firstWords()) {
        EXPECT_GE(w.size(), 2u) << w;
        EXPECT_LE(w.size(), 12u) << w;
        longestFirst = std::max(longestFirst, w.size());
        for (char c : w) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << w;
    }
    EXPECT_EQ(longestFirst, 12u);
    for (const auto& w : secondWords()) {
        EXPECT_LE(w.size(), 12u) << w;
        if (w.empty()) ++empty;
    }
    EXPECT_EQ(empty, 1u);
}

// draw answers the first call (the first word) and the second (the start of the search).
struct Drawn {
    int first, start;
    int calls = 0;
    int operator()(int) { return calls++ == 0 ? first : start; }
};

int indexOf(const std::vector<std::string>& list, const std::string& w) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == w) return static_cast<int>(i) + 1;
    return 0;
}

TEST(RandomNames, TheSecondWordFitsTheRoomLeftAndTheSearchEnds) {
    const int longFirst = indexOf(firstWords(), "Grand Master");  // 12 bytes: room 3
    const int shortFirst = indexOf(firstWords(), "R2");          // 2 bytes: room 13
    ASSERT_GT(longFirst, 0);
    ASSERT_GT(shortFirst, 0);
    const int tooLong = indexOf(secondWords(), "Wigglesworth");
    ASSERT_GT(tooLong, 0);
    struct Case {
        const char* what;
        int first, start;
        double limit;
        std::string expect;  // empty: only the length rules are checked
    } cases[] = {
        {"short first word: taken as drawn", shortFirst, tooLong, 16, "R2 Wigglesworth"},
        {"long first word, walk on from a long second word", longFirst, tooLong, 16, ""},
        {"limit as long as the first word: that word alone", longFirst, 1, 12, "Grand Master"},
        {"limit below the first word: cut to the limit", longFirst, 1, 5, "Grand"},
        {"missing limit", longFirst, 1, 0, ""},
    };
    for (const auto& c : cases) {
        for (int start = 1; start <= static_cast<int>(secondWords().size()); start += (c.expect.empty() ? 1 : 1000)) {
            Drawn d{c.first, c.expect.empty() ? start : c.start};
            const std::string name = getName(c.limit, std::ref(d));
            EXPECT_LE(name.size(), static_cast<size_t>(c.limit)) << c.what;
            EXPECT_EQ(name.find("  "), std::string::npos) << c.what;
            if (!name.empty()) {
                EXPECT_NE(name.back(), ' ') << c.what;
            }
            if (!c.expect.empty()) {
                EXPECT_EQ(name, c.expect) << c.what;
            }
            EXPECT_LE(d.calls, 2) << c.what;
        }
    }
}

TEST(NameRule, LengthsAreBytesAndCutsEndOnWholeCharacters) {
    struct Case {
        std::string typed;
        bool valid, cut;
        std::string kept;
    } cases[] = {
        {"P", false, false, "P"},
        {"Pi", true, false, "Pi"},
        {"Sixteen bytes ok", true, false, "Sixteen bytes ok"},
        {"Seventeen bytes!!", true, true, "Seventeen bytes!"},
        {"\xC3\xA9", true, false, "\xC3\xA9"},                       // one character, two bytes
        {"\xC3\xA9\xC3\xA9\xC3\xA9", true, false, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"abcdefghijklmno\xC3\xA9", true, true, "abcdefghijklmno"},  // the 16th byte starts a character
        {"\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", true, true,
         "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85"},  // 18 bytes of stars -> 15
    };
    for (const auto& c : cases) {
        auto j = popups::judgeName(c.typed, 2, 16, [](uint32_t) { return true; });
        EXPECT_EQ(j.valid, c.valid) << c.typed;
        EXPECT_EQ(j.cut, c.cut) << c.typed;
        EXPECT_EQ(j.text, c.kept) << c.typed;
        EXPECT_LE(j.text.size(), 16u);
        EXPECT_TRUE(wholeUtf8(j.text)) << c.typed;
    }
}

// Blanks at either end do not count, so a name of blanks is refused like an empty one; a
// character the game's fonts cannot draw (an emoji would show as a box) is refused with its reason.
// The real fonts judge.
TEST(NameRule, BlankNamesAndCharactersTheFontsLackAreRefusedWithTheirReason) {
    struct Case {
        std::string typed;
        bool valid;
        const char* problem;
        std::string kept = "";  // what the field keeps, when not the typed text
    } cases[] = {
        {"", false, "nameTooShort"},
        {"   ", false, "nameTooShort"},
        {" \t ", false, "nameTooShort"},
        {"\xC2\xA0\xC2\xA0", false, "nameTooShort"},     // no-break spaces
        {"\xE3\x80\x80\xE3\x80\x80", false, "nameTooShort"},  // ideographic spaces
        {"  P  ", false, "nameTooShort"},
        {" Pi ", true, ""},
        {"Pi Po", true, ""},
        {"\xE3\x83\x94\xE3\x83\x94", true, ""},  // Japanese: a fallback face draws it
        {"\xE2\x98\x85Pi", true, ""},              // a star the fonts have
        {"Pi\xF0\x9F\x90\xA3", false, "nameUnsupportedCharacters", "Pi"},  // a chick emoji
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true, ""},  // smileys: the fallback face draws them
        {"\xF0\x9F\xA6\xA9P\xF0\x9F\xA6\xA9", false, "nameUnsupportedCharacters", "P"},  // flamingos
        {"Pi\x07", false, "nameUnsupportedCharacters", "Pi"},  // a control character
    };
    for (const auto& c : cases) {
        auto j = popups::judgeName(c.typed, 2, 16);
        EXPECT_EQ(j.valid, c.valid) << c.typed;
        EXPECT_EQ(j.problem, c.problem) << c.typed;
        EXPECT_EQ(j.text, c.kept.empty() ? c.typed : c.kept) << c.typed;
    }
}

}  // namespace
