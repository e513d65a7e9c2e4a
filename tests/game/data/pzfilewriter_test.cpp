/*
 * Saves session files through pzfilewriter and reads them back with a second writer on the same
 * name, so the checks cover the stored bytes and not the object that saved them. A save puts its
 * bytes under the name with "tmp" added, and a later create on the plain name picks them up from
 * there. Encrypted and plain writers exchange records as tables, which lets a record move between
 * the two formats.
 */
#include <gtest/gtest.h>

#include "framework/qvl1100/fixtures.h"
#include "game/data/pzfilewriter.h"

using namespace platform;
using storagetest::DocsFixture;
using storagetest::testKeys;

namespace {

struct PzTest : DocsFixture {};

TEST_F(PzTest, WithoutAFileNameNothingIsRead) {
    // A file is put in place and ornew is set, so the nil data below shows that neither a file nor
    // a default stands in for a missing name.
    put("session.dat", "anything");
    auto w = pzfilewriter::create(tbl({{"enckey", testKeys().toValue()}, {"ornew", true}}));
    EXPECT_EQ(w->err, "pzsessionfw: no filename provided!");
    EXPECT_TRUE(w->data.isNil());
    EXPECT_FALSE(exists("session.dattmp"));
    EXPECT_NE(console.find("pzsessionfw: no filename provided!"), std::string::npos);
}

TEST_F(PzTest, ModelFilesRoundTripInTheCurrentFormat) {
    // With ornew a missing file still leaves errc at 1000, but data holds a usable default.
    auto w = pzfilewriter::create(tbl({{"filename", "egg_42.pzd"}, {"enckey", testKeys().toValue()}, {"ornew", true}}));
    EXPECT_EQ(w->errc, 1000);
    EXPECT_TRUE(w->data.isTable());
    EXPECT_TRUE(w->data.table()->empty());  // the class default is an empty map
    ASSERT_TRUE(w->save(tbl({{"_id", "42"}, {"food", 300}})));
    auto r = pzfilewriter::create(tbl({{"filename", "egg_42.pzd"}, {"enckey", testKeys().toValue()}}));
    EXPECT_EQ(r->data["food"].toNumber(), 300);
    EXPECT_EQ(r->detectedFileVersion, 150);
}

TEST_F(PzTest, APlainCopyRestoredEncrypted) {
    auto enc = pzfilewriter::create(tbl({{"filename", "house_1.pzd"}, {"enckey", testKeys().toValue()}, {"noload", true}}));
    ASSERT_TRUE(enc->save(tbl({{"coins", 5}})));
    auto original = pzfilewriter::create(tbl({{"filename", "house_1.pzd"}, {"enckey", testKeys().toValue()}}));
    // The cloud save's copy: plain JSON under another name.
    auto plain = pzfilewriter::create(tbl({{"filename", "copy_house_1.pzd"}, {"nocrypt", true}, {"noload", true}}));
    ASSERT_TRUE(plain->save(original->data));
    EXPECT_EQ(get("copy_house_1.pzdtmp"), "{\"coins\":5}");
    // ... and back.
    auto readCopy = pzfilewriter::create(tbl({{"filename", "copy_house_1.pzd"}, {"nocrypt", true}}));
    // The format is chosen by the writer that saves: this one has keys, so the table read from
    // plain JSON is stored encrypted again.
    auto restore = pzfilewriter::create(tbl({{"filename", "house_1.pzd"}, {"enckey", testKeys().toValue()}, {"noload", true}}));
    ASSERT_TRUE(restore->save(readCopy->data));
    auto check = pzfilewriter::create(tbl({{"filename", "house_1.pzd"}, {"enckey", testKeys().toValue()}}));
    EXPECT_EQ(check->data["coins"].toNumber(), 5);
}

TEST_F(PzTest, AGivenDefault) {
    auto w = pzfilewriter::create(
        tbl({{"filename", "user_1.pzd"}, {"enckey", testKeys().toValue()}, {"ornew", true}, {"default", tbl({{"coins", 0}})}}));
    EXPECT_EQ(w->data["coins"].toNumber(), 0);
}

}  // namespace
