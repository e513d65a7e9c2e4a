/*
 * Checks how file keys are derived from the key generator settings, and how the loader lays
 * override files over module tables. Overrides are written as JSON or encrypted files into two
 * folders, documents and resources; the loader picks one, weighs its version against the loaded
 * table and merges it in. The encrypted form uses the derived keys, so the second half builds on
 * the first. Loaded modules, settings, the random generator and the simulated cipher failure are
 * shared by the process, so tests clear or restore them where a later step depends on it. The last
 * tests run the deep merge on its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/value/json.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "utilfixture.h"

using namespace platform;
using utiltest::UtilFixture;

namespace {

// ---- key generator settings ----

TEST(Keygen, TheShippedSettingsHaveTheirForm) {
    std::string text;
    // Reads the settings from the source assets and not from a test folder, so a malformed edit of
    // the real file shows up here.
    ASSERT_TRUE(readFile(std::string(HW_SOURCE_ASSETS) + "/config/keygen.json", text));
    util::KeygenSettings s;
    std::string why;
    EXPECT_TRUE(util::parseKeygen(text, s, &why)) << why;
}

TEST(Keygen, SettingsOfTheWrongFormAreRefused) {
    struct Case {
        const char* what;
        std::string from, to;
    };
    const std::string good = utiltest::kTestKeygen;
    // Each case breaks one thing in settings that are otherwise good. The doubled backslash puts
    // an escape into the JSON text, so the text itself stays valid and the newline appears only
    // once it is decoded.
    const Case cases[] = {
        {"six-digit seed", "1234567", "123456"},
        {"fractional seed", "1234567", "1234567.5"},
        {"phrase too short", "egg-phrase-14c", "egg-phrase-1"},
        {"phrase with a control character", "egg-phrase-14c", "egg-phrase-1\\n"},
        {"key of seven", "sesKey#2", "sesKey#"},
        {"shift of four digits", "[10, 20", "[1000, 20"},
        {"missing entry", "\"default\": [11", "\"other\": [11"},
        {"not JSON", "{", "["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        auto at = text.find(c.from);
        // A case whose text is no longer in the test settings would change nothing, so the test
        // stops here before replace is called with a bad position.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        util::KeygenSettings s;
        std::string why;
        EXPECT_FALSE(util::parseKeygen(text, s, &why));
        // A refusal has to come with a reason, as callers pass it on.
        EXPECT_FALSE(why.empty());
    }
}

// ---- overhard / overeasy ----

struct KeysTest : UtilFixture {};

TEST_F(KeysTest, OvereasyIsStableAndLeavesTheGamesSequenceAlone) {
    // Records the five draws that follow seed 42 as the yardstick for the same draws after two
    // derivations.
    util::randomseed(42);
    std::vector<double> plain;
    for (int i = 0; i < 5; ++i) plain.push_back(util::random());

    util::randomseed(42);
    auto a = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
    auto b = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
    std::vector<double> after;
    for (int i = 0; i < 5; ++i) after.push_back(util::random());
    // Had a derivation taken even one draw from the game's generator, or left it reseeded, these
    // five would differ.
    EXPECT_EQ(after, plain);

    ASSERT_TRUE(a && b);
    // The same name and model give the same result each time: nothing random goes into a key, or a
    // file could not be opened again.
    EXPECT_EQ(a->toValue().describe(3), b->toValue().describe(3));
    EXPECT_EQ(a->key.size(), 8u);
    // The range runs over the printable ASCII characters without the space.
    for (char c : a->key) EXPECT_TRUE(c >= '!' && c <= '~');
    for (double n : a->numbers) {
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 1024);
        EXPECT_EQ(n, std::floor(n));
    }
    EXPECT_EQ(a->legacy->phrase, "session-phrase!");
    EXPECT_EQ(a->current->key, "sesKey#2");
    // The file name feeds the derivation, so two files don't share this key.
    EXPECT_NE(util::overeasy("egg.dat")->key, a->key);
}

// Files written in one build must stay readable in every later one: the derivation is pinned.
TEST_F(KeysTest, TheDerivationIsPinned) {
    util::Derivation d = util::overhard("session.dat");
    EXPECT_EQ(d.key, "Z,{U{0NJ");
    EXPECT_EQ(d.numbers, (std::array<double, 5>{155, 344, 127, 112, 404}));
}

TEST_F(KeysTest, ModelNamesPickTheirTables) {
    struct Case {
        Value model;
        const char* phrase;
        const char* key;
    };
    // A model without an entry of its own, such as "house", and a missing model both fall back to
    // the default tables.
    const Case cases[] = {
        {tbl({{"modelname", "egg"}}), "egg-phrase-14c", "eggKey#1"},
        {tbl({{"modelname", "session"}}), "session-phrase!", "sesKey#2"},
        {tbl({{"modelname", "house"}}), "default-phrase-6", "defKey#3"},
        {Value(), "default-phrase-6", "defKey#3"},
    };
    for (const Case& c : cases) {
        auto ks = util::overeasy("x.dat", c.model);
        ASSERT_TRUE(ks);
        EXPECT_EQ(ks->legacy->phrase, c.phrase);
        EXPECT_EQ(ks->current->key, c.key);
        EXPECT_EQ(ks->key, util::overeasy("x.dat")->key);  // the derived key depends on the name only
    }
}

TEST_F(KeysTest, AStandInGeneratorGivesTheSameKeys) {
    std::string withGame = util::overhard("session.dat").key;
    // Swaps the process-wide generator for another one. The key stays the same, so files can be
    // read whichever generator is installed.
    qvl1000::resetServices();  // the platform's generator
    EXPECT_EQ(util::overhard("session.dat").key, withGame);
}

TEST_F(KeysTest, WithoutSettingsThereAreNoKeys) {
    util::setKeygen(std::nullopt);
    // Clearing the settings isn't enough, as they could be read again from the resource folder, so
    // that folder is pointed to one without the file.
    setResourceDir(res);  // no config/keygen.json there
    EXPECT_FALSE(util::overeasy("session.dat").has_value());
    EXPECT_NE(console.find("FATAL"), std::string::npos);
    // Taken out first so that the install below goes through its checks from the start.
    util::uninstallRequire();
    std::string why;
    EXPECT_FALSE(util::installRequire(&why));
    EXPECT_NE(why.find("config/keygen.json"), std::string::npos);
}

TEST_F(KeysTest, InstallStopsWhenTheLegacyCipherIsMissing) {
    util::uninstallRequire();
    qvl1100::qvSessionManager::simulateCipherFailure("legacy provider not found");
    std::string why;
    EXPECT_FALSE(util::installRequire(&why));
    EXPECT_NE(why.find("legacy provider not found"), std::string::npos);
    // The simulated failure is static state and would break the encryption in later tests if it
    // stayed on.
    qvl1100::qvSessionManager::simulateCipherFailure(std::nullopt);
}

// ---- the overlay loader ----

struct LoaderTest : UtilFixture {
    void json(const std::string& dir, const std::string& rel, const Value& v) { putFile(dir, rel, jsonEncode(v)); }
};

TEST_F(LoaderTest, AHigherVersionChangesTheLoadedTableInPlace) {
    json(res, "data/tune.json", tbl({{"version", 1}, {"a", 1}, {"b", tbl({{"c", 2}})}}));
    Value held = util::require("data.tune");
    ASSERT_TRUE(held.isTable());
    // Keeps the nested table as well, as game code does when it stores part of a module. An update
    // that replaced the nested table would leave such a holder with old values.
    Value heldB = held["b"];

    json(docs, "data/tune.json", tbl({{"version", 2}, {"b", tbl({{"d", 3}})}, {"e", 5}}));
    Value again = util::require("data.tune");
    // Compares table identity and not content: the second require must return the very table
    // handed out before.
    EXPECT_EQ(again.table(), held.table());
    EXPECT_EQ(held["version"].toNumber(), 2);
    EXPECT_EQ(held["a"].toNumber(), 1);  // nothing removed
    EXPECT_EQ(held["e"].toNumber(), 5);
    EXPECT_EQ(heldB["c"].toNumber(), 2);
    EXPECT_EQ(heldB["d"].toNumber(), 3);  // merged into the very map a holder has
    EXPECT_EQ(modules().loaded("data.tune").table(), held.table());
}

TEST_F(LoaderTest, VersionWeighing) {
    struct Case {
        double loaded, override;
        bool applied;
    };
    // Only a strictly higher version is applied. With equal versions, as in 2 against 2, the
    // loaded table keeps its values.
    const Case cases[] = {{1, 2, true}, {2, 2, false}, {3, 2, false}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loaded) + " vs " + std::to_string(c.override));
        // Forgets what the previous case loaded, so that only the versions set here are weighed.
        modules().clearAllLoaded();
        Value t = tbl({{"version", c.loaded}, {"x", "built"}});
        modules().setLoaded("data.w", t);
        json(docs, "data/w.json", tbl({{"version", c.override}, {"x", "downloaded"}}));
        util::require("data.w");
        EXPECT_EQ(t["x"].str(), c.applied ? "downloaded" : "built");
    }
}

TEST_F(LoaderTest, AnOverrideOfAModuleNeverLoadedIsItsValue) {
    int made = 0;
    modules().registerFactory("com.vantorel.zariri.data.menu", [&](const Value&) {
        ++made;
        return tbl();
    });
    json(docs, "com/vantorel/zariri/data/menu.json", tbl({{"version", 1}, {"items", arr({"a", "b"})}}));
    Value v = util::require("com.vantorel.zariri.data.menu");
    // Lists count from 1, so index 2 is the second item.
    EXPECT_EQ(v["items"][2].str(), "b");
    EXPECT_TRUE(v["new"].isNil());  // the module itself never came into it
    // The factory only counts its runs here; the override alone supplies the value.
    EXPECT_EQ(made, 0);
}

TEST_F(LoaderTest, DocumentsComeBeforeResourcesAndEncryptedBeforeJson) {
    json(res, "data/order.json", tbl({{"version", 1}, {"from", "resources json"}}));
    EXPECT_EQ(util::require("data.order")["from"].str(), "resources json");
    // All files here have version 1, so without clearing, the table already loaded would win and
    // the new file would never show.
    modules().clearAllLoaded();
    json(docs, "data/order.json", tbl({{"version", 1}, {"from", "documents json"}}));
    EXPECT_EQ(util::require("data.order")["from"].str(), "documents json");
    modules().clearAllLoaded();
    auto pzd = util::writeEncryptedOverride(tbl({{"version", 1}, {"from", "resources pzd"}}), "data.order");
    ASSERT_TRUE(pzd);
    putFile(res, "data/order.pzd", *pzd);
    // The documents JSON is still there, so the encrypted form goes before the folder: an
    // encrypted file in resources beats a JSON file in documents.
    EXPECT_EQ(util::require("data.order")["from"].str(), "resources pzd");
}

TEST_F(LoaderTest, EncryptedOverrideLayout) {
    Value v = tbl({{"version", 3}, {"k", "v"}});
    auto pzd = util::writeEncryptedOverride(v, "com.vantorel.zariri.data.balancing");
    ASSERT_TRUE(pzd);
    // The file is a fixed header followed by the cipher text: bytes 0 to 17 are a marker, 18 to 20
    // the format version, 21 to 52 the digest, 53 to 60 the length, and the cipher text starts at
    // 61. The marker and the digest are stored through r2d2, which the test applies again to read
    // them.
    EXPECT_EQ(qvl1100::qvSessionManager::r2d2(pzd->substr(0, 18)), "hbENvbXBsZXRlZCI6M");
    EXPECT_EQ(pzd->substr(18, 3), "150");
    std::string plain = jsonEncode(v);
    // The length is that of the plain text in bytes, filled up with zeros to eight digits: 21
    // bytes give 00000021.
    EXPECT_EQ(pzd->substr(53, 8), std::string(8 - std::to_string(plain.size()).size(), '0') + std::to_string(plain.size()));
    // The key is the derived key of the module's last part with ".json".
    std::string key = util::overeasy("balancing.json")->key;
    std::string out;
    ASSERT_TRUE(crypto::decrypt(crypto::Cipher::Rc2_64_Cbc, key, pzd->substr(61), out));
    EXPECT_EQ(out, plain);
    // The digest is made over the plain text with the same key, so it can only be checked after
    // decrypting.
    EXPECT_EQ(qvl1100::qvSessionManager::r2d2(pzd->substr(21, 32)), crypto::hmacMd5Hex(key, plain));
}

TEST_F(LoaderTest, BadEncryptedOverridesGiveWayToTheJsonOne) {
    const std::string name = "data.bad";
    Value v = tbl({{"version", 2}, {"from", "pzd"}});
    const std::string good = *util::writeEncryptedOverride(v, name);
    const std::string key = util::overeasy("bad.json")->key;
    // A text longer than its length field: cut before the digest is checked.
    auto padded = [&] {
        // Encrypts the text with junk at its end but states the length without it. The first 53
        // bytes, digest included, come from the good file, so the digest matches only if the junk
        // is cut off first. The length is filled up with spaces here, which must be read as well
        // as zeros.
        std::string plain = jsonEncode(v), cipher;
        crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, key, plain + "  trailing junk", cipher);
        std::string len = std::to_string(plain.size());
        return good.substr(0, 53) + std::string(8 - len.size(), ' ') + len + cipher;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* from;
    };
    // Five copies of the good file, each damaged in a single field, so that a refusal can be
    // traced to the check of that field.
    std::string header = good, version = good, digest = good, cipher = good, length = good;
    header[2] = static_cast<char>(header[2] ^ 0x20);
    version.replace(18, 3, "149");
    // Picks a character that differs from the one there, whatever the digest is, so the damage
    // can't turn out to be no change.
    digest[25] = digest[25] == '1' ? '2' : '1';
    // One flipped bit near the end garbles the decrypted text, leaving it to the checks after
    // decryption to notice.
    cipher[cipher.size() - 2] = static_cast<char>(cipher[cipher.size() - 2] ^ 1);
    length.replace(53, 8, "0000000x");
    const Case cases[] = {
        {"good", good, "pzd"},
        {"length field shorter than the text", padded(), "pzd"},
        {"header", header, "json"},
        {"version 149", version, "json"},
        {"digest", digest, "json"},
        {"cipher text", cipher, "json"},
        {"length field", length, "json"},
        {"cut short", good.substr(0, 61), "json"},
    };
    // Lies in the same folder as the encrypted file and is passed over while that one is good, so
    // reading "json" means the encrypted file was refused.
    json(docs, "data/bad.json", tbl({{"version", 2}, {"from", "json"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the table from the previous case would stay, its version 2 being no lower than
        // that of the file.
        modules().clearAllLoaded();
        putFile(docs, "data/bad.pzd", c.bytes);
        EXPECT_EQ(util::require(name)["from"].str(), c.from);
    }
}

TEST_F(LoaderTest, BadJsonIsPassedOverWithADebugLine) {
    json(res, "data/j.json", tbl({{"version", 1}, {"ok", true}}));
    Value t = util::require("data.j");
    // Cut off in the middle of the map. The higher version 5 must not count, since the text can't
    // be decoded as a whole.
    putFile(docs, "data/j.json", "{\"version\": 5, ");
    util::require("data.j");
    EXPECT_EQ(t["version"].toNumber(), 1);
    EXPECT_NE(console.find("Decode failed at "), std::string::npos);
    // An override that is no map is no override.
    putFile(docs, "data/j.json", "[1, 2]");
    EXPECT_EQ(util::require("data.j")["version"].toNumber(), 1);
}

TEST_F(LoaderTest, SeenSetAndReset) {
    // An unversioned table of the game's namespace is looked up once, and again after a reset.
    Value t = tbl({{"a", 1}});
    modules().setLoaded("com.vantorel.zariri.data.flat", t);
    // There is no override file yet, and this lookup marks the name as seen. That's why the file
    // written next goes unnoticed until the reset.
    EXPECT_EQ(util::require("com.vantorel.zariri.data.flat").table(), t.table());
    json(docs, "com/vantorel/zariri/data/flat.json", tbl({{"version", 1}, {"a", 2}}));
    util::require("com.vantorel.zariri.data.flat");
    EXPECT_EQ(t["a"].toNumber(), 1);
    util::resetRequireSentinels();
    util::require("com.vantorel.zariri.data.flat");
    // A table without a version gives way to an override with version 1.
    EXPECT_EQ(t["a"].toNumber(), 2);

    // Outside the namespace an unversioned table that is loaded is taken as it is, even after a reset.
    Value u = tbl({{"a", 1}});
    modules().setLoaded("data.flat", u);
    json(docs, "data/flat.json", tbl({{"version", 1}, {"a", 2}}));
    util::resetRequireSentinels();
    util::require("data.flat");
    EXPECT_EQ(u["a"].toNumber(), 1);
}

TEST_F(LoaderTest, ThePlatformsRequireGoesThroughTheOverlay) {
    json(res, "data/p.json", tbl({{"version", 1}, {"v", "shipped"}}));
    json(docs, "data/p.json", tbl({{"version", 2}, {"v", "downloaded"}}));
    // Code that calls the platform's own require gets the merged table too, so it needn't know
    // about the overlay.
    EXPECT_EQ(modules().require("data.p")["v"].str(), "downloaded");
}

TEST_F(LoaderTest, NamesThatAreNoModulePathFail) {
    std::string err;
    // Names are parts joined by single dots. Slashes, empty parts and the empty name are refused,
    // which also keeps a name from leading out of the module folders.
    for (const char* bad : {"../etc/passwd", "data..x", "data/x", ""}) {
        EXPECT_TRUE(util::require(bad, &err).isNil()) << bad;
        EXPECT_FALSE(err.empty());
    }
    // A well-formed name with nothing behind it fails too, and the error names the module so that
    // the caller can tell which one.
    EXPECT_TRUE(util::require("data.missing", &err).isNil());
    EXPECT_NE(err.find("data.missing"), std::string::npos);
}

TEST_F(LoaderTest, InTheSimulatorANamespaceModuleRunsAgainAndHoldersSeeIt) {
    setSimulator(true);
    int runs = 0;
    modules().registerFactory("com.vantorel.zariri.data.sim", [&](const Value&) { return tbl(); });
    Value first = util::require("com.vantorel.zariri.data.sim");
    Value oldNew = first["new"];
    // Forgets that the name was seen; the next require then treats the module as due for another
    // look.
    util::resetRequireSentinels();
    // Registering under the same name replaces the first factory, as an edited module would. Only
    // this one counts its runs.
    modules().registerFactory("com.vantorel.zariri.data.sim", [&](const Value&) {
        ++runs;
        return tbl();
    });
    Value second = util::require("com.vantorel.zariri.data.sim");
    EXPECT_EQ(second.table(), first.table());  // the holder's table, refreshed in place
    EXPECT_NE(first["new"], oldNew);
    // Called through the table held since the first load, yet the second factory counts the run:
    // the holder's entry was replaced along with the rest.
    first["new"].call({Value()});
    EXPECT_EQ(runs, 1);
}

// ---- the deep merge ----

TEST(ApplyData, AddsAndReplacesNeverRemoves) {
    // Each key stands for one case of the merge: left alone, replaced by a plain value, merged map
    // in map, list over a longer list, and a plain value replaced by a map.
    Value target = tbl({{"keep", 1}, {"swap", "old"}, {"sub", tbl({{"x", 1}, {"y", 2}})}, {"list", arr({1, 2, 3})},
                        {"scalar", 5}});
    // Held from before the merge, to show that the nested map is changed in place and not swapped
    // for another.
    Value sub = target["sub"];
    Value source = tbl({{"swap", "new"}, {"sub", tbl({{"y", 20}, {"z", 30}})}, {"list", arr({10})},
                        {"scalar", tbl({{"now", "a map"}})}, {"added", true}});
    util::_applyData(target, source);
    EXPECT_EQ(target["keep"].toNumber(), 1);
    EXPECT_EQ(target["swap"].str(), "new");
    EXPECT_EQ(target["sub"].table(), sub.table());
    EXPECT_EQ(sub["x"].toNumber(), 1);
    EXPECT_EQ(sub["y"].toNumber(), 20);
    EXPECT_EQ(sub["z"].toNumber(), 30);
    // Lists merge by index like any other table: {10} over {1, 2, 3} gives {10, 2, 3}, so a
    // shorter list in an override doesn't shorten the loaded one.
    EXPECT_EQ(target["list"][1].toNumber(), 10);
    EXPECT_EQ(target["list"][3].toNumber(), 3);
    EXPECT_EQ(target["scalar"]["now"].str(), "a map");
    EXPECT_TRUE(target["added"].toBool());
    EXPECT_NE(target["scalar"].table(), source["scalar"].table());  // copied in, not shared
}

TEST(ApplyData, ASourceMetTwiceIsMergedOnce) {
    Value source = tbl({{"n", 1}});
    // Makes the source contain itself. A merge that didn't remember the tables it has met would go
    // down this entry without end.
    source.set("self", source);
    Value target = tbl();
    util::_applyData(target, source);
    EXPECT_EQ(target["n"].toNumber(), 1);
    EXPECT_TRUE(target["self"].isTable());
    source.set("self", Value());  // let the cycle go
}

}  // namespace
