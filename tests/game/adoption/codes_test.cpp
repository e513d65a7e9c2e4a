// The code entry popups' rule: the required length in bytes, the friend code's dashes while
// typing, and cuts that never split a character.
#include <gtest/gtest.h>

#include "game/popups/codeEntry.h"

namespace {

using popups::codeEntry::judge;
using popups::codeEntry::Kind;

// Hands typed text to judge and checks its two results together, the text the field keeps and
// whether OK is enabled, because a cut can itself change whether the length is right. The first
// test walks a table of fixed texts for two kinds of code; the second asks requiredLength for the
// length and builds its texts around that. Each call gets its whole input as arguments, so no row
// leans on the one before it.
TEST(CodeEntry, LengthDashesAndCuts) {
    struct Case {
        const char* what;
        Kind kind;
        std::string typed;
        // True when the edit took characters away. Without this flag "abc", left after deleting
        // the dash of "abc-", would get its dash straight back and the player could never delete
        // past it.
        bool removed;
        // Fifteen letters and a two-byte character make 17 bytes. A cut at 16 would keep half of
        // that character, so it goes whole: 15 bytes stay and OK is off.
        std::string kept;
        bool ok;
    } cases[] = {
        {"id: 15 characters", Kind::ZaririId, std::string(15, 'a'), false, std::string(15, 'a'), false},
        {"id: the 16th enables", Kind::ZaririId, std::string(16, 'a'), false, std::string(16, 'a'), true},
        {"id: a 17th is cut", Kind::ZaririId, std::string(17, 'a'), false, std::string(16, 'a'), true},
        {"id: letters keep their case", Kind::ZaririId, "AbCdEfGhIjKlMnOp", false, "AbCdEfGhIjKlMnOp", true},
        {"id: a cut inside a character leaves it short", Kind::ZaririId, std::string(15, 'a') + "\xC3\xA9", false,
         std::string(15, 'a'), false},
        {"id: a two-byte character counts twice", Kind::ZaririId, std::string(14, 'a') + "\xC3\xA9", false,
         std::string(14, 'a') + "\xC3\xA9", true},
        {"friend: three characters get a dash", Kind::FriendCode, "abc", false, "abc-", false},
        {"friend: deleting back over a dash adds none", Kind::FriendCode, "abc", true, "abc", false},
        {"friend: the seventh", Kind::FriendCode, "abc-def", false, "abc-def-", false},
        {"friend: no dash at eleven", Kind::FriendCode, "abc-def-ghi", false, "abc-def-ghi", false},
        {"friend: the dash comes before the twelfth", Kind::FriendCode, "abc-def-ghij", false, "abc-def-ghi-j", false},
        {"friend: a pasted code without dashes", Kind::FriendCode, "abcdefghijklmno", false, "abcdefghijklmno", true},
        {"friend: sixteen is cut to fifteen", Kind::FriendCode, "abc-def-ghi-jklm", false, "abc-def-ghi-jkl", true},
        {"friend: a fourth character without its dash", Kind::FriendCode, "abcd", false, "abc-d", false},
    };
    for (const auto& c : cases) {
        auto e = judge(c.kind, c.typed, c.removed);
        EXPECT_EQ(e.text, c.kept) << c.what;
        EXPECT_EQ(e.okEnabled, c.ok) << c.what;
    }
}

TEST(CodeEntry, TheEggCodeTakesExactlyTheRedeemLength) {
    // Must be at least 1, since n - 1 below is unsigned and would wrap at zero.
    const size_t n = popups::codeEntry::requiredLength(Kind::MultiplayerCode);
    EXPECT_FALSE(judge(Kind::MultiplayerCode, std::string(n - 1, 'x'), false).okEnabled);
    EXPECT_TRUE(judge(Kind::MultiplayerCode, std::string(n, 'x'), false).okEnabled);
    EXPECT_EQ(judge(Kind::MultiplayerCode, std::string(n + 3, 'x'), false).text, std::string(n, 'x'));
}

}  // namespace
