/*
 * Tests the file probe and the copy between folders, whose result tells the outcomes apart: nil
 * for a missing source, 1 for a target left alone, 2 for one overwritten, false for a refused
 * path.
 */
#include <gtest/gtest.h>

#include "game/util/iox.h"
#include "utilfixture.h"

using namespace platform;
using utiltest::UtilFixture;

namespace {

struct IoxTest : UtilFixture {};

TEST_F(IoxTest, Access) {
    putFile(docs, "a.txt", "x");
    EXPECT_TRUE(util::iox::access(docs + "/a.txt"));
    EXPECT_FALSE(util::iox::access(docs + "/missing.txt"));
    EXPECT_FALSE(util::iox::access(""));
    EXPECT_FALSE(util::iox::access(docs));  // a folder is not a readable file
}

TEST_F(IoxTest, CopyFileResults) {
    // The zero byte and 0xff show that the copy is binary; the length 4 is given because a plain
    // literal would end at the zero.
    putFile(docs, "src.bin", std::string("a\0b\xff", 4));
    putFile(docs, "dst.bin", "old");
    EXPECT_TRUE(util::iox::copyFile("missing", Folder::Documents, "x", Folder::Documents, true).isNil());
    EXPECT_EQ(util::iox::copyFile("src.bin", Folder::Documents, "dst.bin", Folder::Documents, false).toNumber(), 1);
    std::string s;
    readFile(docs + "/dst.bin", s);
    EXPECT_EQ(s, "old");
    EXPECT_EQ(util::iox::copyFile("src.bin", Folder::Documents, "dst.bin", Folder::Documents, true).toNumber(), 2);
    readFile(docs + "/dst.bin", s);
    EXPECT_EQ(s, std::string("a\0b\xff", 4));
    Value refused = util::iox::copyFile("src.bin", Folder::Documents, "../out.bin", Folder::Documents, true);
    EXPECT_TRUE(refused.isBool() && !refused.toBool());
}

}  // namespace
