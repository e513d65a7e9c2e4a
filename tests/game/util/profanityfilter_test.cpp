#include "game/util/profanityfilter.h"

#include <gtest/gtest.h>

namespace pf = util::profanityfilter;

namespace {

TEST(ProfanityFilter, ShipsAWordList) {
    EXPECT_FALSE(pf::words().empty());
    EXPECT_EQ(pf::censorWord("Shitface"), "****face");
}

TEST(ProfanityFilter, StarsEachCharacterOfEachWord) {
    std::vector<std::string> saved = pf::words();
    pf::setWords({"bad", "worse", "", "ñu"});
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Eggbert", "Eggbert"},
        {"BadEgg", "***Egg"},
        {"so bad, worse", "so ***, *****"},
        {"badbad", "******"},
        {"Ñu", "Ñu"},        // only ASCII letters fold case
        {"ñuñu", "****"},    // one star per character, not per byte
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::censorWord(c.in), c.out) << c.in;
    pf::setWords(saved);
}

}  // namespace
