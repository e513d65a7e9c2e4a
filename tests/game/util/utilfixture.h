/*
 * Gives each derived test its own folder tree and a known process-wide state. SetUp points the
 * platform at the folders, resets the modules, sets the key generator and the log, and installs
 * the loader last. TearDown undoes the global settings before it deletes the tree. Tests place
 * input with putFile, read results with readRes and find log lines in console.
 */
#pragma once
// Scratch documents and resources folders, the game's generator, test settings of the key generator
// and the overlay loader installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/system.h"
#include "platform/crypto/crypto.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1100/qvFileOps.h"
#include "game/util/random.h"
#include "game/util/require.h"

namespace utiltest {

// SetUp stops unless parseKeygen accepts this text. Both groups name the same three entries but
// with different phrases.
inline const char* kTestKeygen = R"({
  "seed": 1234567,
  "legacy": {
    "egg": [1, 2, 3, 4, 5, "egg-phrase-14c"],
    "session": [10, 20, 30, 40, 7, "session-phrase!"],
    "default": [100, 200, 300, 400, 9, "default-phrase-6"]
  },
  "current": {
    "egg": [1, 2, 3, 4, 5, "eggKey#1"],
    "session": [6, 7, 8, 9, 10, "sesKey#2"],
    "default": [11, 12, 13, 14, 15, "defKey#3"]
  }
})";

struct UtilFixture : ::testing::Test {
    std::string root, docs, res;
    std::string console;
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array.
        char templ[] = "/tmp/hw-util-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        docs = root + "/docs";
        res = root + "/res";
        ASSERT_TRUE(platform::makeDir(res + "/data"));
        platform::setDataDir(docs);
        platform::setResourceDir(res);
        platform::modules().reset(true);
        platform::setSimulator(false);
        util::KeygenSettings s;
        ASSERT_TRUE(util::parseKeygen(kTestKeygen, s));
        util::setKeygen(s);
        util::installRandom();
        Log::reset();
        Log::debugLevel = Log::LEVEL_DEBUG;
        // The callback captures the fixture, so it must not be called once the fixture is gone.
        Log::setConsole([this](const std::string& line) { console += line + "\n"; });
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
    }
    void TearDown() override {
        util::uninstallRequire();
        util::setKeygen(std::nullopt);
        qvl1000::resetServices();
        qvl1100::qvFileOps::setCurrent(nullptr);
        platform::modules().reset(true);
        platform::resetSystemInfo();
        platform::resetFolders();
        Log::reset();
        std::error_code ec;
        // The error_code overload keeps a failed delete from throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }
    void putFile(const std::string& dir, const std::string& rel, const std::string& bytes) {
        // With rel "a/b.txt" the part before the last slash, dir/a, is created first. A failed
        // assert leaves only this helper, not the calling test.
        std::string p = dir + "/" + rel;
        ASSERT_TRUE(platform::makeDir(p.substr(0, p.rfind('/'))));
        ASSERT_TRUE(platform::writeFile(p, bytes));
    }
    std::string readRes(const std::string& rel) {
        std::string s;
        platform::readFile(res + "/" + rel, s);
        return s;
    }
};

}  // namespace utiltest
