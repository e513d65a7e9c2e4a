// Writes the fuzz targets' seed corpora (small real files of every format, with the shipped keys).
// Run on purpose:  test_game_util --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzCorpus*'
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/qvl1100/fixtures.h"
#include "platform/value/json.h"
#include "game/util/random.h"
#include "game/util/require.h"

using namespace platform;

namespace {

// A failed assertion here marks the test as failed but returns only from this helper, so the
// caller goes on to the next file.
void write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writeFile(dir + "/" + name, bytes));
}

// The DISABLED_ prefix keeps ordinary runs from writing into the source tree.
TEST(FuzzCorpus, DISABLED_WriteFuzzCorpus) {
    ASSERT_TRUE(crypto::loadProviders());
    util::setKeygen(std::nullopt);
    setResourceDir(HW_SOURCE_ASSETS);
    util::installRandom();
    const std::string base = std::string(HW_SOURCE_ASSETS) + "/../fuzz/corpus/";

    auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
    ASSERT_TRUE(ks);
    // One session text goes through every format, so the seeds differ in their wrapping and not in
    // their content.
    const std::string plain = jsonEncode(tbl({{"version", 1000}, {"deviceid", "d1"},
                                              {"user", tbl({{"coins", 12}, {"name", "Pip"}})},
                                              {"eggs", tbl({{"e1", tbl({{"food", 300}})}})}}));
    const std::string dir = base + "session_reader";
    auto m = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
    // The newest form comes from the game's own session manager; the older ones are built by test
    // helpers, with the derived key or the legacy phrase where the format calls for it.
    write(dir, "f4.dat", *m->encrypt(plain));
    write(dir, "f3-140.dat", storagetest::writeF3(plain, *ks, 140));
    write(dir, "f3-145.dat", storagetest::writeF3(plain, *ks, 145));
    write(dir, "f2-derived.dat", storagetest::writeF2(plain, ks->key));
    write(dir, "f2-legacy.dat", storagetest::writeF2(plain, ks->legacy->phrase));
    write(dir, "f1.dat", storagetest::writeF1(plain, *ks->legacy));
    write(dir, "plain.json", plain);

    const std::string odir = base + "override_reader";
    Value ov = tbl({{"version", 2}, {"coins", 5}, {"sub", tbl({{"x", 2}, {"list", arr({1, 2, 3})}})}});
    write(odir, "balancing.pzd", *util::writeEncryptedOverride(ov, "com.vantorel.zariri.data.balancing"));
    write(odir, "balancing.json", jsonEncode(ov));
    // Written by hand to bring in shapes the table above lacks: deeper nesting, a null, and a
    // version given as text.
    write(odir, "nested.json", "{\"a\":{\"b\":{\"c\":[1,{\"d\":null}]}},\"version\":\"3\"}");
    setResourceDir("");
}

}  // namespace
