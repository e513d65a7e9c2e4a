#include "game/util/profanityfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"

namespace pf = util::profanityfilter;

namespace {

struct FilterTest : ::testing::Test {
    std::vector<std::string> saved;
    void SetUp() override { saved = pf::words(); }
    void TearDown() override { pf::setWords(saved); }
};

TEST_F(FilterTest, ShippedListIsSound) {
    ASSERT_FALSE(pf::words().empty());
    for (const auto& w : pf::words()) EXPECT_EQ(pf::entryFault(w), nullptr) << w;
    EXPECT_EQ(pf::censorWord("Shitface"), "S***face");
    EXPECT_EQ(pf::censorWord("Eggbert"), "Eggbert");
    // every shipped entry has three bytes or more: two-byte texts never change
    for (const char* s : {"ab", "Sh", "!*", "ñ"}) EXPECT_EQ(pf::censorWord(s), s);
}

TEST_F(FilterTest, CheckWordGoesByListOrder) {
    pf::setWords({"worse", "bad", "dba"});
    struct Case {
        const char* in;
        std::optional<pf::Hit> hit;
    } cases[] = {
        {"Eggbert", std::nullopt},
        {"a bad egg", pf::Hit{3, 5}},
        {"bad then worse", pf::Hit{10, 14}},  // the list's first entry wins over the text's first hit
        {"BADLY", pf::Hit{1, 3}},             // capitals don't hide an entry
        {"oddbad", pf::Hit{4, 6}},            // no word boundaries
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::checkWord(c.in), c.hit) << c.in;
}

TEST_F(FilterTest, CensorKeepsFirstByteAndLength) {
    pf::setWords({"bad", "worse", "bañ", "a.b", "two words"});
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"BadEgg", "B**Egg"},
        {"so bad, WORSE", "so b**, W****"},
        {"badbad", "b**b**"},
        {"xbañx", "xb***x"},  // "ñ" is two bytes and becomes two stars
        {"a.b axb", "a** axb"},  // punctuation is an ordinary character
        {"Two Words", "T********"},
        {"Ñu", "Ñu"},  // only A-Z fold case
    };
    for (const auto& c : cases) {
        std::string out = pf::censorWord(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(out.size(), std::string(c.in).size()) << c.in;
    }
}

TEST_F(FilterTest, EntriesThatWouldNeverEndAreRefused) {
    LogCapture log;
    pf::setWords({"Bad", "ñu", "x", "", "a*", "b***", "ok", "a**b"});
    EXPECT_EQ(pf::words(), (std::vector<std::string>{"ok", "a**b"}));
    EXPECT_EQ(log.lines.size(), 6u);
    EXPECT_EQ(pf::censorWord("a**b a**bc"), "a*** a***c");
}

TEST_F(FilterTest, OtherPlayersNamesAreCutAtACharacter) {
    pf::setWords({"bad"});
    std::string longName = std::string(pf::kMaxNameBytes - 1, 'e') + "ñbad";
    std::string shown = pf::censorName(longName);
    EXPECT_EQ(shown, std::string(pf::kMaxNameBytes - 1, 'e'));  // "ñ" would straddle the cut
    EXPECT_EQ(pf::censorName("Mr Bad"), "Mr B**");
}

}  // namespace
