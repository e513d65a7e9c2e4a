/*
 * Exercises the encrypted session store end to end: a table is saved as JSON text behind a header,
 * version and digest, then read back, damaged or replaced. A save lands in the shadow
 * session.dattmp; a later open that loads it promotes it to session.dat, or falls back to
 * session.dat when the shadow is bad. Tests pass "noload" when they want a manager that has not
 * touched the disk, and "ornew" when a default may stand in for absent data. Results are read from
 * errc and err for the file, and terrc and terr for the shadow, so a usable data table alone does
 * not mean that the load went well.
 */
#include <gtest/gtest.h>

#include <regex>

#include "fixtures.h"
#include "memfs.h"
#include "platform/value/json.h"
#include <random>

using namespace platform;
using qvl1100::qvSessionManager;
using storagetest::DocsFixture;
using storagetest::testKeys;

namespace {

// Supplies the encrypted set-up that most tests start from; the ones about nocrypt or a missing
// key set call create() themselves, because opts() puts the keys in.
struct SessionTest : DocsFixture {
    Value opts(std::initializer_list<std::pair<std::string, Value>> extra = {}) {
        Value o = tbl({{"enckey", testKeys().toValue()}, {"key", testKeys().key}});
        // Extras are set last, so an extra with the name of a key option replaces it.
        for (auto& [k, v] : extra) o.set(k, v);
        return o;
    }
    // Unless "noload" is among the extras, loading happens inside create(), so data and the error
    // fields are final on return.
    std::shared_ptr<qvSessionManager> open(std::initializer_list<std::pair<std::string, Value>> extra = {}) {
        return qvSessionManager::create(opts(extra));
    }
    // The expected text comes from the same encoder as a save uses, which lets tests compare
    // stored text exactly rather than by meaning.
    std::string plainOf(const Value& rec) { return jsonEncode(rec); }
};

TEST_F(SessionTest, NewOnAnEmptyFolderMakesAndWritesTheDefault) {
    auto m = open({{"ornew", true}});
    ASSERT_TRUE(m->data.isTable());
    EXPECT_EQ(m->data["version"].toNumber(), 1000);
    EXPECT_EQ(m->data["deviceid"].str(), "");
    EXPECT_EQ(m->data["music"].toNumber(), 1);
    EXPECT_NE(m->data.table(), m->default_.table());  // a copy, not the default itself
    // The code for a missing file stays set although data now holds the default, so a caller can
    // tell a first start from a load.
    EXPECT_EQ(m->errc, 1000);
    ASSERT_TRUE(exists("session.dattmp"));
    // d0 returns the detected format number and the plain text; 4 is the format that saves write
    // and 0 means that none matched.
    EXPECT_EQ(m->d0(get("session.dattmp")).first, 4);
    EXPECT_TRUE(named("session.dat.damaged-").empty());  // nothing was there to keep
}

// Pins the byte layout: 18 bytes of header, 3 digits of version at 18, 32 digest characters at 21,
// cipher text from 53 (18 + 3 + 32). Moving any of these makes existing files unreadable.
TEST_F(SessionTest, F4RoundTripAndLayout) {
    auto m = open({{"noload", true}});
    Value rec = tbl({{"user", tbl({{"name", "Pip"}, {"coins", 1234.5}})}, {"eggs", arr({1, 2, 3})}});
    ASSERT_TRUE(m->save(rec));
    std::string bytes = get("session.dattmp");
    EXPECT_EQ(qvSessionManager::r2d2(bytes.substr(0, 18)), "ptF0CaP2kaMwIObpJB");
    EXPECT_EQ(bytes.substr(18, 3), "150");
    // The digest is hex put through r2d2, which moves a-f to n-s and leaves digits alone, hence
    // the odd character class.
    EXPECT_TRUE(std::regex_match(bytes.substr(21, 32), std::regex("[0-9n-s]{32}")));
    // The rest is RC2-64-CBC of the JSON text under the current cipher key, as OpenSSL makes it.
    std::string plain;
    ASSERT_TRUE(crypto::decrypt(crypto::Cipher::Rc2_64_Cbc, testKeys().current->key, bytes.substr(53), plain));
    EXPECT_EQ(plain, plainOf(rec));
    // The digest is keyed and taken over the plain text, not the cipher text, so it can be checked
    // only after decrypting.
    EXPECT_EQ(qvSessionManager::r2d2(bytes.substr(21, 32)), crypto::hmacMd5Hex(testKeys().current->key, plain));

    auto r = open();
    ASSERT_TRUE(r->data.isTable());
    EXPECT_EQ(r->data["user"]["name"].str(), "Pip");
    EXPECT_EQ(r->data["user"]["coins"].toNumber(), 1234.5);
    // Arrays in a Value count from 1: index 3 is the last of the three eggs.
    EXPECT_EQ(r->data["eggs"][3].toNumber(), 3);
    EXPECT_EQ(r->detectedFileVersion, 150);
    EXPECT_EQ(r->errc, 0);
    EXPECT_FALSE(exists("session.dattmp"));  // promoted
}

// Each older format, read through the manager as a file on disk.
struct FormatCase {
    // Label for the trace, so that a failure names its format.
    const char* what;
    // Turns JSON text into the complete bytes of a file in that format.
    std::function<std::string(const std::string&)> make;
    // Number that d0 should report.
    int format;
    // Version read from the file; F1 and F2 carry none, so it stays empty for them.
    std::optional<int> detected;
};

TEST_F(SessionTest, ReadsEveryOlderFormat) {
    const auto ks = testKeys();
    const FormatCase cases[] = {
        {"F1", [&](const std::string& p) { return storagetest::writeF1(p, *ks.legacy); }, 1, std::nullopt},
        {"F2 derived key", [&](const std::string& p) { return storagetest::writeF2(p, ks.key); }, 2, std::nullopt},
        {"F2 legacy phrase", [&](const std::string& p) { return storagetest::writeF2(p, ks.legacy->phrase); }, 2,
         std::nullopt},
        {"F3 v140", [&](const std::string& p) { return storagetest::writeF3(p, ks, 140); }, 3, 140},
        {"F3 v141", [&](const std::string& p) { return storagetest::writeF3(p, ks, 141); }, 3, 141},
        {"F3 v149", [&](const std::string& p) { return storagetest::writeF3(p, ks, 149); }, 3, 149},
    };
    Value rec = tbl({{"version", 1000}, {"deviceid", "abc"}, {"user", tbl({{"level", 7}})}});
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before ended with a save, and its shadow would be loaded ahead of the
        // session.dat written here, so the folder starts empty each time.
        std::filesystem::remove_all(docs);
        std::filesystem::create_directories(docs);
        std::string bytes = c.make(plainOf(rec));
        put("session.dat", bytes);
        auto m = open({{"noload", true}});
        // Detection is checked on the raw bytes first, so a failure in load() below can be told
        // apart from a format that was not recognised.
        auto [format, plain] = m->d0(bytes);
        EXPECT_EQ(format, c.format);
        m->load();
        ASSERT_TRUE(m->data.isTable()) << m->err;
        EXPECT_EQ(m->data["user"]["level"].toNumber(), 7);
        EXPECT_EQ(m->detectedFileVersion, c.detected);
        EXPECT_EQ(m->errc, 0);
        // The next save is F4.
        ASSERT_TRUE(m->save());
        // Reading an old file upgrades it at the next save, with no separate conversion step.
        EXPECT_EQ(m->d0(get("session.dattmp")).first, 4);
    }
}

struct RejectCase {
    const char* what;
    // Changes a good F4 file in place.
    std::function<void(std::string&)> damage;
    // Text expected in err. It depends on how far recognition got: a valid header and version
    // select F4, and failures after that carry the F4 text.
    const char* err;
};

TEST_F(SessionTest, DamagedFilesAreRejectedWithTheirFormatsText) {
    // Byte 60 lies in the cipher text (53 onwards) and byte 30 in the digest (21 to 52). Cutting 5
    // bytes leaves a length that is no multiple of RC2's 8-byte block. Version 139 is one below
    // the lowest accepted, 140, so that file counts as an unknown format, not as a bad F4.
    const RejectCase cases[] = {
        {"one cipher byte", [](std::string& b) { b[60] = static_cast<char>(b[60] ^ 0x01); },
         qvSessionManager::TEXT_BAD_F4},
        {"one digest digit", [](std::string& b) { b[30] = b[30] == '0' ? '1' : '0'; }, qvSessionManager::TEXT_BAD_F4},
        {"cut short", [](std::string& b) { b.resize(b.size() - 5); }, qvSessionManager::TEXT_BAD_F4},
        {"cipher text gone", [](std::string& b) { b.resize(53); }, qvSessionManager::TEXT_BAD_F4},
        {"version 139", [](std::string& b) { b.replace(18, 3, "139"); }, qvSessionManager::TEXT_BAD_FORMAT},
        {"version not a number", [](std::string& b) { b.replace(18, 3, "1x0"); }, qvSessionManager::TEXT_BAD_FORMAT},
        {"header changed", [](std::string& b) { b[0] = '#'; }, qvSessionManager::TEXT_BAD_FORMAT},
        {"a few bytes", [](std::string& b) { b = "hello"; }, qvSessionManager::TEXT_BAD_FORMAT},
    };
    auto w = open({{"noload", true}});
    ASSERT_TRUE(w->save(tbl({{"a", 1}})));
    const std::string good = get("session.dattmp");
    for (const RejectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done to a copy, so the cases do not add up.
        std::string bytes = good;
        c.damage(bytes);
        auto m = open({{"noload", true}});
        // The second argument is the silent flag; false keeps the error and prints it to the
        // console.
        EXPECT_FALSE(m->decrypt(bytes, false).has_value());
        EXPECT_EQ(m->errc, 6000);
        EXPECT_EQ(m->err, c.err);
        EXPECT_NE(console.find(std::string("qvSessionManager : (6000) ") + c.err), std::string::npos);
    }
}

// A silent attempt still returns nothing, so the return value is the one sign of failure left to
// the caller.
TEST_F(SessionTest, SilentDecryptClearsTheError) {
    auto m = open({{"noload", true}});
    EXPECT_FALSE(m->decrypt("garbage", true).has_value());
    EXPECT_EQ(m->errc, 0);
    EXPECT_TRUE(m->err.empty());
}

TEST_F(SessionTest, F3DigestRules) {
    const auto ks = testKeys();
    std::string plain = "{\"a\":1}";
    auto m = open({{"noload", true}});
    // 141-149: a digest mismatch is forgiven when the text is JSON.
    std::string f145 = storagetest::writeF3(plain, ks, 145);
    // Overwrites the digest field alone, bytes 21 to 52; version and cipher text still decrypt
    // normally.
    f145.replace(21, 32, std::string(32, '0'));
    EXPECT_EQ(m->decrypt(f145, false), plain);
    EXPECT_NE(console.find("Possible F3 key mismatch, but data appears to be valid so assume it is OK."), std::string::npos);
    // ... but not when it is not.
    std::string junk = storagetest::writeF3("not json", ks, 145);
    junk.replace(21, 32, std::string(32, '0'));
    EXPECT_FALSE(m->decrypt(junk, false).has_value());
    EXPECT_EQ(m->err, qvSessionManager::TEXT_BAD_F3);
    // 140: a mismatch rejects.
    m->clearError();
    std::string f140 = storagetest::writeF3(plain, ks, 140);
    f140.replace(21, 32, std::string(32, '0'));
    // The text is the same valid JSON that version 145 let through, so the version number alone
    // decides. The error was cleared before this, so the 6000 below belongs to this call.
    EXPECT_FALSE(m->decrypt(f140, false).has_value());
    EXPECT_EQ(m->errc, 6000);
}

TEST_F(SessionTest, F2WithAWrongKeyIsUnknown) {
    auto m = open({{"noload", true}});
    // A file made with a foreign key cannot be told from an unknown format, so the answer is 0 and
    // not 2.
    EXPECT_EQ(m->d0(storagetest::writeF2("{\"a\":1}", "someone else")).first, 0);
    // Without a legacy table the phrase is not tried, and F1 is not looked for.
    auto ks = testKeys();
    ks.legacy.reset();
    m->setKeySet(ks);
    // The files are made with the legacy data of another testKeys() call, because ks has just lost
    // its own.
    EXPECT_EQ(m->d0(storagetest::writeF2("{\"a\":1}", testKeys().legacy->phrase)).first, 0);
    EXPECT_EQ(m->d0(storagetest::writeF1("{\"a\":1}", *testKeys().legacy)).first, 0);
}

// Order matters here: the old bytes must be set aside before the default is saved, or the next
// start would promote the default over the player's last copy.
TEST_F(SessionTest, UndecodableFileIsKeptAsideBeforeTheDefaultReplacesIt) {
    put("session.dat", "this was the player's file");
    auto m = open({{"ornew", true}});
    // The code of the failed load survives the fallback, although data already holds the default.
    EXPECT_EQ(m->errc, 6000);
    EXPECT_EQ(m->err, qvSessionManager::TEXT_BAD_FORMAT);
    EXPECT_EQ(m->data["version"].toNumber(), 1000);
    auto aside = named("session.dat.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(get(aside[0]), "this was the player's file");
    // The next start promotes the default; the kept file stays.
    auto again = open({{"ornew", true}});
    EXPECT_EQ(again->errc, 0);
    // A second start adds no further copy, since the promoted default reads without error.
    EXPECT_EQ(named("session.dat.damaged-").size(), 1u);
}

// Zero bytes give 6000, not the 1000 of a missing file, and so the file is kept aside too.
TEST_F(SessionTest, EmptyFileCountsAsDamaged) {
    put("session.dat", "");
    auto m = open({{"ornew", true}});
    EXPECT_EQ(m->errc, 6000);
    EXPECT_EQ(m->err, "Unable to read file - file corruption.");
    EXPECT_EQ(named("session.dat.damaged-").size(), 1u);
}

TEST_F(SessionTest, AFileThatIsThereButCannotBeOpenedIsLeftAsItIs) {
    // Not damaged: its bytes were never read. Nothing is set aside and no default replaces it.
    auto fs = std::make_shared<testfs::MemFs>();
    qvl1100::qvFileOps::setCurrent(fs);
    fs->put(path("session.dat"), "precious");
    // The file exists but opening it fails, unlike a file that is not there.
    fs->failOpenPath = path("session.dat");
    auto m = open({{"ornew", true}});
    // The code is the same 1000 as for a missing file; unreadable() is what separates the two, and
    // a caller that looks at errc alone would take this for a first start.
    EXPECT_EQ(m->errc, 1000);
    EXPECT_TRUE(m->unreadable());
    EXPECT_EQ(m->unreadablePath, path("session.dat"));
    EXPECT_EQ(m->unreadableReason, "Permission denied");
    EXPECT_FALSE(m->data.isTable());
    EXPECT_EQ(fs->content(path("session.dat")), "precious");
    for (auto& p : fs->paths()) EXPECT_EQ(p.find("damaged"), std::string::npos) << p;
    EXPECT_FALSE(fs->has(path("session.dattmp")));
    // A file that is simply missing is a first start: the default is written.
    fs->failOpenPath.clear();
    // Clearing the failure is not enough for a first start: the file would then be opened and
    // judged by its content, so it is removed as well.
    fs->remove(path("session.dat"), nullptr);
    auto fresh = open({{"ornew", true}});
    EXPECT_FALSE(fresh->unreadable());
    EXPECT_EQ(fresh->data["version"].toNumber(), 1000);
}

TEST_F(SessionTest, ADamagedShadowIsARollbackToTheFile) {
    auto w = open({{"noload", true}});
    ASSERT_TRUE(w->save(tbl({{"n", 1}})));
    // Does by hand what promotion does, giving a good session.dat before the bad shadow is put
    // beside it.
    std::filesystem::rename(path("session.dattmp"), path("session.dat"));
    std::string shadow = get("session.dat");
    // Third byte from the end, inside the cipher text, so header and version still identify the
    // shadow as F4.
    shadow[shadow.size() - 3] = static_cast<char>(shadow[shadow.size() - 3] ^ 0x55);
    put("session.dattmp", shadow);
    auto m = open({{"ornew", true}});
    EXPECT_EQ(m->data["n"].toNumber(), 1);
    EXPECT_EQ(m->errc, 0);
    // The shadow's failure is kept in terrc and terr, so errc can report the good session.dat as
    // 0.
    EXPECT_EQ(m->terrc, 6000);
    EXPECT_EQ(m->terr, qvSessionManager::TEXT_BAD_F4);
    EXPECT_FALSE(exists("session.dattmp"));
    EXPECT_EQ(named("session.dattmp.damaged-").size(), 1u);
}

TEST_F(SessionTest, NocryptStoresTheJsonText) {
    // Built without opts(), because a key set together with nocrypt is refused.
    auto m = qvSessionManager::create(tbl({{"nocrypt", true}, {"noload", true}}));
    ASSERT_TRUE(m->save(tbl({{"a", 1}})));
    EXPECT_EQ(get("session.dattmp"), "{\"a\":1}");
    auto r = qvSessionManager::create(tbl({{"nocrypt", true}}));
    EXPECT_EQ(r->data["a"].toNumber(), 1);
}

// Either mismatch, no keys with encryption on or keys with nocrypt, is a usage error. It blocks
// the default as well as save(), so nothing reaches the disk in a form the caller did not mean.
TEST_F(SessionTest, AKeySetExactlyWhenEncrypted) {
    auto none = qvSessionManager::create(tbl({{"ornew", true}}));
    EXPECT_EQ(none->errc, qvSessionManager::ERR_USAGE);
    EXPECT_TRUE(none->data.isNil());
    EXPECT_FALSE(none->save(tbl({{"a", 1}})));
    auto both = qvSessionManager::create(opts({{"nocrypt", true}, {"ornew", true}}));
    EXPECT_EQ(both->errc, qvSessionManager::ERR_USAGE);
    EXPECT_FALSE(both->save(tbl({{"a", 1}})));
    EXPECT_FALSE(exists("session.dattmp"));
}

TEST_F(SessionTest, WithoutTheLegacyCipherNothingIsJudgedOrReplaced) {
    auto w = open({{"noload", true}});
    ASSERT_TRUE(w->save(tbl({{"coins", 99}})));
    std::filesystem::rename(path("session.dattmp"), path("session.dat"));
    const std::string before = get("session.dat");

    // Set after the good file is written, because a save under this failure is refused.
    qvSessionManager::simulateCipherFailure("the legacy provider is missing");
    auto m = open({{"ornew", true}});
    // "ornew" has no effect here: without a working cipher a good file would look damaged, and the
    // default would take its place.
    EXPECT_TRUE(m->data.isNil());
    EXPECT_EQ(m->errc, qvSessionManager::ERR_CIPHER);
    EXPECT_NE(m->err.find("the legacy provider is missing"), std::string::npos);
    EXPECT_EQ(get("session.dat"), before);
    EXPECT_FALSE(exists("session.dattmp"));
    EXPECT_TRUE(named("session.dat.damaged-").empty());
    EXPECT_TRUE(platform::engine().failed());
    EXPECT_NE(console.find("FATAL"), std::string::npos);
    // Saving is refused as well, so the 99 coins on disk cannot be replaced by 0.
    EXPECT_FALSE(m->save(tbl({{"coins", 0}})));
    EXPECT_EQ(get("session.dat"), before);
}

TEST_F(SessionTest, TheRingCipher) {
    // Known answers: positions 1, 2, 3, 4 use shifts 2, 3, 4, 1 of the table.
    qvl1100::qvLegacyKeyTable t{{1, 2, 3, 4}, 0, ""};
    // Position p takes the entry at p modulo 4, counted from 0: a+2, a+3, a+4, a+1 gives c, d, e,
    // b. This table adds no filler, so the lengths match.
    EXPECT_EQ(qvSessionManager::_crypt("aaaa", t, false), "cdeb");
    // The ring is the 95 printable characters, 32 to 126: one step past '~' (126) wraps to the
    // space (32), and the inverse goes back.
    EXPECT_EQ(qvSessionManager::_convert('~', 1, false), ' ');
    EXPECT_EQ(qvSessionManager::_convert(' ', 1, true), '~');
    // 190 = 2 * 95, so the character returns to where it began.
    EXPECT_EQ(qvSessionManager::_convert('A', 190, false), 'A');  // twice round the ring

    // A fixed seed makes a failing text come up again in the next run.
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> printable(32, 126);
    auto ks = testKeys();
    // Lengths run from 0 to 147 in threes, so the empty text is covered and the shift table meets
    // texts of many lengths.
    for (int n = 0; n < 50; ++n) {
        std::string text;
        for (int i = 0; i < n * 3; ++i) text.push_back(static_cast<char>(printable(gen)));
        std::string enc = qvSessionManager::_crypt(text, *ks.legacy, false);
        // The legacy table adds 6 filler characters, which decrypting drops again; that is why the
        // 3 characters below decode to nothing.
        EXPECT_EQ(enc.size(), text.size() + 6);
        EXPECT_EQ(qvSessionManager::_crypt(enc, *ks.legacy, true), text);
    }
    EXPECT_EQ(qvSessionManager::_crypt("abc", *ks.legacy, true), "");  // shorter than the filler
    qvl1000::resetServices();
}

// The manager uses r2d2 both to write and to read the header and digest, which works only while
// applying it twice gives back the input for any byte value.
TEST_F(SessionTest, RotationIsItsOwnInverse) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(qvSessionManager::r2d2(qvSessionManager::r2d2(all)), all);
    // Letters move 13 places within their own case; digits, spaces and punctuation stay.
    EXPECT_EQ(qvSessionManager::r2d2("Hello, World 0-9 abcdef"), "Uryyb, Jbeyq 0-9 nopqrs");
}

}  // namespace
